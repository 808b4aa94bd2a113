// FormFieldData: the properties of a legacy form field (text input, check
// box, drop-down list) as the host keeps them, inside the field's FieldCode
// record, as a form-field fragment: NUL-terminated items such as
// w:name w:val="Text1", written from the record on import and read back
// into it on export.
#ifndef ZR_HOSTIMAGE_FORM_FIELD_DATA_H_
#define ZR_HOSTIMAGE_FORM_FIELD_DATA_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/text/wide_string.h"
#include "win32.h"

// The kind of a form field.
enum class FormFieldKind : int32_t {
  kNone = -1,
  kTextInput = 0,
  kCheckBox = 1,
  kDropDown = 2,
};

// The bits of FormFieldData::flags.
enum class FormFieldFlag : uint32_t {
  kEnabled = 0x01,
  kCalcOnExit = 0x02,
  kDropDownList = 0x04,
  kHelpTextLiteral = 0x08,    // clear: the name of an AutoText entry
  kStatusTextLiteral = 0x10,  // clear: the name of an AutoText entry
  kSizeAuto = 0x20,
};

// The w:type words of a text input, indexed by FormFieldData::textType.
inline constexpr size_t kTextInputTypeCount = 6;
extern const std::array<const WCHAR*, kTextInputTypeCount> kTextInputTypeNames;

struct FormFieldData {
  // The result of a check box or drop-down list that has none.
  static constexpr int32_t kNoResult = 25;

  WideString name;
  WideString defaultText;
  WideString format;
  WideString helpText;
  WideString statusText;
  WideString entryMacro;
  WideString exitMacro;
  FormFieldKind kind = FormFieldKind::kNone;
  int32_t result = kNoResult;
  uint32_t flags = static_cast<uint32_t>(FormFieldFlag::kEnabled) |
                   static_cast<uint32_t>(FormFieldFlag::kSizeAuto);
  int32_t textType = 0;
  int32_t maxLength = 0;
  int32_t size = 0;
  int32_t defaultValue = 0;  // check box: default state; drop-down: default entry
  std::vector<WideString> entries;

  bool Has(FormFieldFlag flag) const { return (flags & static_cast<uint32_t>(flag)) != 0; }
  void Set(FormFieldFlag flag, bool on);

  // Every field to its default.
  void Reset();
  // Reset, then the kind (and result, flags) of field id 70 (text input), 71
  // (check box) or 83 (drop-down list); other ids keep the defaults.
  void ResetForField(int32_t field_id);
  // The seven strings become empty.
  void ClearStrings();
  // Reads the fragment of a FieldCode record's data `units` (the field-name
  // item first, which is skipped) into the record, after ResetForField.
  // Tolerant: unknown items and attributes are skipped, malformed values
  // leave their fields alone, an item whose name is empty ends the reading.
  // Reads nothing outside `units`.
  void Parse(int32_t field_id, std::span<const WCHAR> units);
};

// Whether `word` is a boolean word ("1", "on", "true"; "0", "false", "off",
// ASCII case ignored), its value in `*value`.
bool ParseFormFieldBool(WideStringView word, bool* value);

#endif  // ZR_HOSTIMAGE_FORM_FIELD_DATA_H_

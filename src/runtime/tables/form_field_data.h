// FormFieldData: the properties of a legacy form field (text input, check
// box, drop-down list) as w:ffData gives them, and the form-field fragment,
// the text form in which they travel inside the field's FieldCode record:
// items "w:name w:val=\"...\"", each ended by a NUL, values escaped with
// &quot; and &amp;. The import writes fragments, the export reads them.
#ifndef ZR_RUNTIME_TABLES_FORM_FIELD_DATA_H_
#define ZR_RUNTIME_TABLES_FORM_FIELD_DATA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/text/wide_string.h"
#include "win32.h"

// What a form field is.
enum class FormFieldKind : int32_t {
  kNone = -1,
  kTextInput = 0,
  kCheckBox = 1,
  kDropDown = 2,
};

// Bits of FormFieldData::flags.
enum FormFieldFlags : uint32_t {
  kFormFieldEnabled = 0x01,
  kFormFieldCalcOnExit = 0x02,
  kFormFieldDropDownList = 0x04,
  kFormFieldHelpLiteral = 0x08,    // the help text is text, not an AutoText name
  kFormFieldStatusLiteral = 0x10,  // the status text likewise
  kFormFieldSizeAuto = 0x20,       // the check box is sized automatically
};

// The item names of a fragment, in the order of their ASCII-folded names.
enum class FormFieldItem : int32_t {
  kCalcOnExit,
  kChecked,
  kDefault,
  kEnabled,
  kEntryMacro,
  kExitMacro,
  kFormat,
  kHelpText,
  kListEntry,
  kMaxLength,
  kName,
  kResult,
  kSize,
  kSizeAuto,
  kStatusText,
  kType,
};
inline constexpr size_t kFormFieldItemCount = 16;
extern const WCHAR* const kFormFieldItemNames[kFormFieldItemCount];

// The attribute names of an item, and the words of its values.
enum class FormFieldAttribute : int32_t { kType, kVal };
inline constexpr size_t kFormFieldAttributeCount = 2;
extern const WCHAR* const kFormFieldAttributeNames[kFormFieldAttributeCount];
enum class FormFieldValueWord : int32_t {
  kZero,
  kOne,
  kAutoText,
  kFalse,
  kOff,
  kOn,
  kText,
  kTrue,
};
inline constexpr size_t kFormFieldValueWordCount = 8;
extern const WCHAR* const kFormFieldValueWords[kFormFieldValueWordCount];

struct FormFieldData {
  // The result that selects nothing (and the cap of a drop-down's result).
  static constexpr int32_t kNoResult = 25;
  static constexpr uint32_t kDefaultFlags = kFormFieldEnabled | kFormFieldSizeAuto;

  WideString name;
  WideString defaultText;
  WideString format;
  WideString helpText;
  WideString statusText;
  WideString entryMacro;
  WideString exitMacro;
  FormFieldKind kind = FormFieldKind::kNone;
  // Check box: 0 or 1 (checked); drop-down: the selected entry.
  int32_t result = kNoResult;
  uint32_t flags = kDefaultFlags;
  // A position in kTextInputKindNames.
  int32_t textType = 0;
  int32_t maxLength = 0;
  int32_t size = 0;
  // Check box: the default state 0 or 1; drop-down: the default entry.
  int32_t defaultValue = 0;
  std::vector<WideString> entries;

  // Every member to its default.
  void Reset();
  // Reset, then the kind of field `id` (FORMTEXT: text input with result
  // 0; FORMCHECKBOX: check box; FORMDROPDOWN: drop-down with its list
  // flag); other ids keep the defaults.
  void ResetForField(int32_t id);
  // The seven strings emptied.
  void ClearStrings();
  // Reads the fragment of field `id` from [first, end), which begins with
  // the field name item, into the record (ResetForField first). Tolerant:
  // unknown items and attributes are passed over, values that cannot be
  // read leave their member as it is, and an item whose name is empty ends
  // the reading.
  void Parse(int32_t id, const WCHAR* first, const WCHAR* end);
};

// Whether `word` (NUL-terminated) is a boolean word: "1", "on", "true" set
// `value` true, "0", "off", "false" set it false (ASCII case ignored).
bool ParseFormFieldBool(const WCHAR* word, bool* value);
// Appends a blank, "w:", `name`, "=", the escaped `value` in quotation
// marks and, with `terminate`, a NUL.
void AppendFieldAttribute(WideString& out, WideStringView name, WideStringView value,
                          bool terminate);
// Appends the item "w:" `item` with the attribute val of `value`, ended.
void AppendFieldItem(WideString& out, WideStringView item, WideStringView value);
// The same with `value` in decimal.
void AppendFieldIntItem(WideString& out, WideStringView item, int32_t value);

#endif  // ZR_RUNTIME_TABLES_FORM_FIELD_DATA_H_

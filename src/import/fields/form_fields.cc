// Form fields: the w:ffData of a w:fldChar begin read into the form-field
// data, and the form-field fragment of a FORMTEXT, FORMCHECKBOX or
// FORMDROPDOWN FieldCode record written from it.
#include <cstdint>
#include <string>

#include "import/cf_import.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/form_field_data.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// The position of "text" in kHelpTextKindNames (the other is "autoText").
constexpr int32_t kHelpKindText = 1;

// Clears as well as sets, so an element read with a false value undoes the bit whatever it was
// before.
void SetFlag(uint32_t& flags, uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

// The enum value is the index into the name table, so the enum and the table must keep the same
// order. ValueWord relies on the same match.
const WCHAR* ItemName(FormFieldItem item) { return kFormFieldItemNames[static_cast<size_t>(item)]; }
const WCHAR* ValueWord(FormFieldValueWord word) {
  return kFormFieldValueWords[static_cast<size_t>(word)];
}
const WCHAR* BoolWord(bool on) {
  return ValueWord(on ? FormFieldValueWord::kTrue : FormFieldValueWord::kFalse);
}

}  // namespace

// Resetting before the children are read keeps a name, macro or list entry of the previous field
// out of this one. Other children of the element are passed over.
void CFImport::OnFldCharChild() {
  if (CurrentElementKey() != WordElementKey(kElementFfData)) return;
  m_fieldState.formField.Reset();
  PushStartHandler(&CFImport::OnFfDataChild);
}

// Without a w:val the target keeps what it held. FindAttribute leaves the attribute it found in
// m_xmlState.attributes, which is where the value is taken from.
bool CFImport::ReadFormFieldVal(WideString* target) {
  if (!FindAttribute(kAttributeVal)) return false;
  *target = m_xmlState.attributes.value;
  return true;
}

// Attributes can come in either order, so type and value are collected first and judged together
// after the loop. A note without a type counts as literal text.
void CFImport::ReadFormFieldNote(WideString* text, uint32_t literal_flag) {
  int32_t kind = kHelpKindText;
  bool has_value = false;
  WideString value;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    if (a.attributeId == kAttributeLowerType) {
      kind = FindName(a.value.c_str(), kHelpTextKindNames);
    } else if (a.attributeId == kAttributeVal) {
      has_value = true;
      value = a.value;
    }
  }
  // An unknown type, a missing value or an empty one drops the whole note: text and flag both stay
  // as they were, so they never disagree.
  if (kind < 0 || !has_value || value.empty()) return;
  SetFlag(m_fieldState.formField.flags, literal_flag, kind == kHelpKindText);
  *text = std::move(value);
}

// Simple elements are stored at once. The three kind-specific containers push a handler of their
// own, and their children fill the same FormFieldData. Elements of other namespaces are ignored
// before the id is looked at.
void CFImport::OnFfDataChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  FormFieldData& data = m_fieldState.formField;
  switch (m_xmlState.context->elementId) {
    case kElementName:
      ReadFormFieldVal(&data.name);
      return;
    case kElementEnabled:
      SetFlag(data.flags, kFormFieldEnabled, ReadValOnOff());
      return;
    case kElementCalcOnExit:
      SetFlag(data.flags, kFormFieldCalcOnExit, ReadValOnOff());
      return;
    case kElementEntryMacro:
      ReadFormFieldVal(&data.entryMacro);
      return;
    case kElementExitMacro:
      ReadFormFieldVal(&data.exitMacro);
      return;
    case kElementHelpText:
      ReadFormFieldNote(&data.helpText, kFormFieldHelpLiteral);
      return;
    case kElementStatusText:
      ReadFormFieldNote(&data.statusText, kFormFieldStatusLiteral);
      return;
    case kElementCheckBox:
      PushStartHandler(&CFImport::OnCheckBoxChild);
      return;
    case kElementDdList:
      PushStartHandler(&CFImport::OnDdListChild);
      return;
    case kElementTextInput:
      PushStartHandler(&CFImport::OnTextInputChild);
      return;
    default:
      return;
  }
}

void CFImport::OnCheckBoxChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  FormFieldData& data = m_fieldState.formField;
  switch (m_xmlState.context->elementId) {
    case kElementChecked:
      // The state is kept as 1 or 0 in the same field that holds a drop-down's result. Both differ
      // in meaning from kNoResult, for which the writer emits no item.
      data.result = ReadValOnOff() ? 1 : 0;
      return;
    case kElementLowerDefault:
      data.defaultValue = ReadValOnOff() ? 1 : 0;
      return;
    case kElementSize:
      if (FindAttribute(kAttributeVal)) {
        data.size = ParseInt32(m_xmlState.attributes.value.c_str(), false);
        // An explicit size switches automatic sizing off. A w:sizeAuto that follows sets the flag
        // again by its own value, so the later element decides, while the size itself stays
        // stored.
        data.flags &= ~kFormFieldSizeAuto;
      }
      return;
    case kElementSizeAuto:
      SetFlag(data.flags, kFormFieldSizeAuto, ReadValOnOff());
      return;
    default:
      return;
  }
}

void CFImport::OnDdListChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  FormFieldData& data = m_fieldState.formField;
  switch (m_xmlState.context->elementId) {
    case kElementLowerDefault:
      // The number is taken only when ReadValInt succeeds; otherwise the earlier value stands.
      if (ReadValInt()) data.defaultValue = m_xmlState.attributes.integerValue;
      return;
    case kElementListEntry:
      // Entries keep document order, and duplicates are kept too.
      if (FindAttribute(kAttributeVal)) data.entries.push_back(m_xmlState.attributes.value);
      return;
    case kElementResult:
      if (ReadValInt()) data.result = m_xmlState.attributes.integerValue;
      return;
    default:
      return;
  }
}

void CFImport::OnTextInputChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  FormFieldData& data = m_fieldState.formField;
  switch (m_xmlState.context->elementId) {
    case kElementLowerDefault:
      ReadFormFieldVal(&data.defaultText);
      return;
    case kElementFormat:
      ReadFormFieldVal(&data.format);
      return;
    case kElementMaxLength:
      if (ReadValInt()) data.maxLength = m_xmlState.attributes.integerValue;
      return;
    case kElementType:
      if (FindAttribute(kAttributeVal)) {
        const int32_t type = FindNameIndexed(m_xmlState.attributes.value.c_str(),
                                             kTextInputKindNames, kTextInputKindOrder);
        // A type name that is not in the table falls back to kind 0, so textType stays a usable
        // index for the writer.
        data.textType = type < 0 ? 0 : type;
      }
      return;
    default:
      return;
  }
}

// Appends to fieldData without clearing it. The items common to the three field kinds come first,
// then those chosen by `id`; any other id gets the common ones only.
void CFImport::WriteFormFieldFragment(int32_t id) {
  FieldState& s = m_fieldState;
  const FormFieldData& data = s.formField;
  WideString& out = s.fieldData;
  if (!data.name.empty()) {
    // The field's own bookmark names it: the fragment carries the name.
    const uint16_t removed = m_builder->RemoveBookmark(data.name);
    // A number of 0 means no bookmark was removed, and the numbering stays untouched.
    if (removed != 0) {
      if (removed == s.openField) s.ClearHostField();
      // The number is given back only if it was the last one handed out and lies above the floor.
      // With a counter of 7 and a floor of 3, removing 7 leaves 6, and the next record takes 7
      // again; removing 5 leaves the counter at 7 and a gap.
      if (removed == s.fieldCounter && removed > s.fieldCounterFloor) --s.fieldCounter;
      // Each bookmark still holding the removed number is zeroed, since a later record may reuse
      // that number.
      for (BookmarkRecord& bookmark : s.bookmarks) {
        if (bookmark.recordNumber == removed) bookmark.recordNumber = 0;
      }
    }
    AppendFieldItem(out, ItemName(FormFieldItem::kName), data.name);
  }
  // Enabled and calcOnExit are written for false as well as true, unlike the text items, which are
  // left out when empty.
  AppendFieldItem(out, ItemName(FormFieldItem::kEnabled),
                  BoolWord((data.flags & kFormFieldEnabled) != 0));
  AppendFieldItem(out, ItemName(FormFieldItem::kCalcOnExit),
                  BoolWord((data.flags & kFormFieldCalcOnExit) != 0));
  if (!data.entryMacro.empty()) {
    AppendFieldItem(out, ItemName(FormFieldItem::kEntryMacro), data.entryMacro);
  }
  if (!data.exitMacro.empty()) {
    AppendFieldItem(out, ItemName(FormFieldItem::kExitMacro), data.exitMacro);
  }
  // Writes one note element with its attributes. The type is spelled out only for autoText,
  // matching ReadFormFieldNote, which takes a missing type as literal text.
  const auto note = [&out](FormFieldItem item, const WideString& text, bool literal) {
    if (text.empty()) return;
    out.append(WTEXT("w:"));
    out.append(ItemName(item));
    if (!literal) {
      AppendFieldAttribute(out,
                           kFormFieldAttributeNames[static_cast<size_t>(FormFieldAttribute::kType)],
                           ValueWord(FormFieldValueWord::kAutoText), false);
    }
    AppendFieldAttribute(
        out, kFormFieldAttributeNames[static_cast<size_t>(FormFieldAttribute::kVal)], text, true);
  };
  note(FormFieldItem::kHelpText, data.helpText, (data.flags & kFormFieldHelpLiteral) != 0);
  note(FormFieldItem::kStatusText, data.statusText, (data.flags & kFormFieldStatusLiteral) != 0);

  if (id == kFieldFormText) {
    if (!data.defaultText.empty()) {
      AppendFieldItem(out, ItemName(FormFieldItem::kDefault), data.defaultText);
    }
    if (!data.format.empty()) AppendFieldItem(out, ItemName(FormFieldItem::kFormat), data.format);
    // A length of 0 stands for no limit given and writes nothing.
    if (data.maxLength != 0) {
      AppendFieldIntItem(out, ItemName(FormFieldItem::kMaxLength), data.maxLength);
    }
    // The range check guards the table index. Kind 0 passes it, so the type is written for the
    // fallback kind as well.
    if (data.textType >= 0 && static_cast<size_t>(data.textType) < kTextInputKindCount) {
      AppendFieldItem(out, ItemName(FormFieldItem::kType), kTextInputKindNames[data.textType]);
    }
  } else if (id == kFieldFormCheckBox) {
    // Only a checked default is written; 0 leaves the item out.
    if (data.defaultValue != 0)
      AppendFieldItem(out, ItemName(FormFieldItem::kDefault), BoolWord(true));
    // Here 0 is written, as false: a box explicitly unchecked stays distinct from one with no
    // stored state.
    if (data.result != FormFieldData::kNoResult) {
      AppendFieldItem(out, ItemName(FormFieldItem::kChecked), BoolWord(data.result != 0));
    }
    // Size and sizeAuto are independent items, so both can appear together.
    if (data.size != 0) AppendFieldIntItem(out, ItemName(FormFieldItem::kSize), data.size);
    AppendFieldItem(out, ItemName(FormFieldItem::kSizeAuto),
                    BoolWord((data.flags & kFormFieldSizeAuto) != 0));
  } else if (id == kFieldFormDropDown) {
    for (const WideString& entry : data.entries) {
      AppendFieldItem(out, ItemName(FormFieldItem::kListEntry), entry);
    }
    // A default of 0 is omitted, whereas a result of 0 is written below, because only kNoResult
    // marks a missing result.
    if (data.defaultValue != 0) {
      AppendFieldIntItem(out, ItemName(FormFieldItem::kDefault), data.defaultValue);
    }
    if (data.result != FormFieldData::kNoResult) {
      AppendFieldIntItem(out, ItemName(FormFieldItem::kResult), data.result);
    }
  }
}

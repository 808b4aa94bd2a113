// The form-field writer: the w:ffData of a form field's begin mark, read
// back from the form-field fragment of its FieldCode record.
#include <span>

#include "export/cf_export.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/form_field_data.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

namespace {

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

// Adds `element` under `parent` with w:val `value`.
void AddValue(XmlWriterNode* parent, ElementId element, WideStringView value) {
  parent->AddChild(element, W())->SetAttribute(kAttributeVal, W(), value);
}
void AddIntValue(XmlWriterNode* parent, ElementId element, int32_t value) {
  parent->AddChild(element, W())->SetIntAttribute(kAttributeVal, W(), value);
}
// Adds an on/off `element`: empty when on, with w:val "0" when off.
void AddOnOff(XmlWriterNode* parent, ElementId element, bool on) {
  XmlWriterNode* node = parent->AddChild(element, W());
  if (!on) node->SetAttribute(kAttributeVal, W(), WTEXT("0"));
}

}  // namespace

bool CFExport::WriteFfData(XmlWriterNode* fld_char, std::span<const WCHAR> units) {
  if (fld_char == nullptr || units.size() <= 1) return false;
  FormFieldData& data = m_fields.formField;
  data.Parse(m_fields.fieldId, units.data(), units.data() + units.size());
  XmlWriterNode* ff = fld_char->AddChild(kElementFfData, W());
  AddValue(ff, kElementName, data.name);
  AddOnOff(ff, kElementEnabled, (data.flags & kFormFieldEnabled) != 0);
  AddOnOff(ff, kElementCalcOnExit, (data.flags & kFormFieldCalcOnExit) != 0);
  // The children of each kind in the order of the schema's sequence.
  switch (m_fields.fieldId) {
    case kFieldFormText: {
      XmlWriterNode* input = ff->AddChild(kElementTextInput, W());
      if (data.textType > 0 && static_cast<size_t>(data.textType) < kTextInputKindCount)
        AddValue(input, kElementType, kTextInputKindNames[static_cast<size_t>(data.textType)]);
      if (!data.defaultText.empty()) AddValue(input, kElementLowerDefault, data.defaultText);
      if (data.maxLength != 0) AddIntValue(input, kElementMaxLength, data.maxLength);
      if (!data.format.empty()) AddValue(input, kElementFormat, data.format);
      break;
    }
    case kFieldFormCheckBox: {
      XmlWriterNode* box = ff->AddChild(kElementCheckBox, W());
      // The size is automatic or given, one of the two.
      if ((data.flags & kFormFieldSizeAuto) != 0) {
        box->AddChild(kElementSizeAuto, W());
      } else {
        AddIntValue(box, kElementSize, data.size);
      }
      AddValue(box, kElementLowerDefault, data.defaultValue != 0 ? WTEXT("1") : WTEXT("0"));
      if (data.result != FormFieldData::kNoResult) AddOnOff(box, kElementChecked, data.result != 0);
      break;
    }
    case kFieldFormDropDown: {
      XmlWriterNode* list = ff->AddChild(kElementDdList, W());
      if (data.result != FormFieldData::kNoResult) AddIntValue(list, kElementResult, data.result);
      if (data.defaultValue != 0) AddIntValue(list, kElementLowerDefault, data.defaultValue);
      for (const WideString& entry : data.entries) AddValue(list, kElementListEntry, entry);
      break;
    }
    default:
      ThrowCFError(FilterError::Internal);
  }
  return true;
}

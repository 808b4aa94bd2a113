// Hyperlinks: w:hyperlink as a field on the field stack, which becomes a
// LinkTarget or LinkBookmark record current for the link's text, or, when
// the host takes HYPERLINK fields, a FieldCode record of a HYPERLINK
// instruction.
#include <cstdint>
#include <string>

#include "hostimage/host_block_records.h"
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr WCHAR kQuote = WTEXT('"');

// Appends `value` in quotation marks. A quotation mark of the value would
// end the token early: it is percent-encoded in an address and dropped
// from any other value.
void AppendQuoted(WideString& out, WideStringView value, bool address) {
  out.push_back(kQuote);
  for (const WCHAR c : value) {
    if (c != kQuote) {
      out.push_back(c);
    } else if (address) {
      out.append(WTEXT("%22"));
    }
  }
  out.push_back(kQuote);
}

// Appends a blank, the switch and its quoted value, when the value is not
// empty.
void AppendSwitch(WideString& out, WideStringView name, WideStringView value) {
  if (value.empty()) return;
  out.push_back(WTEXT(' '));
  out.append(name);
  out.push_back(WTEXT(' '));
  AppendQuoted(out, value, false);
}

}  // namespace

void CFImport::OnHyperlinkStart() {
  FieldState& s = m_fieldState;
  const bool pushed = PushField(FieldPart::kResult);
  FieldRecord& field = *s.Current();
  field.hyperlink = true;
  if (pushed && !s.HostFieldOpen() && !field.Has(kFieldInsideHostField)) {
    field.fieldId = kFieldHyperlink;
    MakeHyperlinkRecord(field);
  }
  if (field.Has(kFieldResultSuppressed)) {
    SetEndHandler(&CFImport::OnHyperlinkEnd);
  } else {
    PushHandlers(&CFImport::OnParagraphContent, &CFImport::OnHyperlinkEnd);
  }
}

void CFImport::MakeHyperlinkRecord(FieldRecord& field) {
  FieldState& s = m_fieldState;
  WideString anchor;
  WideString location;
  WideString relationship;
  WideString frame;
  WideString tooltip;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    switch (a.attributeId) {
      case kAttributeAnchor:
        anchor = a.value;
        break;
      case kAttributeDocLocation:
        location = a.value;
        break;
      case kAttributeLowerId:
        relationship = a.value;
        break;
      case kAttributeTgtFrame:
        frame = a.value;
        break;
      case kAttributeTooltip:
        tooltip = a.value;
        break;
      default:
        break;
    }
  }
  WideString address;
  if (!relationship.empty()) {
    const RelationshipEntry* entry = FindRelationshipById(relationship);
    if (entry == nullptr || entry->type != kRelationshipHyperlink ||
        entry->targetMode != kTargetModeExternal || entry->target.empty()) {
      return;
    }
    address = entry->target;
  }

  if (field.Has(kFieldHostAllowed | kFieldHostRecord) && IsHostFieldEnabled(kFieldHyperlink)) {
    WideString instruction;
    if (!address.empty()) {
      AppendQuoted(instruction, address, true);
      AppendSwitch(instruction, WTEXT("\\l"), location);
    } else {
      if (anchor.empty()) return;
      instruction.append(WTEXT("\\l "));
      AppendQuoted(instruction, anchor, false);
    }
    AppendSwitch(instruction, WTEXT("\\o"), tooltip);
    AppendSwitch(instruction, WTEXT("\\t"), frame);
    s.openField = ++s.fieldCounter;
    s.openFieldKind = kHostTagFieldCode;
    s.openFieldState = 0;
    field.flags |= kFieldHostRecord | kFieldConverted;
    ConvertFieldToHostData(kFieldHyperlink, instruction);
    return;
  }

  field.flags &= ~(kFieldHostRecord | kFieldHostAllowed);
  int32_t kind = kHostTagLinkTarget;
  WideString& text = s.fieldData;
  if (!address.empty()) {
    text = address;
    if (!location.empty() && text.find(WTEXT('#')) == WideString::npos) {
      text.push_back(WTEXT('#'));
      text.append(location);
    }
    if (ResolveLinkTarget(text, 0) == 0) return;
  } else {
    kind = kHostTagLinkBookmark;
    if (IsHiddenBookmarkName(anchor.data(), anchor.size())) return;
    text = anchor;
  }
  if (text.empty()) return;
  s.openField = ++s.fieldCounter;
  s.openFieldKind = kind;
  s.openFieldState = 0;
  s.recordSpec = TaggedRecordSpec{};
  s.recordSpec.id = s.openField;
  s.recordSpec.kind = kind;
  // The text with its terminating 0.
  s.recordSpec.dataSize = static_cast<uint32_t>((text.size() + 1) * sizeof(WCHAR));
  s.recordSpec.data = text.c_str();
  m_builder->AddTaggedRecord(s.recordSpec);
  field.flags |= kFieldConverted;
}

void CFImport::OnHyperlinkEnd() {
  RestoreStartHandler();
  // Complex fields begun inside the hyperlink and not ended there end with
  // it.
  while (const FieldRecord* field = m_fieldState.Current()) {
    const bool hyperlink = field->hyperlink;
    PopField();
    if (hyperlink) break;
  }
}

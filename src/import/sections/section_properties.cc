// The section properties of the first pass: each w:sectPr of the main story
// becomes a SectionRecord, one handler per child element giving its values.
#include <algorithm>
#include <string>

#include "import/cf_import.h"
#include "import/story/story_element_ids.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/number_text.h"
#include "runtime/tables/value_tables.h"

using namespace story_ids;

namespace {

// The reference slot of a header or footer reference of kind `kind` (a
// position in kHeaderFooterKindNames: default, even, first); -1 for none.
int32_t ReferenceSlot(bool header, int32_t kind) {
  switch (kind) {
    case 0:
      return header ? kRefHeader : kRefFooter;
    case 1:
      return header ? kRefEvenHeader : kRefEvenFooter;
    case 2:
      return header ? kRefFirstHeader : kRefFirstFooter;
    default:
      return -1;
  }
}

// An attribute of the main namespace.
bool IsWordAttribute(const AttributeCursor& attributes) {
  return attributes.namespace_id == kNsWordprocessingMain;
}

}  // namespace

SectionRecord& CFImport::CurrentSection() {
  if (m_sectionState.sectionCursor < 0 ||
      static_cast<size_t>(m_sectionState.sectionCursor) >= m_sectionState.sections.size()) {
    ThrowCFError(FilterError::Internal);
  }
  return m_sectionState.sections[static_cast<size_t>(m_sectionState.sectionCursor)];
}

void CFImport::OnFirstPassSectPrStart() {
  AddSection();
  PushHandlers(&CFImport::OnSectPrChild, &CFImport::OnFirstPassSectPrEnd);
}

void CFImport::OnFirstPassSectPrEnd() { CurrentSection().Normalize(); }

void CFImport::AddSection() {
  // Section numbers and links are 16-bit in the host image.
  if (m_sectionState.sections.size() >= kMaxSections) ThrowCFError(FilterError::InvalidContent);
  m_sectionState.sections.emplace_back();
  m_sectionState.sectionCursor = static_cast<int32_t>(m_sectionState.sections.size()) - 1;
  m_sectionState.sectionBoundary = true;
  if (m_sectionState.sections.size() > 1) {
    m_sectionState.sections.back().CopyHeaderFooterRefs(
        m_sectionState.sections[m_sectionState.sections.size() - 2]);
  }
}

void CFImport::OnSectPrChild() {
  SectionRecord& section = CurrentSection();
  const ElementKey key = CurrentElementKey();
  if (key == W(kPgSz)) {
    OnPgSz(section);
  } else if (key == W(kPgMar)) {
    OnPgMar(section);
  } else if (key == W(kCols)) {
    OnCols(section);
  } else if (key == W(kHeaderReference) || key == W(kFooterReference)) {
    OnHeaderFooterReference(section, key == W(kHeaderReference));
  } else if (key == W(kPgNumType)) {
    OnPgNumType(section);
  } else if (key == W(kTitlePg)) {
    OnTitlePg(section);
  } else if (key == W(kType)) {
    OnSectionType(section);
  }
}

void CFImport::OnPgSz(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const std::u16string& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    const AttributeId id = attributes.attribute_id;
    if (id == kAttrH || id == kAttrW) {
      // Zero and negative sizes keep the default.
      const int32_t size = ParseInt32(value.c_str(), false);
      if (size > 0) (id == kAttrH ? section.page_height : section.page_width) = size;
    } else if (id == kAttrOrient) {
      const int32_t orientation = FindName(value.c_str(), kPageOrientationNames);
      if (orientation >= 0) section.orientation = orientation;
    }
  }
}

void CFImport::OnPgMar(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const std::u16string& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    switch (attributes.attribute_id) {
      case kAttrTop:
        section.margin_top = ParseInt32(value.c_str(), true);
        break;
      case kAttrBottom:
        section.margin_bottom = ParseInt32(value.c_str(), true);
        break;
      case kAttrLeft:
        section.margin_left = ParseInt32(value.c_str(), true);
        break;
      case kAttrRight:
        section.margin_right = ParseInt32(value.c_str(), true);
        break;
      case kAttrHeader:
        section.SetHeaderDistance(value.c_str());
        break;
      case kAttrFooter:
        section.SetFooterDistance(value.c_str());
        break;
      default:
        break;
    }
  }
}

void CFImport::OnCols(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const std::u16string& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    const AttributeId id = attributes.attribute_id;
    if (id == kAttrEqualWidth || id == kAttrSep) {
      uint8_t on = 1;
      if (!ParseOnOff(value.c_str(), &on)) on = 1;
      const uint32_t bit = id == kAttrEqualWidth ? kSectionEqualColumns : kSectionSeparatorLine;
      section.flags = on != 0 ? (section.flags | bit) : (section.flags & ~bit);
    } else if (id == kAttrNum) {
      section.column_count =
          std::clamp(ParseInt32(value.c_str(), true), 1, SectionRecord::kMaxColumns);
    } else if (id == kAttrSpace) {
      section.column_spaces[0] = ParseInt32(value.c_str(), false);
    }
  }
  if ((section.flags & kSectionEqualColumns) == 0) {
    section.column_count = 0;
    PushStartHandler(&CFImport::OnColsChild);
  }
}

void CFImport::OnHeaderFooterReference(SectionRecord& section, bool header) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const std::u16string& value = attributes.value;
  std::u16string id;
  int32_t kind = -1;
  while (NextAttribute()) {
    if (attributes.attribute_id == kAttrId &&
        attributes.namespace_id == kNsRelationshipReferences) {
      id = attributes.value;
    } else if (attributes.attribute_id == kAttrType && IsWordAttribute(attributes)) {
      kind = FindName(value.c_str(), kHeaderFooterKindNames);
    }
  }
  const int32_t slot = ReferenceSlot(header, kind);
  if (id.empty() || slot < 0) return;
  const RelationshipEntry* relationship = FindRelationshipById(id);
  if (relationship == nullptr) return;
  if (relationship->type != (header ? kRelationshipHeader : kRelationshipFooter)) return;
  if (relationship->target_mode != kTargetModeInternal || relationship->target.empty()) return;
  std::u16string target = relationship->target;
  ResolveTargetPath(target);
  section.references[static_cast<size_t>(slot)] = std::move(target);
}

void CFImport::OnPgNumType(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const std::u16string& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    if (attributes.attribute_id == kAttrFmt) {
      section.SetPageNumberFormat(FindName(value.c_str(), kNumberFormatNames));
    } else if (attributes.attribute_id == kAttrStart) {
      section.page_number_start = ParseInt32(value.c_str(), true);
      section.flags |= kSectionPageStartGiven;
    }
  }
}

void CFImport::OnTitlePg(SectionRecord& section) {
  if (ReadValOnOff()) {
    section.flags |= kSectionTitlePage;
  } else {
    section.flags &= ~static_cast<uint32_t>(kSectionTitlePage);
  }
}

void CFImport::OnSectionType(SectionRecord& section) {
  const std::u16string& value = m_xmlState.attributes.value;
  if (FindAttribute(kAttrVal)) {
    const int32_t type = FindName(value.c_str(), kSectionStartNames);
    if (type >= 0) section.type = type;
  }
}

void CFImport::OnColsChild() {
  if (CurrentElementKey() != W(kCol)) return;
  SectionRecord& section = CurrentSection();
  int32_t width = 0;
  int32_t space = 0;
  while (NextAttribute()) {
    if (m_xmlState.attributes.namespace_id != kNsWordprocessingMain) continue;
    if (m_xmlState.attributes.attribute_id == kAttrW) {
      width = ParseInt32(m_xmlState.attributes.value.c_str(), false);
    } else if (m_xmlState.attributes.attribute_id == kAttrSpace) {
      space = ParseInt32(m_xmlState.attributes.value.c_str(), false);
    }
  }
  if (width == 0 || section.column_count >= SectionRecord::kMaxColumns) return;
  const auto index = static_cast<size_t>(section.column_count);
  section.column_widths[index] = width;
  section.column_spaces[index] = space;
  ++section.column_count;
}

// The section properties of the first pass: each w:sectPr of the main story
// becomes a SectionRecord, one handler per child element giving its values.
#include <algorithm>
#include <string>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// The reference slot of a header or footer reference of kind `kind` (a
// position in kHeaderFooterKindNames: default, even, first); -1 for none.
int32_t ReferenceSlot(bool header, int32_t kind) {
  // FindName positions come in here, and a reference without a recognised w:type arrives as -1, so
  // the default branch is a normal case that makes the caller drop the reference.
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
  return attributes.namespaceId == kNsWordprocessingMain;
}

}  // namespace

// The bounds test turns a cursor of -1 (no section yet) or one past the records into an import
// error. The reference points into the vector, so it must not be held across AddSection, which may
// move the records.
SectionRecord& CFImport::CurrentSection() {
  if (m_sectionState.sectionCursor < 0 ||
      static_cast<size_t>(m_sectionState.sectionCursor) >= m_sectionState.sections.size()) {
    ThrowCFError(FilterError::Internal);
  }
  return m_sectionState.sections[static_cast<size_t>(m_sectionState.sectionCursor)];
}

// The record has to exist before the child handlers run, because they write to CurrentSection().
void CFImport::OnFirstPassSectPrStart() {
  AddSection();
  PushHandlers(&CFImport::OnSectPrChild, &CFImport::OnFirstPassSectPrEnd);
}

// Normalize compares values from different children, such as page size with margins, so it has to
// wait until the whole w:sectPr has been read.
void CFImport::OnFirstPassSectPrEnd() { CurrentSection().Normalize(); }

// Appends a record, makes it current and gives it the header and footer names of its predecessor.
// The copy comes before the children are read, so a reference given in this w:sectPr replaces the
// inherited one and a slot not mentioned keeps it. For the third section the cursor becomes 2 and
// the names come from index 1.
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
  if (key == WordElementKey(kElementPgSz)) {
    OnPgSz(section);
  } else if (key == WordElementKey(kElementPgMar)) {
    OnPgMar(section);
  } else if (key == WordElementKey(kElementCols)) {
    OnCols(section);
  } else if (key == WordElementKey(kElementHeaderReference) ||
             key == WordElementKey(kElementFooterReference)) {
    OnHeaderFooterReference(section, key == WordElementKey(kElementHeaderReference));
  } else if (key == WordElementKey(kElementPgNumType)) {
    OnPgNumType(section);
  } else if (key == WordElementKey(kElementTitlePg)) {
    OnTitlePg(section);
  } else if (key == WordElementKey(kElementType)) {
    OnSectionType(section);
  }
}

void CFImport::OnPgSz(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  // A reference to the cursor's own string, so it shows the value of whichever attribute
  // NextAttribute() reached last.
  const WideString& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    const AttributeId id = attributes.attributeId;
    if (id == kAttributeH || id == kAttributeW) {
      // Zero and negative sizes keep the default.
      const int32_t size = ParseInt32(value.c_str(), false);
      if (size > 0) (id == kAttributeH ? section.pageHeight : section.pageWidth) = size;
    } else if (id == kAttributeOrient) {
      const int32_t orientation = FindName(value.c_str(), kPageOrientationNames);
      // An unknown name keeps the previous orientation. The orientation is not derived from the
      // size: a page 15840 wide and 12240 high without w:orient stays portrait.
      if (orientation >= 0) section.orientation = orientation;
    }
  }
}

// Signs are kept here; Normalize makes the margins positive and checks them against the page once
// both are known.
void CFImport::OnPgMar(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const WideString& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    switch (attributes.attributeId) {
      case kAttributeTop:
        section.marginTop = ParseInt32(value.c_str(), true);
        break;
      case kAttributeBottom:
        section.marginBottom = ParseInt32(value.c_str(), true);
        break;
      case kAttributeLeft:
        section.marginLeft = ParseInt32(value.c_str(), true);
        break;
      case kAttributeRight:
        section.marginRight = ParseInt32(value.c_str(), true);
        break;
      case kAttributeHeader:
        section.SetHeaderDistance(value.c_str());
        break;
      case kAttributeFooter:
        section.SetFooterDistance(value.c_str());
        break;
      default:
        break;
    }
  }
}

void CFImport::OnCols(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const WideString& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    const AttributeId id = attributes.attributeId;
    if (id == kAttributeEqualWidth || id == kAttributeSep) {
      uint8_t on = 1;
      // A value that cannot be parsed counts as on.
      if (!ParseOnOff(value.c_str(), &on)) on = 1;
      const uint32_t bit =
          id == kAttributeEqualWidth ? kSectionEqualColumns : kSectionSeparatorLine;
      section.flags = on != 0 ? (section.flags | bit) : (section.flags & ~bit);
    } else if (id == kAttributeNum) {
      // The clamp keeps the count within the column arrays and away from 0, which is reserved for
      // collecting w:col children: 0 becomes 1 and 60 becomes 45.
      section.columnCount =
          std::clamp(ParseInt32(value.c_str(), true), 1, SectionRecord::kMaxColumns);
    } else if (id == kAttributeSpace) {
      section.columnSpaces[0] = ParseInt32(value.c_str(), false);
    }
  }
  // Tested after the loop because w:equalWidth may follow w:num. With unequal columns the w:num
  // value is dropped and OnColsChild counts the usable w:col children from 0 instead.
  if ((section.flags & kSectionEqualColumns) == 0) {
    section.columnCount = 0;
    PushStartHandler(&CFImport::OnColsChild);
  }
}

// Stores the part name of a header or footer in its slot. The attributes may come in either order,
// so both are collected before the relationship is looked up. Each early return leaves the slot as
// it was, which means a name inherited from the previous section stays in force.
void CFImport::OnHeaderFooterReference(SectionRecord& section, bool header) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const WideString& value = attributes.value;
  WideString id;
  int32_t kind = -1;
  while (NextAttribute()) {
    if (attributes.attributeId == kAttributeLowerId &&
        attributes.namespaceId == kNsRelationshipReferences) {
      id = attributes.value;
    } else if (attributes.attributeId == kAttributeLowerType && IsWordAttribute(attributes)) {
      kind = FindName(value.c_str(), kHeaderFooterKindNames);
    }
  }
  const int32_t slot = ReferenceSlot(header, kind);
  if (id.empty() || slot < 0) return;
  const RelationshipEntry* relationship = FindRelationshipById(id);
  if (relationship == nullptr) return;
  // The relationship must be of the same kind as the element; a w:headerReference whose id leads
  // to a footer is ignored.
  if (relationship->type != (header ? kRelationshipHeader : kRelationshipFooter)) return;
  if (relationship->targetMode != kTargetModeInternal || relationship->target.empty()) return;
  // ResolveTargetPath changes its argument in place, so it works on a copy and the relationship
  // entry keeps the target as written.
  WideString target = relationship->target;
  ResolveTargetPath(target);
  section.references[static_cast<size_t>(slot)] = std::move(target);
}

void CFImport::OnPgNumType(SectionRecord& section) {
  const AttributeCursor& attributes = m_xmlState.attributes;
  const WideString& value = attributes.value;
  while (NextAttribute()) {
    if (!IsWordAttribute(attributes)) continue;
    if (attributes.attributeId == kAttributeFmt) {
      section.SetPageNumberFormat(FindName(value.c_str(), kNumberFormatNames));
    } else if (attributes.attributeId == kAttributeStart) {
      section.pageNumberStart = ParseInt32(value.c_str(), true);
      // The flag tells a given start of 1 from the default, which is also 1.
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
  const WideString& value = m_xmlState.attributes.value;
  if (FindAttribute(kAttributeVal)) {
    const int32_t type = FindName(value.c_str(), kSectionStartNames);
    // An unknown name keeps the type the record already has, next page in a new one.
    if (type >= 0) section.type = type;
  }
}

// Adds one column of unequal width. OnCols has set columnCount to 0, so the count doubles as the
// index of the next free place.
void CFImport::OnColsChild() {
  if (CurrentElementKey() != WordElementKey(kElementCol)) return;
  SectionRecord& section = CurrentSection();
  int32_t width = 0;
  int32_t space = 0;
  while (NextAttribute()) {
    if (m_xmlState.attributes.namespaceId != kNsWordprocessingMain) continue;
    if (m_xmlState.attributes.attributeId == kAttributeW) {
      width = ParseInt32(m_xmlState.attributes.value.c_str(), false);
    } else if (m_xmlState.attributes.attributeId == kAttributeSpace) {
      space = ParseInt32(m_xmlState.attributes.value.c_str(), false);
    }
  }
  // A w:col without a width takes no place: widths 3000, 0 and 4000 fill indices 0 and 1 and leave
  // a count of 2. The second test keeps the index inside the arrays. If no column is stored,
  // Normalize turns the count of 0 into a single equal column.
  if (width == 0 || section.columnCount >= SectionRecord::kMaxColumns) return;
  const auto index = static_cast<size_t>(section.columnCount);
  section.columnWidths[index] = width;
  // For the first column this replaces the spacing taken from w:cols.
  section.columnSpaces[index] = space;
  ++section.columnCount;
}

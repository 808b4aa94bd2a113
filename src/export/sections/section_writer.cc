// The main document part, the header and footer parts of every section
// break, and the section properties (w:sectPr) that tie them together.
#include <algorithm>

#include "export/cf_export.h"
#include "export/package/package_writer.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Upper limit for w:num and the w:col elements. With 50 unequal columns, 44 keep their own width
// and the 45th gets the sum of the other six.
constexpr uint32_t kMaxColumns = 45;

// The namespaces w:document, w:hdr and w:ftr declare, in this order.
const NamespaceRecord kStoryNamespaces[] = {
    kNamespaceTable[kNsRelationshipReferences], kNamespaceTable[kNsWordprocessingDrawing],
    kNamespaceTable[kNsVml], kNamespaceTable[kNsVmlOffice], kNamespaceTable[kNsVmlWord]};

// One header or footer slot of a resolved section, as it is written.
struct SubDocumentSlot {
  uint32_t slot;  // index into ResolvedSection's arrays
  bool header;
  // Adds "_first" to the part name and makes the reference's w:type "first" instead of "default".
  bool firstPage;
};

// The slots in the order they are written; the spare slot is never written.
constexpr SubDocumentSlot kSubDocumentSlots[] = {
    {kResolvedHeader, true, false},
    {kResolvedFooter, false, false},
    {kResolvedFirstHeader, true, true},
    {kResolvedFirstFooter, false, true},
};

}  // namespace

// A null node writes the whole main document part, from its root element to Finish. With a node
// given, only the story is added under it and finishing that tree is left to the caller. The
// section properties written along the way take their header and footer ids from the resolved
// sections, so WriteHeadersFooters has to run first or the references are left out.
void CFExport::WriteDocument(XmlWriterNode* node) {
  XmlWriterNode* story = node;
  const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
  if (node == nullptr) {
    m_package.documentRoot =
        m_package.documentPart != nullptr ? m_package.documentPart->GetRoot() : nullptr;
    if (m_package.documentRoot == nullptr) return;
    m_package.documentRoot->CreateRootElement(
        kElementDocument, w, NamespaceUri(kNsWordprocessingMain), kStoryNamespaces);
    // WordprocessingML expects w:background ahead of w:body, so it is added first.
    if (m_image.pageRecord.background != kHostNoPageColor) {
      WideString color;
      ColorText(m_image.pageRecord.background, color);
      m_package.documentRoot->AddChild(kElementBackground, w)
          ->SetAttribute(kAttributeColor, w, color);
    }
    story = m_package.documentRoot->AddChild(kElementBody, w);
  }
  if (m_image.header.blockCount == 0) ThrowCFError(FilterError::Internal);
  RestartStory();
  WriteStory(story);
  if (node == nullptr) m_package.documentRoot->Finish(false);
}

// Gives each filled slot its own part and stores the part's relationship id, which WriteSectPr
// later turns into a reference. The header/footer mode makes WriteStory run without section spans,
// so these stories produce no section breaks and no w:sectPr of their own.
void CFExport::WriteHeadersFooters() {
  if (m_package.opc == nullptr || m_sections.parsed.empty()) ThrowCFError(FilterError::Internal);
  const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
  m_story.mode = StoryMode::kHeaderFooter;
  for (uint32_t p = 1; p <= m_sections.resolved.size(); ++p) {
    ResolvedSection& resolved = m_sections.resolved[p - 1];
    m_sections.current = m_sections.parsed.at(resolved.section - 1);
    for (const SubDocumentSlot& slot : kSubDocumentSlots) {
      const uint8_t* block = resolved.blocks[slot.slot];
      if (block == nullptr) continue;
      ResetNumberStream(WTEXT('0'));
      // With zero fill and width 4, break 3 gives "/word/header0003.xml" and, for its first page,
      // "/word/header0003_first.xml".
      m_xml.numberStream << WTEXT("/word/") << (slot.header ? WTEXT("header") : WTEXT("footer"));
      m_xml.numberStream.Width(4) << p;
      m_xml.numberStream << (slot.firstPage ? WTEXT("_first.xml") : WTEXT(".xml"));
      OpcRelationship* relationship = nullptr;
      XmlWriterNode* root =
          AddPart(m_xml.numberStream.text(), slot.header ? kContentTypeHeader : kContentTypeFooter,
                  &relationship);
      if (root == nullptr) ThrowCFError(FilterError::Internal);
      resolved.relationshipIds[slot.slot] = relationship->Id(0);
      root->CreateRootElement(slot.header ? kElementHdr : kElementFtr, w,
                              NamespaceUri(kNsWordprocessingMain), kStoryNamespaces);
      StartStory(block, resolved.blockLimits[slot.slot], 1);
      m_objects.storySection = static_cast<int32_t>(p);
      m_objects.storySlot = static_cast<int32_t>(slot.slot + 1);
      WriteStory(root);
      root->Finish(false);
    }
  }
  m_story.mode = StoryMode::kMain;
  m_objects.storySection = 0;
  m_objects.storySlot = -1;
}

// Here n is the 1-based break number that SectionSpanCursor counts. A null node or an n past the
// last break writes nothing and returns false, while 0 throws. The children are added in the order
// the w:sectPr schema requires: references, type, page size, margins, page numbering, columns,
// title page.
bool CFExport::WriteSectPr(XmlWriterNode* node, uint32_t n) {
  if (node == nullptr || n > m_sections.resolved.size()) return false;
  if (n == 0) ThrowCFError(FilterError::Internal);
  const ResolvedSection& resolved = m_sections.resolved[n - 1];
  const HostSectionView& view = m_sections.parsed.at(resolved.section - 1);
  const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
  const WCHAR* r = NamespacePrefix(kNsRelationshipReferences);
  XmlWriterNode* sect = node->AddChild(kElementSectPr, w, NamespaceUri(kNsWordprocessingMain));

  for (const SubDocumentSlot& slot : kSubDocumentSlots) {
    const int32_t id = resolved.relationshipIds[slot.slot];
    // Relationship ids start at 1, so 0 marks a slot that was not written as a part.
    if (id == 0) continue;
    XmlWriterNode* reference =
        sect->AddChild(slot.header ? kElementHeaderReference : kElementFooterReference, w);
    reference->SetAttribute(kAttributeLowerType, w,
                            slot.firstPage ? WTEXT("first") : WTEXT("default"));
    reference->SetAttribute(kAttributeLowerId, r, FormatRelationshipId(id));
  }
  if ((view.layoutFlags & kLayoutContinuous) != 0) {
    sect->AddChild(kElementType, w)->SetAttribute(kAttributeVal, w, WTEXT("continuous"));
  }

  // A size or margin the section leaves unset is the document's.
  XmlWriterNode* size = sect->AddChild(kElementPgSz, w);
  size->SetIntAttribute(kAttributeW, w,
                        view.pageWidth != 0 ? view.pageWidth : m_image.pageRecord.width);
  size->SetIntAttribute(kAttributeH, w,
                        view.pageHeight != 0 ? view.pageHeight : m_image.pageRecord.height);
  if ((view.layoutFlags & kLayoutLandscape) != 0)
    size->SetAttribute(kAttributeOrient, w, WTEXT("landscape"));
  // Only a negative margin counts as unset, because 0 is a real margin: with 1440 in the document,
  // -1 gives 1440 and 0 stays 0.
  auto margin = [](int16_t own, int16_t document) -> int32_t { return own >= 0 ? own : document; };
  XmlWriterNode* margins = sect->AddChild(kElementPgMar, w);
  margins->SetIntAttribute(kAttributeTop, w, margin(view.marginTop, m_image.pageRecord.marginTop));
  margins->SetIntAttribute(kAttributeRight, w,
                           margin(view.marginRight, m_image.pageRecord.marginRight));
  margins->SetIntAttribute(kAttributeBottom, w,
                           margin(view.marginBottom, m_image.pageRecord.marginBottom));
  margins->SetIntAttribute(kAttributeLeft, w,
                           margin(view.marginLeft, m_image.pageRecord.marginLeft));
  margins->SetIntAttribute(kAttributeHeader, w, view.headerDistance);
  margins->SetIntAttribute(kAttributeFooter, w, view.footerDistance);

  // A start of 0 is valid and is written, which is why -1 stands for none.
  if (resolved.pageNumberStart != -1) {
    sect->AddChild(kElementPgNumType, w)
        ->SetIntAttribute(kAttributeStart, w, resolved.pageNumberStart);
  }

  const uint32_t columns = view.tail.columns;
  // Counts of 0 and 1 both mean a single column, the default when w:cols is left out.
  if (columns > 1) {
    const uint32_t num = std::min(columns, kMaxColumns);
    XmlWriterNode* cols = sect->AddChild(kElementCols, w);
    // Columns of unequal width need both arrays; without them the columns
    // are written as equal.
    const bool equal = (view.layoutFlags & kLayoutEqualColumns) != 0 ||
                       view.columnWidths == nullptr || view.columnSpacings == nullptr;
    if (equal) {
      cols->SetIntAttribute(kAttributeSpace, w, view.tail.spacing);
      cols->SetIntAttribute(kAttributeNum, w, static_cast<int32_t>(num));
      if (view.tail.separator != 0) cols->SetAttribute(kAttributeSep, w, WTEXT("1"));
    } else {
      cols->SetAttribute(kAttributeEqualWidth, w, WTEXT("0"));
      cols->SetIntAttribute(kAttributeNum, w, static_cast<int32_t>(num));
      if (view.tail.separator != 0) cols->SetAttribute(kAttributeSep, w, WTEXT("1"));
      // Stops one short of num, because the last w:col may stand for several columns and is built
      // after the loop.
      for (uint32_t k = 0; k + 1 < num; ++k) {
        XmlWriterNode* col = cols->AddChild(kElementCol, w);
        col->SetIntAttribute(kAttributeW, w, GetI32(view.columnWidths + 4 * k));
        col->SetIntAttribute(kAttributeSpace, w, GetI32(view.columnSpacings + 4 * k));
      }
      // The last column takes the widths of every column from the 45th on.
      int64_t last_width = 0;
      // The sum is kept in 64 bits so that adding many 32-bit widths cannot overflow before the
      // clamp. With 45 columns or fewer it covers just one width.
      for (uint32_t k = num - 1; k < columns; ++k) last_width += GetI32(view.columnWidths + 4 * k);
      last_width = std::clamp<int64_t>(last_width, INT32_MIN, INT32_MAX);
      XmlWriterNode* col = cols->AddChild(kElementCol, w);
      col->SetIntAttribute(kAttributeW, w, static_cast<int32_t>(last_width));
      col->SetIntAttribute(kAttributeSpace, w, 0);
    }
  }
  // First-page headers and footers take effect only when w:titlePg is present.
  if (resolved.titlePage) sect->AddChild(kElementTitlePg, w);
  return true;
}

// Takes each section's restart number from the first block, in slot order, whose page-number
// record yields one. WriteSectPr reads the result, so this has to come before the main story. Each
// block is parsed into m_image.block, the view WriteStory works from, so it must not run while a
// story is being written.
void CFExport::CollectPageNumberStarts() {
  if (m_image.data == nullptr) return;
  for (ResolvedSection& resolved : m_sections.resolved) {
    for (uint32_t slot = 0; slot < kResolvedSlotCount; ++slot) {
      const uint8_t* block = resolved.blocks[slot];
      if (block == nullptr) continue;
      m_image.block.Parse(HostBlockBytes(block, resolved.blockLimits[slot]), 0);
      int32_t start = -1;
      uint64_t at = 0;
      for (uint32_t k = 0; k < m_image.block.counts.taggedRecordCount; ++k) {
        // The offset is 64-bit, so a large dataSize cannot wrap it; a size that leads past the
        // records is caught here when the next head is due.
        if (at + HostTaggedRecordHead::kSize > m_image.block.taggedRecordsSize) {
          ThrowCFError(FilterError::InvalidFormat);
        }
        const HostTaggedRecordHead head =
            HostTaggedRecordHead::Read(m_image.block.taggedRecords + at);
        if (head.kind == kHostTagPageNumber) {
          // The low half is the number, the high half the format: 0x00030000 gives a start of 0,
          // 0x00000000 gives 1 and 0x00000005 gives 5. A number of 1 leaves -1, as if the block
          // set no start.
          const uint32_t number = head.value & 0xFFFF;
          const uint32_t format = head.value >> 16;
          if (number == 0) {
            start = format == 3 ? 0 : 1;
          } else if (number != 1) {
            start = static_cast<int32_t>(number);
          }
          // The first page-number record of a block decides, even when it leaves the start at -1.
          break;
        }
        at += HostTaggedRecordHead::kSize + uint64_t{head.dataSize};
      }
      resolved.pageNumberStart = start;
      if (start != -1) break;
    }
  }
}

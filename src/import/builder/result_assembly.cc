// The result assembly: the section records completed for the host (sizes,
// empty first-page headers and footers, the column tail) and the result
// image written into one movable block: header, main-story blocks, then
// the trailer with the document record and the section records.
#include <cstring>
#include <limits>
#include <new>

#include "hostimage/host_empty_block.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"

namespace {

// u32 0 before the document record, its u32 size and the u16 section count.
constexpr uint32_t kTrailerFixedBytes = 10;

// The slots written after the fixed part, by content flag, in order.
constexpr std::array<std::pair<uint16_t, int32_t>, 4> kWrittenSlots = {{
    {kSectionHeader, kRefHeader},
    {kSectionFirstHeader, kRefFirstHeader},
    {kSectionFooter, kRefFooter},
    {kSectionFirstFooter, kRefFirstFooter},
}};

// A block of the default empty story, for a title page without its own
// header or footer.
StreamBlock EmptyFirstPageBlock() {
  StreamBlock block;
  uint8_t* bytes = block.m_bytes.Resize(kHostEmptyBlockSize);
  std::memcpy(bytes, kHostEmptyBlock.data(), kHostEmptyBlockSize);
  return block;
}

}  // namespace

// Only these four lists are emptied; the builder's other members are left as they are.
void CFImport::ClearBuilderScratch() {
  m_builder->m_paragraphs.clear();
  m_builder->m_paragraphFormats.clear();
  m_builder->m_charFormats.clear();
  m_builder->m_fonts.clear();
}

// Besides adding up sizes, this completes each section record: recordSize, the content and layout
// flags, the column tail and any empty first-page blocks. WriteSections reads all of these, so it
// must run afterwards and with the same hostVersion.
uint64_t CFImport::MeasureSections() {
  uint64_t total = 0;
  const bool tail = m_builderState.hostVersion >= kHostVersionColumns;
  for (SectionRecord& section : m_sectionState.sections) {
    uint64_t size = HostSectionFixedPart::kSize;
    section.fixed.fixedSize = HostSectionFixedPart::kSize;
    // The even-page lists stay empty: their references are dropped when a
    // section is finished, so the four written lists are all there is.
    if (!section.blocks[kRefEvenHeader].empty() || !section.blocks[kRefEvenFooter].empty()) {
      ThrowCFError(FilterError::Internal);
    }
    for (std::vector<StreamBlock>& list : section.blocks) {
      if (list.empty()) continue;
      // The size is read only after the objects have been placed in the block. Only the front
      // block of a list counts, because WriteSections copies no other.
      PlaceAnchoredObjects(list.front());
      size += list.front().m_bytes.size();
    }
    if ((section.flags & kSectionTitlePage) != 0) {
      const uint16_t bits = section.presentOrLinked;
      // True when the header bit is set and the first-page bit is not; with both set, or neither,
      // nothing is added. The new block's size is added by hand because the loop over the lists
      // has already run.
      if ((bits & (kSectionHeader | kSectionFirstHeader)) == kSectionHeader) {
        section.blocks[kRefFirstHeader].push_back(EmptyFirstPageBlock());
        size += kHostEmptyBlockSize;
        section.fixed.contentFlags |= kSectionFirstHeader;
        section.presentOrLinked |= kSectionFirstHeader;
      }
      if ((bits & (kSectionFooter | kSectionFirstFooter)) == kSectionFooter) {
        section.blocks[kRefFirstFooter].push_back(EmptyFirstPageBlock());
        size += kHostEmptyBlockSize;
        section.fixed.contentFlags |= kSectionFirstFooter;
        section.presentOrLinked |= kSectionFirstFooter;
      }
    }
    if (tail) {
      size += HostColumnTail::kSize;
      const int32_t n = section.columnCount;
      if (n > 1) {
        // A count of 0 or below takes the other branch and is written as one column.
        section.tail.columns = static_cast<uint16_t>(n);
        if ((section.flags & kSectionSeparatorLine) != 0) section.tail.separator = 15;
        if ((section.flags & kSectionEqualColumns) != 0) {
          // Equal columns need just this one spacing in the tail, so neither list follows it.
          section.tail.spacing = section.columnSpaces[0];
          section.fixed.layoutFlags |= kLayoutEqualColumns;
        } else {
          // n widths and n - 1 spacings of 4 bytes each: 3 columns give 12 + 8 = 20 bytes, which
          // is 8 * 3 - 4.
          size += 8u * static_cast<uint32_t>(n) - 4u;
          section.fixed.contentFlags |= kSectionColumnWidths | kSectionColumnSpacings;
        }
      } else {
        section.tail.columns = 1;
        section.fixed.layoutFlags |= kLayoutEqualColumns;
      }
    }
    // A section record's size is a u32 in the image.
    if (size > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    section.fixed.recordSize = static_cast<uint32_t>(size);
    // The sum is kept in 64 bits so that many large sections cannot wrap it; BuildResult tests the
    // whole image against the u32 limit.
    total += size;
  }
  return total;
}

// Writes the records as MeasureSections sized them, without a bounds check of its own, and returns
// the position after the last byte for BuildResult to compare with the total.
uint8_t* CFImport::WriteSections(uint8_t* destination) {
  const bool tail = m_builderState.hostVersion >= kHostVersionColumns;
  uint8_t* p = destination;
  for (const SectionRecord& section : m_sectionState.sections) {
    section.fixed.Write(p);
    p += HostSectionFixedPart::kSize;
    for (const auto& [flag, slot] : kWrittenSlots) {
      if ((section.fixed.contentFlags & flag) == 0) continue;
      const std::vector<StreamBlock>& list = section.blocks[static_cast<size_t>(slot)];
      // A content flag promises a block, so a flag with an empty list is an internal error.
      if (list.empty()) ThrowCFError(FilterError::Internal);
      const RecordBuffer& bytes = list.front().m_bytes;
      if (bytes.size() != 0) std::memcpy(p, bytes.data(), bytes.size());
      p += bytes.size();
    }
    // Older host versions get no tail and no column lists; MeasureSections leaves them out by the
    // same test.
    if (!tail) continue;
    section.tail.Write(p);
    p += HostColumnTail::kSize;
    const int32_t n = section.columnCount;
    if ((section.fixed.contentFlags & kSectionColumnWidths) != 0) {
      for (int32_t i = 0; i < n; ++i) {
        PutI32(p, section.columnWidths[static_cast<size_t>(i)]);
        p += 4;
      }
    }
    if ((section.fixed.contentFlags & kSectionColumnSpacings) != 0) {
      // Spacings lie between columns, so there is one fewer than there are widths.
      for (int32_t i = 0; i + 1 < n; ++i) {
        PutI32(p, section.columnSpaces[static_cast<size_t>(i)]);
        p += 4;
      }
    }
  }
  return p;
}

// Measures everything, allocates once, then writes in the same order. A change to what is written
// needs the same change in the measuring.
void CFImport::BuildResult() {
  ClearBuilderScratch();
  uint64_t main_size = HostImageHeader::kSize;
  for (StreamBlock& block : m_builderState.mainBlocks) {
    PlaceAnchoredObjects(block);
    main_size += block.m_bytes.size();
  }
  const uint64_t record_size = m_builderState.documentRecord.size();
  const uint64_t section_bytes = MeasureSections();
  // The drawing lists are cleared only after the main blocks and the section blocks have both been
  // through PlaceAnchoredObjects.
  ClearDrawingLists();
  // Both counts are stored as u16, so more than 65535 of either would be cut short by the casts
  // below.
  if (m_builderState.mainBlocks.size() > std::numeric_limits<uint16_t>::max() ||
      m_sectionState.sections.size() > std::numeric_limits<uint16_t>::max()) {
    ThrowCFError(FilterError::InvalidContent);
  }
  const uint64_t total = main_size + record_size + section_bytes + kTrailerFixedBytes;
  if (total > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();

  m_builderState.result.Allocate(static_cast<SIZE_T>(total), GMEM_MOVEABLE);
  // A movable block has an address only while locked, so base and p hold just until Unlock.
  auto* base = static_cast<uint8_t*>(m_builderState.result.Lock());
  if (base == nullptr) throw std::bad_alloc();
  uint8_t* p = base;
  HostImageHeader header;
  header.version = static_cast<uint16_t>(m_builderState.hostVersion);
  header.blockCount = static_cast<uint16_t>(m_builderState.mainBlocks.size());
  header.Write(p);
  p += HostImageHeader::kSize;
  for (const StreamBlock& block : m_builderState.mainBlocks) {
    if (block.m_bytes.size() != 0) std::memcpy(p, block.m_bytes.data(), block.m_bytes.size());
    p += block.m_bytes.size();
  }
  PutU32(p, 0);
  // The total works out only if Write advances by size() plus 4, the record's own u32 size.
  p = m_builderState.documentRecord.Write(p + 4);
  PutU16(p, static_cast<uint16_t>(section_bytes == 0 ? 0 : m_sectionState.sections.size()));
  p += 2;
  if (section_bytes != 0) p = WriteSections(p);
  // Catches any disagreement between the measured sizes and the bytes written.
  if (static_cast<uint64_t>(p - base) != total) ThrowCFError(FilterError::Internal);
  m_builderState.result.Unlock();
}

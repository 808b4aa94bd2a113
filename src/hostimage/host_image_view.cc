#include "hostimage/host_image_view.h"

#include <bit>
#include <cstring>

#include "hostimage/host_block_records.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/tables/windows1252_table.h"
#include "runtime/text/wide_string.h"

static_assert(std::endian::native == std::endian::little,
              "UTF-16 text is used in place only on little-endian machines");

namespace {

constexpr int32_t kMalformed = static_cast<int32_t>(FilterError::InvalidFormat);
constexpr int32_t kInternal = static_cast<int32_t>(FilterError::Internal);

// Walks the parts of one block, refusing any part that passes the block end.
// Bounds compare the bytes remaining with the size wanted, so none can wrap.
class BlockCursor {
 public:
  // Throws CFError 1 when the sections would start behind the block end.
  BlockCursor(const uint8_t* block, uint64_t end, uint64_t at)
      : m_block(block), m_end(end), m_at(at) {
    if (at > end) ThrowCFError(kMalformed);
  }

  uint64_t at() const { return m_at; }
  const uint8_t* here() const { return m_block + m_at; }
  // The bytes [at, at + size) must lie in the block.
  void Need(uint64_t size) const {
    if (size > m_end - m_at) ThrowCFError(kMalformed);
  }
  // Takes `size` bytes and returns where they start.
  const uint8_t* Take(uint64_t size) {
    Need(size);
    const uint8_t* p = here();
    m_at += size;
    return p;
  }
  uint16_t TakeU16() { return GetU16(Take(2)); }
  // Steps over `count` head-sized records whose data size is the u32 at
  // `size_offset` of the head; returns their byte size.
  uint32_t TakeSizedRecords(uint32_t count, uint32_t head_size, uint32_t size_offset) {
    const uint64_t start = m_at;
    for (uint32_t i = 0; i < count; ++i) {
      Need(head_size);
      const uint32_t data = GetU32(here() + size_offset);
      Take(uint64_t{head_size} + data);
    }
    return static_cast<uint32_t>(m_at - start);
  }
  // Steps over `count` table records (12-byte head, rows x cells x 18).
  uint32_t TakeTables(uint32_t count) {
    const uint64_t start = m_at;
    for (uint32_t i = 0; i < count; ++i) {
      Need(kHostTableRecordHeadSize);
      const uint64_t cells = uint64_t{GetU16(here())} * GetU16(here() + 2);
      Take(kHostTableRecordHeadSize + cells * kHostTableCellSize);
    }
    return static_cast<uint32_t>(m_at - start);
  }

 private:
  const uint8_t* m_block;
  uint64_t m_end;
  uint64_t m_at;
};

// The view's pointer to each section, in the plan's order.
constexpr const uint8_t* HostImageViewFields::*kSectionPointer[kHostBlockSectionCount] = {
    &HostImageViewFields::charFormats,     &HostImageViewFields::fonts,
    &HostImageViewFields::paragraphs,      &HostImageViewFields::paragraphFormats,
    &HostImageViewFields::inlineObjects,   &HostImageViewFields::tables,
    &HostImageViewFields::cellProps,       &HostImageViewFields::taggedRecords,
    &HostImageViewFields::fontNames,       &HostImageViewFields::codePageRecord,
    &HostImageViewFields::paraNumbering,   &HostImageViewFields::charStyles,
    &HostImageViewFields::paraStyles,      &HostImageViewFields::nestedTables,
    &HostImageViewFields::anchoredObjects, &HostImageViewFields::sectionSpans,
    &HostImageViewFields::names,           &HostImageViewFields::objectExt,
};

}  // namespace

std::optional<uint32_t> HostBlockSize(const uint8_t* block, const uint8_t* limit) {
  if (block == nullptr || limit < block) return std::nullopt;
  const uint64_t available = static_cast<uint64_t>(limit - block);
  if (available < kHostLengthWordSize) return std::nullopt;
  const uint64_t n = GetU16(block);
  const uint64_t unit = GetU16(block + 2) == kHostUnitKindWide ? 2 : 1;
  const uint64_t counts_at = kHostLengthWordSize + unit * (n + 1);
  // Each bound compares the bytes remaining with the size wanted.
  if (counts_at > available || available - counts_at < HostBlockCounts::kSize) return std::nullopt;
  const uint64_t byte_count = GetU32(block + counts_at);
  if (byte_count > available - counts_at - HostBlockCounts::kByteCountSize) return std::nullopt;
  const uint64_t end = counts_at + HostBlockCounts::kByteCountSize + byte_count;
  if (end > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(end);
}

void HostImageView::Init() { static_cast<HostImageViewFields&>(*this) = HostImageViewFields{}; }

void HostImageView::Reset() {
  m_wideText.Release();
  m_names.clear();
  Init();
}

void HostImageView::CopyFrom(const HostImageView& other) {
  if (&other == this) return;
  static_cast<HostImageViewFields&>(*this) = other;
  m_wideText.AssignShared(other.m_wideText);
  m_names = other.m_names;
}

std::span<const uint8_t> HostBlockBytes(const uint8_t* block, const uint8_t* limit) {
  if (block == nullptr || limit == nullptr) ThrowCFError(kInternal);
  if (limit < block) ThrowCFError(kMalformed);
  return {block, static_cast<size_t>(limit - block)};
}

void HostImageView::ParseNext(uint32_t flags) { Parse(HostBlockBytes(nextBlock, limit), flags); }

void HostImageView::Parse(std::span<const uint8_t> bytes, uint32_t flags) {
  if (bytes.data() == nullptr) ThrowCFError(kInternal);
  Reset();
  block = bytes.data();
  limit = bytes.data() + bytes.size();

  const std::optional<uint32_t> size = HostBlockSize(block, limit);
  if (!size) ThrowCFError(kMalformed);
  textLength = GetU16(block);
  unitSize = GetU16(block + 2) == kHostUnitKindWide ? 2 : 1;
  const uint32_t counts_at = kHostLengthWordSize + unitSize * (uint32_t{textLength} + 1);
  countsBlock = block + counts_at;
  counts = HostBlockCounts::Read(countsBlock);
  // The byte count covers the rest of the counts block at least.
  if (counts.byteCount < HostBlockCounts::kSize - HostBlockCounts::kByteCountSize ||
      counts.charFormatCount == 0 || counts.fontCount == 0 || counts.paragraphCount == 0 ||
      counts.paragraphFormatCount == 0) {
    ThrowCFError(kMalformed);
  }
  nextBlock = block + *size;
  ParseSections(*size, counts_at + HostBlockCounts::kSize, flags);
  DecodeText();
}

void HostImageView::ParseSections(uint32_t block_size, uint32_t sections_at, uint32_t flags) {
  const bool insertion_points = (flags & kInsertionPoints) != 0;
  const bool collect = (flags & kCollectNames) != 0;
  BlockCursor cursor(block, block_size, sections_at);
  for (const HostSectionPlan& plan : kHostBlockPlan) {
    HostSectionPlace& place = sections[static_cast<size_t>(plan.section)];
    const uint8_t*& pointer = this->*kSectionPointer[static_cast<size_t>(plan.section)];
    place.offset = static_cast<uint32_t>(cursor.at());
    if (!SectionPresent(plan, counts)) {
      // An absent section takes no bytes, so the cursor is its insertion point.
      pointer = insertion_points ? cursor.here() : nullptr;
      continue;
    }
    place.present = true;
    const bool counted = plan.count == HostSectionCount::Own;
    const uint32_t entries = counted ? cursor.TakeU16() : CountFromCounts(plan.count, counts);
    // A counted section whose count is 0 keeps a null pointer, unless
    // insertion points are asked for: then it points behind its count.
    pointer = !counted || entries != 0 || insertion_points ? cursor.here() : nullptr;
    const uint64_t entries_at = cursor.at();
    switch (plan.shape) {
      case HostSectionShape::Fixed:
        cursor.Take(FixedEntriesSize(plan, entries));
        break;
      case HostSectionShape::Sized:
        cursor.TakeSizedRecords(entries, plan.entrySize, plan.dataSizeOffset);
        break;
      case HostSectionShape::Tables:
        cursor.TakeTables(entries);
        break;
      case HostSectionShape::Strings:
        for (uint32_t i = 0; i < entries; ++i) {
          const uint8_t* s = cursor.here();
          uint32_t units = 0;
          while (GetU16(cursor.Take(2)) != 0) ++units;
          if (collect) {
            WideString name(units, WTEXT('\0'));
            for (uint32_t k = 0; k < units; ++k) name[k] = GetWchar(s + 2 * k);
            m_names.push_back(std::move(name));
          }
        }
        break;
    }
    place.entries = entries;
    place.entriesSize = static_cast<uint32_t>(cursor.at() - entries_at);
    place.size = static_cast<uint32_t>(cursor.at() - place.offset);
  }
  totalSize = static_cast<uint32_t>(cursor.at());

  const auto entries_size = [&](HostBlockSection section) {
    return sections[static_cast<size_t>(section)].entriesSize;
  };
  const auto own_count = [&](HostBlockSection section) {
    return static_cast<uint16_t>(sections[static_cast<size_t>(section)].entries);
  };
  inlineObjectsSize = entries_size(HostBlockSection::InlineObjects);
  tablesSize = entries_size(HostBlockSection::Tables);
  taggedRecordsSize = entries_size(HostBlockSection::TaggedRecords);
  nestedTablesSize = entries_size(HostBlockSection::NestedTables);
  anchoredObjectsSize = entries_size(HostBlockSection::AnchoredObjects);
  namesSize = entries_size(HostBlockSection::NameList);
  nestedTableCount = own_count(HostBlockSection::NestedTables);
  anchoredObjectCount = own_count(HostBlockSection::AnchoredObjects);
  sectionSpanCount = own_count(HostBlockSection::SectionSpans);
  nameCount = own_count(HostBlockSection::NameList);
}

void HostImageView::DecodeText() {
  const uint8_t* text_at = block + kHostLengthWordSize;
  if (unitSize == 2) {
    if (reinterpret_cast<uintptr_t>(text_at) % alignof(WCHAR) == 0) {
      text = reinterpret_cast<const WCHAR*>(text_at);
    } else {
      // Text at an odd address is copied, so that it can be read as units.
      uint32_t resize = kResizeDiscard;
      uint8_t* copy = m_wideText.Resize((uint32_t{textLength} + 1) * 2, resize);
      std::memcpy(copy, text_at, (size_t{textLength} + 1) * 2);
      text = reinterpret_cast<const WCHAR*>(copy);
    }
    return;
  }

  // 8-bit text is widened into the view's buffer, in its code page.
  narrowText = text_at;
  const bool has_code_page = sections[static_cast<size_t>(HostBlockSection::CodePage)].present;
  UINT page = has_code_page ? static_cast<UINT>(GetI32(codePageRecord + 16)) : 0;
  if (page == 0 || !IsValidCodePage(page)) page = GetACP();
  codePage = static_cast<int32_t>(page);
  uint32_t resize = kResizeDiscard;
  auto* wide = reinterpret_cast<WCHAR*>(m_wideText.Resize((uint32_t{textLength} + 1) * 2, resize));
  std::memset(wide, 0, (size_t{textLength} + 1) * 2);
  text = wide;
  if (page == 1252) {
    // One unit per byte through the Windows-1252 table; no length check.
    for (uint32_t i = 0; i < textLength; ++i) wide[i] = kWindows1252[narrowText[i]];
    return;
  }
  int units = 0;
  if (textLength != 0) {
    units = MultiByteToWideChar(page, 0, reinterpret_cast<LPCSTR>(narrowText), textLength, wide,
                                textLength);
    if (units < 0) units = 0;
  }
  const uint8_t* last_paragraph =
      paragraphs + (uint32_t{counts.paragraphCount} - 1) * kHostParaRecordSize;
  if (static_cast<uint32_t>(units) + 1 != GetU16(last_paragraph + 4)) ThrowCFError(kInternal);
}

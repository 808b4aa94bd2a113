#include "hostimage/host_image_view.h"

#include <bit>
#include <cstring>

#include "hostimage/host_block_records.h"
#include "runtime/filter_error.h"
#include "runtime/little_endian.h"
#include "runtime/tables/windows1252_table.h"

static_assert(std::endian::native == std::endian::little,
              "UTF-16 text is used in place only on little-endian machines");

namespace {

constexpr int32_t kMalformed = static_cast<int32_t>(FilterError::InvalidFormat);
constexpr int32_t kInternal = static_cast<int32_t>(FilterError::Internal);

// Walks the parts of one block, refusing any part that passes the block end.
class BlockCursor {
 public:
  BlockCursor(const uint8_t* block, uint64_t end, uint64_t at)
      : block_(block), end_(end), at_(at) {}

  uint64_t at() const { return at_; }
  const uint8_t* here() const { return block_ + at_; }
  // The bytes [at, at + size) must lie in the block.
  void Need(uint64_t size) const {
    if (size > end_ - at_) ThrowCFError(kMalformed);
  }
  // Takes `size` bytes and returns where they start.
  const uint8_t* Take(uint64_t size) {
    Need(size);
    const uint8_t* p = here();
    at_ += size;
    return p;
  }
  uint16_t TakeU16() { return GetU16(Take(2)); }
  // Steps over `count` head-sized records whose data size is the u32 at
  // `size_offset` of the head; returns their byte size.
  uint32_t TakeSizedRecords(uint32_t count, uint32_t head_size, uint32_t size_offset) {
    const uint64_t start = at_;
    for (uint32_t i = 0; i < count; ++i) {
      Need(head_size);
      const uint32_t data = GetU32(here() + size_offset);
      Take(uint64_t{head_size} + data);
    }
    return static_cast<uint32_t>(at_ - start);
  }
  // Steps over `count` table records (12-byte head, rows x cells x 18).
  uint32_t TakeTables(uint32_t count) {
    const uint64_t start = at_;
    for (uint32_t i = 0; i < count; ++i) {
      Need(kHostTableRecordHeadSize);
      const uint64_t cells = uint64_t{GetU16(here())} * GetU16(here() + 2);
      Take(kHostTableRecordHeadSize + cells * kHostTableCellSize);
    }
    return static_cast<uint32_t>(at_ - start);
  }

 private:
  const uint8_t* block_;
  uint64_t end_;
  uint64_t at_;
};

}  // namespace

std::optional<uint32_t> HostBlockSize(const uint8_t* block, const uint8_t* limit) {
  if (block == nullptr || limit < block) return std::nullopt;
  const uint64_t available = static_cast<uint64_t>(limit - block);
  if (available < kHostLengthWordSize) return std::nullopt;
  const uint64_t n = GetU16(block);
  const uint64_t unit = GetU16(block + 2) == kHostUnitKindWide ? 2 : 1;
  const uint64_t counts_at = kHostLengthWordSize + unit * (n + 1);
  if (counts_at + HostBlockCounts::kSize > available) return std::nullopt;
  const uint64_t end = counts_at + 4 + GetU32(block + counts_at);
  if (end > available || end > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(end);
}

void HostImageView::Init() { static_cast<HostImageViewFields&>(*this) = HostImageViewFields{}; }

void HostImageView::Reset() {
  wide_text_.Release();
  names_.clear();
  Init();
}

void HostImageView::CopyFrom(const HostImageView& other) {
  if (&other == this) return;
  static_cast<HostImageViewFields&>(*this) = other;
  wide_text_.AssignShared(other.wide_text_);
  names_ = other.names_;
}

void HostImageView::Parse(const uint8_t* address, const uint8_t* new_limit, uint32_t flags) {
  if (address == nullptr) address = next_block;
  if (new_limit == nullptr) new_limit = limit;
  if (address == nullptr || new_limit == nullptr) ThrowCFError(kInternal);
  Reset();
  block = address;
  limit = new_limit;
  if (limit < block) ThrowCFError(kMalformed);

  const std::optional<uint32_t> size = HostBlockSize(block, limit);
  if (!size) ThrowCFError(kMalformed);
  text_length = GetU16(block);
  unit_size = GetU16(block + 2) == kHostUnitKindWide ? 2 : 1;
  const uint32_t counts_at = kHostLengthWordSize + unit_size * (uint32_t{text_length} + 1);
  counts_block = block + counts_at;
  counts = HostBlockCounts::Read(counts_block);
  if (counts.char_format_count == 0 || counts.font_count == 0 || counts.paragraph_count == 0 ||
      counts.paragraph_format_count == 0) {
    ThrowCFError(kMalformed);
  }
  next_block = block + *size;

  const bool insertion_points = (flags & kInsertionPoints) != 0;
  BlockCursor cursor(block, *size, counts_at + HostBlockCounts::kSize);
  char_formats = cursor.Take(uint64_t{counts.char_format_count} * kHostCharFormatSize);
  fonts = cursor.Take(uint64_t{counts.font_count} * kHostFontRecordSize);
  paragraphs = cursor.Take(uint64_t{counts.paragraph_count} * kHostParaRecordSize);
  paragraph_formats =
      cursor.Take(uint64_t{counts.paragraph_format_count} * kHostParagraphFormatSize);

  // An absent part takes no bytes, so the cursor is its insertion point.
  auto absent = [&]() { return insertion_points ? cursor.here() : nullptr; };

  if (counts.inline_object_count != 0) {
    inline_objects = cursor.here();
    inline_objects_size = cursor.TakeSizedRecords(
        counts.inline_object_count, kHostInlineObjectHeadSize, kHostInlineObjectDataSizeOffset);
  } else {
    inline_objects = absent();
  }
  if (counts.table_count != 0) {
    tables = cursor.here();
    tables_size = cursor.TakeTables(counts.table_count);
  } else {
    tables = absent();
  }
  cell_props = counts.cell_props_count != 0
                   ? cursor.Take(uint64_t{counts.cell_props_count} * kHostCellPropsSize)
                   : absent();
  if (counts.tagged_record_count != 0) {
    tagged_records = cursor.here();
    tagged_records_size = cursor.TakeSizedRecords(
        counts.tagged_record_count, kHostTaggedRecordHeadSize, kHostTaggedRecordDataSizeOffset);
  } else {
    tagged_records = absent();
  }

  const uint16_t f = counts.flags;
  font_names = (f & kFontNames) != 0
                   ? cursor.Take(uint64_t{counts.font_count} * kHostFontNameExtSize)
                   : absent();
  const uint8_t* code_page_at = nullptr;
  if ((f & kCodePage) != 0) {
    code_page_record = cursor.Take(kHostCodePageRecordSize);
    code_page_at = code_page_record;
  } else {
    code_page_record = absent();
  }
  para_numbering =
      (f & kParaNumbering) != 0
          ? cursor.Take(uint64_t{counts.paragraph_format_count} * kHostParaNumberingExtSize)
          : absent();
  char_styles = (f & kCharStyles) != 0
                    ? cursor.Take(uint64_t{counts.char_format_count} * kHostStyleRefSize)
                    : absent();
  para_styles = (f & kParaStyles) != 0
                    ? cursor.Take(uint64_t{counts.paragraph_count} * kHostStyleRefSize)
                    : absent();

  // A counted section whose count is 0 keeps a null pointer, unless
  // insertion points are asked for: then it points behind its count.
  auto entries = [&](uint16_t count) {
    return count != 0 || insertion_points ? cursor.here() : nullptr;
  };
  if ((f & kNestedTables) != 0) {
    nested_table_count = cursor.TakeU16();
    nested_tables = entries(nested_table_count);
    nested_tables_size = cursor.TakeTables(nested_table_count);
  } else {
    nested_tables = absent();
  }
  if ((f & kAnchoredObjects) != 0) {
    anchored_object_count = cursor.TakeU16();
    anchored_objects = entries(anchored_object_count);
    anchored_objects_size = cursor.TakeSizedRecords(
        anchored_object_count, kHostAnchoredObjectHeadSize, kHostAnchoredObjectDataSizeOffset);
  } else {
    anchored_objects = absent();
  }
  if ((f & kSectionSpans) != 0) {
    section_span_count = cursor.TakeU16();
    section_spans = entries(section_span_count);
    cursor.Take(uint64_t{section_span_count} * kHostSectionSpanSize);
  } else {
    section_spans = absent();
  }
  if ((f & kNameList) != 0) {
    name_count = cursor.TakeU16();
    names = entries(name_count);
    const uint64_t start = cursor.at();
    const bool collect = (flags & kCollectNames) != 0;
    for (uint32_t i = 0; i < name_count; ++i) {
      const uint8_t* s = cursor.here();
      uint32_t units = 0;
      while (GetU16(cursor.Take(2)) != 0) ++units;
      if (collect) {
        std::u16string name(units, u'\0');
        for (uint32_t k = 0; k < units; ++k) name[k] = GetWchar(s + 2 * k);
        names_.push_back(std::move(name));
      }
    }
    names_size = static_cast<uint32_t>(cursor.at() - start);
  } else {
    names = absent();
  }
  if ((f & kObjectExt) != 0 && counts.inline_object_count != 0) {
    object_ext = cursor.Take(uint64_t{counts.inline_object_count} * kHostObjectExtSize);
  } else {
    object_ext = absent();
  }
  total_size = static_cast<uint32_t>(cursor.at());

  const uint8_t* text_at = block + kHostLengthWordSize;
  if (unit_size == 2) {
    if (reinterpret_cast<uintptr_t>(text_at) % alignof(WCHAR) == 0) {
      text = reinterpret_cast<const WCHAR*>(text_at);
    } else {
      // Text at an odd address is copied, so that it can be read as units.
      uint32_t resize = kResizeDiscard;
      uint8_t* copy = wide_text_.Resize((uint32_t{text_length} + 1) * 2, resize);
      std::memcpy(copy, text_at, (size_t{text_length} + 1) * 2);
      text = reinterpret_cast<const WCHAR*>(copy);
    }
    return;
  }

  // 8-bit text is widened into the view's buffer, in its code page.
  narrow_text = text_at;
  UINT page = code_page_at != nullptr ? static_cast<UINT>(GetI32(code_page_at + 16)) : 0;
  if (page == 0 || !IsValidCodePage(page)) page = GetACP();
  code_page = static_cast<int32_t>(page);
  uint32_t resize = kResizeDiscard;
  auto* wide = reinterpret_cast<WCHAR*>(wide_text_.Resize((uint32_t{text_length} + 1) * 2, resize));
  std::memset(wide, 0, (size_t{text_length} + 1) * 2);
  text = wide;
  const auto* bytes = reinterpret_cast<LPCSTR>(narrow_text);
  if (page == 1252) {
    // One unit per byte through the Windows-1252 table; no length check.
    for (uint32_t i = 0; i < text_length; ++i) wide[i] = kWindows1252[narrow_text[i]];
    return;
  }
  int units = 0;
  if (text_length != 0) {
    units = MultiByteToWideChar(page, 0, bytes, text_length, wide, text_length);
    if (units < 0) units = 0;
  }
  const uint8_t* last_paragraph =
      paragraphs + (uint32_t{counts.paragraph_count} - 1) * kHostParaRecordSize;
  if (static_cast<uint32_t>(units) + 1 != GetU16(last_paragraph + 4)) ThrowCFError(kInternal);
}

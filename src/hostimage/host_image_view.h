// HostImageView: the parsed view of one story block. It points into the
// block's bytes and records the counts, sizes and places of every array and
// optional section, so that readers and editors use the records in place.
#ifndef ZR_HOSTIMAGE_HOST_IMAGE_VIEW_H_
#define ZR_HOSTIMAGE_HOST_IMAGE_VIEW_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <array>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_plan.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

// Where one section of the plan lies in the parsed block (offsets from the
// block's start). An absent section has its insertion point as offset.
struct HostSectionPlace {
  uint32_t offset = 0;       // of its first byte (of the u16 count of a counted section)
  uint32_t size = 0;         // its bytes, count included
  uint32_t entries = 0;      // its number of entries
  uint32_t entriesSize = 0;  // its bytes without the count
  bool present = false;

  uint32_t end() const { return offset + size; }
  uint32_t entries_offset() const { return end() - entriesSize; }
};

// The scalar and pointer fields of a view; HostImageView::Init zeroes them.
// Pointers point into the parsed block (text may point into the view's own
// buffer); an absent part's pointer is null, or its insertion point when the
// block was parsed with kInsertionPoints.
struct HostImageViewFields {
  const uint8_t* block = nullptr;      // start of the block
  const uint8_t* limit = nullptr;      // end of the bytes the block may use
  const uint8_t* nextBlock = nullptr;  // right behind the block

  uint16_t textLength = 0;  // n, without the terminating unit
  uint32_t unitSize = 0;    // 2 for UTF-16 text, 1 for 8-bit text
  int32_t codePage = 0;     // of 8-bit text
  HostBlockCounts counts;   // byte count, the eight counts and the flags

  // Counts of the counted sections.
  uint16_t nestedTableCount = 0;
  uint16_t anchoredObjectCount = 0;
  uint16_t sectionSpanCount = 0;
  uint16_t nameCount = 0;

  // Byte sizes: the whole block up to the end of its last section, and the
  // variable-sized parts (the counted sections without their u16 count).
  uint32_t totalSize = 0;
  uint32_t inlineObjectsSize = 0;
  uint32_t tablesSize = 0;
  uint32_t taggedRecordsSize = 0;
  uint32_t nestedTablesSize = 0;
  uint32_t anchoredObjectsSize = 0;
  uint32_t namesSize = 0;

  const WCHAR* text = nullptr;          // n + 1 UTF-16 units, the last 0
  const uint8_t* narrowText = nullptr;  // the block's own text when it is 8-bit
  const uint8_t* countsBlock = nullptr;
  const uint8_t* charFormats = nullptr;
  const uint8_t* fonts = nullptr;
  const uint8_t* paragraphs = nullptr;
  const uint8_t* paragraphFormats = nullptr;
  const uint8_t* inlineObjects = nullptr;
  const uint8_t* tables = nullptr;
  const uint8_t* cellProps = nullptr;
  const uint8_t* taggedRecords = nullptr;
  const uint8_t* fontNames = nullptr;
  const uint8_t* codePageRecord = nullptr;
  const uint8_t* paraNumbering = nullptr;
  const uint8_t* charStyles = nullptr;
  const uint8_t* paraStyles = nullptr;
  // Counted sections: the first entry behind the count.
  const uint8_t* nestedTables = nullptr;
  const uint8_t* anchoredObjects = nullptr;
  const uint8_t* sectionSpans = nullptr;
  const uint8_t* names = nullptr;
  const uint8_t* objectExt = nullptr;

  // Every section of kHostBlockPlan, indexed by HostBlockSection.
  std::array<HostSectionPlace, kHostBlockSectionCount> sections{};
  const HostSectionPlace& section(HostBlockSection which) const {
    return sections[static_cast<size_t>(which)];
  }
};

class HostImageView : public HostImageViewFields {
 public:
  enum ParseFlags : uint32_t {
    kCollectNames = 0x1,     // collect the NameList strings into names()
    kInsertionPoints = 0x2,  // point absent parts at the place they would be inserted
  };

  HostImageView() = default;
  ~HostImageView() { Reset(); }
  HostImageView(const HostImageView&) = delete;
  HostImageView& operator=(const HostImageView&) = delete;

  // Zeroes every scalar and pointer field; the text buffer and the collected
  // names are left alone.
  void Init();
  // Releases the text buffer, clears the names, then Init.
  void Reset();
  // Parses the block at the start of `bytes`, the bytes it may use (its end
  // becomes the limit). `flags` are ParseFlags. Throws CFError 9 for bytes
  // without an address, CFError 1 for a malformed block (a byte count below
  // the rest of its counts block, a char-format, font, paragraph or
  // paragraph-format count of 0, or any part or the block end passing the
  // limit), CFError 9 when 8-bit text does not convert to the length of its
  // paragraphs. Nothing behind the counts block is read before these checks.
  void Parse(std::span<const uint8_t> bytes, uint32_t flags);
  // Parses the block at nextBlock (the next block of the story) within the
  // same limit. Throws as Parse; CFError 9 when no block was parsed.
  void ParseNext(uint32_t flags);
  // Copies every field; the text buffer is shared, the names copied. Copying
  // a view onto itself does nothing.
  void CopyFrom(const HostImageView& other);

  // The collected NameList strings (index + 1 is the name id).
  const std::vector<WideString>& names_collected() const { return m_names; }
  // Offset of a pointer into the block from its start.
  uint32_t OffsetOf(const uint8_t* p) const { return static_cast<uint32_t>(p - block); }

 private:
  // Walks the sections of kHostBlockPlan from `sections_at` to the block's
  // end at `block_size`, setting each pointer, size, count and place.
  void ParseSections(uint32_t block_size, uint32_t sections_at, uint32_t flags);
  // Points text at the block's UTF-16 text, or widens its 8-bit text.
  void DecodeText();

  SharedBuffer m_wideText;
  std::vector<WideString> m_names;
};

// The bytes from `block` up to `limit`, for Parse. Throws CFError 9 for a
// null block or limit, CFError 1 for a limit before the block.
std::span<const uint8_t> HostBlockBytes(const uint8_t* block, const uint8_t* limit);

// The byte size of the block at `block` from its length word and byte count,
// or nothing when its head or its end passes `limit`.
std::optional<uint32_t> HostBlockSize(const uint8_t* block, const uint8_t* limit);

#endif  // ZR_HOSTIMAGE_HOST_IMAGE_VIEW_H_

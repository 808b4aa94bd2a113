// The framing of one story block (HostTextBlock): its length word, the
// 22-byte counts block, the sizes of its records and the flags that switch
// its optional sections on. The order of the sections, and which count and
// size each takes, is kHostBlockPlan (hostimage/host_block_plan.h).
#ifndef ZR_HOSTIMAGE_HOST_BLOCK_LAYOUT_H_
#define ZR_HOSTIMAGE_HOST_BLOCK_LAYOUT_H_

#include <cstdint>

#include "runtime/memory/little_endian.h"

// The length word: text length n in the low 16 bits, unit kind in the high
// 16 bits (2: UTF-16 text; anything else: 8-bit text).
inline constexpr uint32_t kHostLengthWordSize = 4;
inline constexpr uint16_t kHostUnitKindWide = 2;

// A block's text positions are 1-based and 16-bit: the last paragraph ends
// at n + 1, which writers and editors keep at or below this.
inline constexpr uint32_t kHostMaxPosition = 65534;

// The flags of the optional sections (stored behind the tagged records).
enum HostBlockFlags : uint16_t {
  kFontNames = 0x1,         // font count x 80
  kCodePage = 0x2,          // 20
  kParaNumbering = 0x4,     // paragraph-format count x 32
  kCharStyles = 0x8,        // char-format count x 18
  kParaStyles = 0x10,       // paragraph count x 18
  kNestedTables = 0x20,     // u16 count, table records
  kAnchoredObjects = 0x40,  // u16 count, anchored objects
  kSectionSpans = 0x80,     // u16 count, count x 22
  kNameList = 0x100,        // u16 count, NUL-terminated UTF-16 strings
  kObjectExt = 0x200,       // inline-object count x 42 (nothing without inline objects)
};

// Record and entry sizes of the block's parts.
inline constexpr uint32_t kHostCharFormatSize = 20;
inline constexpr uint32_t kHostFontRecordSize = 50;
inline constexpr uint32_t kHostParaRecordSize = 6;
inline constexpr uint32_t kHostParagraphFormatSize = 62;
inline constexpr uint32_t kHostInlineObjectHeadSize = 20;
inline constexpr uint32_t kHostTableRecordHeadSize = 12;
inline constexpr uint32_t kHostTableCellSize = 18;
inline constexpr uint32_t kHostCellPropsSize = 28;
inline constexpr uint32_t kHostTaggedRecordHeadSize = 14;
inline constexpr uint32_t kHostFontNameExtSize = 80;
inline constexpr uint32_t kHostCodePageRecordSize = 20;
inline constexpr uint32_t kHostParaNumberingExtSize = 32;
inline constexpr uint32_t kHostStyleRefSize = 18;
inline constexpr uint32_t kHostAnchoredObjectHeadSize = 60;
inline constexpr uint32_t kHostSectionSpanSize = 22;
inline constexpr uint32_t kHostObjectExtSize = 42;
inline constexpr uint32_t kHostSectionCountSize = 2;  // the u16 in front of a counted section

// Where the data-size field of each head-sized record sits in its head.
inline constexpr uint32_t kHostInlineObjectDataSizeOffset = 16;
inline constexpr uint32_t kHostAnchoredObjectDataSizeOffset = 56;
inline constexpr uint32_t kHostTaggedRecordDataSizeOffset = 10;

// HostBlockCounts, 22 bytes after the text.
struct HostBlockCounts {
  static constexpr uint32_t kSize = 22;
  // Offsets inside the counts block.
  static constexpr uint32_t kByteCountOffset = 0;
  static constexpr uint32_t kByteCountSize = 4;
  static constexpr uint32_t kCharFormatCountOffset = 4;
  static constexpr uint32_t kFontCountOffset = 6;
  static constexpr uint32_t kParagraphCountOffset = 8;
  static constexpr uint32_t kParagraphFormatCountOffset = 10;
  static constexpr uint32_t kInlineObjectCountOffset = 12;
  static constexpr uint32_t kTableCountOffset = 14;
  static constexpr uint32_t kCellPropsCountOffset = 16;
  static constexpr uint32_t kTaggedRecordCountOffset = 18;
  static constexpr uint32_t kFlagsOffset = 20;

  uint32_t byteCount = 0;  // bytes of the block after this u32
  uint16_t charFormatCount = 0;
  uint16_t fontCount = 0;
  uint16_t paragraphCount = 0;
  uint16_t paragraphFormatCount = 0;
  uint16_t inlineObjectCount = 0;
  uint16_t tableCount = 0;
  uint16_t cellPropsCount = 0;
  uint16_t taggedRecordCount = 0;
  uint16_t flags = 0;

  static constexpr HostBlockCounts Read(const uint8_t* p) {
    HostBlockCounts c;
    c.byteCount = GetU32(p);
    c.charFormatCount = GetU16(p + 4);
    c.fontCount = GetU16(p + 6);
    c.paragraphCount = GetU16(p + 8);
    c.paragraphFormatCount = GetU16(p + 10);
    c.inlineObjectCount = GetU16(p + 12);
    c.tableCount = GetU16(p + 14);
    c.cellPropsCount = GetU16(p + 16);
    c.taggedRecordCount = GetU16(p + 18);
    c.flags = GetU16(p + 20);
    return c;
  }
  constexpr void Write(uint8_t* p) const {
    PutU32(p, byteCount);
    PutU16(p + 4, charFormatCount);
    PutU16(p + 6, fontCount);
    PutU16(p + 8, paragraphCount);
    PutU16(p + 10, paragraphFormatCount);
    PutU16(p + 12, inlineObjectCount);
    PutU16(p + 14, tableCount);
    PutU16(p + 16, cellPropsCount);
    PutU16(p + 18, taggedRecordCount);
    PutU16(p + 20, flags);
  }
};

#endif  // ZR_HOSTIMAGE_HOST_BLOCK_LAYOUT_H_

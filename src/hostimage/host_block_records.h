// The records of a story block's arrays: character runs, fonts, paragraphs,
// paragraph formats with their list bytes, inline and anchored objects,
// table rows with their cells, cell properties and tagged records. Each is
// read and written field by field at its fixed offsets; positions are the
// block's 1-based text positions and colours are COLORREF values.
#ifndef ZR_HOSTIMAGE_HOST_BLOCK_RECORDS_H_
#define ZR_HOSTIMAGE_HOST_BLOCK_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "hostimage/host_block_layout.h"
#include "runtime/memory/little_endian.h"

// Reserved colour values of character runs.
inline constexpr int32_t kHostAutomaticColor = 0x40000000;
inline constexpr int32_t kHostNoBackground = 0x50000000;

enum HostTagKind : uint8_t {
  kHostTagNone = 0,
  kHostTagLinkTarget = 1,    // data: NUL-terminated target
  kHostTagLinkBookmark = 2,  // data: NUL-terminated bookmark name
  kHostTagPageNumber = 3,    // value: format << 16 | start; no data
  kHostTagBookmark = 4,      // data: NUL-terminated name
  kHostTagFieldCode = 7,     // data: NUL-terminated items
  kHostTagField = 8,         // data: instruction text (read only)
};

// The number formats of a PageNumber record (the high 16 bits of its value).
enum HostPageNumberFormat : int32_t {
  kHostPageBullet = 2,
  kHostPageArabic = 3,
  kHostPageLowerLetter = 4,
  kHostPageUpperLetter = 5,
  kHostPageUpperRoman = 6,
  kHostPageLowerRoman = 7,
};

// One character run, 20 bytes.
struct HostCharFormat {
  static constexpr uint32_t kSize = kHostCharFormatSize;
  static constexpr uint32_t kFirstOffset = 2;
  static constexpr uint32_t kLengthOffset = 4;
  static constexpr uint32_t kTagIdOffset = 12;

  uint16_t font = 0;  // 1-based into the block's fonts
  uint16_t first = 0;
  uint16_t length = 0;
  int16_t baseline = 0;
  int32_t color = kHostAutomaticColor;
  uint16_t tagId = 0;
  uint8_t tagState = 0;  // written as zero by the import
  uint8_t tagKind = 0;
  int32_t background = kHostNoBackground;

  static constexpr HostCharFormat Read(const uint8_t* p) {
    HostCharFormat r;
    r.font = GetU16(p);
    r.first = GetU16(p + 2);
    r.length = GetU16(p + 4);
    r.baseline = GetI16(p + 6);
    r.color = GetI32(p + 8);
    r.tagId = GetU16(p + 12);
    r.tagState = GetU8(p + 14);
    r.tagKind = GetU8(p + 15);
    r.background = GetI32(p + 16);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, font);
    PutU16(p + 2, first);
    PutU16(p + 4, length);
    PutI16(p + 6, baseline);
    PutI32(p + 8, color);
    PutU16(p + 12, tagId);
    PutU8(p + 14, tagState);
    PutU8(p + 15, tagKind);
    PutI32(p + 16, background);
  }
  friend constexpr bool operator==(const HostCharFormat&, const HostCharFormat&) = default;
};

// Underline kinds of HostFontAttributes.
enum HostUnderline : uint8_t {
  kHostUnderlineNone = 0,
  kHostUnderlineSingle = 1,
  kHostUnderlineDouble = 2,
  kHostUnderlineWords = 5,  // words only
};

// The first 18 bytes of a font record (the LOGFONT-shaped attributes); style
// records hold them too.
struct HostFontAttributes {
  static constexpr uint32_t kSize = 18;

  int16_t height = 0;  // minus the size in twips
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;  // 0 none, 1 single, 2 double, 5 words only
  uint8_t strikeout = 0;
  uint8_t charset = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;

  static constexpr HostFontAttributes Read(const uint8_t* p) {
    HostFontAttributes r;
    r.height = GetI16(p);
    r.width = GetI16(p + 2);
    r.escapement = GetI16(p + 4);
    r.orientation = GetI16(p + 6);
    r.weight = GetI16(p + 8);
    r.italic = GetU8(p + 10);
    r.underline = GetU8(p + 11);
    r.strikeout = GetU8(p + 12);
    r.charset = GetU8(p + 13);
    r.outPrecision = GetU8(p + 14);
    r.clipPrecision = GetU8(p + 15);
    r.quality = GetU8(p + 16);
    r.pitchAndFamily = GetU8(p + 17);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutI16(p, height);
    PutI16(p + 2, width);
    PutI16(p + 4, escapement);
    PutI16(p + 6, orientation);
    PutI16(p + 8, weight);
    PutU8(p + 10, italic);
    PutU8(p + 11, underline);
    PutU8(p + 12, strikeout);
    PutU8(p + 13, charset);
    PutU8(p + 14, outPrecision);
    PutU8(p + 15, clipPrecision);
    PutU8(p + 16, quality);
    PutU8(p + 17, pitchAndFamily);
  }
  friend constexpr bool operator==(const HostFontAttributes&, const HostFontAttributes&) = default;
};

// One font record, 50 bytes: the attributes and a 32-byte face name in the
// ANSI code page (left zero by the import, which writes faces to FontNames).
struct HostFontRecord {
  static constexpr uint32_t kSize = kHostFontRecordSize;
  static constexpr uint32_t kFaceOffset = 18;
  static constexpr uint32_t kFaceSize = 32;

  HostFontAttributes attributes;
  std::array<uint8_t, kFaceSize> face{};

  static constexpr HostFontRecord Read(const uint8_t* p) {
    HostFontRecord r;
    r.attributes = HostFontAttributes::Read(p);
    for (uint32_t i = 0; i < kFaceSize; ++i) r.face[i] = p[kFaceOffset + i];
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    attributes.Write(p);
    for (uint32_t i = 0; i < kFaceSize; ++i) p[kFaceOffset + i] = face[i];
  }
  friend constexpr bool operator==(const HostFontRecord&, const HostFontRecord&) = default;
};

// One paragraph, 6 bytes: its format and its positions (last inclusive: the
// paragraph mark; the last paragraph ends at text length + 1).
struct HostParaRecord {
  static constexpr uint32_t kSize = kHostParaRecordSize;
  static constexpr uint32_t kFirstOffset = 2;
  static constexpr uint32_t kLastOffset = 4;

  uint16_t format = 0;  // 1-based into the block's paragraph formats
  uint16_t first = 0;
  uint16_t last = 0;

  static constexpr HostParaRecord Read(const uint8_t* p) {
    return HostParaRecord{GetU16(p), GetU16(p + 2), GetU16(p + 4)};
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, format);
    PutU16(p + 2, first);
    PutU16(p + 4, last);
  }
  friend constexpr bool operator==(const HostParaRecord&, const HostParaRecord&) = default;
};

// One tab stop slot {u8 kind, u16 position}; an unused slot is {1, 0x7fff}.
struct HostTabStop {
  static constexpr uint32_t kSize = 3;
  static constexpr uint16_t kUnusedPosition = 0x7fff;

  uint8_t kind = 1;  // 1 left, 2 right, 3 centred, 4 decimal, 5 right at the text edge
  uint16_t position = kUnusedPosition;

  friend constexpr bool operator==(const HostTabStop&, const HostTabStop&) = default;
};

// Paragraph flags and alignment of HostParagraphFormat offset 0.
enum HostParagraphFlags : uint16_t {
  kParaKeepLines = 0x1,
  kParaExactSpacing = 0x2,
  kParaKeepWithNext = 0x8,
  kParaPageBreakBefore = 0x10,
  kParaWidowControl = 0x20,
  kParaAlignRight = 0x4000,
  kParaAlignCentre = 0x8000,
  kParaAlignJustify = 0xC000,
};

// Tab stop kinds of HostTabStop.
enum HostTabKind : uint8_t {
  kHostTabLeft = 1,
  kHostTabRight = 2,
  kHostTabCentre = 3,
  kHostTabDecimal = 4,
  kHostTabRightEdge = 5,  // right tab at the right edge of the text
};

// Border flags of HostParagraphFormat offset 14: sides and line kind.
enum HostBorderFlags : uint16_t {
  kHostBorderLeft = 0x1,
  kHostBorderRight = 0x2,
  kHostBorderTop = 0x4,
  kHostBorderBottom = 0x8,
  kHostBorderSingle = 0x20,
  kHostBorderDouble = 0x40,
  kHostBorderNoBetween = 0x80,  // borders, but none between paragraphs
};

// The line-spacing word of HostParagraphFormat offset 12: with this bit the
// low 15 bits are twips, without it a percentage of single spacing.
inline constexpr uint16_t kHostLineSpacingTwips = 0x8000;

// One paragraph format, 62 bytes.
struct HostParagraphFormat {
  static constexpr uint32_t kSize = kHostParagraphFormatSize;
  static constexpr uint32_t kTabCount = 14;
  static constexpr uint32_t kTabsOffset = 20;

  uint16_t flags = 0;
  uint16_t leftIndent = 0;
  uint16_t rightIndent = 0;
  int16_t firstLineIndent = 0;
  uint16_t spaceBefore = 0;
  uint16_t spaceAfter = 0;
  uint16_t lineSpacing = 0;  // bit 15 clear: percent; set: twips in the low 15 bits
  uint16_t borderFlags = 0;
  uint16_t borderWidth = 0;
  uint16_t borderDistance = 0;
  std::array<HostTabStop, kTabCount> tabs{};

  static constexpr HostParagraphFormat Read(const uint8_t* p) {
    HostParagraphFormat r;
    r.flags = GetU16(p);
    r.leftIndent = GetU16(p + 2);
    r.rightIndent = GetU16(p + 4);
    r.firstLineIndent = GetI16(p + 6);
    r.spaceBefore = GetU16(p + 8);
    r.spaceAfter = GetU16(p + 10);
    r.lineSpacing = GetU16(p + 12);
    r.borderFlags = GetU16(p + 14);
    r.borderWidth = GetU16(p + 16);
    r.borderDistance = GetU16(p + 18);
    for (uint32_t i = 0; i < kTabCount; ++i) {
      const uint8_t* t = p + kTabsOffset + i * HostTabStop::kSize;
      r.tabs[i] = HostTabStop{GetU8(t), GetU16(t + 1)};
    }
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, flags);
    PutU16(p + 2, leftIndent);
    PutU16(p + 4, rightIndent);
    PutI16(p + 6, firstLineIndent);
    PutU16(p + 8, spaceBefore);
    PutU16(p + 10, spaceAfter);
    PutU16(p + 12, lineSpacing);
    PutU16(p + 14, borderFlags);
    PutU16(p + 16, borderWidth);
    PutU16(p + 18, borderDistance);
    for (uint32_t i = 0; i < kTabCount; ++i) {
      uint8_t* t = p + kTabsOffset + i * HostTabStop::kSize;
      PutU8(t, tabs[i].kind);
      PutU16(t + 1, tabs[i].position);
    }
  }
  // The tab stops in use: those before the first stop at 0x7fff whose kind
  // is not 5 (a right tab at the text edge may sit at 0x7fff).
  constexpr uint32_t UsedTabCount() const {
    uint32_t n = 0;
    while (n < kTabCount &&
           !(tabs[n].position == HostTabStop::kUnusedPosition && tabs[n].kind != 5)) {
      ++n;
    }
    return n;
  }
  friend constexpr bool operator==(const HostParagraphFormat&,
                                   const HostParagraphFormat&) = default;
};

// The 20 list-numbering bytes of a paragraph format (in a block's
// ParaNumbering entry, and behind the format inside a style record).
struct HostListBytes {
  static constexpr uint32_t kSize = 20;

  uint16_t kind = 1;   // 1 none, 2 bullet, 3 arabic, 4 lower letter, 5 upper letter,
                       // 6 upper roman, 7 lower roman
  uint16_t level = 0;  // 1-based
  uint8_t suffix = 0;  // character after the label: 9 tab, 32 space, 1 nothing
  uint16_t flags = 0;  // 0x1 restart, 0x2 continue; 0x4, 0x8 from version 1500
  uint16_t number = 0;
  uint16_t prefixChar = 0;
  uint16_t suffixChar = 0;
  uint8_t bulletChar = 0;
  uint16_t bulletSize = 0;  // 0xFFFF: the size of the text
  uint16_t prefixTextId = 0;
  uint16_t suffixTextId = 0;

  static constexpr HostListBytes Read(const uint8_t* p) {
    HostListBytes r;
    r.kind = GetU16(p);
    r.level = GetU16(p + 2);
    r.suffix = GetU8(p + 4);
    r.flags = GetU16(p + 5);
    r.number = GetU16(p + 7);
    r.prefixChar = GetU16(p + 9);
    r.suffixChar = GetU16(p + 11);
    r.bulletChar = GetU8(p + 13);
    r.bulletSize = GetU16(p + 14);
    r.prefixTextId = GetU16(p + 16);
    r.suffixTextId = GetU16(p + 18);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, kind);
    PutU16(p + 2, level);
    PutU8(p + 4, suffix);
    PutU16(p + 5, flags);
    PutU16(p + 7, number);
    PutU16(p + 9, prefixChar);
    PutU16(p + 11, suffixChar);
    PutU8(p + 13, bulletChar);
    PutU16(p + 14, bulletSize);
    PutU16(p + 16, prefixTextId);
    PutU16(p + 18, suffixTextId);
  }
  friend constexpr bool operator==(const HostListBytes&, const HostListBytes&) = default;
};

// Head of an inline object, 20 bytes; dataSize bytes of data follow.
struct HostInlineObjectHead {
  static constexpr uint32_t kSize = kHostInlineObjectHeadSize;

  uint16_t type = 0;      // HostObjectType (hostimage/host_object_types.h)
  uint16_t typeHigh = 0;  // zero: readers may compare the u32 at 0 as a whole
  uint16_t flags = 0;     // 0x100 position locked, 0x200 size locked, 0x4000 embedded
  uint16_t scaleX = 0;    // percent
  uint16_t scaleY = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t uniformScale = 0;  // zero from the import
  uint32_t dataSize = 0;

  static constexpr HostInlineObjectHead Read(const uint8_t* p) {
    HostInlineObjectHead r;
    r.type = GetU16(p);
    r.typeHigh = GetU16(p + 2);
    r.flags = GetU16(p + 4);
    r.scaleX = GetU16(p + 6);
    r.scaleY = GetU16(p + 8);
    r.width = GetU16(p + 10);
    r.height = GetU16(p + 12);
    r.uniformScale = GetU16(p + 14);
    r.dataSize = GetU32(p + 16);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, type);
    PutU16(p + 2, typeHigh);
    PutU16(p + 4, flags);
    PutU16(p + 6, scaleX);
    PutU16(p + 8, scaleY);
    PutU16(p + 10, width);
    PutU16(p + 12, height);
    PutU16(p + 14, uniformScale);
    PutU32(p + 16, dataSize);
  }
  friend constexpr bool operator==(const HostInlineObjectHead&,
                                   const HostInlineObjectHead&) = default;
};

// Head of an anchored object, 60 bytes; dataSize bytes of data follow.
struct HostAnchoredObjectHead {
  static constexpr uint32_t kSize = kHostAnchoredObjectHeadSize;
  static constexpr uint32_t kPositionOffset = 8;

  uint16_t type = 0;       // HostObjectType (hostimage/host_object_types.h)
  uint16_t anchoring = 0;  // 2 or 3, as the placement decides
  uint16_t position = 0;   // anchor text position
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t scaleX = 0;
  uint16_t scaleY = 0;
  uint16_t flags = 0;                       // wrap code with the inline object flags
  std::array<uint16_t, 4> wrapDistances{};  // left, top, right, bottom
  uint16_t nameId = 0;                      // into the block's NameList
  uint32_t dataSize = 0;

  static constexpr HostAnchoredObjectHead Read(const uint8_t* p) {
    HostAnchoredObjectHead r;
    r.type = GetU16(p + 4);
    r.anchoring = GetU16(p + 6);
    r.position = GetU16(p + 8);
    r.x = GetI32(p + 10);
    r.y = GetI32(p + 14);
    r.width = GetI32(p + 18);
    r.height = GetI32(p + 22);
    r.scaleX = GetU16(p + 26);
    r.scaleY = GetU16(p + 28);
    r.flags = GetU16(p + 30);
    for (uint32_t i = 0; i < 4; ++i) r.wrapDistances[i] = GetU16(p + 32 + 2 * i);
    r.nameId = GetU16(p + 44);
    r.dataSize = GetU32(p + 56);
    return r;
  }
  // Writes all 60 bytes (reserved ones zero).
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kSize; ++i) p[i] = 0;
    PutU16(p + 4, type);
    PutU16(p + 6, anchoring);
    PutU16(p + 8, position);
    PutI32(p + 10, x);
    PutI32(p + 14, y);
    PutI32(p + 18, width);
    PutI32(p + 22, height);
    PutU16(p + 26, scaleX);
    PutU16(p + 28, scaleY);
    PutU16(p + 30, flags);
    for (uint32_t i = 0; i < 4; ++i) PutU16(p + 32 + 2 * i, wrapDistances[i]);
    PutU16(p + 44, nameId);
    PutU32(p + 56, dataSize);
  }
  friend constexpr bool operator==(const HostAnchoredObjectHead&,
                                   const HostAnchoredObjectHead&) = default;
};

// Head of a table record, 12 bytes; rows x cells HostTableCells follow.
struct HostTableRecordHead {
  static constexpr uint32_t kSize = kHostTableRecordHeadSize;

  uint16_t rows = 0;
  uint16_t cells = 0;  // per row

  static constexpr HostTableRecordHead Read(const uint8_t* p) {
    return HostTableRecordHead{GetU16(p), GetU16(p + 2)};
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, rows);
    PutU16(p + 2, cells);
    for (uint32_t i = 4; i < kSize; ++i) p[i] = 0;
  }
};

// One table cell, 18 bytes.
struct HostTableCell {
  static constexpr uint32_t kSize = kHostTableCellSize;
  static constexpr uint32_t kFirstOffset = 0;
  static constexpr uint32_t kLastOffset = 2;

  uint16_t first = 0;
  uint16_t last = 0;
  int32_t leftEdge = 0;  // horizontal geometry, twips from the grid's left edge
  int32_t width = 0;
  uint16_t props = 0;  // 1-based into the block's HostCellProps

  static constexpr HostTableCell Read(const uint8_t* p) {
    HostTableCell r;
    r.first = GetU16(p);
    r.last = GetU16(p + 2);
    r.leftEdge = GetI32(p + 4);
    r.width = GetI32(p + 8);
    r.props = GetU16(p + 12);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, first);
    PutU16(p + 2, last);
    PutI32(p + 4, leftEdge);
    PutI32(p + 8, width);
    PutU16(p + 12, props);
    PutU32(p + 14, 0);
  }
  friend constexpr bool operator==(const HostTableCell&, const HostTableCell&) = default;
};

// The sides of HostCellProps' border widths and margins, by index.
enum class HostCellSide : size_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

// Row flags of HostCellProps.
inline constexpr uint8_t kHostRowCannotSplit = 0x02;

// Cell properties, 28 bytes: the 24-byte cell property key and 4 zero bytes.
struct HostCellProps {
  static constexpr uint32_t kSize = kHostCellPropsSize;

  std::array<int16_t, 4> borderWidths{};  // left, top, right, bottom
  std::array<int16_t, 4> margins{};       // left, top, right, bottom
  int32_t shading = kHostNoBackground;
  uint8_t verticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  uint8_t rowFlags = 0;
  int16_t rowHeight = 0;

  static constexpr HostCellProps Read(const uint8_t* p) {
    HostCellProps r;
    for (uint32_t i = 0; i < 4; ++i) r.borderWidths[i] = GetI16(p + 2 * i);
    for (uint32_t i = 0; i < 4; ++i) r.margins[i] = GetI16(p + 8 + 2 * i);
    r.shading = GetI32(p + 16);
    r.verticalAlignment = GetU8(p + 20);
    r.rowFlags = GetU8(p + 21);
    r.rowHeight = GetI16(p + 22);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < 4; ++i) PutI16(p + 2 * i, borderWidths[i]);
    for (uint32_t i = 0; i < 4; ++i) PutI16(p + 8 + 2 * i, margins[i]);
    PutI32(p + 16, shading);
    PutU8(p + 20, verticalAlignment);
    PutU8(p + 21, rowFlags);
    PutI16(p + 22, rowHeight);
    PutU32(p + 24, 0);
  }
  int16_t border(HostCellSide side) const { return borderWidths[static_cast<size_t>(side)]; }
  int16_t margin(HostCellSide side) const { return margins[static_cast<size_t>(side)]; }
  friend constexpr bool operator==(const HostCellProps&, const HostCellProps&) = default;
};

// Head of a tagged record (field, link, bookmark, page number), 14 bytes;
// dataSize bytes of data follow.
struct HostTaggedRecordHead {
  static constexpr uint32_t kSize = kHostTaggedRecordHeadSize;

  uint16_t id = 0;   // 1-based, unique in the block
  uint8_t kind = 0;  // HostTagKind
  uint32_t value = 0;
  uint32_t dataSize = 0;

  static constexpr HostTaggedRecordHead Read(const uint8_t* p) {
    HostTaggedRecordHead r;
    r.id = GetU16(p);
    r.kind = GetU8(p + 2);
    r.value = GetU32(p + 6);
    r.dataSize = GetU32(p + 10);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, id);
    PutU8(p + 2, kind);
    p[3] = p[4] = p[5] = 0;
    PutU32(p + 6, value);
    PutU32(p + 10, dataSize);
  }
  friend constexpr bool operator==(const HostTaggedRecordHead&,
                                   const HostTaggedRecordHead&) = default;
};

#endif  // ZR_HOSTIMAGE_HOST_BLOCK_RECORDS_H_

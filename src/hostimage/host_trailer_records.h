// The records of the image trailer: the document record's head, style
// records, and the fixed part and column tail of section records.
#ifndef ZR_HOSTIMAGE_HOST_TRAILER_RECORDS_H_
#define ZR_HOSTIMAGE_HOST_TRAILER_RECORDS_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_records.h"
#include "runtime/memory/little_endian.h"

inline constexpr int32_t kHostNoPageColor = static_cast<int32_t>(0x80000000u);

// The 48-byte head of a HostDocumentRecord; the title, location, style
// records and string list follow in that order, each present when its size
// is not 0.
struct HostDocumentHead {
  static constexpr uint32_t kSize = 48;

  uint16_t headSize = kSize;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int16_t marginLeft = -1;
  int16_t marginTop = -1;
  int16_t marginRight = -1;
  int16_t marginBottom = -1;
  int32_t background = kHostNoPageColor;
  uint16_t titleSize = 0;     // units x 2 + 2, 0 without a title
  uint16_t locationSize = 0;  // likewise
  uint16_t styleCount = 0;
  uint16_t frameBorderWidth = 0;  // frame records only
  uint16_t stringCount = 0;
  uint32_t stringListSize = 0;

  static constexpr HostDocumentHead Read(const uint8_t* p) {
    HostDocumentHead r;
    r.headSize = GetU16(p);
    r.pageWidth = GetI32(p + 4);
    r.pageHeight = GetI32(p + 8);
    r.marginLeft = GetI16(p + 12);
    r.marginTop = GetI16(p + 14);
    r.marginRight = GetI16(p + 16);
    r.marginBottom = GetI16(p + 18);
    r.background = GetI32(p + 20);
    r.titleSize = GetU16(p + 28);
    r.locationSize = GetU16(p + 30);
    r.styleCount = GetU16(p + 32);
    r.frameBorderWidth = GetU16(p + 34);
    r.stringCount = GetU16(p + 36);
    r.stringListSize = GetU32(p + 38);
    return r;
  }
  // Writes all 48 bytes (reserved ones zero).
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kSize; ++i) p[i] = 0;
    PutU16(p, headSize);
    PutI32(p + 4, pageWidth);
    PutI32(p + 8, pageHeight);
    PutI16(p + 12, marginLeft);
    PutI16(p + 14, marginTop);
    PutI16(p + 16, marginRight);
    PutI16(p + 18, marginBottom);
    PutI32(p + 20, background);
    PutU16(p + 28, titleSize);
    PutU16(p + 30, locationSize);
    PutU16(p + 32, styleCount);
    PutU16(p + 34, frameBorderWidth);
    PutU16(p + 36, stringCount);
    PutU32(p + 38, stringListSize);
  }
  friend constexpr bool operator==(const HostDocumentHead&, const HostDocumentHead&) = default;
};

// The kind of a style record (offset 4).
enum HostStyleKind : uint16_t {
  kHostParagraphStyle = 1,
  kHostCharacterStyle = 2,
};

// The 274-byte fixed part of a style record; the UTF-16 name with its 0
// follows. A style's number is its 1-based place among the records.
struct HostStyleFormat {
  static constexpr uint32_t kFixedSize = 274;
  static constexpr uint32_t kNameOffset = 274;
  static constexpr uint32_t kNameSizeOffset = 246;
  static constexpr uint32_t kFaceUnits = 32;

  uint32_t recordSize = kFixedSize;  // 274 + nameSize
  uint16_t kind = 1;                 // 1 paragraph style, 2 character style
  uint16_t hasBuiltin = 0;
  uint16_t baseStyle = 0;
  HostFontAttributes font;
  std::array<uint8_t, 32> ansiFace{};
  std::array<WCHAR, kFaceUnits> face{};
  int16_t baseline = 0;
  int32_t color = kHostAutomaticColor;
  int32_t background = kHostNoBackground;
  HostParagraphFormat paragraph;
  HostListBytes list;
  uint16_t nextStyle = 0;
  uint16_t nameSize = 0;  // units x 2 + 2
  uint32_t propertyMask = 0;
  uint32_t builtinId = 0;

  // REQUIRES: kFixedSize readable bytes at p.
  static constexpr HostStyleFormat Read(const uint8_t* p) {
    HostStyleFormat r;
    r.recordSize = GetU32(p);
    r.kind = GetU16(p + 4);
    r.hasBuiltin = GetU16(p + 6);
    r.baseStyle = GetU16(p + 8);
    r.font = HostFontAttributes::Read(p + 10);
    for (uint32_t i = 0; i < 32; ++i) r.ansiFace[i] = p[28 + i];
    for (uint32_t i = 0; i < kFaceUnits; ++i) r.face[i] = GetWchar(p + 76 + 2 * i);
    r.baseline = GetI16(p + 140);
    r.color = GetI32(p + 142);
    r.background = GetI32(p + 146);
    r.paragraph = HostParagraphFormat::Read(p + 150);
    r.list = HostListBytes::Read(p + 212);
    r.nextStyle = GetU16(p + 244);
    r.nameSize = GetU16(p + 246);
    r.propertyMask = GetU32(p + 248);
    r.builtinId = GetU32(p + 256);
    return r;
  }
  // Writes the 274-byte fixed part (reserved bytes zero); the caller writes
  // the name behind it.
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kFixedSize; ++i) p[i] = 0;
    PutU32(p, recordSize);
    PutU16(p + 4, kind);
    PutU16(p + 6, hasBuiltin);
    PutU16(p + 8, baseStyle);
    font.Write(p + 10);
    for (uint32_t i = 0; i < 32; ++i) p[28 + i] = ansiFace[i];
    for (uint32_t i = 0; i < kFaceUnits; ++i) PutWchar(p + 76 + 2 * i, face[i]);
    PutI16(p + 140, baseline);
    PutI32(p + 142, color);
    PutI32(p + 146, background);
    paragraph.Write(p + 150);
    list.Write(p + 212);
    PutU16(p + 244, nextStyle);
    PutU16(p + 246, nameSize);
    PutU32(p + 248, propertyMask);
    PutU32(p + 256, builtinId);
  }
};

// Content flags of a section record (offset 8).
enum HostSectionContent : uint16_t {
  kSectionHeader = 0x1,
  kSectionFirstHeader = 0x2,
  kSectionFooter = 0x4,
  kSectionFirstFooter = 0x8,
  kSectionItemList1 = 0x100,  // item lists 1 to 4: 0x100 << k
  kSectionColumnWidths = 0x1000,
  kSectionColumnSpacings = 0x2000,
};

// Layout flags of a section record (offset 38).
enum HostSectionLayout : uint32_t {
  kLayoutEqualColumns = 0x20,
  kLayoutContinuous = 0x100,
  kLayoutNewPage = 0x200,
  kLayoutInheritHeader = 0x10000,
  kLayoutInheritFirstHeader = 0x20000,
  kLayoutInheritFooter = 0x40000,
  kLayoutInheritFirstFooter = 0x80000,
  kLayoutLandscape = 0x40000000,
  kLayoutPortrait = 0x80000000,
};

// The fixed part of a section record (50 bytes as written; a record may
// carry a shorter or longer one). Defaults are those of a record whose fixed
// part leaves fields out.
struct HostSectionFixedPart {
  static constexpr uint32_t kSize = 50;

  uint32_t recordSize = kSize;
  uint32_t fixedSize = kSize;
  uint16_t contentFlags = 0;
  uint32_t reserved = 0;
  int16_t headerDistance = -1;
  int16_t firstHeaderDistance = -1;
  int16_t footerDistance = -1;
  int16_t firstFooterDistance = -1;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int16_t marginLeft = -1;
  int16_t marginTop = -1;
  int16_t marginRight = -1;
  int16_t marginBottom = -1;
  uint32_t layoutFlags = 0;
  uint16_t headerLink = 0;  // 1-based section whose header is used, 0 none
  uint16_t firstHeaderLink = 0;
  uint16_t footerLink = 0;
  uint16_t firstFooterLink = 0;

  // Reads the first `available` bytes (at most kSize) over the fields; the
  // fields beyond keep their values.
  void ReadPrefix(const uint8_t* p, uint32_t available);
  // Writes all 50 bytes.
  void Write(uint8_t* p) const;
};

// The 28-byte column tail of a section record (host version 1500 and above).
struct HostColumnTail {
  static constexpr uint32_t kSize = 28;

  uint16_t columns = 1;
  uint16_t separator = 0;  // 15 with a line between columns
  uint32_t reserved = 0;
  int32_t spacing = 0;  // of equal-width columns
  std::array<uint8_t, 16> reservedTail{};

  static HostColumnTail Read(const uint8_t* p) {
    HostColumnTail r;
    r.columns = GetU16(p);
    r.separator = GetU16(p + 2);
    r.reserved = GetU32(p + 4);
    r.spacing = GetI32(p + 8);
    for (uint32_t i = 0; i < 16; ++i) r.reservedTail[i] = p[12 + i];
    return r;
  }
  void Write(uint8_t* p) const {
    PutU16(p, columns);
    PutU16(p + 2, separator);
    PutU32(p + 4, reserved);
    PutI32(p + 8, spacing);
    for (uint32_t i = 0; i < 16; ++i) p[12 + i] = reservedTail[i];
  }
};

#endif  // ZR_HOSTIMAGE_HOST_TRAILER_RECORDS_H_

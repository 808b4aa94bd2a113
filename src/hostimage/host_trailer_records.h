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

  uint16_t head_size = kSize;
  int32_t page_width = 0;
  int32_t page_height = 0;
  int16_t margin_left = -1;
  int16_t margin_top = -1;
  int16_t margin_right = -1;
  int16_t margin_bottom = -1;
  int32_t background = kHostNoPageColor;
  uint16_t title_size = 0;     // units x 2 + 2, 0 without a title
  uint16_t location_size = 0;  // likewise
  uint16_t style_count = 0;
  uint16_t frame_border_width = 0;  // frame records only
  uint16_t string_count = 0;
  uint32_t string_list_size = 0;

  static constexpr HostDocumentHead Read(const uint8_t* p) {
    HostDocumentHead r;
    r.head_size = GetU16(p);
    r.page_width = GetI32(p + 4);
    r.page_height = GetI32(p + 8);
    r.margin_left = GetI16(p + 12);
    r.margin_top = GetI16(p + 14);
    r.margin_right = GetI16(p + 16);
    r.margin_bottom = GetI16(p + 18);
    r.background = GetI32(p + 20);
    r.title_size = GetU16(p + 28);
    r.location_size = GetU16(p + 30);
    r.style_count = GetU16(p + 32);
    r.frame_border_width = GetU16(p + 34);
    r.string_count = GetU16(p + 36);
    r.string_list_size = GetU32(p + 38);
    return r;
  }
  // Writes all 48 bytes (reserved ones zero).
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kSize; ++i) p[i] = 0;
    PutU16(p, head_size);
    PutI32(p + 4, page_width);
    PutI32(p + 8, page_height);
    PutI16(p + 12, margin_left);
    PutI16(p + 14, margin_top);
    PutI16(p + 16, margin_right);
    PutI16(p + 18, margin_bottom);
    PutI32(p + 20, background);
    PutU16(p + 28, title_size);
    PutU16(p + 30, location_size);
    PutU16(p + 32, style_count);
    PutU16(p + 34, frame_border_width);
    PutU16(p + 36, string_count);
    PutU32(p + 38, string_list_size);
  }
  friend constexpr bool operator==(const HostDocumentHead&, const HostDocumentHead&) = default;
};

// The 274-byte fixed part of a style record; the UTF-16 name with its 0
// follows. A style's number is its 1-based place among the records.
struct HostStyleFormat {
  static constexpr uint32_t kFixedSize = 274;
  static constexpr uint32_t kNameOffset = 274;
  static constexpr uint32_t kNameSizeOffset = 246;
  static constexpr uint32_t kFaceUnits = 32;

  uint32_t record_size = kFixedSize;  // 274 + name_size
  uint16_t kind = 1;                  // 1 paragraph style, 2 character style
  uint16_t has_builtin = 0;
  uint16_t base_style = 0;
  HostFontAttributes font;
  std::array<uint8_t, 32> ansi_face{};
  std::array<WCHAR, kFaceUnits> face{};
  int16_t baseline = 0;
  int32_t color = kHostAutomaticColor;
  int32_t background = kHostNoBackground;
  HostParagraphFormat paragraph;
  HostListBytes list;
  uint16_t next_style = 0;
  uint16_t name_size = 0;  // units x 2 + 2
  uint32_t property_mask = 0;
  uint32_t builtin_id = 0;

  // REQUIRES: kFixedSize readable bytes at p.
  static constexpr HostStyleFormat Read(const uint8_t* p) {
    HostStyleFormat r;
    r.record_size = GetU32(p);
    r.kind = GetU16(p + 4);
    r.has_builtin = GetU16(p + 6);
    r.base_style = GetU16(p + 8);
    r.font = HostFontAttributes::Read(p + 10);
    for (uint32_t i = 0; i < 32; ++i) r.ansi_face[i] = p[28 + i];
    for (uint32_t i = 0; i < kFaceUnits; ++i) r.face[i] = GetWchar(p + 76 + 2 * i);
    r.baseline = GetI16(p + 140);
    r.color = GetI32(p + 142);
    r.background = GetI32(p + 146);
    r.paragraph = HostParagraphFormat::Read(p + 150);
    r.list = HostListBytes::Read(p + 212);
    r.next_style = GetU16(p + 244);
    r.name_size = GetU16(p + 246);
    r.property_mask = GetU32(p + 248);
    r.builtin_id = GetU32(p + 256);
    return r;
  }
  // Writes the 274-byte fixed part (reserved bytes zero); the caller writes
  // the name behind it.
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kFixedSize; ++i) p[i] = 0;
    PutU32(p, record_size);
    PutU16(p + 4, kind);
    PutU16(p + 6, has_builtin);
    PutU16(p + 8, base_style);
    font.Write(p + 10);
    for (uint32_t i = 0; i < 32; ++i) p[28 + i] = ansi_face[i];
    for (uint32_t i = 0; i < kFaceUnits; ++i) PutWchar(p + 76 + 2 * i, face[i]);
    PutI16(p + 140, baseline);
    PutI32(p + 142, color);
    PutI32(p + 146, background);
    paragraph.Write(p + 150);
    list.Write(p + 212);
    PutU16(p + 244, next_style);
    PutU16(p + 246, name_size);
    PutU32(p + 248, property_mask);
    PutU32(p + 256, builtin_id);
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

  uint32_t record_size = kSize;
  uint32_t fixed_size = kSize;
  uint16_t content_flags = 0;
  uint32_t reserved = 0;
  int16_t header_distance = -1;
  int16_t first_header_distance = -1;
  int16_t footer_distance = -1;
  int16_t first_footer_distance = -1;
  int32_t page_width = 0;
  int32_t page_height = 0;
  int16_t margin_left = -1;
  int16_t margin_top = -1;
  int16_t margin_right = -1;
  int16_t margin_bottom = -1;
  uint32_t layout_flags = 0;
  uint16_t header_link = 0;  // 1-based section whose header is used, 0 none
  uint16_t first_header_link = 0;
  uint16_t footer_link = 0;
  uint16_t first_footer_link = 0;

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
  std::array<uint8_t, 16> reserved_tail{};

  static HostColumnTail Read(const uint8_t* p) {
    HostColumnTail r;
    r.columns = GetU16(p);
    r.separator = GetU16(p + 2);
    r.reserved = GetU32(p + 4);
    r.spacing = GetI32(p + 8);
    for (uint32_t i = 0; i < 16; ++i) r.reserved_tail[i] = p[12 + i];
    return r;
  }
  void Write(uint8_t* p) const {
    PutU16(p, columns);
    PutU16(p + 2, separator);
    PutU32(p + 4, reserved);
    PutI32(p + 8, spacing);
    for (uint32_t i = 0; i < 16; ++i) p[12 + i] = reserved_tail[i];
  }
};

#endif  // ZR_HOSTIMAGE_HOST_TRAILER_RECORDS_H_

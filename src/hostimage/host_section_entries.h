// Entries of a story block's optional sections: face names, the code page,
// paragraph numbering, style references, section spans and object names.
#ifndef ZR_HOSTIMAGE_HOST_SECTION_ENTRIES_H_
#define ZR_HOSTIMAGE_HOST_SECTION_ENTRIES_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "runtime/memory/little_endian.h"

// FontNames entry, 80 bytes per font record: 16 zero bytes, then the face as
// 32 UTF-16 units, zero-filled.
struct HostFontNameExt {
  static constexpr uint32_t kSize = kHostFontNameExtSize;
  static constexpr uint32_t kFaceOffset = 16;
  static constexpr uint32_t kFaceUnits = 32;

  std::array<WCHAR, kFaceUnits> face{};

  static constexpr HostFontNameExt Read(const uint8_t* p) {
    HostFontNameExt r;
    for (uint32_t i = 0; i < kFaceUnits; ++i) r.face[i] = GetWchar(p + kFaceOffset + 2 * i);
    return r;
  }
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kFaceOffset; ++i) p[i] = 0;
    for (uint32_t i = 0; i < kFaceUnits; ++i) PutWchar(p + kFaceOffset + 2 * i, face[i]);
  }
  friend constexpr bool operator==(const HostFontNameExt&, const HostFontNameExt&) = default;
};

// CodePage section, 20 bytes: the code page of the block's 8-bit text at 16.
struct HostCodePageRecord {
  static constexpr uint32_t kSize = kHostCodePageRecordSize;
  static constexpr uint32_t kCodePageOffset = 16;

  int32_t codePage = 0;

  static constexpr HostCodePageRecord Read(const uint8_t* p) {
    return HostCodePageRecord{GetI32(p + kCodePageOffset)};
  }
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kCodePageOffset; ++i) p[i] = 0;
    PutI32(p + kCodePageOffset, codePage);
  }
};

// ParaNumbering entry, 32 bytes per paragraph format: the list bytes, then
// 12 zero bytes.
struct HostParaNumberingExt {
  static constexpr uint32_t kSize = kHostParaNumberingExtSize;

  HostListBytes list;

  static constexpr HostParaNumberingExt Read(const uint8_t* p) {
    return HostParaNumberingExt{HostListBytes::Read(p)};
  }
  constexpr void Write(uint8_t* p) const {
    list.Write(p);
    for (uint32_t i = HostListBytes::kSize; i < kSize; ++i) p[i] = 0;
  }
};

// CharStyles / ParaStyles entry, 18 bytes: the 1-based style number, 0 none.
struct HostStyleRef {
  static constexpr uint32_t kSize = kHostStyleRefSize;

  uint16_t style = 0;

  static constexpr HostStyleRef Read(const uint8_t* p) { return HostStyleRef{GetU16(p)}; }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, style);
    for (uint32_t i = 2; i < kSize; ++i) p[i] = 0;
  }
};

// SectionSpans entry, 22 bytes: the section (1-based into the trailer's
// section records) and the span's first and last (inclusive) positions.
struct HostSectionSpan {
  static constexpr uint32_t kSize = kHostSectionSpanSize;
  static constexpr uint32_t kFirstOffset = 2;
  static constexpr uint32_t kLastOffset = 4;

  uint16_t section = 0;
  uint16_t first = 0;
  uint16_t last = 0;

  static constexpr HostSectionSpan Read(const uint8_t* p) {
    return HostSectionSpan{GetU16(p), GetU16(p + 2), GetU16(p + 4)};
  }
  constexpr void Write(uint8_t* p) const {
    PutU16(p, section);
    PutU16(p + 2, first);
    PutU16(p + 4, last);
    for (uint32_t i = 6; i < kSize; ++i) p[i] = 0;
  }
  friend constexpr bool operator==(const HostSectionSpan&, const HostSectionSpan&) = default;
};

// ObjectExt entry, 42 bytes per inline object: the name id at 8.
struct HostObjectExt {
  static constexpr uint32_t kSize = kHostObjectExtSize;
  static constexpr uint32_t kNameIdOffset = 8;

  uint16_t nameId = 0;

  static constexpr HostObjectExt Read(const uint8_t* p) {
    return HostObjectExt{GetU16(p + kNameIdOffset)};
  }
  constexpr void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kSize; ++i) p[i] = 0;
    PutU16(p + kNameIdOffset, nameId);
  }
};

#endif  // ZR_HOSTIMAGE_HOST_SECTION_ENTRIES_H_

// The 14-byte header at the start of every host image. Its first field is the
// host version (hostimage/host_versions.h).
#ifndef ZR_HOSTIMAGE_HOST_IMAGE_HEADER_H_
#define ZR_HOSTIMAGE_HOST_IMAGE_HEADER_H_

#include <cstdint>

#include "runtime/memory/little_endian.h"

struct HostImageHeader {
  static constexpr uint32_t kSize = 14;

  uint16_t version = 0;
  uint16_t blockCount = 0;
  uint32_t firstBlockOffset = kSize;
  uint16_t itemCount = 0;
  uint32_t itemOffset = 0;

  // REQUIRES: kSize readable bytes at p.
  static HostImageHeader Read(const uint8_t* p) {
    HostImageHeader h;
    h.version = GetU16(p);
    h.blockCount = GetU16(p + 2);
    h.firstBlockOffset = GetU32(p + 4);
    h.itemCount = GetU16(p + 8);
    h.itemOffset = GetU32(p + 10);
    return h;
  }
  // REQUIRES: kSize writable bytes at p.
  void Write(uint8_t* p) const {
    PutU16(p, version);
    PutU16(p + 2, blockCount);
    PutU32(p + 4, firstBlockOffset);
    PutU16(p + 8, itemCount);
    PutU32(p + 10, itemOffset);
  }
};

// Head of a pre-trailer item (a page-level frame). Readers only step over
// items: 36 bytes of head, then dataSize bytes.
struct HostPreTrailerItemHead {
  static constexpr uint32_t kSize = 36;
  static constexpr uint32_t kDataSizeOffset = 22;

  uint16_t kind = 0;  // HostObjectType::PageFrame for a page-level frame
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint16_t flags = 0;
  uint32_t dataSize = 0;

  static HostPreTrailerItemHead Read(const uint8_t* p) {
    HostPreTrailerItemHead h;
    h.kind = GetU16(p + 4);
    h.x = GetI16(p + 8);
    h.y = GetI16(p + 10);
    h.width = GetI16(p + 14);
    h.height = GetI16(p + 16);
    h.flags = GetU16(p + 20);
    h.dataSize = GetU32(p + 22);
    return h;
  }
  // Writes all 36 bytes (unlisted ones zero).
  void Write(uint8_t* p) const {
    for (uint32_t i = 0; i < kSize; ++i) p[i] = 0;
    PutU16(p + 4, kind);
    PutI16(p + 8, x);
    PutI16(p + 10, y);
    PutI16(p + 14, width);
    PutI16(p + 16, height);
    PutU16(p + 20, flags);
    PutU32(p + 22, dataSize);
  }
};

#endif  // ZR_HOSTIMAGE_HOST_IMAGE_HEADER_H_

// Little-endian field access on raw bytes. Every field of a host image and of
// a ZIP record is read and written through these, one byte at a time, so that no record is
// ever reached through a cast pointer and alignment never matters.
#ifndef ZR_RUNTIME_MEMORY_LITTLE_ENDIAN_H_
#define ZR_RUNTIME_MEMORY_LITTLE_ENDIAN_H_

#include <cstdint>

#include "win32.h"

constexpr uint8_t GetU8(const uint8_t* p) { return p[0]; }
constexpr uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (static_cast<uint16_t>(p[1]) << 8));
}
constexpr int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
constexpr uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
constexpr int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
constexpr uint64_t GetU64(const uint8_t* p) {
  return static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
}
constexpr WCHAR GetWchar(const uint8_t* p) { return static_cast<WCHAR>(GetU16(p)); }

constexpr void PutU8(uint8_t* p, uint8_t v) { p[0] = v; }
constexpr void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void PutI16(uint8_t* p, int16_t v) { PutU16(p, static_cast<uint16_t>(v)); }
constexpr void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
constexpr void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
constexpr void PutWchar(uint8_t* p, WCHAR v) { PutU16(p, static_cast<uint16_t>(v)); }

#endif  // ZR_RUNTIME_MEMORY_LITTLE_ENDIAN_H_

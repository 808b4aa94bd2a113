// Little-endian 16- and 32-bit fields of metafile records, read and written
// in place.
#ifndef ZR_PLATFORM_GDI_METAFILE_BYTES_H_
#define ZR_PLATFORM_GDI_METAFILE_BYTES_H_

#include <cstdint>

namespace zr::platform::metafile_bytes {

inline uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

inline uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

inline void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace zr::platform::metafile_bytes

#endif  // ZR_PLATFORM_GDI_METAFILE_BYTES_H_

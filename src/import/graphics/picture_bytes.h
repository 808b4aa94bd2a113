// The bytes of a picture's package part, extracted and mapped for reading,
// and what those bytes say about their own type.
#ifndef ZR_IMPORT_GRAPHICS_PICTURE_BYTES_H_
#define ZR_IMPORT_GRAPHICS_PICTURE_BYTES_H_

#include <cstdint>
#include <span>

#include "com.h"
#include "runtime/names/name_tables.h"
#include "zip/part.h"
#include "zip/zip_result.h"

class PictureBytes {
 public:
  PictureBytes() = default;
  ~PictureBytes();
  PictureBytes(const PictureBytes&) = delete;
  PictureBytes& operator=(const PictureBytes&) = delete;

  // Extracts `part` after charging it to `*inflated` (CFError 3 past the
  // conversion's budget) and maps the bytes. Returns the extraction's
  // result; on Ok, mapped() tells whether the bytes could be mapped.
  ZipResult Extract(const Part& part, uint64_t* inflated);
  bool mapped() const { return m_data != nullptr || (m_array != nullptr && m_size == 0); }
  std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

 private:
  SAFEARRAY* m_array = nullptr;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

// The key of a Windows-metafile placeable header, its first u32.
inline constexpr uint32_t kPlaceableHeaderKey = 0x9AC6CDD7u;

// The image type the bytes show: PNG (more than 8 bytes beginning with the
// PNG signature), else BMP (beginning with "BM"), else `declared`.
ContentTypeId DetectPictureType(std::span<const uint8_t> bytes, ContentTypeId declared);

#endif  // ZR_IMPORT_GRAPHICS_PICTURE_BYTES_H_

/*
 * Extracts a package part into a mapped array that lives as long as its holder, and recognizes PNG
 * and BMP by their first bytes. Extract has to succeed before the bytes are read.
 */
#include "import/graphics/picture_bytes.h"

#include <algorithm>
#include <array>

#include "import/package/inflate_budget.h"

PictureBytes::~PictureBytes() {
  if (m_array == nullptr) return;
  if (m_data != nullptr) SafeArrayUnaccessData(m_array);
  SafeArrayDestroy(m_array);
}

ZipResult PictureBytes::Extract(const Part& part, uint64_t* inflated) {
  ChargeInflatedBytes(part, inflated);
  const ZipResult result = part.Extract(&m_array);
  if (result != ZipResult::Ok || m_array == nullptr) {
    // An Ok result without an array becomes DataError, so Ok guarantees an array.
    return result == ZipResult::Ok ? ZipResult::DataError : result;
  }
  m_size = part.UncompressedSize();
  void* data = nullptr;
  // An empty part is not mapped; mapped() still accepts it by its zero size.
  if (m_size != 0 && SUCCEEDED(SafeArrayAccessData(m_array, &data))) {
    m_data = static_cast<const uint8_t*>(data);
  }
  return ZipResult::Ok;
}

ContentTypeId DetectPictureType(std::span<const uint8_t> bytes, ContentTypeId declared) {
  static constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                           0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() > kPngSignature.size() &&
      std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
    return kContentTypeImagePng;
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return kContentTypeImageBmp;
  return declared;
}

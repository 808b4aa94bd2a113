// Status numbers of the ZIP container's entry operations. They never raise
// result codes; callers map them (OutOfMemory to 3, the rest to 4 where a part
// is required).
#ifndef ZR_ZIP_ZIP_RESULT_H_
#define ZR_ZIP_ZIP_RESULT_H_

#include <cstdint>

enum class ZipResult : int32_t {
  Ok = 0,
  MissingEntry = 1,    // no directory entry was given
  BadSignature = 2,    // a directory entry or local header has the wrong signature
  MissingData = 3,     // no local header, no input bytes, or bytes past the package end
  OutOfMemory = 4,     // the result array or the compressed buffer cannot be allocated
  DataError = 5,       // damaged data, or data that does not fit the declared sizes
  Unsupported = 6,     // compression method or version not supported
  CrcMismatch = 7,     // the CRC-32 of the extracted bytes differs from the stored one
  ZlibInitFailed = 8,  // the decompressor or compressor cannot be initialised
};

#endif  // ZR_ZIP_ZIP_RESULT_H_

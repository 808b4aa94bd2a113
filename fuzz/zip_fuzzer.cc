// The ZIP reader alone: the directory of any bytes, then every part it keeps
// extracted. Neither may crash, leak or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "com.h"
#include "zip/zip_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ZipPackage package;
    if (!package.Open(std::span<const uint8_t>(data, size))) return 0;
    for (const auto& [name, part] : package.parts()) {
      SAFEARRAY* bytes = nullptr;
      if (part.Extract(&bytes) == ZipResult::Ok) SafeArrayDestroy(bytes);
    }
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

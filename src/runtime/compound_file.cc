#include "runtime/compound_file.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// A compound file is at least its 512-byte header and one more sector.
constexpr size_t kCompoundFileHeaderBytes = 512;

}  // namespace

bool IsCompoundFile(const void* bytes, size_t size) {
  return bytes != nullptr && size > kCompoundFileHeaderBytes &&
         std::memcmp(bytes, kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

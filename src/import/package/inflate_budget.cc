#include "import/package/inflate_budget.h"

#include <algorithm>

#include "runtime/filter_error.h"
#include "zip/zip_format.h"

namespace {

// The most bytes `part` can inflate to: its declared size, bounded by what
// its method can produce from its compressed bytes (an entry declaring more
// fails when it is read); 0 for a method that is never extracted.
uint64_t InflatableSize(const Part& part) {
  const uint64_t declared = part.UncompressedSize();
  const uint64_t compressed = part.CompressedSize();
  switch (part.CompressionMethod()) {
    case zip_format::kMethodStored:
      return std::min(declared, compressed);
    case zip_format::kMethodDeflated:
      return std::min(declared,
                      compressed * zip_format::kMaxDeflateExpansion + zip_format::kMaxDeflateSlack);
    default:
      return 0;
  }
}

}  // namespace

void CheckDeclaredInflatedSize(const ZipPackage& package) {
  uint64_t declared = 0;
  // At most 65535 sizes of 32 bits: the sum cannot wrap.
  for (const auto& [name, part] : package.parts()) declared += InflatableSize(part);
  if (declared > kMaxInflatedBytes) ThrowCFError(FilterError::OutOfMemory);
}

void ChargeInflatedBytes(const Part& part, uint64_t* inflated) {
  const uint64_t bytes = InflatableSize(part);
  if (bytes > kMaxInflatedBytes || *inflated > kMaxInflatedBytes - bytes)
    ThrowCFError(FilterError::OutOfMemory);
  *inflated += bytes;
}

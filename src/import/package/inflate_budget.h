// The conversion budget: the most bytes the parts of one package may
// inflate to in all, so that a small package cannot take the host's memory.
#ifndef ZR_IMPORT_PACKAGE_INFLATE_BUDGET_H_
#define ZR_IMPORT_PACKAGE_INFLATE_BUDGET_H_

#include <cstdint>

#include "zip/zip_package.h"

// 1 GiB: far above any real document's parts.
inline constexpr uint64_t kMaxInflatedBytes = uint64_t{1} << 30;

// Throws CFError 3 when the parts of `package` would inflate to more than
// kMaxInflatedBytes in all: the uncompressed sizes its directory declares,
// each bounded by what its compressed bytes can produce (a part declaring
// more fails with 4 when it is read).
void CheckDeclaredInflatedSize(const ZipPackage& package);

// Adds the bytes an extraction of `part` can inflate to (as bounded above)
// to `*inflated`, the bytes the conversion has inflated so far; called
// before each extraction. Throws CFError 3, `*inflated` unchanged, when the
// sum would pass kMaxInflatedBytes.
void ChargeInflatedBytes(const Part& part, uint64_t* inflated);

#endif  // ZR_IMPORT_PACKAGE_INFLATE_BUDGET_H_

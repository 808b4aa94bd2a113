// The simple upper-case mappings of the Basic Multilingual Plane: every
// character whose upper case is one other character of the plane, sorted by
// the character.
#ifndef ZR_PLATFORM_USER_UPPER_CASE_TABLE_H_
#define ZR_PLATFORM_USER_UPPER_CASE_TABLE_H_

#include <cstddef>

#include "win32.h"

namespace zr::platform {

struct UpperCaseMapping {
  WCHAR character;
  WCHAR upper;
};

inline constexpr size_t kUpperCaseMappingCount = 1190;
__attribute__((
    visibility("hidden"))) extern const UpperCaseMapping kUpperCaseMappings[kUpperCaseMappingCount];

// The simple upper case of `character`; the character itself when it has
// none.
__attribute__((visibility("hidden"))) WCHAR SimpleUpperCase(WCHAR character);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_USER_UPPER_CASE_TABLE_H_

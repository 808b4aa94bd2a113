// Upper-casing of wide and ANSI text through the simple Unicode mapping.
#include <cstdint>

#include "user.h"
#include "user/upper_case_table.h"

namespace zr::platform {

WCHAR SimpleUpperCase(WCHAR character) {
  size_t lo = 0;
  size_t hi = kUpperCaseMappingCount;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const WCHAR key = kUpperCaseMappings[mid].character;
    if (key == character) return kUpperCaseMappings[mid].upper;
    if (key < character) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return character;
}

}  // namespace zr::platform

namespace {

// Pointers below this value carry a single character instead of an address.
constexpr uintptr_t kSingleCharacterLimit = 0x10000;

// The ANSI byte whose character's upper case is also an ANSI character
// becomes that character's byte; any other byte stays.
char UpperAnsiByte(char byte) {
  WCHAR wide = 0;
  if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) != 1) return byte;
  const WCHAR upper = zr::platform::SimpleUpperCase(wide);
  if (upper == wide) return byte;
  char result = 0;
  BOOL used_default = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, &upper, 1, &result, 1, nullptr, &used_default) != 1 ||
      used_default) {
    return byte;
  }
  return result;
}

}  // namespace

ZR_PLATFORM_API LPWSTR CharUpperW(LPWSTR text) {
  const auto value = reinterpret_cast<uintptr_t>(text);
  if (value < kSingleCharacterLimit) {
    const WCHAR upper = zr::platform::SimpleUpperCase(static_cast<WCHAR>(value));
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(upper));
  }
  for (WCHAR* at = text; *at != 0; ++at) *at = zr::platform::SimpleUpperCase(*at);
  return text;
}

ZR_PLATFORM_API LPSTR CharUpperA(LPSTR text) {
  const auto value = reinterpret_cast<uintptr_t>(text);
  if (value < kSingleCharacterLimit) {
    const auto upper = static_cast<unsigned char>(UpperAnsiByte(static_cast<char>(value & 0xFF)));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(upper));
  }
  for (char* at = text; *at != 0; ++at) *at = UpperAnsiByte(*at);
  return text;
}

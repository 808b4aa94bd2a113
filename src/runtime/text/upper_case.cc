/*
 * Upper-cases one UTF-16 unit, by arithmetic up to "z" and through Windows above it, with a detour
 * through the code page off the NT platform.
 */
#include "runtime/text/upper_case.h"

#include <cstdint>

#include "runtime/library_entry.h"
#include "user.h"

WCHAR ToUpperChar(WCHAR unit) {
  if (unit <= 0x60) return unit;
  if (unit <= WTEXT('z')) return static_cast<WCHAR>(unit - (WTEXT('a') - WTEXT('A')));
  if (!IsNtPlatform()) return ToUpperCharThroughCodePage(unit);
  // One unit travels in the low word of the pointer argument.
  const LPWSTR upper = CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(unit)));
  return static_cast<WCHAR>(reinterpret_cast<uintptr_t>(upper) & 0xFFFF);
}

WCHAR ToUpperCharThroughCodePage(WCHAR unit) {
  // Four zeroed bytes with at most three written leave a terminator for CharUpperA.
  char bytes[4] = {};
  BOOL used_default = FALSE;
  const int count = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS,
                                        &unit, 1, bytes, 3, nullptr, &used_default);
  if (count <= 0 || count > 3 || used_default) return unit;
  WCHAR round_trip = 0;
  // Best-fit conversion can substitute a similar character without setting used_default;
  // converting back reveals it, and the unit stays unchanged.
  if (MultiByteToWideChar(CP_ACP, 0, bytes, count, &round_trip, 1) != 1 || round_trip != unit) {
    return unit;
  }
  CharUpperA(bytes);
  WCHAR upper = 0;
  if (MultiByteToWideChar(CP_ACP, 0, bytes, count, &upper, 1) != 1) return unit;
  return upper;
}

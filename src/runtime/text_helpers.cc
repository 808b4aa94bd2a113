/*
 * Gathers independent conversions: upper-casing one unit, recognising compound files, measuring a
 * caller's string, decoding XML entities, and looking up Symbol font codes and locales. They keep
 * no state between calls, and their tables are constant. The Symbol and country lookups are binary
 * searches, so those tables must stay sorted by the member that is searched.
 */
#include "runtime/text_helpers.h"

#include <algorithm>
#include <cstring>

#include "runtime/filter_heap.h"
#include "runtime/library_entry.h"
#include "runtime/names/name_search.h"
#include "runtime/number_text.h"
#include "user.h"
#include "runtime/tables/value_tables.h"

namespace {

constexpr uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// A compound file is at least its 512-byte header and one more sector.
constexpr size_t kCompoundFileHeaderBytes = 512;

// The unit in which SafeWideStringLength checks readability.
constexpr uintptr_t kPageBytes = 4096;

}  // namespace

WCHAR ToUpperChar(WCHAR unit) {
  if (unit <= 0x60) return unit;
  if (unit <= u'z') return static_cast<WCHAR>(unit - (u'a' - u'A'));
  if (!IsNtPlatform()) return ToUpperCharThroughCodePage(unit);
  // One unit travels in the low word of the pointer argument.
  const LPWSTR upper = CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(unit)));
  // CharUpperW returns the converted unit in the low word when it was given a single character
  // rather than a string.
  return static_cast<WCHAR>(reinterpret_cast<uintptr_t>(upper) & 0xFFFF);
}

WCHAR ToUpperCharThroughCodePage(WCHAR unit) {
  char bytes[4] = {};
  BOOL used_default = FALSE;
  const int count = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS,
                                        &unit, 1, bytes, 3, nullptr, &used_default);
  if (count <= 0 || count > 3 || used_default) return unit;
  WCHAR round_trip = 0;
  if (MultiByteToWideChar(CP_ACP, 0, bytes, count, &round_trip, 1) != 1 || round_trip != unit) {
    return unit;
  }
  CharUpperA(bytes);
  WCHAR upper = 0;
  if (MultiByteToWideChar(CP_ACP, 0, bytes, count, &upper, 1) != 1) return unit;
  return upper;
}

bool IsCompoundFile(const void* bytes, size_t size) {
  // The size is tested first, so memcmp never reads past a short buffer; exactly 512 bytes is
  // still too few.
  return bytes != nullptr && size > kCompoundFileHeaderBytes &&
         std::memcmp(bytes, kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

int32_t SafeWideStringLength(const WCHAR* text) {
  if (text == nullptr) return -1;
  auto address = reinterpret_cast<uintptr_t>(text);
  int32_t length = 0;
  for (;;) {
    // The whole units up to the end of this page; a unit that straddles the
    // page end is checked on both pages.
    const uintptr_t room = kPageBytes - (address & (kPageBytes - 1));
    // An address ending in 0xFFD has 3 bytes left, so one unit is read; the next starts at 0xFFF
    // and is checked across the boundary.
    const size_t units = room >= 2 ? room / 2 : 1;
    // Checking page by page lets a string that ends just before unreadable memory be measured,
    // since the next page is touched only if no NUL came first.
    if (IsBadReadBlock(reinterpret_cast<const void*>(address), units * 2)) return -1;
    for (size_t i = 0; i < units; ++i) {
      WCHAR unit;
      std::memcpy(&unit, reinterpret_cast<const void*>(address + 2 * i), sizeof unit);
      if (unit == 0) return length;
      if (length == INT32_MAX) return -1;
      ++length;
    }
    address += units * 2;
  }
}

WCHAR DecodeXmlEntity(const WCHAR* entity) {
  if (entity == nullptr || entity[0] == 0) return 0;
  if (entity[0] == u'#') {
    const WCHAR* digits = entity + 1;
    if (*digits == 0) return 0;
    for (const WCHAR* at = digits; *at != 0; ++at) {
      if (*at < u'0' || *at > u'9') return 0;
    }
    const int32_t code = ParseDecimalUnclamped(digits);
    // "#65" gives "A"; "#3000000000" wraps to a negative number and "#4294967296" gives -1, so
    // both end as "X".
    return code >= 32 && code <= 0xFFFF ? static_cast<WCHAR>(code) : u'X';
  }
  const int32_t found = FindNameStrided(entity, kXmlEntities);
  return found < 0 ? 0 : kXmlEntities[found].value;
}

uint16_t MapToSymbolFont(WCHAR unit) {
  const auto* end = kSymbolFontMappings + kSymbolFontMappingCount;
  const auto* found = std::lower_bound(
      kSymbolFontMappings, end, unit,
      [](const SymbolFontMapping& entry, WCHAR key) { return entry.character < key; });
  // lower_bound stops at the first entry not below the key, which may be a larger character or the
  // end.
  return found != end && found->character == unit ? found->code : 0;
}

uint16_t CountryCodeToLcid(uint16_t country_code) {
  constexpr uint16_t kDefaultLocale = 0x400;
  const auto* end = kCountryLocales + kCountryLocaleCount;
  const auto* found = std::lower_bound(
      kCountryLocales, end, country_code,
      [](const CountryLocale& entry, uint16_t key) { return entry.country_code < key; });
  return found != end && found->country_code == country_code ? found->lcid : kDefaultLocale;
}

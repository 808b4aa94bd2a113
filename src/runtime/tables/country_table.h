// Telephone country codes and the Windows locale identifiers for them.
#ifndef ZR_RUNTIME_TABLES_COUNTRY_TABLE_H_
#define ZR_RUNTIME_TABLES_COUNTRY_TABLE_H_

#include <cstddef>
#include <cstdint>

// A telephone country code and the Windows locale identifier for it.
struct CountryLocale {
  uint16_t countryCode;
  uint16_t lcid;
};
inline constexpr size_t kCountryLocaleCount = 96;
// Sorted by country code.
extern const CountryLocale kCountryLocales[kCountryLocaleCount];

// The Windows locale identifier for a telephone country code; 1024 (the
// default locale) for codes not listed.
uint16_t CountryCodeToLcid(uint16_t country_code);

#endif  // ZR_RUNTIME_TABLES_COUNTRY_TABLE_H_

// Telephone country codes and the Windows locale identifiers the library
// gives them: {country code, locale identifier}, both decimal, sorted by
// country code.
#include "runtime/tables/country_table.h"

#include <algorithm>

// In a locale identifier the low ten bits hold the primary language and the bits above them the
// sublanguage: 49 gives 1031 (1 * 1024 + 7, German) and 43 gives 3079 (3 * 1024 + 7, Austrian
// German). The array size is fixed by kCountryLocaleCount, so a row removed without lowering the
// count would leave a {0, 0} entry at the end and break the sort order.
const CountryLocale kCountryLocales[kCountryLocaleCount] = {
    {1, 1033},    {2, 4105},    {7, 1049},    {20, 3073},  {27, 7177},   {30, 1032},   {31, 1043},
    {32, 2067},   {33, 1036},   {34, 1034},   {36, 1038},  {39, 1040},   {40, 1048},   {41, 2055},
    {43, 3079},   {44, 2057},   {45, 1030},   {46, 1053},  {47, 1044},   {48, 1045},   {49, 1031},
    {51, 10250},  {52, 2058},   {54, 11274},  {55, 1046},  {56, 13322},  {57, 9226},   {58, 8202},
    {60, 1086},   {61, 3081},   {62, 1057},   {63, 13321}, {64, 5129},   {65, 4100},   {66, 1054},
    {81, 1041},   {82, 1042},   {84, 1066},   {86, 2052},  {90, 1055},   {91, 2080},   {92, 1056},
    {212, 6145},  {213, 5121},  {216, 7169},  {218, 4097}, {263, 12297}, {298, 1080},  {351, 2070},
    {352, 4103},  {353, 6153},  {354, 1039},  {355, 1052}, {358, 1035},  {359, 1026},  {370, 1063},
    {371, 1062},  {372, 1061},  {374, 1067},  {375, 1059}, {380, 1058},  {381, 2074},  {385, 1050},
    {386, 1060},  {389, 1071},  {420, 1029},  {421, 1051}, {501, 10249}, {502, 4106},  {503, 17418},
    {504, 18442}, {505, 19466}, {506, 5130},  {507, 6154}, {591, 16394}, {593, 12298}, {595, 15370},
    {598, 14346}, {673, 2110},  {852, 3076},  {853, 5124}, {886, 1028},  {961, 12289}, {962, 11265},
    {963, 10241}, {964, 2049},  {965, 13313}, {966, 1025}, {967, 9217},  {968, 8193},  {971, 14337},
    {972, 1037},  {973, 15361}, {974, 16385}, {994, 1068}, {995, 1079},
};

// Binary search, so it depends on the table staying sorted with each code listed once. Code 49
// finds its own row and gives 1031; code 3 stops at the row for 7, does not match it and gives
// 1024.
uint16_t CountryCodeToLcid(uint16_t country_code) {
  constexpr uint16_t kDefaultLocale = 0x400;
  const auto* end = kCountryLocales + kCountryLocaleCount;
  const auto* found = std::lower_bound(
      kCountryLocales, end, country_code,
      [](const CountryLocale& entry, uint16_t key) { return entry.countryCode < key; });
  // The test against `end` has to come first: for a code above 995 lower_bound returns `end`,
  // which must not be dereferenced.
  return found != end && found->countryCode == country_code ? found->lcid : kDefaultLocale;
}

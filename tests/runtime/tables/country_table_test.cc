/*
 * Looks up country codes, expecting 1024 for unlisted ones such as 0, 3 and 65535, and checks that
 * the table ascends strictly by code, which also rules out duplicates.
 */
#include "runtime/tables/country_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CountryCodeToLcid, ListedCodesAndTheDefault) {
  const struct {
    uint16_t code;
    uint16_t lcid;
  } cases[] = {
      {1, 1033},   {2, 4105}, {44, 2057},  {49, 1031}, {54, 11274},   {86, 2052},
      {995, 1079}, {0, 1024}, {999, 1024}, {3, 1024},  {65535, 1024},
  };
  for (const auto& c : cases) EXPECT_EQ(CountryCodeToLcid(c.code), c.lcid) << c.code;
  for (size_t i = 1; i < kCountryLocaleCount; ++i) {
    EXPECT_LT(kCountryLocales[i - 1].countryCode, kCountryLocales[i].countryCode) << i;
  }
}

}  // namespace

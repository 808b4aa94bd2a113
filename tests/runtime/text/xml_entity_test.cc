/*
 * Checks DecodeXmlEntity on entity texts passed without their "&" and ";", covering six
 * case-sensitive names, decimal references and malformed input.
 */
#include "runtime/text/xml_entity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeXmlEntity, NamesAndDecimalReferences) {
  // Decimal values from 32 to 65535 come back unchanged, and leading zeros are accepted. All-digit
  // values outside that range give 88, including 9, 10 and 13. Unknown names, hexadecimal
  // references and digits followed by other characters give 0.
  const struct {
    const WCHAR* entity;
    int value;
  } cases[] = {
      {WTEXT("amp"), 38},
      {WTEXT("apos"), 39},
      {WTEXT("gt"), 62},
      {WTEXT("lt"), 60},
      {WTEXT("nbsp"), 160},
      {WTEXT("quot"), 34},
      {WTEXT("AMP"), 0},
      {WTEXT("ampx"), 0},
      {WTEXT("am"), 0},
      {WTEXT(""), 0},
      {nullptr, 0},
      {WTEXT("#169"), 169},
      {WTEXT("#32"), 32},
      {WTEXT("#65535"), 65535},
      {WTEXT("#0065"), 65},
      {WTEXT("#10"), 88},
      {WTEXT("#9"), 88},
      {WTEXT("#13"), 88},
      {WTEXT("#31"), 88},
      {WTEXT("#0"), 88},
      {WTEXT("#65536"), 88},
      {WTEXT("#70000"), 88},
      {WTEXT("#4294967295"), 88},
      {WTEXT("#99999999999"), 88},
      {WTEXT("#12a"), 0},
      {WTEXT("#"), 0},
      {WTEXT("#x41"), 0},
      {WTEXT("#-5"), 0},
      {WTEXT("# 5"), 0},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const WCHAR* at = c.entity; at != nullptr && *at != 0; ++at) {
      name.push_back(static_cast<char>(*at));
    }
    EXPECT_EQ(static_cast<int>(DecodeXmlEntity(c.entity)), c.value) << name;
  }
}

}  // namespace

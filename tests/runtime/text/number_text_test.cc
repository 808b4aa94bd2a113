/*
 * Feeds rows of wide texts and numbers to the integer parsers and the formatter and compares the
 * results with fixed values. Each parser row runs both clamped to the type's limits and unclamped,
 * and ParseDecimalUnclamped must agree with the unclamped 32-bit result. The formatter writes into
 * a prefilled buffer, so a stray write after the terminator shows up.
 */
#include "runtime/text/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Null gives an empty string, so the null row can be reported like the others.
std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (; text != nullptr && *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}

TEST(ParseInt32, SaturatesOrWrapsAsAsked) {
  // Unclamped, a magnitude of up to 4294967295 wraps: 3000000000 - 4294967296 = -1294967296.
  // Beyond that the result is -1 whatever the sign.
  const struct {
    const WCHAR* text;
    int32_t saturated;
    int32_t unsaturated;
  } cases[] = {
      {WTEXT("  -12abc"), -12, -12},
      {WTEXT("\t+7"), 7, 7},
      {WTEXT("- 5"), 0, 0},
      {WTEXT("+"), 0, 0},
      {WTEXT("-"), 0, 0},
      {WTEXT("x12"), 0, 0},
      {WTEXT(""), 0, 0},
      {WTEXT("   "), 0, 0},
      {nullptr, 0, 0},
      {WTEXT("0042"), 42, 42},
      {WTEXT("2147483647"), 2147483647, 2147483647},
      {WTEXT("2147483648"), 2147483647, INT32_MIN},
      {WTEXT("-2147483648"), INT32_MIN, INT32_MIN},
      {WTEXT("-2147483649"), INT32_MIN, 2147483647},
      {WTEXT("3000000000"), 2147483647, -1294967296},
      {WTEXT("4294967295"), 2147483647, -1},
      {WTEXT("-4294967295"), INT32_MIN, 1},
      {WTEXT("4294967296"), 2147483647, -1},
      {WTEXT("-4294967296"), INT32_MIN, -1},
      {WTEXT("99999999999999999999"), 2147483647, -1},
      {WTEXT("429496729x"), 429496729, 429496729},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt32(c.text, true), c.saturated) << Narrow(c.text);
    EXPECT_EQ(ParseInt32(c.text, false), c.unsaturated) << Narrow(c.text);
    EXPECT_EQ(ParseDecimalUnclamped(c.text), c.unsaturated) << Narrow(c.text);
  }
}

TEST(ParseInt64, SaturatesOrWrapsAsAsked) {
  // The same two regimes at 64 bits: 18446744073709551615 wraps to -1, while one more is past the
  // unsigned range and gives the fixed -1.
  const struct {
    const WCHAR* text;
    int64_t saturated;
    int64_t unsaturated;
  } cases[] = {
      {WTEXT(" -914400emu"), -914400, -914400},
      {WTEXT("+"), 0, 0},
      {WTEXT("9223372036854775807"), INT64_MAX, INT64_MAX},
      {WTEXT("9223372036854775808"), INT64_MAX, INT64_MIN},
      {WTEXT("-9223372036854775808"), INT64_MIN, INT64_MIN},
      {WTEXT("-9223372036854775809"), INT64_MIN, INT64_MAX},
      {WTEXT("18446744073709551615"), INT64_MAX, -1},
      {WTEXT("18446744073709551616"), INT64_MAX, -1},
      {WTEXT("-18446744073709551616"), INT64_MIN, -1},
      {WTEXT("4294967296"), 4294967296, 4294967296},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt64(c.text, true), c.saturated) << Narrow(c.text);
    EXPECT_EQ(ParseInt64(c.text, false), c.unsaturated) << Narrow(c.text);
  }
}

TEST(FormatInteger, WritesDigitsSignAndTerminator) {
  const struct {
    // Holds the raw 32 bits. With the negative flag, 0x80000000 must print as "-2147483648", a
    // magnitude that int32_t cannot hold.
    uint32_t value;
    int32_t base;
    bool negative;
    const char* text;
  } cases[] = {
      {255, 16, false, "ff"},
      {0, 10, false, "0"},
      {static_cast<uint32_t>(-42), 10, true, "-42"},
      {4294967295u, 10, false, "4294967295"},
      {0x80000000u, 10, true, "-2147483648"},
      {4294967295u, 2, false, "11111111111111111111111111111111"},
      {35, 36, false, "z"},
      {12, 1, false, ""},
      {12, 37, false, ""},
  };
  for (const auto& c : cases) {
    // The longest row needs 32 binary digits and a terminator, which leaves room for the marker
    // checked after it.
    WCHAR buffer[40];
    for (WCHAR& unit : buffer) unit = WTEXT('#');
    FormatInteger(c.value, buffer, c.base, c.negative);
    EXPECT_EQ(Narrow(buffer), c.text) << c.value << " base " << c.base;
    const size_t length = std::char_traits<WCHAR>::length(buffer);
    EXPECT_EQ(buffer[length + 1], WTEXT('#')) << "wrote past the terminator";
  }
}

}  // namespace

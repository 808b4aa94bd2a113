#include "runtime/text/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text != nullptr && *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}

TEST(ParseInt32, SaturatesOrWrapsAsAsked) {
  const struct {
    const char16_t* text;
    int32_t saturated;
    int32_t unsaturated;
  } cases[] = {
      {u"  -12abc", -12, -12},
      {u"\t+7", 7, 7},
      {u"- 5", 0, 0},
      {u"+", 0, 0},
      {u"-", 0, 0},
      {u"x12", 0, 0},
      {u"", 0, 0},
      {u"   ", 0, 0},
      {nullptr, 0, 0},
      {u"0042", 42, 42},
      {u"2147483647", 2147483647, 2147483647},
      {u"2147483648", 2147483647, INT32_MIN},
      {u"-2147483648", INT32_MIN, INT32_MIN},
      {u"-2147483649", INT32_MIN, 2147483647},
      {u"3000000000", 2147483647, -1294967296},
      {u"4294967295", 2147483647, -1},
      {u"-4294967295", INT32_MIN, 1},
      {u"4294967296", 2147483647, -1},
      {u"-4294967296", INT32_MIN, -1},
      {u"99999999999999999999", 2147483647, -1},
      {u"429496729x", 429496729, 429496729},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt32(c.text, true), c.saturated) << Narrow(c.text);
    EXPECT_EQ(ParseInt32(c.text, false), c.unsaturated) << Narrow(c.text);
    EXPECT_EQ(ParseDecimalUnclamped(c.text), c.unsaturated) << Narrow(c.text);
  }
}

TEST(ParseInt64, SaturatesOrWrapsAsAsked) {
  const struct {
    const char16_t* text;
    int64_t saturated;
    int64_t unsaturated;
  } cases[] = {
      {u" -914400emu", -914400, -914400},
      {u"+", 0, 0},
      {u"9223372036854775807", INT64_MAX, INT64_MAX},
      {u"9223372036854775808", INT64_MAX, INT64_MIN},
      {u"-9223372036854775808", INT64_MIN, INT64_MIN},
      {u"-9223372036854775809", INT64_MIN, INT64_MAX},
      {u"18446744073709551615", INT64_MAX, -1},
      {u"18446744073709551616", INT64_MAX, -1},
      {u"-18446744073709551616", INT64_MIN, -1},
      {u"4294967296", 4294967296, 4294967296},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt64(c.text, true), c.saturated) << Narrow(c.text);
    EXPECT_EQ(ParseInt64(c.text, false), c.unsaturated) << Narrow(c.text);
  }
}

TEST(FormatInteger, WritesDigitsSignAndTerminator) {
  const struct {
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
    char16_t buffer[40];
    for (char16_t& unit : buffer) unit = u'#';
    FormatInteger(c.value, buffer, c.base, c.negative);
    EXPECT_EQ(Narrow(buffer), c.text) << c.value << " base " << c.base;
    const size_t length = std::char_traits<char16_t>::length(buffer);
    EXPECT_EQ(buffer[length + 1], u'#') << "wrote past the terminator";
  }
}

}  // namespace

/*
 * Runs the mapping over each 16-bit unit and expects 200 hits, then checks that the table ascends
 * strictly by character and samples single mappings, where 0 means none.
 */
#include "runtime/tables/symbol_font_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MapToSymbolFont, TwoHundredCharactersAndNoOthers) {
  int mapped = 0;
  // The counter is wider than 16 bits, because a uint16_t would wrap from 0xFFFF to 0 and never
  // end the loop.
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    if (MapToSymbolFont(static_cast<WCHAR>(unit)) != 0) ++mapped;
  }
  EXPECT_EQ(mapped, 200);
  for (size_t i = 1; i < kSymbolFontMappingCount; ++i) {
    EXPECT_LT(kSymbolFontMappings[i - 1].character, kSymbolFontMappings[i].character) << i;
  }
  // Different characters may share a code: both dashes give 0x2D, and U+03A9 and U+2126 both give
  // 0x57.
  const struct {
    WCHAR unit;
    uint16_t code;
  } cases[] = {
      {WTEXT('\u03B1'), 0x61}, {WTEXT('A'), 0},         {WTEXT('\u2014'), 0x2D},
      {WTEXT('\u2013'), 0x2D}, {WTEXT('\u00A0'), 0x20}, {WTEXT(' '), 0x20},
      {WTEXT('"'), 0},         {WTEXT('$'), 0},         {WTEXT('O'), 0x4F},
      {WTEXT('o'), 0x6F},      {WTEXT('\u03A9'), 0x57}, {WTEXT('\u2126'), 0x57},
      {WTEXT('\u3009'), 0xF1}, {WTEXT('\u2666'), 0xA8}, {WTEXT('\u00B7'), 0xB7},
      {WTEXT('\u20AC'), 0xA0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MapToSymbolFont(c.unit), c.code) << static_cast<int>(c.unit);
}

}  // namespace

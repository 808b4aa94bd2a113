// The character code-page masks against the values they must hold.
#include <gtest/gtest.h>

#include "import/fonts/code_page_masks.h"

namespace {

TEST(CodePageMasks, FixedValuesAndExamples) {
  struct Case {
    WCHAR character;
    uint32_t mask;
  };
  const Case cases[] = {
      {0x00A0, 0x101FF},  // the nine pages 1250..1258 and 874
      {0x00A1, 0x131},    // 1252, 1254, 1255, 1258
      {0x2116, 0x20004},  // 1251 and 932
      {0x2122, 0x1FF},    // 1250..1258
      {0x0E01, 0x10000},  // a Thai letter: 874 only
      {0x0410, 0x4},      // a Cyrillic letter: 1251
      {0x05D0, 0x20},     // a Hebrew letter: 1255
      {0x20AC, 0x501FF},  // the euro sign: 1250..1258, 874 and 936
      {0x0700, 0},        // past the first range
      {0x2115, 0},       {0x4E00, 0}, {0xFFFF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterCodePageMask(c.character), c.mask)
        << std::hex << static_cast<uint32_t>(c.character);
  }
}

}  // namespace

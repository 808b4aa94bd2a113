/*
 * Checks how mapping numbers become theme colour positions: 0 to 5 stay as they are, 6 to 11 move
 * up by two to 8 to 13, and any tested number outside that range gives -1.
 */
#include "import/styles/theme_color_mapping.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(ThemeColorSlotFromMapping, MapsSchemeWordsToThemeColourPositions) {
  const int32_t expected[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13};
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(ThemeColorSlotFromMapping(i), expected[i]) << i;
  EXPECT_EQ(ThemeColorSlotFromMapping(-1), -1);
  EXPECT_EQ(ThemeColorSlotFromMapping(12), -1);
  EXPECT_EQ(ThemeColorSlotFromMapping(INT32_MIN), -1);
  EXPECT_EQ(ThemeColorSlotFromMapping(INT32_MAX), -1);
}

}  // namespace

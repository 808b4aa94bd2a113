// MulDiv: 64-bit intermediate, rounding half away from zero, -1 for a zero
// divisor or a result beyond the int range.
#include <gtest/gtest.h>

#include <climits>

#include "win32.h"

namespace {

TEST(KernelMulDiv, RoundsHalfAwayFromZeroInSixtyFourBits) {
  struct Case {
    int number, numerator, denominator, result;
  };
  const Case cases[] = {
      {500, 2000, 1000, 1000},
      {101, 1440, 120, 1212},
      {3, 1, 2, 2},
      {-3, 1, 2, -2},
      {3, -1, 2, -2},
      {-3, -1, -2, -2},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX, 2, 1, -1},
      {5, 7, 0, -1},
      {INT_MIN, 1, 1, -1},  // the system refuses a magnitude beyond INT_MAX
      {-INT_MAX, 1, 1, -INT_MAX},
      {INT_MIN, -1, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " " << c.numerator << " " << c.denominator;
  }
}

}  // namespace

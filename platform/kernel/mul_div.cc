// MulDiv: a scaled value on a 64-bit intermediate.
#include <climits>
#include <cstdint>

#include "win32.h"

ZR_PLATFORM_API int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t{number} * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  uint64_t magnitude =
      product < 0 ? uint64_t(0) - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const uint64_t divisor = denominator < 0
                               ? uint64_t(0) - static_cast<uint64_t>(int64_t{denominator})
                               : static_cast<uint64_t>(denominator);
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // As the system's: a magnitude beyond INT_MAX is refused, INT_MIN included.
  if (quotient > uint64_t{INT_MAX}) return -1;
  return negative ? static_cast<int>(-static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}

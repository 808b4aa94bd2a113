// MulDiv: scaling by a ratio without intermediate overflow.
#include <climits>
#include <cstdint>

#include "win32.h"

ZR_PLATFORM_API int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t{number} * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : product;
  const uint64_t divisor =
      denominator < 0 ? 0 - static_cast<uint64_t>(int64_t{denominator}) : denominator;
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  if (quotient > (negative ? uint64_t{1} + INT_MAX : uint64_t{INT_MAX})) return -1;
  return negative ? static_cast<int>(0 - static_cast<int64_t>(quotient))
                  : static_cast<int>(quotient);
}

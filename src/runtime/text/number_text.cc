/*
 * Parses decimal text into signed 32-bit or 64-bit integers and writes 32-bit integers in bases 2
 * to 36. The public parsers share one template, which collects an unsigned magnitude and applies
 * the sign, clamping or wrap-around at the end. The formatter builds its digits backwards in a
 * local array and then copies them out reversed.
 */
#include "runtime/text/number_text.h"

#include <limits>
#include <type_traits>

namespace {

// The parse behind ParseInt32 and ParseInt64, over the signed result type.
template <typename Signed>
Signed ParseDecimal(const WCHAR* text, bool saturate) {
  using Unsigned = std::make_unsigned_t<Signed>;
  constexpr Signed kMax = std::numeric_limits<Signed>::max();
  constexpr Signed kMin = std::numeric_limits<Signed>::min();
  constexpr Unsigned kLimit = std::numeric_limits<Unsigned>::max() / 10;
  constexpr Unsigned kLastDigit = std::numeric_limits<Unsigned>::max() % 10;

  if (text == nullptr) return 0;
  const WCHAR* at = text;
  while (*at == WTEXT(' ') || *at == WTEXT('\t')) ++at;
  bool negative = false;
  if (*at == WTEXT('-') || *at == WTEXT('+')) {
    negative = *at == WTEXT('-');
    ++at;
  }
  Unsigned value = 0;
  for (; *at >= WTEXT('0') && *at <= WTEXT('9'); ++at) {
    const auto digit = static_cast<Unsigned>(*at - WTEXT('0'));
    // Tested before multiplying, so that the unsigned value cannot wrap. In 32 bits the limit is
    // 429496729 and the last digit 5, so "4294967296" stops here on its 6.
    if (value > kLimit || (value == kLimit && digit > kLastDigit)) {
      if (!saturate) return -1;
      return negative ? kMin : kMax;
    }
    value = static_cast<Unsigned>(value * 10 + digit);
  }
  const auto magnitude_of_min = static_cast<Unsigned>(static_cast<Unsigned>(kMax) + 1);
  if (negative) {
    if (saturate && value > magnitude_of_min) return kMin;
    // Negating as unsigned avoids signed overflow: 2147483648 becomes INT32_MIN.
    return static_cast<Signed>(static_cast<Unsigned>(Unsigned{0} - value));
  }
  if (saturate && value > static_cast<Unsigned>(kMax)) return kMax;
  return static_cast<Signed>(value);
}

}  // namespace

int32_t ParseInt32(const WCHAR* text, bool saturate) {
  return ParseDecimal<int32_t>(text, saturate);
}

int64_t ParseInt64(const WCHAR* text, bool saturate) {
  return ParseDecimal<int64_t>(text, saturate);
}

int32_t ParseDecimalUnclamped(const WCHAR* text) { return ParseDecimal<int32_t>(text, false); }

void FormatInteger(uint32_t value, WCHAR* buffer, int32_t base, bool negative) {
  if (base < 2 || base > 36) {
    *buffer = 0;
    return;
  }
  WCHAR* at = buffer;
  if (negative) {
    *at++ = WTEXT('-');
    // Undoes two's complement: 0xFFFFFFFF becomes 1 and prints as "-1" in base 10.
    value = 0u - value;
  }
  // Base 2 needs the most digits, 32 for a 32-bit value.
  WCHAR digits[32];
  int count = 0;
  const auto radix = static_cast<uint32_t>(base);
  do {
    const uint32_t digit = value % radix;
    digits[count++] =
        static_cast<WCHAR>(digit < 10 ? WTEXT('0') + digit : WTEXT('a') + (digit - 10));
    value /= radix;
  } while (value != 0);
  while (count > 0) *at++ = digits[--count];
  *at = 0;
}

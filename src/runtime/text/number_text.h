// Decimal parsing of attribute values with the library's own overflow rules,
// and integer formatting.
#ifndef ZR_RUNTIME_TEXT_NUMBER_TEXT_H_
#define ZR_RUNTIME_TEXT_NUMBER_TEXT_H_

#include <cstdint>

#include "win32.h"

// Reads a NUL-terminated decimal number: leading blanks and tabs are skipped,
// then an optional "-" or "+" and the digits up to the first unit that is
// not one (the rest is ignored). A null text, or no digits right after the
// sign, gives 0. When the digits pass 4294967295, the result is INT32_MAX or
// INT32_MIN (by the sign) with `saturate`, else -1. Otherwise, with
// `saturate`, the value is clamped to the int32 range; without it, the value
// is taken modulo 2^32 ("3000000000" gives -1294967296).
int32_t ParseInt32(const WCHAR* text, bool saturate);
// The same in 64 bits: the digits may reach 18446744073709551615.
int64_t ParseInt64(const WCHAR* text, bool saturate);
// ParseInt32 without saturation.
int32_t ParseDecimalUnclamped(const WCHAR* text);

// Writes the digits of `value` in `base` (2 to 36; letters above 9 in lower
// case), most significant first, and a NUL. With `negative`, writes "-"
// first and the digits of the negated value. REQUIRES: `buffer` holds the
// digits, the sign and the NUL (34 units always do). Another base writes
// only the NUL.
void FormatInteger(uint32_t value, WCHAR* buffer, int32_t base, bool negative);

#endif  // ZR_RUNTIME_TEXT_NUMBER_TEXT_H_

// The length of a wide string in the caller's memory, read only as far as
// that memory can be read.
#ifndef ZR_RUNTIME_TEXT_CALLER_STRING_H_
#define ZR_RUNTIME_TEXT_CALLER_STRING_H_

#include <cstdint>

#include "win32.h"

// The number of units before the first NUL of a caller's string; -1 for a
// null pointer or when the string runs into memory that cannot be read.
// Each page is checked before it is read.
int32_t SafeWideStringLength(const WCHAR* text);

#endif  // ZR_RUNTIME_TEXT_CALLER_STRING_H_

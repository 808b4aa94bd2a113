// Conversions between UTF-8 (libxml2's text) and UTF-16 (the COM side).
#ifndef ZR_PLATFORM_MSXML_UTF_TEXT_H_
#define ZR_PLATFORM_MSXML_UTF_TEXT_H_

#include <cstddef>
#include <string>

#include "com.h"

namespace zr::platform::msxml {

// Writes the UTF-16 form of `length` bytes of UTF-8 to `out` and returns the
// units written, never more than `length` (so `out` needs room for `length`
// units). A malformed sequence gives one U+FFFD per byte that starts it.
size_t Utf8ToUtf16(const unsigned char* text, size_t length, WCHAR* out);

// Appends the UTF-8 form of `length` UTF-16 units to `out`. A lone surrogate
// makes it return false (with `out` partly appended) when `strict`, and is
// written as U+FFFD otherwise. Throws std::bad_alloc.
bool AppendUtf8(const WCHAR* text, size_t length, std::string* out, bool strict);

// A new BSTR holding `length` bytes of UTF-8; null when memory runs out.
BSTR Utf8ToBstr(const unsigned char* text, size_t length);
// As above for a NUL-terminated text (null gives an empty BSTR).
BSTR Utf8ToBstr(const unsigned char* text);

// A new BSTR copy of `length` units; null when memory runs out.
BSTR CopyToBstr(const WCHAR* text, size_t length);

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_UTF_TEXT_H_

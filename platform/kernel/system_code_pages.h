// The system's other code pages: the Windows single- and double-byte pages
// beside 1252 and UTF-8, converted through the C library's iconv.
#ifndef ZR_PLATFORM_KERNEL_SYSTEM_CODE_PAGES_H_
#define ZR_PLATFORM_KERNEL_SYSTEM_CODE_PAGES_H_

#include <cstddef>

#include "win32.h"

namespace zr::platform {

// True when `code_page` is one of the system's other pages and the C library
// converts it.
bool HasSystemCodePage(UINT code_page);

// The outcome of a conversion: the units produced (or needed), or an error.
struct CodePagePass {
  size_t count = 0;
  DWORD error = ERROR_SUCCESS;
};

// UTF-16 `in[0, length)` to the bytes of `code_page` (HasSystemCodePage),
// into `out` of capacity `room` (0: a size query that stores nothing). A
// character the page lacks (a surrogate pair counts as one) becomes
// `substitute` and sets `*used`.
CodePagePass EncodeSystemPage(UINT code_page, const WCHAR* in, size_t length, char* out,
                              size_t room, char substitute, bool* used);

// The bytes `in[0, length)` of `code_page` to UTF-16, into `out` of capacity
// `room` (0: a size query). A byte sequence the page does not define becomes
// '?', or fails with ERROR_NO_UNICODE_TRANSLATION when `strict`.
CodePagePass DecodeSystemPage(UINT code_page, const unsigned char* in, size_t length, WCHAR* out,
                              size_t room, bool strict);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_KERNEL_SYSTEM_CODE_PAGES_H_

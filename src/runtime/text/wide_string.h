// The converter's wide strings: UTF-16 units spelled WCHAR (char16_t on the
// stand-in platform, the system's 16-bit wide character on Windows), so that
// they pass to and from the services unchanged. Literals are WTEXT("...").
#ifndef ZR_RUNTIME_TEXT_WIDE_STRING_H_
#define ZR_RUNTIME_TEXT_WIDE_STRING_H_

#include <string>
#include <string_view>

#include "win32.h"

using WideString = std::basic_string<WCHAR>;
using WideStringView = std::basic_string_view<WCHAR>;

#endif  // ZR_RUNTIME_TEXT_WIDE_STRING_H_

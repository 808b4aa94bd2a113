// Code-page conversion between UTF-16 and UTF-8 or Windows-1252 (the ANSI
// code page here), and the system's other pages (kernel/system_code_pages).
// A conversion of UTF-8 or 1252 is one pass over the input with no
// allocation; a size query runs the same pass without storing.
#include <climits>
#include <cstring>

#include "kernel/system_code_pages.h"
#include "kernel/windows_1252.h"
#include "win32.h"

namespace {

constexpr UINT kWindows1252 = 1252;
constexpr UINT kOemCodePage = 437;
constexpr DWORD kMultiByteFlags1252 = 0x1 | 0x2 | 0x4 | MB_ERR_INVALID_CHARS;  // all of them
constexpr char16_t kReplacement = 0xFFFD;

// The code page a caller means, or 0 when the system has no such page.
UINT ResolveCodePage(UINT code_page) {
  if (code_page == CP_ACP || code_page == kWindows1252) return kWindows1252;
  if (code_page == CP_UTF8) return CP_UTF8;
  if (code_page == CP_OEMCP) code_page = kOemCodePage;
  if (zr::platform::HasSystemCodePage(code_page)) return code_page;
  return 0;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The Windows-1252 byte for `c`, or -1 when the page has none.
int Encode1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (zr::platform::kWindows1252From80[i] == c) return 0x80 + i;
  }
  return -1;
}

// The outcome of one pass: the units produced (or needed), or an error.
struct Pass {
  size_t count = 0;
  DWORD error = ERROR_SUCCESS;
};

// UTF-16 to UTF-8. With kStore, writes into `out` (capacity `room`) and stops
// with ERROR_INSUFFICIENT_BUFFER when it is full.
template <bool kStore>
Pass EncodeUtf8(const char16_t* in, size_t length, char* out, size_t room, bool strict) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = in[i];
    size_t units;
    if (c < 0x80) {
      if constexpr (kStore) {
        if (n == room) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
        out[n] = static_cast<char>(c);
      }
      ++n;
      continue;
    }
    if (c < 0x800) {
      units = 2;
    } else if (IsHighSurrogate(static_cast<char16_t>(c)) && i + 1 < length &&
               IsLowSurrogate(in[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
      units = 4;
    } else if (c >= 0xD800 && c <= 0xDFFF) {  // a lone surrogate
      if (strict) return Pass{n, ERROR_NO_UNICODE_TRANSLATION};
      c = kReplacement;
      units = 3;
    } else {
      units = 3;
    }
    if constexpr (kStore) {
      if (room - n < units) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
      auto* o = reinterpret_cast<unsigned char*>(out + n);
      if (units == 2) {
        o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      } else if (units == 3) {
        o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      } else {
        o[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      }
    }
    n += units;
  }
  return Pass{n, ERROR_SUCCESS};
}

// UTF-16 to Windows-1252: an unmappable character (a surrogate pair counts
// as one) becomes `substitute` and sets `*used`.
template <bool kStore>
Pass Encode1252Text(const char16_t* in, size_t length, char* out, size_t room, char substitute,
                    bool* used) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    int b = Encode1252(in[i]);
    if (b < 0) {
      if (IsHighSurrogate(in[i]) && i + 1 < length && IsLowSurrogate(in[i + 1])) ++i;
      b = static_cast<unsigned char>(substitute);
      *used = true;
    }
    if constexpr (kStore) {
      if (n == room) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
      out[n] = static_cast<char>(b);
    }
    ++n;
  }
  return Pass{n, ERROR_SUCCESS};
}

// UTF-8 to UTF-16. A sequence that is invalid (a bad lead byte, a wrong or
// missing continuation, an overlong form, an encoded surrogate, a code point
// past U+10FFFF) becomes one U+FFFD per maximal invalid part, or fails with
// ERROR_NO_UNICODE_TRANSLATION when `strict`.
template <bool kStore>
Pass DecodeUtf8(const unsigned char* in, size_t length, char16_t* out, size_t room, bool strict) {
  size_t n = 0;
  auto put = [&](char16_t unit) -> bool {
    if constexpr (kStore) {
      if (n == room) return false;
      out[n] = unit;
    }
    ++n;
    return true;
  };
  size_t i = 0;
  while (i < length) {
    const unsigned b0 = in[i];
    if (b0 < 0x80) {
      if (!put(static_cast<char16_t>(b0))) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
      ++i;
      continue;
    }
    // The continuations needed and the range the first of them must lie in.
    int need = 0;
    unsigned low = 0x80, high = 0xBF;
    uint32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      c = b0 & 0x0F;
      if (b0 == 0xE0) low = 0xA0;   // no overlong forms
      if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      c = b0 & 0x07;
      if (b0 == 0xF0) low = 0x90;   // no overlong forms
      if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    }
    size_t j = i + 1;
    bool valid = need > 0;
    for (int k = 0; valid && k < need; ++k, ++j) {
      if (j >= length || in[j] < low || in[j] > high) {
        valid = false;
        break;
      }
      c = (c << 6) | (in[j] & 0x3Fu);
      low = 0x80;
      high = 0xBF;
    }
    if (!valid) {
      if (strict) return Pass{n, ERROR_NO_UNICODE_TRANSLATION};
      if (!put(kReplacement)) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
      i = j;  // resume at the byte that broke the sequence
      continue;
    }
    if (c >= 0x10000) {
      if constexpr (kStore) {
        if (room - n < 2) return Pass{n, ERROR_INSUFFICIENT_BUFFER};
      }
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else if (!put(static_cast<char16_t>(c))) {
      return Pass{n, ERROR_INSUFFICIENT_BUFFER};
    }
    i = j;
  }
  return Pass{n, ERROR_SUCCESS};
}

// Windows-1252 to UTF-16: every byte has a character.
template <bool kStore>
Pass Decode1252(const unsigned char* in, size_t length, char16_t* out, size_t room) {
  if constexpr (kStore) {
    if (room < length) return Pass{0, ERROR_INSUFFICIENT_BUFFER};
    for (size_t i = 0; i < length; ++i) {
      const unsigned b = in[i];
      out[i] = b >= 0x80 && b < 0xA0 ? zr::platform::kWindows1252From80[b - 0x80]
                                     : static_cast<char16_t>(b);
    }
  }
  return Pass{length, ERROR_SUCCESS};
}

// The result of a conversion for the caller: the count, or 0 with the error.
int Finish(const Pass& pass) {
  if (pass.error != ERROR_SUCCESS) {
    SetLastError(pass.error);
    return 0;
  }
  if (pass.count > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int>(pass.count);
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

ZR_PLATFORM_API UINT GetACP(void) { return kWindows1252; }

ZR_PLATFORM_API BOOL IsValidCodePage(UINT code_page) {
  return code_page != CP_ACP && code_page != CP_OEMCP && ResolveCodePage(code_page) != 0 ? TRUE
                                                                                         : FALSE;
}

ZR_PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_length,
                                        LPSTR bytes, int byte_size, LPCSTR default_char,
                                        BOOL* used_default) {
  const UINT page = ResolveCodePage(code_page);
  if (page == 0 || wide == nullptr || wide_length == 0 || wide_length < -1 || byte_size < 0 ||
      (byte_size > 0 && bytes == nullptr) ||
      (byte_size > 0 && static_cast<const void*>(wide) == static_cast<const void*>(bytes))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  size_t length = static_cast<size_t>(wide_length);
  if (wide_length == -1) {
    length = 0;
    while (wide[length] != 0) ++length;
    ++length;  // the terminator is converted too
  }
  const auto room = static_cast<size_t>(byte_size);
  if (page == CP_UTF8) {
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (default_char != nullptr || used_default != nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    return Finish(room == 0 ? EncodeUtf8<false>(wide, length, nullptr, 0, strict)
                            : EncodeUtf8<true>(wide, length, bytes, room, strict));
  }
  if ((flags & WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
  const char substitute = default_char != nullptr ? default_char[0] : '?';
  bool used = false;
  Pass pass;
  if (page != kWindows1252) {
    const zr::platform::CodePagePass other =
        zr::platform::EncodeSystemPage(page, wide, length, bytes, room, substitute, &used);
    pass = Pass{other.count, other.error};
  } else if (room == 0) {
    pass = Encode1252Text<false>(wide, length, nullptr, 0, substitute, &used);
  } else {
    pass = Encode1252Text<true>(wide, length, bytes, room, substitute, &used);
  }
  if (used_default != nullptr) *used_default = used ? TRUE : FALSE;
  return Finish(pass);
}

ZR_PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int byte_length,
                                        LPWSTR wide, int wide_size) {
  const UINT page = ResolveCodePage(code_page);
  if (page == 0 || bytes == nullptr || byte_length == 0 || byte_length < -1 || wide_size < 0 ||
      (wide_size > 0 && wide == nullptr) ||
      (wide_size > 0 && static_cast<const void*>(wide) == static_cast<const void*>(bytes))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t length =
      byte_length == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(byte_length);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  const auto room = static_cast<size_t>(wide_size);
  if (page == CP_UTF8) {
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    return Finish(room == 0 ? DecodeUtf8<false>(in, length, nullptr, 0, strict)
                            : DecodeUtf8<true>(in, length, wide, room, strict));
  }
  if ((flags & ~kMultiByteFlags1252) != 0) return Fail(ERROR_INVALID_FLAGS);
  if (page != kWindows1252) {
    const zr::platform::CodePagePass other = zr::platform::DecodeSystemPage(
        page, in, length, wide, room, (flags & MB_ERR_INVALID_CHARS) != 0);
    return Finish(Pass{other.count, other.error});
  }
  return Finish(room == 0 ? Decode1252<false>(in, length, nullptr, 0)
                          : Decode1252<true>(in, length, wide, room));
}

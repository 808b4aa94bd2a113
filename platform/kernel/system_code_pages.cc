// The system's other code pages through iconv: one descriptor per
// conversion, UTF-16 in the machine's (little-endian) order on the wide side.
#include "kernel/system_code_pages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace zr::platform {
namespace {

struct SystemPage {
  UINT codePage;
  const char* iconvName;
};

// The Windows pages a system has beside 1252 and UTF-8: the ANSI pages of
// every character set, the two common OEM pages and Macintosh Roman.
constexpr std::array<SystemPage, 17> kSystemPages = {{
    {437, "CP437"},
    {850, "CP850"},
    {874, "CP874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {1361, "CP1361"},
    {10000, "MACINTOSH"},
}};

constexpr const char* kWideName = "UTF-16LE";
// What an undefined byte sequence becomes, as in the system's conversion.
constexpr WCHAR kReplacement = WCHAR{'?'};

const SystemPage* FindPage(UINT code_page) {
  for (const SystemPage& page : kSystemPages) {
    if (page.codePage == code_page) return &page;
  }
  return nullptr;
}

// An iconv descriptor, closed with its scope; `ok()` is false when the C
// library lacks the conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_descriptor);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }

  // One iconv call; returns errno's value for a failure, 0 otherwise.
  int Convert(const char** in, size_t* in_left, char** out, size_t* out_left) {
    if (iconv(m_descriptor, const_cast<char**>(in), in_left, out, out_left) ==
        static_cast<size_t>(-1)) {
      return errno;
    }
    return 0;
  }

 private:
  iconv_t m_descriptor;
};

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool HasSystemCodePage(UINT code_page) {
  const SystemPage* page = FindPage(code_page);
  if (page == nullptr) return false;
  // Whether the C library has each page is asked once.
  static const std::array<bool, kSystemPages.size()> available = [] {
    std::array<bool, kSystemPages.size()> result{};
    for (size_t i = 0; i < kSystemPages.size(); ++i) {
      result[i] = Converter(kSystemPages[i].iconvName, kWideName).ok();
    }
    return result;
  }();
  return available[static_cast<size_t>(page - kSystemPages.data())];
}

CodePagePass EncodeSystemPage(UINT code_page, const WCHAR* in, size_t length, char* out,
                              size_t room, char substitute, bool* used) {
  const SystemPage* page = FindPage(code_page);
  if (page == nullptr) return CodePagePass{0, ERROR_INVALID_PARAMETER};
  Converter converter(page->iconvName, kWideName);
  if (!converter.ok()) return CodePagePass{0, ERROR_INVALID_PARAMETER};
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    // One character at a time, so that one the page lacks is substituted
    // alone.
    const size_t units =
        IsHighSurrogate(in[i]) && i + 1 < length && IsLowSurrogate(in[i + 1]) ? 2 : 1;
    const char* source = reinterpret_cast<const char*>(in + i);
    size_t source_left = units * sizeof(WCHAR);
    char bytes[8];
    char* target = bytes;
    size_t target_left = sizeof bytes;
    size_t produced = 1;
    if (converter.Convert(&source, &source_left, &target, &target_left) == 0 && source_left == 0) {
      produced = sizeof bytes - target_left;
    } else {
      bytes[0] = substitute;
      *used = true;
    }
    if (room != 0) {
      if (room - n < produced) return CodePagePass{n, ERROR_INSUFFICIENT_BUFFER};
      std::memcpy(out + n, bytes, produced);
    }
    n += produced;
    i += units;
  }
  return CodePagePass{n, ERROR_SUCCESS};
}

CodePagePass DecodeSystemPage(UINT code_page, const unsigned char* in, size_t length, WCHAR* out,
                              size_t room, bool strict) {
  const SystemPage* page = FindPage(code_page);
  if (page == nullptr) return CodePagePass{0, ERROR_INVALID_PARAMETER};
  Converter converter(kWideName, page->iconvName);
  if (!converter.ok()) return CodePagePass{0, ERROR_INVALID_PARAMETER};
  size_t n = 0;
  const auto put = [&](const WCHAR* units, size_t count) -> bool {
    if (room != 0) {
      if (room - n < count) return false;
      std::memcpy(out + n, units, count * sizeof(WCHAR));
    }
    n += count;
    return true;
  };
  const char* source = reinterpret_cast<const char*>(in);
  size_t source_left = length;
  while (source_left > 0) {
    WCHAR chunk[256];
    char* target = reinterpret_cast<char*>(chunk);
    size_t target_left = sizeof chunk;
    const int error = converter.Convert(&source, &source_left, &target, &target_left);
    if (!put(chunk, (sizeof chunk - target_left) / sizeof(WCHAR))) {
      return CodePagePass{n, ERROR_INSUFFICIENT_BUFFER};
    }
    if (error == 0 || error == E2BIG) continue;
    // A byte sequence the page does not define, or one cut off at the end.
    if (strict) return CodePagePass{n, ERROR_NO_UNICODE_TRANSLATION};
    if (!put(&kReplacement, 1)) return CodePagePass{n, ERROR_INSUFFICIENT_BUFFER};
    if (error == EINVAL) break;
    ++source;
    --source_left;
  }
  return CodePagePass{n, ERROR_SUCCESS};
}

}  // namespace zr::platform

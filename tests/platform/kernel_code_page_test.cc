/*
 * Checks the conversions between 16-bit strings and bytes in both directions, over UTF-8,
 * Windows-1252 and a set of other code pages. Most tests run a table of inputs through two
 * helpers, which ask for the needed size first and then convert into a buffer of exactly that
 * size. The error tests call the API directly instead, because they vary buffer size, length and
 * pointers and read the last error afterwards. That value is shared by successive calls, so the
 * error loops reset it before the call they judge.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing.h"
#include "win32.h"

#include "runtime/text/wide_string.h"

namespace {

// Converts all of `wide` (its explicit length) and returns the bytes, or
// "<error N>" on failure.
std::string ToBytes(UINT code_page, const WideString& wide, DWORD flags = 0,
                    const char* default_char = nullptr, BOOL* used_default = nullptr) {
  // The length is passed explicitly, so embedded NULs are converted and no terminator is added. An
  // empty string would pass 0, which the API refuses, so this helper reports an error for it
  // rather than returning empty bytes.
  const int length = static_cast<int>(wide.size());
  // A null buffer with size 0 asks for the byte count. The default character and the used flag go
  // to both calls, since a substitute also counts towards the size.
  const int needed = WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0,
                                         default_char, used_default);
  // Input of at least one unit gives at least one byte, so 0 can only mean failure. The error is
  // read before another API call could change it.
  if (needed == 0) return "<error " + std::to_string(GetLastError()) + ">";
  std::string bytes(static_cast<size_t>(needed), '\0');
  const int written = WideCharToMultiByte(code_page, flags, wide.data(), length, bytes.data(),
                                          needed, default_char, used_default);
  // The size query and the real conversion must agree, or the returned string would end in
  // leftover zeros.
  EXPECT_EQ(written, needed);
  return bytes;
}

// The reverse of ToBytes, with the same two calls. It drops the error code, so a test that needs
// the code has to call the API itself.
WideString ToWide(UINT code_page, const std::string& bytes, DWORD flags = 0) {
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(code_page, flags, bytes.data(), length, nullptr, 0);
  if (needed == 0) return WTEXT("<error>");
  WideString wide(static_cast<size_t>(needed), WTEXT('\0'));
  EXPECT_EQ(MultiByteToWideChar(code_page, flags, bytes.data(), length, wide.data(), needed),
            needed);
  return wide;
}

TEST(CodePages, AnsiPageAndValidPages) {
  EXPECT_EQ(GetACP(), 1252u);
  // CP_ACP and CP_OEMCP are aliases, not page numbers, so they count as invalid here although the
  // conversions below accept CP_ACP.
  const struct {
    UINT page;
    BOOL valid;
  } cases[] = {{1252, TRUE}, {CP_UTF8, TRUE}, {CP_ACP, FALSE}, {CP_OEMCP, FALSE}, {437, TRUE},
               {1250, TRUE}, {1253, TRUE},    {874, TRUE},     {932, TRUE},       {936, TRUE},
               {949, TRUE},  {950, TRUE},     {1361, TRUE},    {10000, TRUE},     {12345, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(IsValidCodePage(c.page), c.valid) << c.page;
}

TEST(WideCharToMultiByte, ConvertsToUtf8And1252) {
  const struct {
    UINT page;
    // Some literals are split because a hexadecimal escape swallows every hex digit after it: in
    // "\xD800b" the b would become part of the number. Strings holding a NUL carry an explicit
    // length, or they would end at it.
    WideString wide;
    std::string bytes;
    BOOL usedDefault;  // 1252 only
  } cases[] = {
      {CP_UTF8, WTEXT("plain ASCII"), "plain ASCII", FALSE},
      {CP_UTF8, WTEXT("\u00E4\u20AC"), "\xC3\xA4\xE2\x82\xAC", FALSE},
      {CP_UTF8, WTEXT("\U0001F600"), "\xF0\x9F\x98\x80", FALSE},
      {CP_UTF8, WideString(WTEXT("a\0b"), 3), std::string("a\0b", 3), FALSE},
      {CP_UTF8, WTEXT("a\xD800") WTEXT("b"),
       "a\xEF\xBF\xBD"
       "b",
       FALSE},                                              // lone high surrogate
      {CP_UTF8, WTEXT("\xDC00x"), "\xEF\xBF\xBDx", FALSE},  // lone low surrogate
      {CP_UTF8, WTEXT("x\xD83D"), "x\xEF\xBF\xBD", FALSE},  // high surrogate at the end
      {1252, WTEXT("plain ASCII"), "plain ASCII", FALSE},
      {1252, WTEXT("\u00E4\u20AC"), "\xE4\x80", FALSE},
      {CP_ACP, WTEXT("\u00E4\u20AC\u0178\u00FF"), "\xE4\x80\x9F\xFF", FALSE},
      {1252, WTEXT("\u0081\u008D\u008F\u0090\u009D"), "\x81\x8D\x8F\x90\x9D", FALSE},
      {1252, WTEXT("a\u4E2D") WTEXT("b"), "a?b", TRUE},
      {1252, WTEXT("\u0080"), "?", TRUE},        // a C1 control the page does not hold
      {1252, WTEXT("\U0001F600!"), "?!", TRUE},  // one substitute for the pair
      {1252, WTEXT("\u0100"), "?", TRUE},        // no best fit to 'A'
  };
  for (const auto& c : cases) {
    // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison
    // below.
    BOOL used = 7;
    const bool utf8 = c.page == CP_UTF8;
    // UTF-8 refuses a pointer to the used flag with ERROR_INVALID_PARAMETER, so these rows pass
    // null.
    EXPECT_EQ(ToBytes(c.page, c.wide, 0, nullptr, utf8 ? nullptr : &used), c.bytes)
        << c.page << " " << c.bytes;
    if (!utf8) {
      EXPECT_EQ(used, c.usedDefault) << c.bytes;
    }
  }
  BOOL used = FALSE;
  // A default character given by the caller takes the place of '?', and the flag is still set.
  EXPECT_EQ(ToBytes(1252, WTEXT("a\u4E2D"), 0, "*", &used), "a*");
  EXPECT_TRUE(used);
}

TEST(CodePages, SystemPagesConvertBothWays) {
  const struct {
    UINT page;
    WideString wide;
    std::string bytes;
  } cases[] = {
      {1250, WTEXT("\u0160\u0142"), "\x8A\xB3"},
      {1251, WTEXT("\u0416a"),
       "\xC6"
       "a"},
      {1253, WTEXT("\u0394"), "\xC4"},
      {874, WTEXT("\u0E01"), "\xA1"},
      {932, WTEXT("\u3042\\"), "\x82\xA0\\"},
      {936, WTEXT("\u5B8B\u4F53"), "\xCB\xCE\xCC\xE5"},
      {949, WTEXT("\uD55C"), "\xC7\xD1"},
      {950, WTEXT("\u4E2D"), "\xA4\xA4"},
      {437, WTEXT("\u00E9"), "\x82"},
      {10000, WTEXT("\u00E9"), "\x8E"},
  };
  for (const auto& c : cases) {
    // Starts as TRUE so that the conversion has to clear it.
    BOOL used = TRUE;
    EXPECT_EQ(ToBytes(c.page, c.wide, 0, nullptr, &used), c.bytes) << c.page;
    EXPECT_EQ(used, FALSE) << c.page;
    // The same row is read backwards, so a row may only hold characters that its page can
    // represent.
    EXPECT_EQ(ToWide(c.page, c.bytes), c.wide) << c.page;
  }
  // A character the page lacks becomes the default character.
  BOOL used = FALSE;
  // The five units are a, U+0416, the two halves of a surrogate pair, and b. The pair counts as
  // one character, so the result has two substitutes, not three.
  EXPECT_EQ(ToBytes(1253, WTEXT("a\u0416\U0001F600b"), 0, "#", &used), "a##b");
  EXPECT_EQ(used, TRUE);
  // A lead byte without its trail byte is replaced, or refused when strict.
  EXPECT_EQ(ToWide(936, "a\xCB"), WTEXT("a?"));
  EXPECT_EQ(ToWide(936, "a\xCB", MB_ERR_INVALID_CHARS), WTEXT("<error>"));
}

TEST(WideCharToMultiByte, TerminatorSizeQueryAndErrors) {
  // The filler shows whether the terminator was really written, which a zeroed buffer would hide.
  char bytes[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // Length -1 means up to and including the terminator: two bytes for U+00E4 plus the NUL make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, WTEXT("\u00E4"), -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, WTEXT("\u00E4"), -1, bytes, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("\xC3\xA4\0", 3));
  EXPECT_EQ(WideCharToMultiByte(1252, 0, WTEXT("ab"), -1, bytes, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("ab\0", 3));

  BOOL used = FALSE;
  // The short buffers miss by one byte. U+00E4 and U+20AC need 2 + 3 = 5 bytes and get 4, "abc"
  // with its terminator needs 4 and gets 3, and the page 936 row needs 1 + 2 = 3 and gets 2. The
  // last two rows show that the accepted flags depend on the page.
  const struct {
    UINT page;
    DWORD flags;
    const WCHAR* wide;
    int length;
    int size;
    const char* defaultChar;
    BOOL* usedDefault;
    DWORD error;
  } cases[] = {
      {CP_UTF8, 0, WTEXT("\u00E4\u20AC"), 2, 4, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, 0, WTEXT("abc"), -1, 3, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {1252, 0, WTEXT("abc"), 3, 2, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, WC_ERR_INVALID_CHARS, WTEXT("a\xD800"), 2, 8, nullptr, nullptr,
       ERROR_NO_UNICODE_TRANSLATION},
      {CP_UTF8, 0, WTEXT("a"), 1, 8, "?", nullptr, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, WTEXT("a"), 1, 8, nullptr, &used, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, nullptr, 1, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, WTEXT("a"), 0, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, WTEXT("a"), -2, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, WTEXT("a"), 1, -1, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {12345, 0, WTEXT("a"), 1, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {936, 0, WTEXT("a\u5B8B"), 2, 2, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, WC_NO_BEST_FIT_CHARS, WTEXT("a"), 1, 8, nullptr, nullptr, ERROR_INVALID_FLAGS},
      {1252, WC_ERR_INVALID_CHARS, WTEXT("a"), 1, 8, nullptr, nullptr, ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    // Without the reset, an error left by the previous row could satisfy the check.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.page, c.flags, c.wide, c.length, bytes, c.size, c.defaultChar,
                                  c.usedDefault),
              0)
        << c.page << " " << c.length << " " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.page << " " << c.length << " " << c.size;
  }
  // A null buffer is accepted as a size query only when the size is 0.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, WTEXT("a"), 1, nullptr, 4, nullptr, nullptr), 0);
  // The flag that UTF-8 refuses above is valid for 1252, and a buffer of exactly the needed size
  // is enough.
  EXPECT_EQ(
      WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, WTEXT("a"), 1, bytes, 1, nullptr, nullptr),
      1);
}

TEST(MultiByteToWideChar, DecodesUtf8WithReplacements) {
  // One U+FFFD stands for the longest prefix that could still have begun a valid sequence. F0 9F
  // 98 before x is such a prefix and gives one. In E0 80 AF the 80 may not follow E0, so each of
  // the three bytes gives its own.
  const struct {
    std::string bytes;
    WideString wide;
    bool valid;
  } cases[] = {
      {"plain", WTEXT("plain"), true},
      {"\xC3\xA4\xE2\x82\xAC", WTEXT("\u00E4\u20AC"), true},
      {"\xF0\x9F\x98\x80", WTEXT("\U0001F600"), true},
      {"\xF4\x8F\xBF\xBF", WTEXT("\U0010FFFF"), true},
      {std::string("a\0b", 3), WideString(WTEXT("a\0b"), 3), true},
      {"\x80", WTEXT("\uFFFD"), false},    // lone continuation
      {"a\xC3", WTEXT("a\uFFFD"), false},  // truncated at the end
      {"\xE2\x82"
       "a",
       WTEXT("\uFFFD") WTEXT("a"), false},                             // truncated before ASCII
      {"\xC0\xAF", WTEXT("\uFFFD\uFFFD"), false},                      // overlong '/'
      {"\xE0\x80\xAF", WTEXT("\uFFFD\uFFFD\uFFFD"), false},            // overlong, three bytes
      {"\xED\xA0\x80", WTEXT("\uFFFD\uFFFD\uFFFD"), false},            // encoded surrogate
      {"\xF4\x90\x80\x80", WTEXT("\uFFFD\uFFFD\uFFFD\uFFFD"), false},  // past U+10FFFF
      {"\xF0\x9F\x98"
       "x",
       WTEXT("\uFFFDx"), false},  // maximal part, then x
      {"\xFF\xFE", WTEXT("\uFFFD\uFFFD"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide) << c.bytes;
    SetLastError(0);
    // A size query is enough here, because invalid input must already be refused before there is
    // any buffer.
    const int strict = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                           static_cast<int>(c.bytes.size()), nullptr, 0);
    EXPECT_EQ(strict != 0, c.valid) << c.bytes;
    if (!c.valid) {
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.bytes;
    }
  }
}

TEST(MultiByteToWideChar, Windows1252RoundTripsEveryByte) {
  std::string all;
  // Byte 0 is left out, so byte b stands at index b - 1: 0x80 is at 127.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const WideString wide = ToWide(1252, all, MB_ERR_INVALID_CHARS);
  // Fatal, because the samples index up to 254 and a shorter string would be read past its end.
  ASSERT_EQ(wide.size(), all.size());
  const struct {
    unsigned char byte;
    WCHAR unit;
  } samples[] = {{'A', WTEXT('A')}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
                 {0x8F, 0x008F},    {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178},
                 {0x99, 0x2122},    {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF}};
  for (const auto& s : samples) EXPECT_EQ(wide[s.byte - 1], s.unit) << int{s.byte};
  BOOL used = TRUE;
  // Strict decoding succeeded for all 255 bytes, so encoding must give them back without a single
  // substitute.
  EXPECT_EQ(ToBytes(1252, wide, 0, nullptr, &used), all);
  EXPECT_FALSE(used);
  EXPECT_EQ(ToWide(CP_ACP, "\xE4\x80"), WTEXT("\u00E4\u20AC"));
}

TEST(MultiByteToWideChar, TerminatorSizeQueryAndErrors) {
  WCHAR wide[4] = {WTEXT('x'), WTEXT('x'), WTEXT('x'), WTEXT('x')};
  // Two bytes become one unit, and the terminator makes 2.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA4", -1, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA4", -1, wide, 4), 2);
  EXPECT_EQ(wide[0], WTEXT('\u00E4'));
  EXPECT_EQ(wide[1], 0);
  // "abcd" with length -1 needs five units because of its terminator, so a buffer of four is too
  // small.
  const struct {
    UINT page;
    DWORD flags;
    const char* bytes;
    int length;
    int size;
    DWORD error;
  } cases[] = {
      {CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, 1, ERROR_INSUFFICIENT_BUFFER},  // a pair needs 2
      {CP_UTF8, 0, "abcd", -1, 4, ERROR_INSUFFICIENT_BUFFER},
      {1252, 0, "abcd", 4, 3, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, 0, nullptr, 1, 4, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, "a", 0, 4, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, "a", -3, 4, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, "a", 1, -1, ERROR_INVALID_PARAMETER},
      {20127, 0, "a", 1, 4, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0x1, "a", 1, 4, ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.page, c.flags, c.bytes, c.length, wide, c.size), 0)
        << c.page << " " << c.length << " " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.page << " " << c.length << " " << c.size;
  }
}

}  // namespace

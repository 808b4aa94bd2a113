// Name conversion and writing byte strings to streams.
#include "zip/zip_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "com.h"
#include "runtime/text/wide_string.h"
#include "support/zip_fixture.h"

namespace {

TEST(WideToMultiByte, ConvertsCompletely) {
  const struct {
    WideString wide;
    std::string utf8;
  } cases[] = {
      {WTEXT(""), ""},
      {WTEXT("word/document.xml"), "word/document.xml"},
      {WTEXT("Bild \u00e4"), "Bild \xc3\xa4"},
      {WTEXT("\u20ac\u4e2d"), "\xe2\x82\xac\xe4\xb8\xad"},  // three bytes per unit
      {WTEXT("\U0001F600"), "\xf0\x9f\x98\x80"},            // a surrogate pair
      {WideString(5000, WTEXT('\u4e2d')),
       [] {
         std::string s;
         // Each round adds the three UTF-8 bytes of one unit, so 5000 units must give 15000 bytes;
         // output sized by the unit count would be cut short.
         for (int i = 0; i < 5000; ++i) s += "\xe4\xb8\xad";
         return s;
       }()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideToMultiByte(c.wide.data(), c.wide.size(), CP_UTF8), c.utf8);
  EXPECT_EQ(WideToMultiByte(nullptr, 4, CP_UTF8), "");
  // The explicit length keeps the text after the embedded NUL, which a plain literal constructor
  // would drop.
  const WideString with_nul(WTEXT("a\0b"), 3);
  EXPECT_EQ(WideToMultiByte(with_nul.data(), with_nul.size(), CP_UTF8), std::string("a\0b", 3));
  EXPECT_EQ(WideToMultiByte(WTEXT("caf\u00e9"), 4, 1252), "caf\xe9");
}

// Returns a copy of what was written, from the block's start up to the current position. The block
// itself can be larger than its content, so its size isn't used.
Bytes StreamBytes(IStream* stream) {
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  // A zero move from the current position only reports the offset.
  stream->Seek(zero, STREAM_SEEK_CUR, &end);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes bytes(data, data + end.QuadPart);
  GlobalUnlock(block);
  return bytes;
}

TEST(StreamWriteString, WritesBytesAndOptionalTerminator) {
  const struct {
    std::string text;
    bool terminator;
    // Includes the terminator, so "abc" gives 4 with it, yet empty text gives 0 either way.
    size_t count;
    Bytes written;
  } cases[] = {
      {"abc", false, 3, BytesOf("abc")},
      {"abc", true, 4, Bytes{'a', 'b', 'c', 0}},
      {"", true, 0, {}},
      {"", false, 0, {}},
  };
  for (const auto& c : cases) {
    IStream* stream = nullptr;
    // TRUE ties the block to the stream's lifetime, so the bytes must be read before Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(StreamWriteString(stream, c.text, c.terminator), c.count);
    EXPECT_EQ(StreamBytes(stream), c.written);
    stream->Release();
  }
  EXPECT_EQ(StreamWriteString(nullptr, "abc", true), 0u);
}

}  // namespace

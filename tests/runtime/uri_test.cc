#include "runtime/uri.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/wide_string_helpers.h"

namespace {

// The components in declaration order, for comparing whole results.
std::string Describe(const UriComponents& c) {
  const int32_t fields[] = {c.kind,       c.fileKind,      c.flags,         c.totalLength,
                            c.mainLength, c.schemeMark,    c.authorityMark, c.pathStart,
                            c.queryStart, c.fragmentStart, c.schemeLength,  c.authorityLength,
                            c.pathLength, c.queryLength,   c.fragmentLength};
  std::string text;
  for (int32_t field : fields) text += std::to_string(field) + " ";
  return text;
}

std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t unit : text) narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return narrow;
}

struct UriCase {
  std::u16string input;
  int32_t options;
  std::u16string output;
  UriComponents expected;  // kind, file kind, flags, total, main, then marks, starts, lengths
};

TEST(ParseUri, ClassifiesNormalisesAndLocatesComponents) {
  const UriCase cases[] = {
      // Drive paths: the separator after the colon is inserted when missing.
      {u"C:\\Docs\\a", 3, u"C:/Docs/a/", {1, 0, 0, 10, 10, 1, 0, 3, 0, 0, 1, 0, 7, 0, 0}},
      {u"C:", 0, u"C:/", {1, 0, 0, 3, 3, 1, 0, 3, 0, 0, 1, 0, 0, 0, 0}},
      {u"C:x", 0, u"C:/x", {1, 0, 0, 4, 4, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0}},
      {u"C:\\Docs\\a.doc#x", 1, u"C:/Docs/", {1, 0, 0, 8, 8, 1, 0, 3, 0, 0, 1, 0, 5, 0, 0}},
      // UNC paths: the server is the authority.
      {u"\\\\srv\\share", 3, u"//srv/share/", {2, 0, 0, 12, 12, 0, 1, 6, 0, 0, 0, 3, 6, 0, 0}},
      {u"\\\\srv", 3, u"//srv", {2, 0, 0, 5, 5, 0, 1, 1, 0, 0, 0, 3, 0, 0, 0}},
      // File URLs: "|" after a drive letter becomes ":", and a missing
      // separator after it is added to the path.
      {u"file:///C|/x/y.doc", 1, u"file:///C:/x/", {3, 1, 4, 13, 13, 1, 6, 8, 0, 0, 4, 0, 5, 0, 0}},
      {u"file:///C:", 0, u"file:///C:/", {3, 1, 4, 11, 11, 1, 6, 8, 0, 0, 4, 0, 3, 0, 0}},
      {u"file://///srv/s", 0, u"file://///srv/s", {3, 2, 4, 15, 15, 1, 6, 8, 0, 0, 4, 0, 7, 0, 0}},
      {u"FILE://server/share/x.doc",
       1,
       u"FILE://server/share/",
       {3, 0, 4, 20, 20, 1, 6, 14, 0, 0, 4, 6, 6, 0, 0}},
      // Other schemes. The authority mark is the second "/" of "//".
      {u"ftp://host/a/b.htm?q#f",
       1,
       u"ftp://host/a/",
       {3, 0, 0, 13, 13, 1, 5, 11, 0, 0, 3, 4, 2, 0, 0}},
      {u"ftp://host", 3, u"ftp://host", {3, 0, 0, 10, 10, 1, 5, 5, 0, 0, 3, 4, 0, 0, 0}},
      {u"http://h/p?q=1#top",
       0,
       u"http://h/p?q=1#top",
       {3, 0, 0, 18, 10, 1, 6, 9, 11, 15, 4, 1, 1, 3, 3}},
      {u"http://host?x", 0, u"http://host?x", {3, 0, 0, 13, 11, 1, 6, 0, 12, 0, 4, 4, 0, 1, 0}},
      // An empty query loses its "?"; option 0x10 marks and cuts.
      {u"http://h/p?#f", 0, u"http://h/p#f", {3, 0, 0, 12, 10, 1, 6, 9, 0, 11, 4, 1, 1, 0, 1}},
      {u"http://h/p?#f", 0x10, u"http://h/p", {3, 0, 2, 10, 10, 1, 6, 9, 0, 0, 4, 1, 1, 0, 0}},
      // Opaque references.
      {u"urn:isbn:1", 0, u"urn:isbn:1", {3, 0, 1, 10, 10, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
      {u"mailto:a@b.c", 0, u"mailto:a@b.c", {3, 0, 1, 12, 12, 1, 0, 0, 0, 0, 6, 0, 0, 0, 0}},
      // Relative references: the whole reference is the path unless it
      // begins with "/".
      {u"media\\a.png", 0, u"media/a.png", {4, 0, 0, 11, 11, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0}},
      {u"../media/x.png#a",
       0,
       u"../media/x.png#a",
       {4, 0, 0, 16, 14, 0, 0, 0, 0, 15, 0, 0, 14, 0, 1}},
      {u"/word/document.xml",
       0,
       u"/word/document.xml",
       {4, 0, 0, 18, 18, 0, 0, 1, 0, 0, 0, 0, 17, 0, 0}},
  };
  for (const UriCase& c : cases) {
    std::u16string text = c.input;
    UriComponents out;
    ParseUri(text, &out, c.options);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
    EXPECT_EQ(Describe(out), Describe(c.expected)) << Narrow(c.input);
  }
}

TEST(ParseUri, UnrecognisedTextsGiveKindZero) {
  const struct {
    std::u16string input;
    int32_t options;
    std::u16string output;
  } cases[] = {
      {u"", 0, u""},
      {u"#", 0, u""},
      {u"\\\\\\server", 0, u"\\\\\\server"},
      {u"\\\\?\\C:\\x", 0, u"\\\\?\\C:\\x"},
      {u"\\\\", 0, u"\\\\"},
      {u"urn:isbn:1", 1, u"urn:isbn:1"},
      {u"media/a.png", 1, u"media/a.png"},
      {u"media\\a.png#", 3, u"media\\a.png"},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    UriComponents out;
    out.kind = 77;
    ParseUri(text, &out, c.options);
    EXPECT_EQ(out.kind, 0) << Narrow(c.input);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(RemoveDotSegments, RemovesDotAndDotDotSegments) {
  const struct {
    std::u16string input;
    std::u16string output;
  } cases[] = {
      {u"/a/b/../c", u"/a/c"},
      {u"/a/./b/.", u"/a/b/"},
      {u"/a/b/..", u"/a/"},
      {u"/word/../media/x.png", u"/media/x.png"},
      {u"/a/../../b", u"/../b"},
      {u"/a/b/c/../../d", u"/a/d"},
      {u"/a/../b/..", u"/"},
      {u"/./././", u"/"},
      {u"/.", u"/"},
      {u"x/y/../../z", u"x/../z"},
      // What a ".." cannot climb over stays.
      {u"a/../b", u"a/../b"},
      {u"/../b", u"/../b"},
      {u"../../x", u"../../x"},
      {u"/../..", u"/../.."},
      {u"/..", u"/.."},
      {u".", u"."},
      {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    RemoveDotSegments(text);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(PercentDecode, DecodesCompleteEscapesOnly) {
  const struct {
    std::u16string input;
    std::u16string output;
  } cases[] = {
      {u"a%20b", u"a b"},
      {u"%C3%A9", u"\u00C3\u00A9"},  // bytes, not UTF-8
      {u"%41%4a%4A", u"AJJ"},
      {u"%ff", u"\u00FF"},
      {u"%%41", u"%A"},
      {u"100%", u"100%"},
      {u"%zz1", u"%zz1"},
      {u"%4", u"%4"},
      {u"%2x", u"%2x"},
      {u"%", u"%"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    PercentDecode(text);
    EXPECT_EQ(text, c.output) << Narrow(c.input);
  }
}

TEST(WideStringHelpers, TrimBlanksRemovesOnlySpaces) {
  const struct {
    std::u16string input;
    std::u16string output;
  } cases[] = {
      {u"  x y  ", u"x y"}, {u"\tx ", u"\tx"}, {u"   ", u""}, {u"", u""}, {u"x", u"x"},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    EXPECT_EQ(TrimBlanks(text), static_cast<int32_t>(c.output.size())) << Narrow(c.input);
    EXPECT_EQ(text, c.output);
  }
}

TEST(WideStringHelpers, CaseChangesTouchAsciiLettersOnly) {
  std::u16string text = u"aZ-\u00E9\u00C9[`{@";
  EXPECT_TRUE(ToUpperAscii(text));
  EXPECT_EQ(text, u"AZ-\u00E9\u00C9[`{@");
  EXPECT_FALSE(ToUpperAscii(text));
  EXPECT_TRUE(ToLowerAscii(text));
  EXPECT_EQ(text, u"az-\u00E9\u00C9[`{@");
  EXPECT_FALSE(ToLowerAscii(text));

  std::u16string path = u"a/b/c";
  ReplaceChar(path, u'/', u'\\');
  EXPECT_EQ(path, u"a\\b\\c");
}

}  // namespace

/*
 * Runs the URI parser and the string helpers on rows of input and expected output. These functions
 * change their argument in place, so the row loops work on a copy and keep the original for the
 * failure message. For ParseUri both the rewritten text and the component record are compared, the
 * record as one string of numbers. Inputs it does not recognise have their own test, which checks
 * that the kind is set to 0 and how little of the text changes.
 */
#include "runtime/uri.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"

namespace {

// The components in declaration order, for comparing whole results.
std::string Describe(const UriComponents& c) {
  // This order must match the initialisers in the expected rows, since a failure shows only two
  // lists of fifteen numbers, and the position tells which field differs.
  const int32_t fields[] = {c.kind,       c.fileKind,      c.flags,         c.totalLength,
                            c.mainLength, c.schemeMark,    c.authorityMark, c.pathStart,
                            c.queryStart, c.fragmentStart, c.schemeLength,  c.authorityLength,
                            c.pathLength, c.queryLength,   c.fragmentLength};
  std::string text;
  // The space keeps neighbouring fields apart; without it 1, 11 and 11, 1 would give the same
  // text.
  for (int32_t field : fields) text += std::to_string(field) + " ";
  return text;
}

std::string Narrow(const WideString& text) {
  std::string narrow;
  // Every unit from 0x80 up becomes '?', so two texts that differ only in such units look equal
  // after this. It suits messages and ASCII rows.
  for (WCHAR unit : text) narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return narrow;
}

struct UriCase {
  WideString input;
  int32_t options;
  WideString output;
  UriComponents expected;  // kind, file kind, flags, total, main, then marks, starts, lengths
};

TEST(ParseUri, ClassifiesNormalisesAndLocatesComponents) {
  const UriCase cases[] = {
      // Drive paths: the separator after the colon is inserted when missing.
      {WTEXT("C:\\Docs\\a"),
       3,
       WTEXT("C:/Docs/a/"),
       {1, 0, 0, 10, 10, 1, 0, 3, 0, 0, 1, 0, 7, 0, 0}},
      {WTEXT("C:"), 0, WTEXT("C:/"), {1, 0, 0, 3, 3, 1, 0, 3, 0, 0, 1, 0, 0, 0, 0}},
      {WTEXT("C:x"), 0, WTEXT("C:/x"), {1, 0, 0, 4, 4, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0}},
      {WTEXT("C:\\Docs\\a.doc#x"),
       1,
       WTEXT("C:/Docs/"),
       {1, 0, 0, 8, 8, 1, 0, 3, 0, 0, 1, 0, 5, 0, 0}},
      // UNC paths: the server is the authority.
      {WTEXT("\\\\srv\\share"),
       3,
       WTEXT("//srv/share/"),
       {2, 0, 0, 12, 12, 0, 1, 6, 0, 0, 0, 3, 6, 0, 0}},
      {WTEXT("\\\\srv"), 3, WTEXT("//srv"), {2, 0, 0, 5, 5, 0, 1, 1, 0, 0, 0, 3, 0, 0, 0}},
      // File URLs: "|" after a drive letter becomes ":", and a missing
      // separator after it is added to the path.
      {WTEXT("file:///C|/x/y.doc"),
       1,
       WTEXT("file:///C:/x/"),
       {3, 1, 4, 13, 13, 1, 6, 8, 0, 0, 4, 0, 5, 0, 0}},
      {WTEXT("file:///C:"),
       0,
       WTEXT("file:///C:/"),
       {3, 1, 4, 11, 11, 1, 6, 8, 0, 0, 4, 0, 3, 0, 0}},
      {WTEXT("file://///srv/s"),
       0,
       WTEXT("file://///srv/s"),
       {3, 2, 4, 15, 15, 1, 6, 8, 0, 0, 4, 0, 7, 0, 0}},
      {WTEXT("FILE://server/share/x.doc"),
       1,
       WTEXT("FILE://server/share/"),
       {3, 0, 4, 20, 20, 1, 6, 14, 0, 0, 4, 6, 6, 0, 0}},
      // Other schemes. The authority mark is the second "/" of "//".
      {WTEXT("ftp://host/a/b.htm?q#f"),
       1,
       WTEXT("ftp://host/a/"),
       {3, 0, 0, 13, 13, 1, 5, 11, 0, 0, 3, 4, 2, 0, 0}},
      {WTEXT("ftp://host"),
       3,
       WTEXT("ftp://host"),
       {3, 0, 0, 10, 10, 1, 5, 5, 0, 0, 3, 4, 0, 0, 0}},
      {WTEXT("http://h/p?q=1#top"),
       0,
       WTEXT("http://h/p?q=1#top"),
       {3, 0, 0, 18, 10, 1, 6, 9, 11, 15, 4, 1, 1, 3, 3}},
      {WTEXT("http://host?x"),
       0,
       WTEXT("http://host?x"),
       {3, 0, 0, 13, 11, 1, 6, 0, 12, 0, 4, 4, 0, 1, 0}},
      // An empty query loses its "?"; option 0x10 marks and cuts.
      {WTEXT("http://h/p?#f"),
       0,
       WTEXT("http://h/p#f"),
       {3, 0, 0, 12, 10, 1, 6, 9, 0, 11, 4, 1, 1, 0, 1}},
      {WTEXT("http://h/p?#f"),
       0x10,
       WTEXT("http://h/p"),
       {3, 0, 2, 10, 10, 1, 6, 9, 0, 0, 4, 1, 1, 0, 0}},
      // Opaque references.
      {WTEXT("urn:isbn:1"),
       0,
       WTEXT("urn:isbn:1"),
       {3, 0, 1, 10, 10, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
      {WTEXT("mailto:a@b.c"),
       0,
       WTEXT("mailto:a@b.c"),
       {3, 0, 1, 12, 12, 1, 0, 0, 0, 0, 6, 0, 0, 0, 0}},
      // Relative references: the whole reference is the path unless it
      // begins with "/".
      {WTEXT("media\\a.png"),
       0,
       WTEXT("media/a.png"),
       {4, 0, 0, 11, 11, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0}},
      {WTEXT("../media/x.png#a"),
       0,
       WTEXT("../media/x.png#a"),
       {4, 0, 0, 16, 14, 0, 0, 0, 0, 15, 0, 0, 14, 0, 1}},
      {WTEXT("/word/document.xml"),
       0,
       WTEXT("/word/document.xml"),
       {4, 0, 0, 18, 18, 0, 0, 1, 0, 0, 0, 0, 17, 0, 0}},
  };
  for (const UriCase& c : cases) {
    WideString text = c.input;
    UriComponents out;
    ParseUri(text, &out, c.options);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
    EXPECT_EQ(Describe(out), Describe(c.expected)) << Narrow(c.input);
  }
}

TEST(ParseUri, UnrecognisedTextsGiveKindZero) {
  // Backslashes stay as they were when the kind is 0, yet an empty fragment still loses its "#".
  // The last three rows fail because of their options: "urn:isbn:1" with options 0 is recognised
  // as kind 3.
  const struct {
    WideString input;
    int32_t options;
    WideString output;
  } cases[] = {
      {WTEXT(""), 0, WTEXT("")},
      {WTEXT("#"), 0, WTEXT("")},
      {WTEXT("\\\\\\server"), 0, WTEXT("\\\\\\server")},
      {WTEXT("\\\\?\\C:\\x"), 0, WTEXT("\\\\?\\C:\\x")},
      {WTEXT("\\\\"), 0, WTEXT("\\\\")},
      {WTEXT("urn:isbn:1"), 1, WTEXT("urn:isbn:1")},
      {WTEXT("media/a.png"), 1, WTEXT("media/a.png")},
      {WTEXT("media\\a.png#"), 3, WTEXT("media\\a.png")},
  };
  for (const auto& c : cases) {
    WideString text = c.input;
    UriComponents out;
    // A preset value that no row expects, so a 0 afterwards proves that ParseUri wrote the field.
    out.kind = 77;
    ParseUri(text, &out, c.options);
    EXPECT_EQ(out.kind, 0) << Narrow(c.input);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(RemoveDotSegments, RemovesDotAndDotDotSegments) {
  // A ".." removes the segment before it only if that segment has a "/" in front. In
  // "/a/b/c/../../d" first "c" and then "b" go, leaving "/a/d". In "x/y/../../z" the first ".."
  // removes "y", but "x" starts the text, so the second one stays and the result is "x/../z".
  const struct {
    WideString input;
    WideString output;
  } cases[] = {
      {WTEXT("/a/b/../c"), WTEXT("/a/c")},
      {WTEXT("/a/./b/."), WTEXT("/a/b/")},
      {WTEXT("/a/b/.."), WTEXT("/a/")},
      {WTEXT("/word/../media/x.png"), WTEXT("/media/x.png")},
      {WTEXT("/a/../../b"), WTEXT("/../b")},
      {WTEXT("/a/b/c/../../d"), WTEXT("/a/d")},
      {WTEXT("/a/../b/.."), WTEXT("/")},
      {WTEXT("/./././"), WTEXT("/")},
      {WTEXT("/."), WTEXT("/")},
      {WTEXT("x/y/../../z"), WTEXT("x/../z")},
      // What a ".." cannot climb over stays.
      {WTEXT("a/../b"), WTEXT("a/../b")},
      {WTEXT("/../b"), WTEXT("/../b")},
      {WTEXT("../../x"), WTEXT("../../x")},
      {WTEXT("/../.."), WTEXT("/../..")},
      {WTEXT("/.."), WTEXT("/..")},
      {WTEXT("."), WTEXT(".")},
      {WTEXT(""), WTEXT("")},
  };
  for (const auto& c : cases) {
    WideString text = c.input;
    RemoveDotSegments(text);
    EXPECT_EQ(Narrow(text), Narrow(c.output)) << Narrow(c.input);
  }
}

TEST(PercentDecode, DecodesCompleteEscapesOnly) {
  // An escape needs "%" and two hexadecimal digits in either case. In "%%41" the first "%" does
  // not start one and is kept, and decoding resumes at the second, giving "%A". Each escape yields
  // one unit, so "%C3%A9" becomes two.
  const struct {
    WideString input;
    WideString output;
  } cases[] = {
      {WTEXT("a%20b"), WTEXT("a b")},
      {WTEXT("%C3%A9"), WTEXT("\u00C3\u00A9")},  // bytes, not UTF-8
      {WTEXT("%41%4a%4A"), WTEXT("AJJ")},
      {WTEXT("%ff"), WTEXT("\u00FF")},
      {WTEXT("%%41"), WTEXT("%A")},
      {WTEXT("100%"), WTEXT("100%")},
      {WTEXT("%zz1"), WTEXT("%zz1")},
      {WTEXT("%4"), WTEXT("%4")},
      {WTEXT("%2x"), WTEXT("%2x")},
      {WTEXT("%"), WTEXT("%")},
      {WTEXT(""), WTEXT("")},
  };
  for (const auto& c : cases) {
    WideString text = c.input;
    PercentDecode(text);
    // Compares the wide strings themselves, because Narrow would show any decoded unit from 0x80
    // up as '?' and hide a wrong value.
    EXPECT_EQ(text, c.output) << Narrow(c.input);
  }
}

TEST(WideStringHelpers, TrimBlanksRemovesOnlySpaces) {
  const struct {
    WideString input;
    WideString output;
  } cases[] = {
      {WTEXT("  x y  "), WTEXT("x y")}, {WTEXT("\tx "), WTEXT("\tx")}, {WTEXT("   "), WTEXT("")},
      {WTEXT(""), WTEXT("")},           {WTEXT("x"), WTEXT("x")},
  };
  for (const auto& c : cases) {
    WideString text = c.input;
    // The return value is the length after trimming, 0 when the text was all spaces. Inner spaces
    // and tabs stay.
    EXPECT_EQ(TrimBlanks(text), static_cast<int32_t>(c.output.size())) << Narrow(c.input);
    EXPECT_EQ(text, c.output);
  }
}

TEST(WideStringHelpers, CaseChangesTouchAsciiLettersOnly) {
  // "@", "[", "`" and "{" lie directly beside the ASCII letter ranges, so a bound that is off by
  // one would change them.
  WideString text = WTEXT("aZ-\u00E9\u00C9[`{@");
  EXPECT_TRUE(ToUpperAscii(text));
  EXPECT_EQ(text, WTEXT("AZ-\u00E9\u00C9[`{@"));
  // The result tells whether anything changed, so a second call on the same text returns false.
  EXPECT_FALSE(ToUpperAscii(text));
  EXPECT_TRUE(ToLowerAscii(text));
  EXPECT_EQ(text, WTEXT("az-\u00E9\u00C9[`{@"));
  EXPECT_FALSE(ToLowerAscii(text));

  // Two separators, to show that replacement goes on after the first match.
  WideString path = WTEXT("a/b/c");
  ReplaceChar(path, WTEXT('/'), WTEXT('\\'));
  EXPECT_EQ(path, WTEXT("a\\b\\c"));
}

}  // namespace

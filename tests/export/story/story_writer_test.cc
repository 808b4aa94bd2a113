// The story writer over fixture images: characters, runs, paragraphs,
// blocks, styles and the placement of section properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "runtime/text/wide_string.h"

namespace {

// `text` goes in as it stands, so a test whose text needs escaping must pass the escaped form.
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }
std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
std::string Style(const std::string& name = "Normal") {
  return "<w:pStyle w:val=\"" + name + "\"/>";
}
// `properties` takes the place of the default and is not added to it. A caller that wants a
// paragraph mark format or section properties besides the style passes Style() + them, in that
// order.
std::string P(const std::string& runs, const std::string& properties = Style()) {
  return "<w:p><w:pPr>" + properties + "</w:pPr>" + runs + "</w:p>";
}
std::string SectPr(int width = 12240) {
  return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(width) +
         "\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
         "w:left=\"1800\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
}

TEST(WriteStory, ControlCharactersBecomeBreaksAndSoftHyphensOrNothing) {
  // The literal is split after a hex escape wherever the next letter is itself a hex digit (c, d,
  // e, f). Joined up, "\x0Bc" would be read as one character, 0xBC.
  const WideString text = WTEXT("a\tb\x0B") WTEXT("c\x0C\x0E") WTEXT("d\x1E\x1F")
      WTEXT("e\x02\x0D\x1D\x0A\x08") WTEXT("f");
  TestImage image = StoryImage({BuildBlock(Paragraphs({text, WTEXT("\x0Cx")}))});
  // A break or soft hyphen closes the run it stands in, so 0x0E and 0x1F, which follow directly on
  // another such character, get runs without text. The five dropped characters between "e" and "f"
  // cut nothing: both letters stay in one w:t.
  EXPECT_EQ(Body(image), P(R(T("a\tb") + "<w:br w:type=\"textWrapping\"/>") +
                           R(T("c") + "<w:br w:type=\"page\"/>") + R("<w:br w:type=\"column\"/>") +
                           R(T("d") + "<w:softHyphen/>") + R("<w:softHyphen/>") + R(T("ef"))) +
                             P(R("<w:br w:type=\"page\"/>") + R(T("x"))) + SectPr());
}

TEST(WriteStory, RunsAreCutAtCharacterFormatBoundaries) {
  TestBlock block = Paragraphs({WTEXT("abcdef")});
  TestFont bold = block.fonts[0];
  bold.weight = 700;
  block.fonts.push_back(bold);
  // Positions count from 1 and include the paragraph mark, which is 7 here. The last run covers 4
  // to 7, "def" and the mark. Font numbers count from 1 as well, so 2 is the bold record just
  // added.
  block.runs = {TestRun{.font = 1, .first = 1, .length = 3},
                TestRun{.font = 1, .first = 4, .length = 0},  // passed over
                TestRun{.font = 2, .first = 4, .length = 4}};
  // Each run carries what differs from the style; the mark takes the last run's.
  const std::string bold_on = "<w:rPr><w:b w:val=\"on\"/></w:rPr>";
  // Weight 700 shows twice: in the run of "def" and in the paragraph properties, where it formats
  // the mark.
  EXPECT_EQ(Body(StoryImage({BuildBlock(block)})),
            P(R(T("abc")) + R(bold_on + T("def")), Style() + bold_on) + SectPr());
}

TEST(WriteStory, TheClosingParagraphOfEachBlockButTheLastIsNotWritten) {
  // Each block has one ordinary and one closing paragraph. The first two closing ones are dropped,
  // while that of the last block is the end of the story and is kept.
  TestImage image = StoryImage({BuildBlock(Paragraphs({WTEXT("one"), WTEXT("closing one")})),
                                BuildBlock(Paragraphs({WTEXT("two"), WTEXT("closing two")})),
                                BuildBlock(Paragraphs({WTEXT("three"), WTEXT("last")}))});
  EXPECT_EQ(Body(image),
            P(R(T("one"))) + P(R(T("two"))) + P(R(T("three"))) + P(R(T("last"))) + SectPr());
}

TEST(WriteStory, StyleNumbersOutsideTheListMeanTheFirstStyle) {
  // Style numbers count from 1. With the two styles this image ends up with, 2 is the added
  // heading, while 0 and 9 lie outside the list on either side.
  TestImage image =
      StoryImage({BuildBlock(Paragraphs({WTEXT("a"), WTEXT("b"), WTEXT("c")}, {0, 2, 9}))});
  TestStyle heading;
  heading.name = WTEXT("Heading & more");
  // StoryImage has already put one style in the list, so this one becomes number 2.
  image.record->styles.push_back(heading);
  // The run is compared with its paragraph's style: 10 pt against 12 pt.
  const std::string size = "<w:rPr><w:sz w:val=\"20\"/></w:rPr>";
  // The ampersand of the style name must come out escaped, because the name is used as an
  // attribute value. The formats of "a" and "c" match the first style and so write nothing.
  EXPECT_EQ(Body(image), P(R(T("a"))) + P(R(size + T("b")), Style("Heading &amp; more") + size) +
                             P(R(T("c"))) + SectPr());
}

TEST(WriteStory, AnImageWithoutStylesWritesItsFormatsInFull) {
  TestImage image = StoryImage({BuildBlock(Paragraphs({WTEXT("a"), WTEXT("b")}))});
  // Without styles there is no w:pStyle to write and nothing to compare a format with, so no
  // property can be left out.
  image.record->styles.clear();
  const std::string run =
      "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\"/>"
      "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>"
      "<w:color w:val=\"auto\"/><w:sz w:val=\"20\"/><w:shd w:val=\"clear\" w:fill=\"auto\"/>"
      "</w:rPr>";
  // The run properties come again at the end, since the paragraph mark has a format too and is
  // written by the same rule.
  const std::string paragraph =
      "<w:widowControl w:val=\"off\"/>"
      "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
      "<w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/><w:jc w:val=\"left\"/>" +
      run;
  EXPECT_EQ(Body(image), P(R(run + T("a")), paragraph) + P(R(run + T("b")), paragraph) + SectPr());
}

TEST(WriteStory, UnitsXmlCannotHoldAreReplaced) {
  // A lone surrogate and U+FFFF are not XML characters, and each becomes U+FFFD, the bytes EF BF
  // BD. The character beyond U+FFFF is valid and has to survive as its four UTF-8 bytes.
  TestImage image = StoryImage({BuildBlock(Paragraphs({WTEXT("a\xD800z\xFFFF\U0001F600")}))});
  EXPECT_EQ(Body(image), P(R(T("a\xEF\xBF\xBDz\xEF\xBF\xBD\xF0\x9F\x98\x80"))) + SectPr());
}

// Two sections: the first page-wide 12240, the second 15840 wide.
std::vector<Bytes> TwoSections() {
  TestSection wide;
  wide.pageWidth = 15840;
  return {BuildSection(TestSection{}), BuildSection(wide)};
}

// The paragraph mark of a paragraph added for section properties.
const std::string kMarkSize = "<w:rPr><w:sz w:val=\"20\"/></w:rPr>";

TEST(WriteStory, SectionPropertiesGoWhereTheSectionEnds) {
  // A span is {section, first, last}, in positions that count the paragraph marks. In the second
  // case "A" and its mark are 1 and 2, the empty paragraph is 3, and "B" with its mark is 4 and 5,
  // so section 1 ends on the empty paragraph.
  const struct {
    const char* name;
    std::vector<WideString> paragraphs;
    std::vector<TestSpan> spans;
    std::string body;
  } cases[] = {
      {"text pending: into the paragraph's own properties",
       {WTEXT("A"), WTEXT("B")},
       {{1, 1, 2}, {2, 3, 4}},
       P(R(T("A")), Style() + SectPr()) + P(R(T("B"))) + SectPr(15840)},
      {"an empty paragraph: into a paragraph of their own",
       {WTEXT("A"), WTEXT(""), WTEXT("B")},
       {{1, 1, 3}, {2, 4, 5}},
       P(R(T("A"))) + P("") + "<w:p><w:pPr>" + kMarkSize + SectPr() + "</w:pPr></w:p>" +
           P(R(T("B"))) + SectPr(15840)},
      {"a paragraph ending with a break: likewise",
       {WTEXT("A\x0C"), WTEXT("B")},
       {{1, 1, 3}, {2, 4, 5}},
       P(R(T("A") + "<w:br w:type=\"page\"/>")) + "<w:p><w:pPr>" + kMarkSize + SectPr() +
           "</w:pPr></w:p>" + P(R(T("B"))) + SectPr(15840)},
      {"one section: only the last properties, last in the body",
       {WTEXT("A"), WTEXT("B")},
       {{1, 1, 4}},
       P(R(T("A"))) + P(R(T("B"))) + SectPr()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBlock block = Paragraphs(c.paragraphs);
    block.spans = c.spans;
    // The properties of the section that ends the story stand directly in the body. Those of an
    // earlier one need a paragraph to carry them, and the cases differ in which paragraph that is.
    const std::string body = Body(StoryImage({BuildBlock(block)}, TwoSections()));
    EXPECT_EQ(body, c.body);
  }
}

TEST(WriteStory, ASectionGoesOnIntoTheNextBlock) {
  TestBlock one = Paragraphs({WTEXT("A"), WTEXT("closing")});
  // "A" and its mark take 1 and 2, "closing" 3 to 9 and its mark 10, so the span covers the whole
  // block.
  one.spans = std::vector<TestSpan>{{1, 1, 10}};
  TestBlock two = Paragraphs({WTEXT("B"), WTEXT("C")});
  // The second block starts in section 1 again. The section therefore has not ended with the first
  // block, and its properties wait for the paragraph "B".
  two.spans = std::vector<TestSpan>{{1, 1, 2}, {2, 3, 4}};
  const std::string body = Body(StoryImage({BuildBlock(one), BuildBlock(two)}, TwoSections()));
  EXPECT_EQ(body, P(R(T("A"))) + P(R(T("B")), Style() + SectPr()) + P(R(T("C"))) + SectPr(15840));
}

TEST(WriteStory, AHeaderStoryNeverWritesSectionProperties) {
  TestBlock header = Paragraphs({WTEXT("Head")});
  header.spans = std::vector<TestSpan>{{1, 1, 5}};
  TestSection section;
  section.blocks[0] = BuildBlock(header);
  TestBlock body = Paragraphs({WTEXT("Body")});
  const ExportOutcome outcome =
      ExportToBlock(BuildImage(StoryImage({BuildBlock(body)}, {BuildSection(section)})));
  ASSERT_EQ(outcome.code, 0);
  const std::string part = Compact(EntryText(outcome.package, "word/header0001.xml"));
  // The header's paragraph is looked for first, because an empty part would pass the check for
  // absent section properties too.
  EXPECT_NE(part.find(P(R(T("Head")))), std::string::npos) << part;
  EXPECT_EQ(part.find("sectPr"), std::string::npos) << part;
}

}  // namespace

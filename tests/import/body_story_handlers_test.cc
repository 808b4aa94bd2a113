// The second pass over stories: the text written for paragraphs, runs and
// their content, section breaks and story ends, read back from the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story_probe.h"

namespace {

const std::string kW = package_text::kWordNamespace;

std::u16string Units(std::initializer_list<char16_t> units) { return std::u16string(units); }

// The main story's text of a document with `body` for `host_version`.
std::u16string MainText(const std::string& body, uint16_t host_version = 1510) {
  StoryProbe probe(PackageBuilder::MinimalDocument(body), host_version);
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  std::u16string text;
  // The image lists the story block by block, so the pieces are joined before the text is
  // compared.
  for (const std::u16string& block : image.main_texts) text += block;
  return text;
}

TEST(BodyStoryTest, TextOfParagraphsAndRuns) {
  // Each expected text ends with the terminating 0, and 10 closes a paragraph. An empty paragraph
  // at the end of the story adds no mark, so a body of one empty paragraph reads as a lone 0. A
  // column break is 14 for version 1510 but falls back to the line break 11 for 1400, and a break
  // of unknown type writes nothing. Inside w:t a line feed is dropped while a carriage return
  // stays as 13.
  struct Case {
    std::string body;
    std::u16string text;
    uint16_t version = 1510;
  };
  const std::string r = "<w:r>";
  for (const Case& c : std::vector<Case>{
           {"<w:p/>", Units({0})},
           {"", Units({0})},
           {"<w:p><w:r><w:t>abc</w:t></w:r></w:p>", Units({'a', 'b', 'c', 10, 0})},
           {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>", Units({'a', 10, 0})},
           {"<w:p><w:r><w:tab/><w:cr/><w:softHyphen/><w:noBreakHyphen/></w:r></w:p>",
            Units({9, 11, 31, 45, 10, 0})},
           {"<w:p><w:r><w:br/><w:br w:type=\"page\"/><w:br w:type=\"column\"/>"
            "<w:br w:type=\"bogus\" w:clear=\"all\"/></w:r></w:p>",
            Units({11, 12, 14, 10, 0})},
           {"<w:p><w:r><w:br w:type=\"column\"/><w:br w:type=\"textWrapping\"/></w:r></w:p>",
            Units({11, 10, 0}), 1400},
           {"<w:p><w:r><w:t>a&#10;b&#13;</w:t></w:r></w:p>", Units({'a', 'b', 13, 10, 0})},
           // Hyperlinks, simple fields, smart tags and wrappers let their runs through.
           {"<w:p><w:hyperlink><w:r><w:t>h</w:t></w:r></w:hyperlink><w:fldSimple><w:r><w:t>f"
            "</w:t></w:r></w:fldSimple><w:smartTag><w:smartTagPr/><w:r><w:t>s</w:t></w:r>"
            "</w:smartTag><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>d</w:t></w:r></w:sdtContent>"
            "</w:sdt><w:ins><w:r><w:t>x</w:t></w:r></w:ins><w:subDoc/></w:p>",
            Units({'h', 'f', 's', 'd', 10, 0})},
           // A second w:body is ignored; w:sectPr and w:altChunk write nothing.
           {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:altChunk/><w:sectPr/></w:body><w:body><w:p>"
            "<w:r><w:t>b</w:t></w:r></w:p>",
            Units({'a', 10, 0})},
           // Table cells are read as paragraphs.
           {"<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>"
            "</w:tr></w:tbl><w:p/>",
            Units({'c', 10, 0})},
       }) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(MainText(c.body, c.version), c.text);
  }
}

TEST(BodyStoryTest, SectionSpans) {
  const std::string text_p = "<w:p><w:r><w:t>abc</w:t></w:r></w:p>";
  // A w:sectPr inside w:pPr makes its paragraph the last one of a section.
  const std::string boundary_text =
      "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>abc</w:t></w:r></w:p>";
  // The same boundary without any text. Whether it writes a mark depends on what its section
  // already holds, which the cases below tell apart.
  const std::string boundary_empty = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  const std::string de = "<w:p><w:r><w:t>de</w:t></w:r></w:p>";
  struct Case {
    std::string body;
    std::u16string text;
    // Each entry is the section's number, then its first and last position, counted from 1. "abc"
    // and its mark fill 1 to 4. "de" and its mark fill 5 to 7, and the last span also takes in the
    // terminating 0 at 8.
    std::vector<SpanEntry> spans;
  };
  for (const Case& c : std::vector<Case>{
           {boundary_text + de + "<w:sectPr/>",
            Units({'a', 'b', 'c', 10, 'd', 'e', 10, 0}),
            {{1, 1, 4}, {2, 5, 8}}},
           // An empty boundary right after a boundary keeps its section non-empty.
           {boundary_text + boundary_empty + de + "<w:sectPr/>",
            Units({'a', 'b', 'c', 10, 10, 'd', 'e', 10, 0}),
            {{1, 1, 4}, {2, 5, 5}, {3, 6, 9}}},
           // A w:pPr after other children still ends its section.
           {"<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:pPr><w:sectPr/></w:pPr><w:r>"
            "<w:t>abc</w:t></w:r></w:p>" +
                de + "<w:sectPr/>",
            Units({'a', 'b', 'c', 10, 'd', 'e', 10, 0}),
            {{1, 1, 4}, {2, 5, 8}}},
           // After text of the same section an empty boundary writes nothing.
           {text_p + boundary_empty + de + "<w:sectPr/>",
            Units({'a', 'b', 'c', 10, 'd', 'e', 10, 0}),
            {{1, 1, 4}, {2, 5, 8}}},
       }) {
    SCOPED_TRACE(c.body);
    StoryProbe probe(PackageBuilder::MinimalDocument(c.body));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    // The checks below read element 0, so the test has to stop here if the story didn't land in
    // exactly one block.
    ASSERT_EQ(image.main_texts.size(), 1u);
    EXPECT_EQ(image.main_texts[0], c.text);
    EXPECT_EQ(image.main_spans[0], c.spans);
    // Every span must have its own section in the image, including the one that holds nothing but
    // a paragraph mark.
    EXPECT_EQ(image.sections.size(), c.spans.size());
  }
}

TEST(BodyStoryTest, StoryRootsAndTheirFaults) {
  StoryProbe probe(PackageBuilder::MinimalDocument());
  // Only the first pass is run. The story roots are then parsed one at a time, each with the
  // handler it is meant for.
  ASSERT_EQ(probe.FirstPass(), 0);
  // Copying char by char into UTF-16 units is right for ASCII text only, which is what a namespace
  // name consists of here.
  const std::u16string w(kW.begin(), kW.end());
  // A w:p is no valid root for text box content, so the parse ends with code 2. The w:txbxContent
  // root after it gives 0.
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(u"<w:p xmlns:w=\"" + w + u"\"/>", &CFImport::OnTxbxContentRoot);
            }),
            2);
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(u"<w:txbxContent xmlns:w=\"" + w + u"\"><w:p/></w:txbxContent>",
                              &CFImport::OnTxbxContentRoot);
            }),
            0);
  // A header root where a footer is expected is ignored without error.
  probe.m_storyMode = 2;
  probe.m_headerFooterSlot = 3;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(u"<w:hdr xmlns:w=\"" + w + u"\"><w:p/></w:hdr>",
                              &CFImport::OnHdrFtrRoot);
            }),
            0);
  // Code 0 alone can't tell an ignored root from an accepted one. The clear RootSeen flag shows
  // that this one was passed over.
  EXPECT_EQ(probe.m_parseFlags & RootSeen, 0u);
  // A document part whose root is w:body instead of w:document makes the whole import return 1.
  EXPECT_EQ(StoryProbe(PackageBuilder::MinimalDocument().Set("word/document.xml",
                                                             "<w:body xmlns:w=\"" + kW + "\"/>"))
                .RunImport(),
            1);
}

TEST(BodyStoryTest, TextWidth) {
  StoryProbe probe(PackageBuilder::MinimalDocument());
  ASSERT_EQ(probe.FirstPass(), 0);
  // A reference into the probe's own list, so the values set in the loop are the ones
  // ComputeTextWidth reads.
  SectionRecord& s = probe.m_sections.at(0);
  // Three columns with 720 between them leave (9360 - 1440) / 3 = 2640 each. Gaps of 9000 would
  // need 18000 of the 9360 available, and the width is then 0, not negative. Two columns with
  // flags 0 also give 0. Mode 2 takes the full 9360 whatever the columns say, and mode 5 gives 0.
  struct Case {
    int32_t mode;
    int32_t columns;
    uint32_t flags;
    int32_t space;
    int32_t width;
  };
  // 12240 - 1440 - 1440 = 9360 between the margins.
  for (const Case& c : std::vector<Case>{{0, 1, 1, 720, 9360},
                                         {0, 3, 1, 720, (9360 - 2 * 720) / 3},
                                         {0, 2, 0, 720, 0},
                                         {0, 3, 1, 9000, 0},
                                         {2, 3, 0, 720, 9360},
                                         {5, 1, 1, 720, 0}}) {
    probe.m_storyMode = c.mode;
    s.column_count = c.columns;
    s.flags = c.flags;
    // Only the first space is set, yet the three-column case expects it to count for both gaps.
    s.column_spaces[0] = c.space;
    probe.ComputeTextWidth();
    EXPECT_EQ(probe.m_textWidth, c.width) << c.mode << " " << c.columns;
  }
}

}  // namespace

// The second pass over stories: the text written for paragraphs, runs and
// their content, section breaks and story ends, read back from the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

const std::string kW = package_text::kWordNamespace;

WideString Units(std::initializer_list<WCHAR> units) { return WideString(units); }

// The main story's text of a document with `body` for `host_version`.
WideString MainText(const std::string& body, uint16_t host_version = 1510) {
  StoryProbe probe(PackageBuilder::MinimalDocument(body), host_version);
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  WideString text;
  for (const WideString& block : image.mainTexts) text += block;
  return text;
}

TEST(BodyStoryTest, TextOfParagraphsAndRuns) {
  struct Case {
    std::string body;
    WideString text;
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
            Units({'h', 'f', 's', 'd', 'x', 10, 0})},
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
  const std::string boundary_text =
      "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>abc</w:t></w:r></w:p>";
  const std::string boundary_empty = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  const std::string de = "<w:p><w:r><w:t>de</w:t></w:r></w:p>";
  struct Case {
    std::string body;
    WideString text;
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
    ASSERT_EQ(image.mainTexts.size(), 1u);
    EXPECT_EQ(image.mainTexts[0], c.text);
    EXPECT_EQ(image.mainSpans[0], c.spans);
    EXPECT_EQ(image.sections.size(), c.spans.size());
  }
}

TEST(BodyStoryTest, StoryRootsAndTheirFaults) {
  StoryProbe probe(PackageBuilder::MinimalDocument());
  ASSERT_EQ(probe.FirstPass(), 0);
  const WideString w(kW.begin(), kW.end());
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(WTEXT("<w:p xmlns:w=\"") + w + WTEXT("\"/>"),
                              &ImportProbe::OnTxbxContentRoot);
            }),
            2);
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(
                  WTEXT("<w:txbxContent xmlns:w=\"") + w + WTEXT("\"><w:p/></w:txbxContent>"),
                  &ImportProbe::OnTxbxContentRoot);
            }),
            0);
  // A header root where a footer is expected is ignored without error.
  probe.storyState().storyMode = StoryMode::kHeaderFooter;
  probe.storyState().headerFooterSlot = 3;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseWide(WTEXT("<w:hdr xmlns:w=\"") + w + WTEXT("\"><w:p/></w:hdr>"),
                              &ImportProbe::OnHdrFtrRoot);
            }),
            0);
  EXPECT_EQ(probe.xmlState().parseFlags & RootSeen, 0u);
  EXPECT_EQ(StoryProbe(PackageBuilder::MinimalDocument().Set("word/document.xml",
                                                             "<w:body xmlns:w=\"" + kW + "\"/>"))
                .RunImport(),
            1);
}

TEST(BodyStoryTest, TextWidth) {
  StoryProbe probe(PackageBuilder::MinimalDocument());
  ASSERT_EQ(probe.FirstPass(), 0);
  SectionRecord& s = probe.sectionState().sections.at(0);
  struct Case {
    StoryMode mode;
    int32_t columns;
    uint32_t flags;
    int32_t space;
    int32_t width;
  };
  // 12240 - 1440 - 1440 = 9360 between the margins.
  constexpr StoryMode kMain = StoryMode::kMain;
  // A text frame's story without a current frame has no width.
  for (const Case& c : std::vector<Case>{{kMain, 1, 1, 720, 9360},
                                         {kMain, 3, 1, 720, (9360 - 2 * 720) / 3},
                                         {kMain, 2, 0, 720, 0},
                                         {kMain, 3, 1, 9000, 0},
                                         {StoryMode::kHeaderFooter, 3, 0, 720, 9360},
                                         {StoryMode::kFrameOfBody, 1, 1, 720, 0}}) {
    probe.storyState().storyMode = c.mode;
    s.columnCount = c.columns;
    s.flags = c.flags;
    s.columnSpaces[0] = c.space;
    probe.ComputeTextWidth();
    EXPECT_EQ(probe.storyState().textWidth, c.width)
        << static_cast<int>(c.mode) << " " << c.columns;
  }
}

}  // namespace

// w:sym writes one character in a run of its own, in the symbol's font,
// and the run's own font takes over again after it.
TEST(BodyStoryTest, SymbolsAreRunsOfTheirOwnFont) {
  struct Case {
    std::string sym;
    WideString text;  // of the symbol's run; empty: nothing written
    std::string face;
  };
  for (const Case& c : std::vector<Case>{
           // Private-use symbol codes become their Windows-1252 characters.
           {"w:font=\"Wingdings\" w:char=\"F04A\"", WTEXT("J"), "Wingdings"},
           {"w:char=\"F080\" w:font=\"Wingdings\"", WTEXT("\u20AC"), "Wingdings"},
           {"w:font=\"Wingdings\" w:char=\"F081\"", WTEXT("\u0081"), "Wingdings"},
           // Below U+0100 only in a symbol font.
           {"w:font=\"Symbol\" w:char=\"0084\"", WTEXT("\u201E"), "Symbol"},
           {"w:font=\"Arial\" w:char=\"0084\"", WTEXT("\u0084"), "Arial"},
           {"w:font=\"Symbol\" w:char=\"2022\"", WTEXT("\u2022"), "Symbol"},
           // Only the first four digits count.
           {"w:font=\"Arial\" w:char=\"00e9ff\"", WTEXT("\u00E9"), "Arial"},
           // No character, no face, a short or bad code: nothing.
           {"w:font=\"Arial\" w:char=\"0000\"", WTEXT(""), ""},
           {"w:char=\"F04A\"", WTEXT(""), ""},
           {"w:font=\"\" w:char=\"F04A\"", WTEXT(""), ""},
           {"w:font=\"Arial\" w:char=\"F04\"", WTEXT(""), ""},
           {"w:font=\"Arial\" w:char=\"F0G4\"", WTEXT(""), ""},
       }) {
    SCOPED_TRACE(c.sym);
    StoryProbe probe(PackageBuilder::MinimalDocument("<w:p><w:r><w:rPr/><w:t>a</w:t><w:sym " +
                                                     c.sym + "/><w:t>b</w:t></w:r></w:p>"));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    ASSERT_EQ(image.mainBlocks.size(), 1u);
    const std::vector<BlockRun> runs =
        BlockRuns(image.mainBlocks[0], probe.imageBytes.data() + probe.imageBytes.size());
    std::vector<WideString> texts;
    for (const BlockRun& run : runs) texts.push_back(run.text);
    if (c.text.empty()) {
      EXPECT_EQ(texts, (std::vector<WideString>{WTEXT("ab\n")}));
      continue;
    }
    ASSERT_EQ(texts, (std::vector<WideString>{WTEXT("a"), c.text, WTEXT("b\n")}));
    EXPECT_EQ(runs[1].face, c.face);
    EXPECT_EQ(runs[0].face, "Times New Roman");
    EXPECT_EQ(runs[2].face, "Times New Roman");
    if (c.face == "Wingdings" || c.face == "Symbol") {
      EXPECT_EQ(runs[1].charset, 2);
    }
  }
}

// A character whose code page gives another character set closes the
// run; the characters after it keep that choice while the font allows.
TEST(BodyStoryTest, ACharsetChangeEndsTheCharacterRun) {
  PackageBuilder builder = PackageBuilder::MinimalDocument(
      "<w:p><w:r><w:t>a\u03b1\u03b2b</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r></w:p>");
  // Code pages 1252 and 1253.
  builder
      .AddOverride("/word/fontTable.xml",
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml")
      .Set("word/fontTable.xml",
           "<w:fonts xmlns:w=\"" + kW +
               "\"><w:font w:name=\"Times New Roman\"><w:sig "
               "w:usb0=\"00000001\" w:csb0=\"00000009\" w:csb1=\"0\"/></w:font></w:fonts>");
  StoryProbe probe(builder);
  probe.fontState().installedCodePages = 0x1 | 0x8;
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  ASSERT_EQ(image.mainBlocks.size(), 1u);
  const std::vector<BlockRun> runs =
      BlockRuns(image.mainBlocks[0], probe.imageBytes.data() + probe.imageBytes.size());
  std::vector<std::pair<WideString, int>> got;
  for (const BlockRun& run : runs) got.emplace_back(run.text, run.charset);
  EXPECT_EQ(got, (std::vector<std::pair<WideString, int>>{{WTEXT("a"), 0},
                                                          {WTEXT("\u03b1\u03b2b\nc\n"), 161}}));
}

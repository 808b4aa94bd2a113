// Sections, headers and footers: the parts written per section break, their
// relationships and references, and every child of w:sectPr.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "runtime/text/wide_string.h"

namespace {

// Builds small document images in memory, exports them and compares the XML of the resulting
// package with expected text. Story and OneParagraphPerSection shape the body, header and footer
// blocks, Export runs the exporter, and Exported hands out the parts without indentation and with
// ids counted from the package's first, so that expected strings can be exact. The tests that
// export assert a zero code before they look at any part; the color test calls its function
// directly through ExportProbe.
TestBlock Story(const WideString& text) {
  TestBlock block = SimpleBlock(text);
  block.paraStyles = true;
  block.formats[0].tabs.clear();  // as its style: no paragraph properties
  return block;
}

// A block of one paragraph per section, each paragraph in a span of its own.
TestBlock OneParagraphPerSection(size_t sections) {
  TestBlock block = Story(WTEXT(""));
  block.text.clear();
  block.paragraphs.clear();
  std::vector<TestSpan> spans;
  for (size_t k = 0; k < sections; ++k) {
    // Positions count from 1 and `last` includes the paragraph's end. For two sections the text is
    // "s\rs" and the paragraphs are 1 to 2 and 3 to 4: the first ends on its '\r', the second one
    // past the text, having none.
    const auto first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += WTEXT("s");
    const auto last = static_cast<uint16_t>(block.text.size() + 1);
    if (k + 1 < sections) block.text += WTEXT('\r');
    block.paragraphs.push_back(TestParagraph{.first = first, .last = last, .style = 1});
    spans.push_back(TestSpan{static_cast<uint16_t>(k + 1), first, last});
  }
  // The run must reach the last paragraph's end as well, hence one more than the text: 4 for the
  // three characters of two sections.
  block.runs[0].length = static_cast<uint16_t>(block.text.size() + 1);
  block.spans = spans;
  return block;
}

// The result of one export. `code` stays -1 until Export sets it, and `base` stays 0 when the
// package has no _rels/.rels. Ids are shown as their distance from `base`, so the fourth id of a
// package reads rId+3.
struct Exported {
  int code = -1;
  std::map<std::string, std::string> entries;
  int base = 0;  // the first relationship id of the package
  // The part as text, without indentation and with relative ids.
  std::string Part(const std::string& name) const {
    // A part that was not written gives an empty string, so a search in it ends in npos instead of
    // an exception.
    const auto it = entries.find(name);
    return it == entries.end() ? std::string() : RelativeIds(Compact(it->second), base);
  }
  // The w:sectPr elements of the body, in order.
  std::vector<std::string> SectPrs() const {
    std::vector<std::string> found;
    const std::string document = Part("word/document.xml");
    for (size_t at = document.find("<w:sectPr>"); at != std::string::npos;
         at = document.find("<w:sectPr>", at + 1)) {
      // 11 is the length of the closing tag, which the copied text includes.
      found.push_back(document.substr(at, document.find("</w:sectPr>", at) + 11 - at));
    }
    return found;
  }
};

Exported Export(const TestImage& image) {
  Exported e;
  const ExportOutcome outcome = ExportToBlock(BuildImage(image));
  e.code = outcome.code;
  e.entries = PackageEntries(outcome.package);
  // Guarded because at() throws for a missing entry; a failed export should reach the caller's
  // check of `code`.
  if (e.entries.count("_rels/.rels") != 0) e.base = FirstId(e.entries.at("_rels/.rels"));
  return e;
}

const std::string kPage =
    "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
    "w:bottom=\"1440\" w:left=\"1800\" w:header=\"567\" w:footer=\"567\"/>";

TEST(WriteHeadersFooters, OneSectionWithHeaderAndFooter) {
  TestSection section;
  // The index picks the kind of story: 0 is the default header and 2 the default footer here, and
  // 3 is the first-page footer in the next test.
  section.blocks[0] = BuildBlock(Story(WTEXT("Head")));
  section.blocks[2] = BuildBlock(Story(WTEXT("Foot")));
  const Exported e =
      Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(section)}));
  ASSERT_EQ(e.code, 0);
  // Ids: document, core, app, styles, header, footer, font table.
  EXPECT_EQ(e.Part("word/_rels/document.xml.rels"),
            std::string(kDeclaration) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\"><Relationship Id=\"rId+3\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId+4\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "header\" Target=\"header0001.xml\"/><Relationship Id=\"rId+5\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "footer\" Target=\"footer0001.xml\"/><Relationship Id=\"rId+6\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "fontTable\" Target=\"fontTable.xml\"/></Relationships>");
  EXPECT_EQ(e.SectPrs(), std::vector<std::string>{
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId+4\"/>"
                             "<w:footerReference w:type=\"default\" r:id=\"rId+5\"/>" +
                             kPage + "</w:sectPr>"});
  const std::string header = e.Part("word/header0001.xml");
  // The search for '>' starts at the root element, since the XML declaration before it has a '>'
  // too.
  EXPECT_EQ(header.substr(0, header.find('>', header.find("<w:hdr")) + 1),
            std::string(kDeclaration) +
                "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "wordprocessingDrawing\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                "xmlns:w10=\"urn:schemas-microsoft-com:office:word\">");
  EXPECT_NE(header.find(">Head<"), std::string::npos);
  EXPECT_NE(e.Part("word/footer0001.xml").find("<w:ftr "), std::string::npos);
  EXPECT_NE(e.Part("word/footer0001.xml").find(">Foot<"), std::string::npos);
  EXPECT_NE(e.Part("[Content_Types].xml")
                .find("<Override PartName=\"/word/header0001.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"),
            std::string::npos);
}

TEST(WriteHeadersFooters, PartsAreNumberedBySectionBreak) {
  std::vector<Bytes> sections;
  for (int k = 1; k <= 12; ++k) {
    TestSection section;
    // The footers differ in their last letter, 'b' for the first section up to 'm' for the
    // twelfth, so no section repeats the one before it.
    section.blocks[3] =
        BuildBlock(Story(WTEXT("first-page footer ") + WideString(1, WTEXT('a') + k)));
    if (k == 1) section.blocks[0] = BuildBlock(Story(WTEXT("header")));
    sections.push_back(BuildSection(section));
  }
  const Exported e = Export(StoryImage({BuildBlock(OneParagraphPerSection(12))}, sections));
  ASSERT_EQ(e.code, 0);
  // The number in a name is that of the section break, not a running count of parts: header and
  // first-page footer of the first break share 0001.
  for (const char* name : {"word/header0001.xml", "word/footer0001_first.xml",
                           "word/footer0012_first.xml", "word/header0002.xml"}) {
    EXPECT_EQ(e.entries.count(name), 1u) << name;
  }
  // The second break shows an empty header, so that the first's does not go on.
  EXPECT_NE(e.Part("word/header0002.xml").find("<w:hdr "), std::string::npos);
  // From the third section on, the empty header of the second simply goes on, so no further part
  // is needed.
  EXPECT_EQ(e.entries.count("word/header0003.xml"), 0u);
  const std::vector<std::string> sect = e.SectPrs();
  ASSERT_EQ(sect.size(), 12u);
  EXPECT_NE(sect[11].find("<w:footerReference w:type=\"first\""), std::string::npos);
  // Word shows a first-page footer only in a section that has w:titlePg, so the reference alone
  // would not be enough.
  EXPECT_NE(sect[11].find("<w:titlePg/></w:sectPr>"), std::string::npos);
}

TEST(WriteHeadersFooters, AnInheritedHeaderIsWrittenOnce) {
  TestSection first;
  first.blocks[0] = BuildBlock(Story(WTEXT("Head")));
  TestSection second;
  // Added with |= to keep the section's default flags. Without this bit a section lacking a header
  // gets an empty one, as in the test above; with it, neither part nor reference is written, and a
  // missing reference means the previous section's header.
  second.layoutFlags |= 0x10000;  // inherits the header
  const Exported e = Export(StoryImage({BuildBlock(OneParagraphPerSection(2))},
                                       {BuildSection(first), BuildSection(second)}));
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(e.entries.count("word/header0001.xml"), 1u);
  EXPECT_EQ(e.entries.count("word/header0002.xml"), 0u);
  const std::vector<std::string> sect = e.SectPrs();
  ASSERT_EQ(sect.size(), 2u);
  EXPECT_NE(sect[0].find("headerReference"), std::string::npos);
  EXPECT_EQ(sect[1].find("headerReference"), std::string::npos);
}

// The record sits in the header's block, but its effect shows in the section's properties. Both
// halves of the value count: start 0 gives "0" with format 3 but "1" with format 5, and format 3
// with start 1 writes no element at all, which nullptr stands for.
TEST(CollectPageNumberStarts, ThePageNumberRecordOfAHeaderRestartsTheNumbers) {
  const struct {
    uint32_t value;  // format << 16 | start
    const char* expected;
  } cases[] = {
      {3u << 16 | 1, nullptr},
      {3u << 16 | 5, "<w:pgNumType w:start=\"5\"/>"},
      {3u << 16 | 0, "<w:pgNumType w:start=\"0\"/>"},
      {5u << 16 | 0, "<w:pgNumType w:start=\"1\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TestBlock header = Story(WTEXT("Page"));
    header.tagged = {TestTagged{.id = 1, .kind = 4, .value = 0, .data = {'b', 0, 0, 0}},
                     TestTagged{.id = 2, .kind = 3, .value = c.value}};
    TestSection section;
    section.blocks[0] = BuildBlock(header);
    const Exported e =
        Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(section)}));
    ASSERT_EQ(e.code, 0);
    const std::vector<std::string> sect = e.SectPrs();
    ASSERT_EQ(sect.size(), 1u);
    if (c.expected == nullptr) {
      EXPECT_EQ(sect[0].find("pgNumType"), std::string::npos);
    } else {
      // The text on both sides pins the place: after a closed element and as the last child of
      // w:sectPr.
      EXPECT_NE(sect[0].find(std::string("/>") + c.expected + "</w:sectPr>"), std::string::npos)
          << sect[0];
    }
  }
}

// In the equal cases the tail's first and third members come back as w:num and w:space. Unequal
// columns need one spacing fewer than widths, since nothing follows the last column, which is
// written with a space of 0. The fourth case has the flags of the third but no arrays, and falls
// back to equal columns.
TEST(WriteSectPr, ColumnsOrientationContinuousStartAndTitlePage) {
  std::vector<uint32_t> many_widths;
  // Widths run from 10 to 470, each different, so that a written width tells which column it came
  // from.
  for (uint32_t k = 1; k <= 47; ++k) many_widths.push_back(k * 10);
  const struct {
    const char* name;
    TestSection section;
    std::string expected;  // what follows the page margins
  } cases[] = {
      {"one column", TestSection{}, ""},
      {"three equal columns",
       TestSection{.layoutFlags = 0x80000220, .tail = TestColumnTail{3, 15, 708}},
       "<w:cols w:space=\"708\" w:num=\"3\" w:sep=\"1\"/>"},
      {"three unequal columns",
       TestSection{.layoutFlags = 0x80000200,
                   .tail = TestColumnTail{3, 0, 0},
                   .widths = std::vector<uint32_t>{1000, 2000, 3000},
                   .spacings = std::vector<uint32_t>{100, 200}},
       "<w:cols w:equalWidth=\"0\" w:num=\"3\"><w:col w:w=\"1000\" w:space=\"100\"/>"
       "<w:col w:w=\"2000\" w:space=\"200\"/><w:col w:w=\"3000\" w:space=\"0\"/></w:cols>"},
      {"unequal columns without their arrays: equal",
       TestSection{.layoutFlags = 0x80000200, .tail = TestColumnTail{2, 0, 400}},
       "<w:cols w:space=\"400\" w:num=\"2\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exported e =
        Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(c.section)}));
    ASSERT_EQ(e.code, 0);
    const std::vector<std::string> sect = e.SectPrs();
    ASSERT_EQ(sect.size(), 1u);
    const size_t margins = sect[0].find("<w:pgMar ");
    ASSERT_NE(margins, std::string::npos);
    const size_t after = sect[0].find("/>", margins) + 2;
    // Compares all that follows the margins, so an empty `expected` also proves that no w:cols was
    // written.
    EXPECT_EQ(sect[0].substr(after), c.expected + "</w:sectPr>");
  }

  // 47 columns: 45 written, the last taking the widths of the 45th to 47th.
  TestSection wide{.layoutFlags = 0x80000200,
                   .tail = TestColumnTail{47, 0, 0},
                   .widths = many_widths,
                   .spacings = std::vector<uint32_t>(46, 7)};
  const Exported e = Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(wide)}));
  ASSERT_EQ(e.code, 0);
  const std::string sect = e.SectPrs().at(0);
  EXPECT_NE(sect.find("<w:cols w:equalWidth=\"0\" w:num=\"45\">"), std::string::npos);
  // The 44th column keeps its width of 440. The last takes 450 + 460 + 470 = 1380; the spacings of
  // 7 between those three are not added in.
  EXPECT_NE(sect.find("<w:col w:w=\"440\" w:space=\"7\"/><w:col w:w=\"1380\" w:space=\"0\"/>"),
            std::string::npos)
      << sect;

  // Landscape and a continuous start.
  TestSection landscape{.pageWidth = 15840, .pageHeight = 12240, .layoutFlags = 0x40000100};
  // The section already holds the longer side as its width; the export writes both sizes as they
  // are and only adds the orientation.
  const Exported l =
      Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(landscape)}));
  ASSERT_EQ(l.code, 0);
  const std::string start =
      "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"15840\" w:h=\"12240\" "
      "w:orient=\"landscape\"/><w:pgMar w:top=";
  EXPECT_EQ(l.SectPrs().at(0).substr(0, start.size()), start);
}

TEST(WriteDocument, TheBackgroundComesBeforeTheBody) {
  TestImage image = StoryImage({BuildBlock(Story(WTEXT("Body")))});
  image.record->background = 0x00FF8040;
  const Exported set = Export(image);
  ASSERT_EQ(set.code, 0);
  // The leading "\"> " without its space is the end of the root's start tag, so nothing may stand
  // before the background. The color's low byte is red: 0xFF8040 becomes 40, 80, FF.
  EXPECT_NE(set.Part("word/document.xml").find("\"><w:background w:color=\"4080FF\"/><w:body>"),
            std::string::npos);
  const Exported unset = Export(StoryImage({BuildBlock(Story(WTEXT("Body")))}));
  ASSERT_EQ(unset.code, 0);
  EXPECT_EQ(unset.Part("word/document.xml").find("w:background"), std::string::npos);
}

TEST(ColorText, RedGreenBlueOrAuto) {
  const struct {
    uint32_t color;
    WideString text;
  } cases[] = {{0x0000FF, WTEXT("FF0000")}, {0xFF0000, WTEXT("0000FF")},
               {0x000000, WTEXT("000000")}, {0x0A0B0C, WTEXT("0C0B0A")},
               {0x01000000, WTEXT("auto")}, {0x40000000, WTEXT("auto")},
               {0x80000000, WTEXT("auto")}};
  for (const auto& c : cases) {
    WideString text;
    // The cast makes 0x80000000 negative, so the cases cover a negative color too. Each case with
    // a bit set above the low 24 expects "auto", while plain 0 is black.
    ExportProbe::ColorText(static_cast<int32_t>(c.color), text);
    EXPECT_EQ(text, c.text) << c.color;
  }
}

TEST(WriteSectPr, UnsetPageSizesAndMarginsAreTheDocuments) {
  // A size of 0 and a margin of -1 count as unset. The document's four margins are in the order
  // left, top, right, bottom, and all differ, so a mix-up of sides would show: 100 has to come out
  // as w:left and 200 as w:top.
  TestSection unset{.pageWidth = 0, .pageHeight = 0, .margins = {-1, -1, -1, -1}};
  TestImage image = StoryImage({BuildBlock(Story(WTEXT("Body")))}, {BuildSection(unset)});
  image.record->pageWidth = 11000;
  image.record->pageHeight = 16000;
  image.record->margins = {100, 200, 300, 400};
  const Exported e = Export(image);
  ASSERT_EQ(e.code, 0);
  EXPECT_NE(e.SectPrs().at(0).find("<w:pgSz w:w=\"11000\" w:h=\"16000\"/><w:pgMar w:top=\"200\" "
                                   "w:right=\"300\" w:bottom=\"400\" w:left=\"100\""),
            std::string::npos)
      << e.SectPrs().at(0);
}

}  // namespace

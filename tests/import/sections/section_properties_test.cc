// The section properties the first pass reads from w:sectPr: page size and
// margins, columns, header and footer references, page numbers and title page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"

namespace {

// Feeds small documents to the import's first pass and compares the section records it leaves. A
// test wraps body markup in a package, gives that to a StoryProbe and requires FirstPass to return
// 0 before it looks at sectionState(), since that pass builds the records. Sections are indexed in
// document order. Some page values are checked again in a record's fixed part and in the document
// record.
PackageBuilder WithBody(const std::string& body = "<w:p/>") {
  return PackageBuilder::MinimalDocument(body);
}

// A package whose main part has header and footer relationships h1, h2, f1
// to /word/header1.xml, /word/header2.xml and /word/footer1.xml.
PackageBuilder WithHeaderParts(const std::string& body) {
  // Only the relationships are set here; this function adds no header or footer parts. Targets are
  // relative to the main part, so header1.xml becomes /word/header1.xml.
  PackageBuilder builder = PackageBuilder::MinimalDocument(body);
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({HeaderFooterRelationship("h1", true, "header1.xml"),
                                HeaderFooterRelationship("h2", true, "header2.xml"),
                                HeaderFooterRelationship("f1", false, "footer1.xml")}));
  return builder;
}

TEST(SectionPropertiesTest, DocumentWithoutSectPrGetsOneDefaultSection) {
  StoryProbe probe(WithBody("<w:p><w:r><w:t>a</w:t></w:r></w:p>"));
  ASSERT_EQ(probe.FirstPass(), 0);
  ASSERT_EQ(probe.sectionState().sections.size(), 1u);
  EXPECT_EQ(probe.sectionState().sectionCount, 1);
  EXPECT_EQ(probe.sectionState().sectionCursor, 0);
  // Without a w:sectPr these are the defaults in twips: 12240 by 15840 is 8.5 by 11 inches, and
  // 1440 is one inch.
  const SectionRecord& s = probe.sectionState().sections[0];
  EXPECT_EQ(s.pageWidth, 12240);
  EXPECT_EQ(s.pageHeight, 15840);
  EXPECT_EQ(s.marginLeft, 1440);
  EXPECT_EQ(s.marginBottom, 1440);
  EXPECT_EQ(s.headerDistance, 720);
  EXPECT_EQ(s.footerDistance, 720);
  EXPECT_EQ(s.columnCount, 1);
  EXPECT_EQ(s.fixed.pageWidth, 12240);
  EXPECT_EQ(probe.builderState().documentRecord.pageWidth, 12240);
  EXPECT_EQ(probe.builderState().documentRecord.pageHeight, 15840);
  EXPECT_EQ(probe.builderState().documentRecord.marginTop, 1440);
  EXPECT_EQ(probe.builderState().documentRecord.marginRight, 1440);
  EXPECT_FALSE(probe.sectionState().sectionBoundary);
}

// A w:sectPr inside a paragraph ends its section with that paragraph, and the one at the end of
// the body describes the last section, so the landscape page belongs to index 0 and the margins to
// index 1.
TEST(SectionPropertiesTest, ParagraphAndBodySectPrGiveTwoSectionsInOrder) {
  StoryProbe probe(
      WithBody("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
               "<w:type w:val=\"continuous\"/></w:sectPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>"
               "<w:p/><w:sectPr><w:pgMar w:top=\"-1440\" w:bottom=\"720\" w:left=\"1000\" "
               "w:right=\"1000\" w:header=\"400\" w:footer=\"300\" w:gutter=\"99\"/></w:sectPr>"));
  ASSERT_EQ(probe.FirstPass(), 0);
  ASSERT_EQ(probe.sectionState().sections.size(), 2u);
  const SectionRecord& first = probe.sectionState().sections[0];
  EXPECT_EQ(first.pageWidth, 15840);
  EXPECT_EQ(first.pageHeight, 12240);
  EXPECT_EQ(first.orientation, kOrientationLandscape);
  EXPECT_EQ(first.type, kSectionContinuous);
  // Landscape gives 0x40000000 and continuous 0x100. The second section, portrait and next page by
  // default, gets 0x80000000 and 0x200 instead.
  EXPECT_EQ(first.fixed.layoutFlags, 0x40000100u);
  EXPECT_NE(first.flags & kSectionEndingParagraphText, 0u);
  const SectionRecord& second = probe.sectionState().sections[1];
  EXPECT_EQ(second.marginTop, 1440);
  EXPECT_EQ(second.marginBottom, 720);
  // The gutter of 99 is not added: the left margin stays 1000.
  EXPECT_EQ(second.marginLeft, 1000);
  EXPECT_EQ(second.headerDistance, 400);
  EXPECT_EQ(second.footerDistance, 300);
  EXPECT_EQ(second.fixed.layoutFlags, 0x80000200u);
  // The document record takes the first section's page.
  EXPECT_EQ(probe.builderState().documentRecord.pageWidth, 15840);
  EXPECT_EQ(probe.sectionState().sectionCount, 2);
}

TEST(SectionPropertiesTest, HeaderReferencesAreInheritedAndReplacedSlotBySlot) {
  StoryProbe probe(
      WithHeaderParts("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h1\"/>"
                      "<w:footerReference w:type=\"default\" r:id=\"f1\"/>"
                      "<w:headerReference w:type=\"even\" r:id=\"h2\"/></w:sectPr></w:pPr></w:p>"
                      "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"
                      "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"h2\"/>"
                      "<w:headerReference w:type=\"odd\" r:id=\"h2\"/>"
                      "<w:footerReference w:type=\"first\" r:id=\"h1\"/>"
                      "<w:headerReference w:type=\"default\" r:id=\"missing\"/></w:sectPr>"));
  ASSERT_EQ(probe.FirstPass(), 0);
  ASSERT_EQ(probe.sectionState().sections.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& refs = probe.sectionState().sections[static_cast<size_t>(i)].references;
    // In the third section the type odd is not read as default, and the id missing finds no
    // relationship, so neither displaces the header inherited through the empty second w:sectPr.
    EXPECT_EQ(refs[kRefHeader], WTEXT("/word/header1.xml"));
    EXPECT_EQ(refs[kRefFooter], WTEXT("/word/footer1.xml"));
    // Even-page references are dropped when the section is finished.
    EXPECT_EQ(refs[kRefEvenHeader], WTEXT(""));
  }
  EXPECT_EQ(probe.sectionState().sections[1].references[kRefFirstHeader], WTEXT(""));
  EXPECT_EQ(probe.sectionState().sections[2].references[kRefFirstHeader],
            WTEXT("/word/header2.xml"));
  // A header relationship named by a footer reference is not taken.
  EXPECT_EQ(probe.sectionState().sections[2].references[kRefFirstFooter], WTEXT(""));
}

TEST(SectionPropertiesTest, ColumnsFromColsAndCol) {
  struct Case {
    std::string cols;
    int32_t count;
    uint32_t equal;
    std::vector<int32_t> widths;
    std::vector<int32_t> spaces;
  };
  // The count is held between 1 and 45, so 0 and -5 give 1 and 99 gives 45. With equal columns the
  // one space goes into the first slot. With unequal columns num is ignored: of three w:col
  // elements the one of width 0 is dropped, leaving 2 with widths 3000 and 4000. Unequal columns
  // without a w:col fall back to a single equal column.
  for (const Case& c : std::vector<Case>{
           {"<w:cols w:num=\"3\" w:space=\"360\"/>", 3, 1, {0, 0, 0}, {360, 0, 0}},
           {"<w:cols w:num=\"0\"/>", 1, 1, {0}, {720}},
           {"<w:cols w:num=\"99\"/>", 45, 1, {0}, {720}},
           {"<w:cols w:num=\"-5\"/>", 1, 1, {0}, {720}},
           {"<w:cols w:equalWidth=\"0\" w:num=\"5\" w:sep=\"1\"><w:col w:w=\"3000\" "
            "w:space=\"500\"/><w:col w:w=\"0\"/><w:col w:w=\"4000\"/></w:cols>",
            2,
            0,
            {3000, 4000},
            {500, 0}},
           {"<w:cols w:equalWidth=\"false\"/>", 1, 1, {0}, {720}},
       }) {
    SCOPED_TRACE(c.cols);
    StoryProbe probe(WithBody("<w:p/><w:sectPr>" + c.cols + "</w:sectPr>"));
    ASSERT_EQ(probe.FirstPass(), 0);
    const SectionRecord& s = probe.sectionState().sections.at(0);
    EXPECT_EQ(s.columnCount, c.count);
    EXPECT_EQ(s.flags & kSectionEqualColumns, c.equal);
    for (size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(s.columnWidths[i], c.widths[i]);
      EXPECT_EQ(s.columnSpaces[i], c.spaces[i]);
    }
  }
}

TEST(SectionPropertiesTest, PageNumbersTitlePageAndUnusableValues) {
  StoryProbe probe(WithBody(
      "<w:p><w:pPr><w:sectPr><w:pgNumType w:fmt=\"upperRoman\" w:start=\"0\"/><w:titlePg/>"
      "<w:pgSz w:w=\"0\" w:h=\"-5\" w:orient=\"sideways\"/><w:type w:val=\"weekly\"/>"
      "</w:sectPr></w:pPr></w:p>"
      "<w:sectPr><w:pgNumType w:fmt=\"numberInDash\"/><w:titlePg w:val=\"0\"/></w:sectPr>"));
  ASSERT_EQ(probe.FirstPass(), 0);
  const SectionRecord& first = probe.sectionState().sections.at(0);
  EXPECT_EQ(first.pageNumberFormat, 7);
  // 0 is a valid first page number, so a flag, not the number, tells that a start was given.
  EXPECT_EQ(first.pageNumberStart, 0);
  EXPECT_EQ(first.flags & (kSectionPageStartGiven | kSectionTitlePage),
            static_cast<uint32_t>(kSectionPageStartGiven | kSectionTitlePage));
  // Sizes of 0 or less and unknown words leave the defaults in place, here the portrait 12240 by
  // 15840 page and the next-page type.
  EXPECT_EQ(first.pageWidth, 12240);
  EXPECT_EQ(first.pageHeight, 15840);
  EXPECT_EQ(first.orientation, kOrientationPortrait);
  EXPECT_EQ(first.type, kSectionNextPage);
  const SectionRecord& second = probe.sectionState().sections.at(1);
  // numberInDash is stored as 1. The start flag does not carry over from the section before, and a
  // w:val of 0 turns the title page off.
  EXPECT_EQ(second.pageNumberFormat, 1);
  EXPECT_EQ(second.flags & (kSectionPageStartGiven | kSectionTitlePage), 0u);
}

TEST(SectionPropertiesTest, MoreThan65535SectionsEndTheImportWith2) {
  StoryProbe probe(WithBody());
  ASSERT_EQ(probe.FirstPass(), 0);
  // Resizing stands in for a document of 65535 sections. The next AddSection must fail with 2
  // without appending, so the size stays as it was.
  probe.sectionState().sections.resize(65535);
  EXPECT_EQ(CodeOf([&] { probe.AddSection(); }), 2);
  EXPECT_EQ(probe.sectionState().sections.size(), 65535u);
}

}  // namespace

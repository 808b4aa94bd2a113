// The first pass over a story: the paragraphs that end sections, table
// outlines, and the roots it requires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"

namespace {

// Runs the first pass over short bodies and checks the text flag of a paragraph that ends a
// section, the outline kept for each table, and the errors for a wrong root or a bad table end.
// The table-end test differs from the others: after one pass over an ordinary body it calls the
// handler directly, on outlines it sets up itself.
PackageBuilder WithBody(const std::string& body = "<w:p/>") {
  return PackageBuilder::MinimalDocument(body);
}

TEST(FirstPassTest, OnlyDirectRunsOfTheBoundaryParagraphSetTheTextFlag) {
  const std::string sect = "<w:pPr><w:sectPr/></w:pPr>";
  struct Case {
    std::string paragraph;
    bool text;
  };
  // Non-empty text, a tab and a non-breaking hyphen count as text; an empty w:t and a break do
  // not. Runs inside a hyperlink, field or content control are not direct children of the
  // paragraph and leave the flag clear.
  for (const Case& c : std::vector<Case>{
           {"<w:r><w:t>a</w:t></w:r>", true},
           {"<w:r><w:t></w:t></w:r>", false},
           {"<w:r><w:tab/></w:r>", true},
           {"<w:r><w:noBreakHyphen/></w:r>", true},
           {"<w:r><w:br/></w:r>", false},
           {"<w:hyperlink><w:r><w:t>a</w:t></w:r></w:hyperlink>", false},
           {"<w:fldSimple><w:r><w:t>a</w:t></w:r></w:fldSimple>", false},
           {"<w:sdt><w:sdtContent><w:r><w:t>a</w:t></w:r></w:sdtContent></w:sdt>", false},
       }) {
    SCOPED_TRACE(c.paragraph);
    // A run before the pPr and in the following paragraph never counts.
    StoryProbe probe(WithBody("<w:p>" + sect + c.paragraph +
                              "</w:p><w:p><w:r><w:t>after</w:t></w:r></w:p><w:sectPr/>"));
    ASSERT_EQ(probe.FirstPass(), 0);
    ASSERT_EQ(probe.sectionState().sections.size(), 2u);
    EXPECT_EQ((probe.sectionState().sections[0].flags & kSectionEndingParagraphText) != 0, c.text);
  }
}

TEST(FirstPassTest, TableOutlinesRecordRowRunsAndCellParagraphs) {
  // Ordinals: document 1, body 2, tbl 3, tblPr 4, tr 5, tc 6, p 7, tc 8, p 9,
  // p 10, tr 11, trPr 12, tc 13, tbl 14, tr 15, tc 16, p 17, p 18, tc 19 ...
  const std::string cell = "<w:tc><w:p/></w:tc>";
  const std::string nested = "<w:tc><w:tbl><w:tr>" + cell + "</w:tr></w:tbl><w:p/></w:tc>";
  StoryProbe probe(WithBody("<w:tbl><w:tblPr/><w:tr>" + cell +
                            "<w:tc><w:p/><w:p/></w:tc></w:tr>"
                            "<w:tr><w:trPr/>" +
                            nested + cell +
                            "</w:tr>"
                            "<w:tr>" +
                            cell + cell + cell + "</w:tr></w:tbl><w:p/>"));
  ASSERT_EQ(probe.FirstPass(), 0);
  ASSERT_EQ(probe.tableState().tableOutlines.size(), 2u);
  const TableOutline& outer = probe.tableState().tableOutlines[0];
  EXPECT_EQ(outer.startOrdinal, 3);
  // Ordinals start at 1, so 0 means the table has no parent.
  EXPECT_EQ(outer.parentStartOrdinal, 0);
  EXPECT_EQ(outer.rowCount, 3);
  // Neighbouring rows with the same number of cells share one entry: rows 1 and 2 have two cells
  // each, row 3 has three.
  EXPECT_EQ(outer.rowRuns, (std::vector<TableRowRun>{{1, 2, 2}, {3, 3, 3}}));
  // One number per cell, that of its last own paragraph: the second cell holds 9 and 10 and gives
  // 10, and the cell with the nested table gives 18, not the inner 17.
  EXPECT_EQ(outer.cellParagraphNumbers, (std::vector<int32_t>{7, 10, 18, 20, 23, 25, 27}));
  const TableOutline& inner = probe.tableState().tableOutlines[1];
  EXPECT_EQ(inner.startOrdinal, 14);
  EXPECT_EQ(inner.parentStartOrdinal, 3);
  EXPECT_EQ(inner.rowRuns, (std::vector<TableRowRun>{{1, 1, 1}}));
  EXPECT_EQ(inner.cellParagraphNumbers, (std::vector<int32_t>{17}));
  EXPECT_EQ(probe.tableState().tableNesting, 0);
  EXPECT_EQ(probe.storyState().lastParagraphNumber, 28);
}

TEST(FirstPassTest, TableEndFaults) {
  StoryProbe probe(WithBody());
  ASSERT_EQ(probe.FirstPass(), 0);
  // No table open.
  EXPECT_EQ(CodeOf([&] { probe.OnFirstPassTableEnd(); }), 2);
  // A nested table whose parent is not in the list.
  probe.tableState().tableOutlines.assign(2, TableOutline{});
  probe.tableState().tableOutlines[0].startOrdinal = 5;
  probe.tableState().tableOutlines[1].startOrdinal = 9;
  probe.tableState().tableOutlines[1].parentStartOrdinal = 7;
  // These two make the inner table the open one. Its parent ordinal 7 matches neither 5 nor 9, so
  // the handler fails with code 9.
  probe.tableState().currentOutline = 1;
  probe.tableState().tableNesting = 2;
  EXPECT_EQ(CodeOf([&] { probe.OnFirstPassTableEnd(); }), 9);
  // The first entry of the list is a valid parent.
  probe.tableState().tableOutlines[1].parentStartOrdinal = 5;
  // Set again so that the call starts with the inner table open, whatever the failed call left.
  probe.tableState().currentOutline = 1;
  probe.tableState().tableNesting = 2;
  EXPECT_EQ(CodeOf([&] { probe.OnFirstPassTableEnd(); }), 0);
  // Closing the inner table makes its parent, entry 0, current again.
  EXPECT_EQ(probe.tableState().currentOutline, 0);
}

TEST(FirstPassTest, RootAndBodyAreRequired) {
  EXPECT_EQ(
      StoryProbe(PackageBuilder::MinimalDocument().Set(
                     "word/document.xml",
                     "<w:body xmlns:w=\"" + std::string(package_text::kWordNamespace) + "\"/>"))
          .FirstPass(),
      1);
  // The root is right here, but w:background is its only child; without a w:body the pass returns
  // 1, as it does for the wrong root above.
  EXPECT_EQ(StoryProbe(PackageBuilder::MinimalDocument().Set(
                           "word/document.xml", "<w:document xmlns:w=\"" +
                                                    std::string(package_text::kWordNamespace) +
                                                    "\"><w:background/></w:document>"))
                .FirstPass(),
            1);
}

}  // namespace

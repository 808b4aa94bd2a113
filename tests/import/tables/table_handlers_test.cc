// The table element and property handlers: what w:tbl, w:tr and w:tc with
// their property elements put into the table tree. Each w:tbl is parsed
// into the cell of an open outer table, so the tree stays for inspection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/tables/table_invariants.h"
#include "import/tables/table_probe.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"

namespace {

// These helpers take raw markup as content, so a test puts property elements or nested tables in
// front of the paragraphs itself.
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string Tc(const std::string& content) { return "<w:tc>" + content + "</w:tc>"; }
std::string Tr(const std::string& content) { return "<w:tr>" + content + "</w:tr>"; }
std::string Tbl(const std::string& content) { return "<w:tbl>" + content + "</w:tbl>"; }

// The table parsed from `xml` (a w:tbl's children) under an open outer cell.
TableState& ParsedTable(TableProbe& probe, const std::string& children) {
  // The outer cell has to be open first. It makes the parsed table a nested one, found at index 0
  // of the root, and the returned reference points into the tree that `probe` holds.
  probe.OpenOuterCell();
  probe.Read("tbl", "", children);
  EXPECT_EQ(table_test::CheckTableTree(probe.root(), probe.builder().TextLength()), "");
  return *probe.root().m_nested.at(0);
}

// The cell count of each row.
std::vector<size_t> Shape(const TableState& table) {
  // A row without cells counts as 0 rather than being left out, so the position in the result is
  // the row index.
  std::vector<size_t> shape;
  for (const TableRow& row : table.m_rows) shape.push_back(row.cells.size());
  return shape;
}

TEST(TableHandlersTest, WrappersAroundRowsAndCellsAreTransparent) {
  // The three cells sit directly in the row, in a customXml and in an sdt, and must still end up
  // in one row in this order.
  const std::string cells = Tc(P("a")) + "<w:customXml w:element=\"x\">" + Tc(P("b")) +
                            "</w:customXml><w:sdt><w:sdtPr/><w:sdtContent>" + Tc(P("c")) +
                            "</w:sdtContent></w:sdt>";
  TableProbe probe;
  const TableState& table = ParsedTable(
      probe, "<w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol/><w:gridCol w:w=\"-5\"/></w:tblGrid>" +
                 Tr(cells) + "<w:bookmarkStart w:id=\"1\" w:name=\"m\"/><w:customXml>" +
                 Tr(Tc(P("d"))) + "</w:customXml><w:sdt><w:sdtContent>" + Tr(Tc(P("e"))) +
                 "</w:sdtContent></w:sdt>" + Tr(""));
  // The rows d and e come from inside wrappers, and the last row has no cells but is kept in the
  // tree.
  EXPECT_EQ(Shape(table), (std::vector<size_t>{3, 1, 1, 0}));
  // A gridCol without w:w adds nothing; a negative width counts as 0. Row
  // completion adds a default column for the first row's third cell.
  EXPECT_EQ(table.m_grid, (std::vector<GridColumn>{{100, 100, 0}, {0, 0, 0}, {0, 283, 0}}));
  // 100 + 0 + 283, the last being the default column.
  EXPECT_EQ(table.m_gridTotal, 383);
  // Cells cover their paragraphs' text: "a" and its mark.
  const TableCell& a = table.m_rows[0].cells[0];
  // `end` is inclusive, so a cell of two characters has a difference of 1.
  EXPECT_EQ(a.end - a.start, 1u);
  EXPECT_EQ(table.m_rows[0].cells[2].flags & kCellLast, kCellLast);
}

TEST(TableHandlersTest, NestedTablesFormTheTreeOfTheirCells) {
  TableProbe probe;
  // Three levels are built here: `table` holds `middle` in its second cell, and `middle` holds the
  // table with z in its first.
  const std::string deepest = Tbl(Tr(Tc(P("z"))));
  const TableState& table =
      ParsedTable(probe, Tr(Tc(P("a")) + Tc(Tbl(Tr(Tc(deepest + P("")) + Tc(P("y")))) + P("b"))) +
                             Tr(Tc(P("c"))));
  EXPECT_EQ(Shape(table), (std::vector<size_t>{2, 1}));
  // Asserted before the dereference below, which would otherwise read past an empty vector.
  ASSERT_EQ(table.m_nested.size(), 1u);
  const TableState& middle = *table.m_nested[0];
  // Row and cell indexes count from 0, so 0 and 1 name the second cell of the first row.
  EXPECT_EQ(middle.m_parentRow, 0u);
  EXPECT_EQ(middle.m_parentCell, 1u);
  EXPECT_EQ(Shape(middle), (std::vector<size_t>{2}));
  ASSERT_EQ(middle.m_nested.size(), 1u);
  const TableState& inner = *middle.m_nested[0];
  EXPECT_EQ(Shape(inner), (std::vector<size_t>{1}));
  EXPECT_EQ(inner.m_parent, &middle);
  // Each table lies inside the cell that holds it.
  const TableCell& holder = table.m_rows[0].cells[1];
  // The bounds are inclusive and may coincide, as when a cell begins with its nested table.
  EXPECT_GE(middle.m_start, holder.start);
  EXPECT_LE(middle.m_end, holder.end);
  EXPECT_GE(inner.m_start, middle.m_rows[0].cells[0].start);
  EXPECT_NE(holder.flags & kHoldsNested, 0u);
  // The parsed tables have all closed again, and the outer table opened by the probe is the one
  // level left.
  EXPECT_EQ(probe.tables().m_depth, 1);
}

TEST(TableHandlersTest, TablePropertiesReachTheTable) {
  struct Case {
    const char* name;
    std::string tblPr;
    int32_t width;
    WidthSpec widthSpec;
  };
  // 5000 pct is 100%, so the width is the full 9000. A dxa width of 0, nil and an unknown type all
  // fall back to auto, and the 300 given with the last two is dropped.
  const Case cases[] = {
      {"pct against the text width",
       "<w:tblW w:type=\"pct\" w:w=\"5000\"/>",
       9000,
       {kWidthPct, 5000}},
      {"dxa", "<w:tblW w:type=\"dxa\" w:w=\"4321\"/>", 4321, {kWidthDxa, 4321}},
      {"dxa 0", "<w:tblW w:type=\"dxa\" w:w=\"0\"/>", 0, {kWidthAuto, 0}},
      {"nil", "<w:tblW w:type=\"nil\" w:w=\"300\"/>", 0, {kWidthAuto, 0}},
      {"an unlisted type", "<w:tblW w:w=\"300\" w:type=\"bogus\"/>", 0, {kWidthAuto, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableProbe probe;
    // Set before parsing, since the pct case is resolved to twips while the table is read.
    probe.storyState().textWidth = 9000;
    const TableState& table = ParsedTable(probe, "<w:tblPr>" + c.tblPr + "</w:tblPr>");
    EXPECT_EQ(table.m_tableProps.width, c.width);
    EXPECT_EQ(table.m_tableProps.widthSpec, c.widthSpec);
  }
}

TEST(TableHandlersTest, BordersAndMarginsChangeOnlyTheSidesGiven) {
  TableProbe probe;
  // The table has one row with one cell, so m_rowProps and m_cellPropSet still hold that row's and
  // that cell's properties when the parse is over.
  const TableState& table = ParsedTable(
      probe,
      "<w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"8\"/></w:tblBorders>"
      "<w:tblCellMar><w:left w:w=\"50\" w:type=\"dxa\"/><w:right w:w=\"10\" "
      "w:type=\"pct\"/></w:tblCellMar><w:tblInd w:w=\"70\" w:type=\"dxa\"/><w:jc "
      "w:val=\"center\"/><w:tblLook w:val=\"04A0\"/><w:tblStyleRowBandSize w:val=\"0\"/>"
      "</w:tblPr>" +
          Tr("<w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/><w:gridBefore "
             "w:val=\"-2\"/></w:trPr>" +
             Tc("<w:tcPr><w:tcMar><w:top w:w=\"30\" w:type=\"dxa\"/></w:tcMar><w:gridSpan "
                "w:val=\"0\"/><w:vMerge/><w:hMerge w:val=\"restart\"/><w:vAlign "
                "w:val=\"center\"/><w:tcW w:type=\"nil\"/></w:tcPr>" +
                P("a"))));
  const TableProperties& props = table.m_tableProps;
  // The style is stored as the position of its name in the list of border styles, so the expected
  // value is looked up rather than written as a number.
  EXPECT_EQ(props.borders[kInsideHorizontal].style, FindName(WTEXT("single"), kBorderStyleNames));
  EXPECT_EQ(props.borders[kInsideHorizontal].size, 8);
  // A side that was not mentioned keeps the default border.
  EXPECT_EQ(props.borders[kSideTop], BorderSpec{});
  // The order is left, top, right, bottom. The right margin is given in pct and ends up as 0, not
  // 10.
  EXPECT_EQ(props.cellMargins, (MarginSet{50, 0, 0, 0}));
  EXPECT_EQ(props.indent, 70);
  EXPECT_EQ(props.jc, kJustifyCenter);
  // The look value is read as hexadecimal.
  EXPECT_EQ(props.look, 0x4A0u);
  // A band size of 0 is raised to 1.
  EXPECT_EQ(props.rowBandSize, 1);
  const RowProperties& row = table.m_rowProps;
  // An exact height is stored as a negative number.
  EXPECT_EQ(row.height, -400);
  // Negative counts are raised to 0, and below a span of 0 is raised to 1, so a cell covers at
  // least one column.
  EXPECT_EQ(row.gridBefore, 0);
  const CellPropertySet& cell = table.m_cellPropSet;
  // The cell's margins start from the row's.
  EXPECT_EQ(cell.margins, (MarginSet{50, 30, 0, 0}));
  EXPECT_EQ(cell.gridSpan, 1);
  // The property set records both merges as written. Dropping the continuation is left to the cell
  // record checked last.
  EXPECT_EQ(cell.mergeFlags, kVMergeContinue | kHMergeStart);
  EXPECT_EQ(cell.vAlign, kCellAlignCenter);
  EXPECT_EQ(cell.widthSpec, WidthSpec{});
  // A cell of the first row continues no vertical merge.
  EXPECT_EQ(table.m_rows[0].cells[0].flags & kCellMergeFlags, kHMergeStart);
}

TEST(TableHandlersTest, RowHeightsByRule) {
  // The sign carries the rule: 400 without a rule stays positive and exact turns it into -400. The
  // rules auto and an unknown word give 0, which discards the value.
  const struct {
    const char* attributes;
    int32_t height;
  } cases[] = {{"w:val=\"400\"", 400},
               {"w:val=\"400\" w:hRule=\"exact\"", -400},
               {"w:val=\"400\" w:hRule=\"auto\"", 0},
               {"w:val=\"400\" w:hRule=\"bogus\"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    TableProbe probe;
    // Row properties go to the current table, so one has to be open before trPr is read by itself.
    probe.OpenOuterCell();
    probe.Read("trPr", "", std::string("<w:trHeight ") + c.attributes + "/>");
    EXPECT_EQ(probe.current().m_rowProps.height, c.height);
  }
}

TEST(TableHandlersTest, ARowLookWithoutHorizontalBandsRestartsTheBanding) {
  TableProbe probe;
  probe.OpenOuterCell();
  TableState& table = probe.current();
  // A new row starts in the first horizontal band. Asserting it here shows that the 0 further down
  // comes from the tblPrEx.
  ASSERT_EQ(table.m_rowProps.cnf, TableConditionMask::kBand1Horz);
  // Bit 0200 of the look switches horizontal banding off.
  probe.Read("tblPrEx", "",
             "<w:tblLook w:val=\"0200\"/><w:tblCellMar><w:top w:w=\"9\" "
             "w:type=\"dxa\"/></w:tblCellMar>");
  EXPECT_EQ(table.m_rowProps.cnf, 0u);
  EXPECT_EQ(table.m_rowBandCount, 0);
  // The row's margins start from the table's, not the row's.
  EXPECT_EQ(table.m_rowProps.cellMargins, (MarginSet{108, 9, 108, 0}));
}

TEST(TableHandlersTest, TheLastParagraphOfACellIsKnownFromTheOutline) {
  TableProbe probe;
  probe.OpenOuterCell();
  // The outline lists, per cell, the number of its last paragraph. It is filled by hand here, so
  // the answer depends on nothing but the current paragraph number.
  probe.current().m_outline.cellParagraphNumbers = {12};
  probe.storyState().paragraphNumber = 11;
  EXPECT_FALSE(probe.IsLastParagraphOfCell());
  probe.storyState().paragraphNumber = 12;
  EXPECT_TRUE(probe.IsLastParagraphOfCell());
}

TEST(TableHandlersTest, ACellEndsWithItsNestedTableWhenOnlyAnEmptyParagraphFollows) {
  // Both runs parse a cell that starts with a nested table and differ in the paragraph after it.
  for (const bool text_after : {false, true}) {
    SCOPED_TRACE(text_after ? "text after the nested table" : "an empty paragraph after it");
    TableProbe probe;
    const TableState& table =
        ParsedTable(probe, Tr(Tc(Tbl(Tr(Tc(P("n")))) + (text_after ? P("t") : "<w:p/>"))));
    const TableState& nested = *table.m_nested.at(0);
    const TableCell& cell = table.m_rows[0].cells[0];
    // The empty paragraph adds nothing to the cell, while the paragraph t adds 2, its letter and
    // its mark.
    EXPECT_EQ(cell.end, nested.m_end + (text_after ? 2u : 0u));
    // The text must stop there too, so no mark of the empty paragraph remains after the cell.
    EXPECT_EQ(probe.builder().TextLength(), static_cast<int32_t>(cell.end));
  }
}

}  // namespace

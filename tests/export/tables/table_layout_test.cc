// The table layouts of a block: grids, spans and gaps, zero-width cells,
// nesting, cuts at section breaks, table borders and margins, and the
// checks of the cells' property indexes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/tables/table_fixture.h"
#include "support/cf_error_code.h"

namespace {

// The layouts of the first block of an image of `block`.
class LaidOut {
 public:
  // `spans` is changed in place when a section break has to move to the end of a table row, so a
  // test can look at its own vector afterwards.
  explicit LaidOut(const TestBlock& block, std::vector<HostSectionSpan>* spans = nullptr)
      : m_bytes(BuildImage(StoryImage({BuildBlock(block)}))), m_probe(m_bytes, nullptr) {
    // An error that ends the export is caught here and kept as its code, 0 meaning success. Tests
    // check code() before they touch the layouts.
    m_code = CodeOf([&] {
      m_probe.AdvanceStoryBlock(0);
      m_probe.StartBlockTables(spans);
    });
  }
  int32_t code() const { return m_code; }
  const TableLayoutList& layouts() { return m_probe.tables().layouts; }

 private:
  // Must stay declared before m_probe, which is constructed from it: members are initialised in
  // the order of declaration, not in that of the initialiser list.
  Bytes m_bytes;
  ExportProbe m_probe;
  int32_t m_code = -1;
};

// "bounds | row | row ...", each cell "left+width", "xN" for a span above
// 1, "<N:W" before a row's first cell with a gap before it and ">N:W"
// after its last with a gap after it.
std::string Grid(const TableLayout& layout) {
  std::string text;
  for (int32_t bound : layout.m_bounds) text += (text.empty() ? "" : " ") + std::to_string(bound);
  for (const std::vector<TableCellLayout>& row : layout.m_rows) {
    text += " |";
    for (const TableCellLayout& cell : row) {
      // Gaps have no cell of their own. The one before a row is kept in its first cell and the one
      // after it in its last, each as a number of columns and a width.
      if (cell.m_gridBefore != 0)
        text += " <" + std::to_string(cell.m_gridBefore) + ":" + std::to_string(cell.m_widthBefore);
      text += " " + std::to_string(cell.m_cell.leftEdge) + "+" + std::to_string(cell.m_cell.width);
      if (cell.m_span != 1) text += "x" + std::to_string(cell.m_span);
      if (cell.m_gridAfter != 0)
        text += " >" + std::to_string(cell.m_gridAfter) + ":" + std::to_string(cell.m_widthAfter);
    }
  }
  return text;
}

TEST(BuildTableLayout, GridsSpansAndGaps) {
  struct Case {
    const char* name;
    std::vector<TestTable> tables;
    std::vector<std::string> grids;
  };
  // The bounds are the edges of all rows of one record taken together. In the second case row 1
  // has edges at 0, 2000, 3000 and 4000 and row 2 at 0, 1000, 2000 and 4000, which makes four
  // columns; the cell from 0 to 2000 crosses the bound at 1000 and spans two. In the last case the
  // empty cell becomes 1 wide and its neighbour shrinks from 500 to 499, so the right edge stays
  // at 500.
  const Case cases[] = {
      {"one record per row, the same edges",
       {Table(1, {Cell(0, 0, 0, 2000), Cell(1, 1, 2000, 2000)}),
        Table(1, {Cell(2, 2, 0, 2000), Cell(3, 3, 2000, 2000)})},
       {"0 2000 4000 | 0+2000 2000+2000", "0 2000 4000 | 0+2000 2000+2000"}},
      {"rows dividing the width differently",
       {Table(2, {Cell(0, 0, 0, 2000), Cell(1, 1, 2000, 1000), Cell(2, 2, 3000, 1000),
                  Cell(3, 3, 0, 1000), Cell(4, 4, 1000, 1000), Cell(5, 5, 2000, 2000)})},
       {"0 1000 2000 3000 4000 | 0+2000x2 2000+1000 3000+1000 | 0+1000 1000+1000 2000+2000x2"}},
      {"a row starting right of the table's edge",
       {Table(2, {Cell(0, 0, 0, 1000), Cell(1, 1, 1000, 2000), Cell(2, 2, 1000, 1000),
                  Cell(3, 3, 2000, 1000)})},
       {"0 1000 2000 3000 | 0+1000 1000+2000x2 | <1:1000 1000+1000 2000+1000"}},
      {"a row ending left of the table's edge",
       {Table(2, {Cell(0, 0, 0, 1000), Cell(1, 1, 1000, 2000), Cell(2, 2, 0, 1000),
                  Cell(3, 3, 1000, 1000)})},
       {"0 1000 2000 3000 | 0+1000 1000+2000x2 | 0+1000 1000+1000 >1:1000"}},
      {"a zero-width cell borrows its twip from the next",
       {Table(1, {Cell(0, 0, 0, 0), Cell(1, 1, 0, 500)})},
       {"0 1 500 | 0+1 1+499"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The largest case uses paragraphs 0 to 5; the block is the same for all cases.
    TestBlock block = TableBlock(6);
    block.tables = c.tables;
    LaidOut laid(block);
    ASSERT_EQ(laid.code(), 0);
    std::vector<std::string> grids;
    // Each record gives a layout of its own, even where two follow each other with the same edges.
    for (const auto& layout : laid.layouts()) grids.push_back(Grid(*layout));
    EXPECT_EQ(grids, c.grids);
  }
}

TEST(BuildTableLayout, ATableInsideACellIsOnlyInThatCellsLayouts) {
  // Outer 1 x 2: cell 1 holds paragraphs 0..2, in which a 1 x 2 table of
  // paragraphs 0 and 1 stands; cell 2 holds paragraph 3.
  for (bool in_nested_list : {true, false}) {
    SCOPED_TRACE(in_nested_list ? "nested list" : "main list");
    TestBlock block = TableBlock(4);
    // The outer cell covers positions 1 to 6 and the inner table 1 to 4, so both tables begin at
    // the same position.
    const TestTable outer = Table(1, {Cell(0, 2, 0, 3000), Cell(3, 3, 3000, 1000)});
    const TestTable inner = Table(1, {Cell(0, 0, 0, 1500), Cell(1, 1, 1500, 1500)});
    if (in_nested_list) {
      block.tables = {outer};
      block.nestedTables = std::vector<TestTable>{inner};
    } else {
      // Here nothing but the positions tells that the second record lies inside a cell of the
      // first. The result must be the same as with the separate list.
      block.tables = {outer, inner};
    }
    LaidOut laid(block);
    ASSERT_EQ(laid.code(), 0);
    // The inner table must not appear among the block's own layouts as well, or it would be there
    // twice.
    ASSERT_EQ(laid.layouts().size(), 1u);
    const TableLayout& layout = *laid.layouts()[0];
    ASSERT_EQ(layout.m_rows.size(), 1u);
    const std::vector<TableCellLayout>& row = layout.m_rows[0];
    ASSERT_EQ(row[0].m_nested.size(), 1u);
    EXPECT_TRUE(row[1].m_nested.empty());
    const TableLayout& nested = *row[0].m_nested[0];
    EXPECT_EQ(nested.m_parent, &layout);
    EXPECT_EQ(nested.m_first, 1);
    EXPECT_EQ(nested.m_last, 4);
    EXPECT_EQ(Grid(nested), "0 1500 3000 | 0+1500 1500+1500");
    // The inner table starts where its own first cell starts, and must not be taken for a table
    // inside that cell.
    EXPECT_TRUE(nested.m_rows[0][0].m_nested.empty());
  }
}

TEST(BuildTableLayout, ASectionBreakInsideARecordCutsItBetweenRows) {
  // Three rows of one cell (paragraphs 0, 1, 2); the first section ends
  // inside row 2's paragraph (position 3), the second at the text's end.
  TestBlock block = TableBlock(3);
  block.tables = {Table(3, {Cell(0, 0, 0, 1000), Cell(1, 1, 0, 1000, 1), Cell(2, 2, 0, 1000)})};
  // The rows take positions 1 to 2, 3 to 4 and 5 to 6. The first span ends at 3, on the letter of
  // row 2 and before its mark.
  std::vector<HostSectionSpan> spans = {{1, 1, 3}, {2, 4, 6}};
  LaidOut laid(block, &spans);
  ASSERT_EQ(laid.code(), 0);
  ASSERT_EQ(laid.layouts().size(), 2u);
  const TableLayout& first = *laid.layouts()[0];
  const TableLayout& second = *laid.layouts()[1];
  // A row is not split: row 2, in which the section ends, stays whole in the first piece, which
  // therefore ends at 4 instead of 3.
  EXPECT_EQ(first.m_numRows, 2u);
  EXPECT_EQ(first.m_first, 1);
  EXPECT_EQ(first.m_last, 4);
  EXPECT_EQ(second.m_numRows, 1u);
  EXPECT_EQ(second.m_first, 5);
  EXPECT_EQ(second.m_last, 6);
  // The cells of the second piece keep their positions in the block's text and do not start again
  // from 1.
  EXPECT_EQ(second.m_rows[0][0].m_cell.first, 5);
  // The break now falls between the rows.
  EXPECT_EQ(spans, (std::vector<HostSectionSpan>{{1, 1, 4}, {2, 5, 6}}));
}

TEST(BuildTableLayout, ABreakAlreadyBetweenRowsCutsWithoutMovingSpans) {
  TestBlock block = TableBlock(3);
  block.tables = {Table(3, {Cell(0, 0, 0, 1000), Cell(1, 1, 0, 1000), Cell(2, 2, 0, 1000)})};
  // Each span ends on the mark of a row, at 2, 4 and 6, so the cuts need no adjustment. The third
  // span names section 1 again, and it still gets a piece of its own.
  std::vector<HostSectionSpan> spans = {{1, 1, 2}, {2, 3, 4}, {1, 5, 6}};
  LaidOut laid(block, &spans);
  ASSERT_EQ(laid.code(), 0);
  std::vector<std::pair<int32_t, int32_t>> pieces;
  for (const auto& layout : laid.layouts()) pieces.emplace_back(layout->m_first, layout->m_last);
  EXPECT_EQ(pieces, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(spans, (std::vector<HostSectionSpan>{{1, 1, 2}, {2, 3, 4}, {1, 5, 6}}));
}

TEST(SetTableMargins, BordersFromTheCornerCellsAndMarginsFromTheSecond) {
  TestBlock block = TableBlock(5);
  // Widths and margins are listed left, top, right, bottom. The values all differ, so each result
  // shows which cell and side it came from.
  const TestCellProps a{.borderWidths = {1, 2, 3, 4}, .margins = {10, 20, 30, 40}};
  const TestCellProps b{.borderWidths = {5, 6, 7, 8}, .margins = {50, 60, 70, 80}};
  const TestCellProps z{.borderWidths = {9, 11, 12, 13}};
  block.cellProps = {a, b, z};
  // The first cell has record a, the last has z, and both cells between have b.
  block.tables = {Table(2, {Cell(0, 0, 0, 1000, 1), Cell(1, 1, 1000, 1000, 2),
                            Cell(2, 2, 0, 1000, 2), Cell(3, 3, 1000, 1000, 3)}),
                  Table(1, {Cell(4, 4, 0, 1000, 2)})};
  LaidOut laid(block);
  ASSERT_EQ(laid.code(), 0);
  ASSERT_EQ(laid.layouts().size(), 2u);
  const TableLayout& t = *laid.layouts()[0];
  // Top 2 and left 1 are the outer sides of a, bottom 13 and right 12 those of z. The inside
  // borders are a's inner sides: its bottom, 4, is the horizontal one and its right, 3, the
  // vertical one. The margins below come from b, with left 50 + 5 = 55 and right 70 + 7 = 77.
  EXPECT_EQ((std::vector<int32_t>{t.m_borderTop, t.m_borderLeft, t.m_borderBottom, t.m_borderRight,
                                  t.m_borderInsideH, t.m_borderInsideV}),
            (std::vector<int32_t>{2, 1, 13, 12, 4, 3}));
  // Left and right margins count the border.
  EXPECT_EQ(
      (std::vector<int32_t>{t.m_marginTop, t.m_marginLeft, t.m_marginBottom, t.m_marginRight}),
      (std::vector<int32_t>{60, 55, 80, 77}));
  // One row, one column: no inside borders, whatever the cell's; B is A.
  const TableLayout& single = *laid.layouts()[1];
  // The cell does have a bottom border of 8 and a right border of 7, which must not be taken for
  // inside borders.
  EXPECT_EQ(single.m_borderInsideH, 0);
  EXPECT_EQ(single.m_borderInsideV, 0);
  // With no second cell the margins come from the only one: 50 and its left border of 5.
  EXPECT_EQ(single.m_marginLeft, 55);
}

TEST(BuildTableLayout, ACellPropertyIndexOutsideTheRecordsEndsTheExport) {
  // Property numbers count from 1 and TableBlock adds a single record, so 0 and 2 are the nearest
  // numbers outside on either side. The first cell keeps the valid 1, which leaves the second as
  // the cause of the error.
  for (uint16_t props : {0, 2}) {
    SCOPED_TRACE(props);
    TestBlock block = TableBlock(2);
    block.tables = {Table(1, {Cell(0, 0, 0, 1000), Cell(1, 1, 1000, 1000, props)})};
    EXPECT_EQ(LaidOut(block).code(), 2);
  }
}

}  // namespace

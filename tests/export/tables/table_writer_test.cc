// Tables in the exported document: the table, row and cell properties,
// borders and margins only where a cell differs, grid gaps, nested tables,
// consecutive tables, a paragraph cut at a table's start and a section
// break between rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/tables/table_fixture.h"
#include "support/schema_order.h"

namespace {

std::string P(const std::string& letter) {
  return "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t xml:space=\"preserve\">" +
         letter + "</w:t></w:r></w:p>";
}
const char kSectPr[] =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
    "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";

std::string Border(const std::string& side, int size) {
  return "<w:" + side + " w:val=\"single\" w:sz=\"" + std::to_string(size) +
         "\" w:space=\"0\" w:color=\"000000\"/>";
}
std::string Dxa(const std::string& name, int width) {
  return "<w:" + name + " w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>";
}
const char kShd[] = "<w:shd w:val=\"clear\" w:fill=\"auto\"/>";
const char kTop[] = "<w:vAlign w:val=\"top\"/>";
std::string TrPr(const std::string& content = "") {
  return "<w:trPr>" + content + "<w:trHeight w:val=\"0\" w:hRule=\"atLeast\"/></w:trPr>";
}
std::string Tc(int width, const std::string& content, const std::string& more = kShd) {
  return "<w:tc><w:tcPr>" + Dxa("tcW", width) + more + kTop + "</w:tcPr>" + content + "</w:tc>";
}

// The w:tblPr and w:tblGrid of a table without borders or margins, at
// `indent`, with the given columns.
std::string TableHead(int indent, const std::vector<int>& columns) {
  std::string head = "<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>" +
                     Dxa("tblInd", indent) + "<w:tblBorders>";
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    head += std::string("<w:") + side + " w:val=\"none\"/>";
  head += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>" + Dxa("top", 0) +
          Dxa("left", 0) + Dxa("bottom", 0) + Dxa("right", 0) +
          "</w:tblCellMar></w:tblPr><w:tblGrid>";
  for (int column : columns) head += "<w:gridCol w:w=\"" + std::to_string(column) + "\"/>";
  return head + "</w:tblGrid>";
}

std::string Export(const TestBlock& block, int* code = nullptr) {
  return Body(StoryImage({BuildBlock(block)}), code);
}

TEST(WriteTable, TheGoldenTable) {
  // One row, two cells of 2000 at 0, 2000, 4000; every border 15 twips,
  // left and right margins 108 (border excluded), top and bottom 0.
  TestBlock block = TableBlock(3);
  block.cellProps = {TestCellProps{.borderWidths = {15, 15, 15, 15}, .margins = {108, 0, 108, 0}}};
  block.tables = {Table(1, {Cell(0, 0, 0, 2000), Cell(1, 1, 2000, 2000)})};
  const std::string borders = Border("top", 6) + Border("left", 6) + Border("bottom", 6) +
                              Border("right", 6) + "<w:insideH w:val=\"none\"/>" +
                              Border("insideV", 6);
  const std::string table =
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>" +
      Dxa("tblInd", 123) + "<w:tblBorders>" + borders +
      "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>" + Dxa("top", 0) +
      Dxa("left", 123) + Dxa("bottom", 0) + Dxa("right", 123) +
      "</w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol "
      "w:w=\"2000\"/></w:tblGrid><w:tr>" +
      TrPr() + Tc(2000, P("a")) + Tc(2000, P("b")) + "</w:tr></w:tbl>";
  const std::string body = Export(block);
  EXPECT_EQ(body, table + P("c") + kSectPr);
  EXPECT_EQ(SchemaOrderFaults(body), std::vector<std::string>{});
}

TEST(WriteTable, CellsWriteOnlyTheBordersAndMarginsThatDiffer) {
  // Two rows of three cells, all with borders of 15 twips but two in row
  // 2: the first has no left border (the table's is 15) and a left margin
  // of 20 and an alignment the schema does not know; the second has a
  // right border of 300 twips (against the inside border) and a right
  // margin of 40.
  TestBlock block = TableBlock(7);
  const TestCellProps plain{.borderWidths = {15, 15, 15, 15}};
  const TestCellProps open{
      .borderWidths = {0, 15, 15, 15}, .margins = {20, 0, 0, 0}, .verticalAlignment = 3};
  const TestCellProps wide{.borderWidths = {15, 15, 300, 15}, .margins = {0, 0, 40, 0}};
  block.cellProps = {plain, open, wide};
  block.tables = {
      Table(2, {Cell(0, 0, 0, 1000, 1), Cell(1, 1, 1000, 1000, 1), Cell(2, 2, 2000, 1000, 1),
                Cell(3, 3, 0, 1000, 2), Cell(4, 4, 1000, 1000, 3), Cell(5, 5, 2000, 1000, 1)})};
  const std::string body = Export(block);
  const std::string open_cell = "<w:tcBorders><w:left w:val=\"nil\"/></w:tcBorders>" +
                                std::string(kShd) + "<w:tcMar>" + Dxa("left", 20) +
                                "</w:tcMar></w:tcPr>";
  // 300 twips are w:sz 96, not 120; the right margin counts the border.
  const std::string wide_cell = "<w:tcBorders>" + Border("right", 96) + "</w:tcBorders>" + kShd +
                                "<w:tcMar>" + Dxa("right", 340) + "</w:tcMar>" + kTop;
  EXPECT_NE(body.find(open_cell), std::string::npos) << body;
  EXPECT_NE(body.find(wide_cell), std::string::npos) << body;
  // The other four cells carry neither.
  size_t cells_with_borders = 0;
  for (size_t at = body.find("<w:tcBorders>"); at != std::string::npos;
       at = body.find("<w:tcBorders>", at + 1))
    ++cells_with_borders;
  EXPECT_EQ(cells_with_borders, 2u);
  EXPECT_EQ(SchemaOrderFaults(body), std::vector<std::string>{});
}

TEST(WriteTable, RowGapsSpansHeightsAndCantSplit) {
  // Row 1: 0-1000, 1000-3000; row 2: 1000-2000, 2000-3000, height 300 in
  // its second cell, which cannot split (read from the row's first cell).
  TestBlock block = TableBlock(5);
  block.cellProps = {TestCellProps{}, TestCellProps{.rowFlags = 0x02},
                     TestCellProps{.rowHeight = 300}};
  block.tables = {Table(2, {Cell(0, 0, 0, 1000), Cell(1, 1, 1000, 2000), Cell(2, 2, 1000, 1000, 2),
                            Cell(3, 3, 2000, 1000, 3)})};
  const std::string expected =
      "<w:tbl>" + TableHead(0, {1000, 1000, 1000}) + "<w:tr>" + TrPr() + Tc(1000, P("a")) +
      Tc(2000, P("b"), "<w:gridSpan w:val=\"2\"/>" + std::string(kShd)) + "</w:tr><w:tr>" +
      "<w:trPr><w:cantSplit/><w:gridBefore w:val=\"1\"/>" + Dxa("wBefore", 1000) +
      "<w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/></w:trPr>" + Tc(1000, P("c")) +
      Tc(1000, P("d")) + "</w:tr></w:tbl>" + P("e") + kSectPr;
  EXPECT_EQ(Export(block), expected);
}

TEST(WriteTable, ANestedTableOpensAndClosesWithItsCell) {
  // Outer 1 x 2: cell 1 holds paragraphs 0 and 1, each a cell of a 1 x 2
  // table that begins and ends with it; cell 2 holds paragraph 2.
  TestBlock block = TableBlock(4);
  block.tables = {Table(1, {Cell(0, 1, 0, 3000), Cell(2, 2, 3000, 1000)})};
  block.nestedTables =
      std::vector<TestTable>{Table(1, {Cell(0, 0, 0, 1500), Cell(1, 1, 1500, 1500)})};
  const std::string nested = "<w:tbl>" + TableHead(0, {1500, 1500}) + "<w:tr>" + TrPr() +
                             Tc(1500, P("a")) + Tc(1500, P("b")) + "</w:tr></w:tbl>";
  const std::string expected = "<w:tbl>" + TableHead(0, {3000, 1000}) + "<w:tr>" + TrPr() +
                               Tc(3000, nested + "<w:p/>") + Tc(1000, P("c")) + "</w:tr></w:tbl>" +
                               P("d") + kSectPr;
  EXPECT_EQ(Export(block), expected);
}

TEST(WriteTable, OneRecordPerRowGivesOneTablePerRow) {
  TestBlock block = TableBlock(3);
  block.tables = {Table(1, {Cell(0, 0, 0, 1000)}), Table(1, {Cell(1, 1, 0, 1000)})};
  const std::string one_row = "<w:tbl>" + TableHead(0, {1000}) + "<w:tr>" + TrPr();
  EXPECT_EQ(Export(block), one_row + Tc(1000, P("a")) + "</w:tr></w:tbl>" + one_row +
                               Tc(1000, P("b")) + "</w:tr></w:tbl>" + P("c") + kSectPr);
}

TEST(WriteTable, AParagraphHoldingATablesStartIsCutThere) {
  // Paragraph 0 is "xa": the table starts at its second unit.
  TestBlock block = TableBlock(2);
  block.text = WTEXT("xa\rb");
  block.paragraphs = {TestParagraph{.first = 1, .last = 3, .style = 1},
                      TestParagraph{.first = 4, .last = 5, .style = 1}};
  block.runs[0].length = 5;
  block.tables = {Table(1, {TestCell{2, 3, 0, 1000, 1}})};
  EXPECT_EQ(Export(block), P("x") + "<w:tbl>" + TableHead(0, {1000}) + "<w:tr>" + TrPr() +
                               Tc(1000, P("a")) + "</w:tr></w:tbl>" + P("b") + kSectPr);
}

TEST(WriteTable, ASectionEndingInsideARecordBreaksBetweenItsRows) {
  // Three rows of one cell; the first section ends inside row 2.
  TestBlock block = TableBlock(4);
  block.tables = {Table(3, {Cell(0, 0, 0, 1000), Cell(1, 1, 0, 1000), Cell(2, 2, 0, 1000)})};
  block.spans = std::vector<TestSpan>{{1, 1, 3}, {1, 5, 8}};
  TestImage image = StoryImage({BuildBlock(block)}, {BuildSection(TestSection{})});
  const std::string row_a = "<w:tr>" + TrPr() + Tc(1000, P("a")) + "</w:tr>";
  const std::string row_b = "<w:tr>" + TrPr() + Tc(1000, P("b")) + "</w:tr>";
  const std::string row_c = "<w:tr>" + TrPr() + Tc(1000, P("c")) + "</w:tr>";
  const std::string head = "<w:tbl>" + TableHead(0, {1000});
  EXPECT_EQ(Body(image), head + row_a + row_b + "</w:tbl><w:p><w:pPr>" + kSectPr +
                             "</w:pPr></w:p>" + head + row_c + "</w:tbl>" + P("d") + kSectPr);
}

TEST(WriteTable, ARightTabAtTheTextEdgeStandsAtTheCellsInnerWidth) {
  // The cell is 2000 wide with margins of 108 and 92; after the table the
  // text width is the page's, 12240 less 1800 on either side.
  TestBlock block = TableBlock(2);
  block.formats[0].tabs = {TestTab{5, 0x7FFF}};
  block.cellProps = {TestCellProps{.margins = {108, 0, 92, 0}}};
  block.tables = {Table(1, {Cell(0, 0, 0, 2000)})};
  const std::string body = Export(block);
  const std::string tab = "<w:tabs><w:tab w:val=\"right\" w:pos=\"";
  EXPECT_NE(body.find(tab + "1800\"/></w:tabs></w:pPr><w:r><w:t xml:space=\"preserve\">a"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find(tab + "8640\"/></w:tabs></w:pPr><w:r><w:t xml:space=\"preserve\">b"),
            std::string::npos)
      << body;
}

TEST(WriteTable, ARightTabAtTheTextEdgeTakesTheCellItStandsIn) {
  // An outer cell of 3000 holds paragraph 0 and then a table whose one
  // cell of 1000 holds paragraph 1.
  TestBlock block = TableBlock(3);
  block.formats[0].tabs = {TestTab{5, 0x7FFF}};
  block.tables = {Table(1, {Cell(0, 1, 0, 3000)})};
  block.nestedTables = std::vector<TestTable>{Table(1, {Cell(1, 1, 0, 1000)})};
  const std::string body = Export(block);
  const std::string tab = "<w:tabs><w:tab w:val=\"right\" w:pos=\"";
  for (const auto& [width, letter] : {std::pair{"3000", "a"}, {"1000", "b"}}) {
    EXPECT_NE(
        body.find(tab + width + "\"/></w:tabs></w:pPr><w:r><w:t xml:space=\"preserve\">" + letter),
        std::string::npos)
        << letter << ": " << body;
  }
}

TEST(WriteTable, ACellEndingWhereNoCellBeganEndsTheExport) {
  // The second cell starts at paragraph 0's mark, where no paragraph
  // begins, and ends at paragraph 1's.
  TestBlock block = TableBlock(3);
  block.tables = {Table(1, {Cell(0, 0, 0, 1000), TestCell{2, 4, 1000, 1000, 1}})};
  int code = -1;
  Export(block, &code);
  EXPECT_EQ(code, 2);
}

}  // namespace

// Whole tables read by the element handlers and handed to the builder: the
// row and cell records and cell formats that the table, row and cell
// properties and the table style's conditional formats produce.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/formatting/property_tokens.h"
#include "import/tables/table_invariants.h"
#include "import/tables/table_probe.h"

namespace {

namespace key = property_key;

// The text goes into the markup unescaped, so callers must pass plain characters without markup
// signs.
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// An empty tcPr writes no w:tcPr element at all, and a given one goes before the content, where
// the schema wants it. The content must bring its own paragraphs.
std::string Tc(const std::string& content, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + content + "</w:tc>";
}
std::string Tr(const std::string& content) { return "<w:tr>" + content + "</w:tr>"; }
// Every column gets the same width, so a test's expected widths follow from one number.
std::string Grid(int columns, int width) {
  std::string grid = "<w:tblGrid>";
  for (int i = 0; i < columns; ++i) grid += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  return grid + "</w:tblGrid>";
}
// `rows` rows of `cells` one-letter cells.
std::string Rows(int rows, int cells) {
  std::string xml;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    // The letter depends on the column alone, so each row starts again at "a": Rows(2, 2) gives
    // the cells a, b, a, b.
    for (int c = 0; c < cells; ++c) row += Tc(P(std::string(1, static_cast<char>('a' + c))));
    xml += Tr(row);
  }
  return xml;
}

// Reads a w:tbl with `children` as an outermost table and checks the
// builder's records; the probe keeps them.
void ReadTable(TableProbe& probe, const std::string& children) {
  // Must be set before the parse, since table widths given as a percentage are taken from it.
  probe.storyState().textWidth = 9000;
  probe.ReadTable(children);
  // Once the outermost table has ended, the tree is gone and only the builder's row and cell
  // records remain to be examined.
  EXPECT_EQ(probe.tables().m_root, nullptr);
  EXPECT_EQ(table_test::CheckBuilderInvariants(probe.builder()), "");
  EXPECT_EQ(table_test::CheckTableRecords(probe.builder()), "");
}

// The cell format of each cell record.
std::vector<CellPropsKey> CellKeys(TableProbe& probe) {
  // A cell's props is a 1-based index into m_cellProps. A cell with props 0 would wrap to a huge
  // index, which at() turns into an exception instead of a wrong read.
  std::vector<CellPropsKey> keys;
  for (const TableCellRecord& cell : probe.builder().m_tableCells)
    keys.push_back(probe.builder().m_cellProps.at(cell.props - 1u));
  return keys;
}

// A clear shading group filled with `colour`.
PropertyTokenStream Fill(int32_t colour) {
  // The colour is a value inside the shading group, and the group end token closes it.
  return {key::kShading, key::kVal, kShadingClear, key::kFill, colour, kPropertyGroupEnd};
}

TEST(TableOutputTest, RowsAndCellsReachTheBuilder) {
  struct Case {
    const char* name;
    std::string children;
    std::vector<int32_t> cellsPerRow;
  };
  // Row records form one flat list in reading order. A nested table's rows come right after the
  // outer row that holds them, so the table nested two deep gives 2 for the first outer row, 1 and
  // 1 for the inner rows, then 2 for the last outer row. A row without cells leaves no record.
  const Case cases[] = {
      {"a plain grid", Grid(2, 1000) + Rows(2, 2), {2, 2}},
      {"a table without rows", Grid(2, 1000), {}},
      {"a row without cells", Grid(1, 1000) + Rows(1, 1) + Tr("") + Rows(1, 1), {1, 1}},
      {"customXml and sdt around rows and cells",
       Grid(2, 1000) + "<w:customXml>" + Rows(1, 2) + "</w:customXml><w:sdt><w:sdtContent>" +
           Tr("<w:customXml>" + Tc(P("a")) + "</w:customXml><w:sdt><w:sdtContent>" + Tc(P("b")) +
              "</w:sdtContent></w:sdt>") +
           "</w:sdtContent></w:sdt>",
       {2, 2}},
      {"a table nested two deep",
       Grid(2, 2000) +
           Tr(Tc(P("a")) + Tc("<w:tbl>" + Grid(1, 500) + Rows(2, 1) + "</w:tbl>" + P(""))) +
           Rows(1, 2),
       {2, 1, 1, 2}},
      {"a table nested three deep",
       Grid(1, 3000) + Tr(Tc("<w:tbl>" + Grid(1, 2000) +
                             Tr(Tc("<w:tbl>" + Grid(1, 1000) + Rows(1, 1) + "</w:tbl><w:p/>")) +
                             "</w:tbl><w:p/>")),
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableProbe probe;
    ReadTable(probe, c.children);
    std::vector<int32_t> cells_per_row;
    for (const TableRowRecord& row : probe.builder().m_tableRows)
      cells_per_row.push_back(row.cellCount);
    EXPECT_EQ(cells_per_row, c.cellsPerRow);
  }
}

TEST(TableOutputTest, TableWidthsFitTheGrid) {
  struct Case {
    const char* tblW;
    std::vector<int32_t> widths;
  };
  // The grid asks for 3000 + 3000. A fixed width of 5000 scales both columns to 2500. A pct value
  // counts fiftieths of a percent, so 2500 is 50 percent, 4500 of the text width, or 2250 a
  // column. The auto type leaves the grid as it is.
  const Case cases[] = {
      {"<w:tblW w:type=\"dxa\" w:w=\"5000\"/>", {2500, 2500}},
      {"<w:tblW w:type=\"pct\" w:w=\"2500\"/>", {2250, 2250}},  // half of 9000
      {"<w:tblW w:type=\"auto\" w:w=\"0\"/>", {3000, 3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tblW);
    TableProbe probe;
    ReadTable(probe, "<w:tblPr>" + std::string(c.tblW) + "</w:tblPr>" + Grid(2, 3000) + Rows(1, 2));
    std::vector<int32_t> widths;
    for (const TableCellRecord& cell : probe.builder().m_tableCells) widths.push_back(cell.width);
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(TableOutputTest, CellMarginsReachTheCellFormats) {
  TableProbe probe;
  // The table sets only left and top, and the second cell only right. This separates three
  // sources: the table's margin, the cell's own, and the default for a side that neither names.
  ReadTable(probe,
            "<w:tblPr><w:tblCellMar><w:left w:w=\"50\" w:type=\"dxa\"/><w:top w:w=\"20\" "
            "w:type=\"dxa\"/></w:tblCellMar></w:tblPr>" +
                Grid(2, 1000) +
                Tr(Tc(P("a")) + Tc(P("b"),
                                   "<w:tcMar><w:right w:w=\"70\" "
                                   "w:type=\"dxa\"/></w:tcMar>")));
  const std::vector<CellPropsKey> keys = CellKeys(probe);
  // Stops the test here on a wrong count, because the lines below index both entries.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].margins[kMarginTop], 20);
  // Neither the table nor the first cell gives a right margin, so the default of 108 shows
  // through.
  EXPECT_EQ(keys[0].margins[kMarginRight], 108);
  EXPECT_EQ(keys[1].margins[kMarginRight], 70);
}

// The cell colours of a table of `rows` x `cells` with the w:tblLook
// attributes `look` under a style
// that shades each of its conditions its own colour (the condition's index
// + 1), and row and column band sizes `band_size`.
std::vector<std::vector<int32_t>> StyleColours(int rows, int cells, const std::string& look,
                                               int band_size, bool no_column_styles) {
  // This calls the probe's own ReadTable rather than the helper above, so the text width stays
  // unset and the record checks do not run. The table has no w:tblW that would need the width.
  TableProbe probe;
  StyleRecord style;
  // The condition at the last index gets no list, so each colour that appears comes from a row,
  // column, band or corner condition.
  for (size_t i = 0; i < kTableConditionCount - 1; ++i) {
    const auto condition = static_cast<TableCondition>(i);
    const bool column =
        condition == TableCondition::Band1Vert || condition == TableCondition::Band2Vert ||
        condition == TableCondition::FirstCol || condition == TableCondition::LastCol;
    // Leaves out the band and edge column conditions, so that in one-column tables the colours
    // show the row conditions alone.
    if (no_column_styles && column) continue;
    const uint32_t bit = TableConditionBit(condition);
    // The masks and the list are set together, so that the style announces exactly the conditions
    // it has lists for.
    style.unionMask |= bit;
    style.tcPrMask |= bit;
    style.ConditionalList(StylePropertyKind::TcPr, condition) = Fill(static_cast<int32_t>(i) + 1);
  }
  // The style has to be registered under its id before the parse, because w:tblStyle refers to it
  // by that id.
  probe.AddTableStyle(WTEXT("Grid"), style);
  const std::string band = std::to_string(band_size);
  probe.ReadTable("<w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblStyleRowBandSize w:val=\"" + band +
                  "\"/><w:tblStyleColBandSize w:val=\"" + band + "\"/><w:tblLook " + look +
                  "/></w:tblPr>" + Grid(cells, 1000) + Rows(rows, cells));
  std::vector<std::vector<int32_t>> colours;
  // One index runs through all rows, because each row's cell records follow directly on those of
  // the row before.
  size_t next = 0;
  for (const TableRowRecord& row : probe.builder().m_tableRows) {
    colours.emplace_back();
    for (int32_t i = 0; i < row.cellCount; ++i) {
      const TableCellRecord& cell = probe.builder().m_tableCells.at(next++);
      colours.back().push_back(probe.builder().m_cellProps.at(cell.props - 1u).shading);
    }
  }
  return colours;
}

TEST(TableOutputTest, TableStyleConditionsShadeTheirCells) {
  // Colours: band1Horz 1, band1Vert 2, band2Horz 3, band2Vert 4, firstCol
  // 5, firstRow 6, lastCol 7, lastRow 8, neCell 9, nwCell 10, seCell 11,
  // swCell 12. Later conditions win over earlier ones.
  using Colours = std::vector<std::vector<int32_t>>;
  EXPECT_EQ(StyleColours(3, 1, "w:val=\"0400\"", 1, true), (Colours{{1}, {3}, {1}}))
      << "row bands of 1 (noVBand)";
  // Rows 1 and 2 form the first band, 3 and 4 the second, and row 5 starts the first band again.
  EXPECT_EQ(StyleColours(5, 1, "w:val=\"0400\"", 2, true), (Colours{{1}, {1}, {3}, {3}, {1}}))
      << "row bands of 2";
  EXPECT_EQ(StyleColours(1, 5, "w:val=\"0200\"", 2, false), (Colours{{2, 2, 4, 4, 2}}))
      << "column bands of 2 (noHBand)";
  // Row 1 takes firstRow, and the count starts at row 2, which is therefore band1Horz (1) and not
  // band2Horz (3).
  EXPECT_EQ(StyleColours(3, 1, "w:val=\"0020\"", 1, true), (Colours{{6}, {1}, {3}}))
      << "a styled first row leaves the banding, which restarts below it";
  EXPECT_EQ(StyleColours(3, 1, "w:val=\"0040\"", 1, true), (Colours{{1}, {3}, {8}}))
      << "the last row";
  // 07E0 sets all six look bits: both edge rows, both edge columns and no banding. The corner
  // conditions come after the row and column ones, so 10 and 9 replace 6 at the ends of the first
  // row, and 12 and 11 replace 8 in the last.
  EXPECT_EQ(StyleColours(2, 3, "w:val=\"07E0\"", 1, false), (Colours{{10, 6, 9}, {12, 8, 11}}))
      << "first and last rows and columns: the four corners";
  // 0x50000000 is the shading a cell format carries when no condition has filled it.
  EXPECT_EQ(StyleColours(2, 2, "w:val=\"0600\"", 1, false),
            (Colours{{0x50000000, 0x50000000}, {0x50000000, 0x50000000}}))
      << "noHBand and noVBand: no condition";
}

TEST(TableOutputTest, TableLookAttributesSetTheirBitsOverTheValue) {
  using Colours = std::vector<std::vector<int32_t>>;
  // The same result as for the value 07E0, which the six attributes together have to equal.
  const Colours corners{{10, 6, 9}, {12, 8, 11}};
  EXPECT_EQ(StyleColours(2, 3,
                         "w:firstRow=\"1\" w:lastRow=\"true\" w:firstColumn=\"on\" "
                         "w:lastColumn=\"1\" w:noHBand=\"1\" w:noVBand=\"1\"",
                         1, false),
            corners)
      << "the attributes alone";
  EXPECT_EQ(StyleColours(2, 3,
                         "w:val=\"0000\" w:firstRow=\"1\" w:lastRow=\"1\" w:firstColumn=\"1\" "
                         "w:lastColumn=\"1\" w:noHBand=\"1\" w:noVBand=\"1\"",
                         1, false),
            corners)
      << "attributes over an empty value";
  // 0420 holds the first row and noVBand bits. Clearing the first row bit leaves 0400, so the
  // first row is banded like the others, although the attribute stands before the value.
  EXPECT_EQ(StyleColours(3, 1, "w:firstRow=\"0\" w:val=\"0420\"", 1, true),
            (Colours{{1}, {3}, {1}}))
      << "an attribute that is off clears its bit of the value, read before or after it";
  // Adding the first row bit to 0400 gives 0420, so row 1 takes colour 6 and the banding starts at
  // row 2.
  EXPECT_EQ(StyleColours(3, 1, "w:val=\"0400\" w:firstRow=\"1\"", 1, true),
            (Colours{{6}, {1}, {3}}))
      << "the value's other bits stay";
  EXPECT_EQ(StyleColours(3, 1, "w:noVBand=\"1\" w:firstRow=\"maybe\"", 1, true),
            (Colours{{1}, {3}, {1}}))
      << "an attribute that is not on/off text is passed over";
}

}  // namespace

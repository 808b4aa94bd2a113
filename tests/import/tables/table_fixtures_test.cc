// Tables read from w:tbl elements through the table handlers into the
// builder's row and cell records: grids, table widths, gridBefore, merged
// cells, vertical merges, nesting and the fitting of nested tables. Every
// case also checks the builder's and the records' invariants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/tables/table_invariants.h"
#include "import/tables/table_probe.h"
#include "support/cf_error_code.h"

namespace {

using table_test::CheckBuilderInvariants;
using table_test::CheckTableRecords;

// A paragraph holding `text`.
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// A cell of paragraph `text` with the tcPr `properties`.
std::string Tc(const std::string& text, const std::string& properties = "") {
  // An empty `properties` leaves out the tcPr element altogether, so a plain cell takes its format
  // from the defaults.
  return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + P(text) +
         "</w:tc>";
}
// The trPr comes before the cells, so gridBefore and wBefore are known when the first cell is
// read.
std::string Tr(const std::string& cells, const std::string& properties = "") {
  return "<w:tr>" + (properties.empty() ? "" : "<w:trPr>" + properties + "</w:trPr>") + cells +
         "</w:tr>";
}
// Widths are in twips, one gridCol per entry. An empty vector still yields an empty tblGrid
// element.
std::string Grid(const std::vector<int>& widths) {
  std::string grid = "<w:tblGrid>";
  for (int w : widths) grid += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return grid + "</w:tblGrid>";
}
// The unit of `w` depends on `type`: twips for dxa, fiftieths of a percent for pct, so 2500 pct is
// 50%.
std::string Width(const std::string& element, int w, const std::string& type = "dxa") {
  return "<w:" + element + " w:w=\"" + std::to_string(w) + "\" w:type=\"" + type + "\"/>";
}

// The emitted rows, one line each: nesting depth as leading dots, then each
// cell as text@left+width (paragraph marks as '/'), and the cell format.
std::string Describe(const HostImageBuilder& builder) {
  // `open_groups` holds the groupEnd of each row whose nested rows are still being written,
  // outermost first. A groupEnd is a cell index one past the group's last cell, and the number of
  // open groups is the nesting depth.
  std::string out;
  std::vector<int32_t> open_groups;
  for (const TableRowRecord& row : builder.m_tableRows) {
    while (!open_groups.empty() && open_groups.back() <= row.firstCell) open_groups.pop_back();
    // With row 0 owning cell 0 and groupEnd 3, a row starting at cell 1 gets one dot. A row
    // starting at cell 3 has popped that group and gets none.
    out += std::string(open_groups.size(), '.');
    for (int32_t k = row.firstCell; k < row.firstCell + row.cellCount; ++k) {
      const TableCellRecord& cell = builder.m_tableCells[k];
      std::string text;
      // Cell positions are 1-based and inclusive. The bounds on `p` keep a wrong record from
      // indexing outside the text, so the fixture fails on a readable string instead.
      for (int32_t p = cell.first; p <= cell.last && p >= 1 && p <= builder.TextLength(); ++p) {
        const WCHAR unit = builder.m_text[p - 1];
        // Unit 10 is the paragraph mark. The narrowing cast loses nothing because the fixtures use
        // ASCII text.
        text.push_back(unit == 10 ? '/' : static_cast<char>(unit));
      }
      if (k != row.firstCell) out += " | ";
      // `props` is a 1-based number into m_cellProps. Cells with equal formats share a number, so
      // #1 and #2 tell whether two cells look alike, not what they look like.
      out += text + "@" + std::to_string(cell.leftEdge) + "+" + std::to_string(cell.width) + "#" +
             std::to_string(cell.props);
    }
    out += "\n";
    // Pushed after the row's own line is written, so the row is not indented by its own group. A
    // row without nested rows has a groupEnd equal to the end of its cells and pushes nothing.
    if (row.groupEnd > row.firstCell + row.cellCount) open_groups.push_back(row.groupEnd);
  }
  return out;
}

// A table probe whose runs have the default font.
class FixtureProbe : public TableProbe {
 public:
  // The font table is read in phase None, and the phase moves to SecondPass before any table is
  // read. The text width is what pct widths and row alignment are measured against.
  explicit FixtureProbe(int32_t text_width) {
    xmlState().partPhase = PartPhase::None;
    ReadFontTable();
    xmlState().partPhase = PartPhase::SecondPass;
    storyState().textWidth = text_width;
  }
};

// `table` leaves out the w:tbl element itself because Read is given that name separately.
struct Fixture {
  const char* name;
  std::string table;  // the children of the w:tbl
  std::string rows;   // Describe of the result
};

// Reads each table into a fresh import and compares its rows.
void RunFixtures(const std::vector<Fixture>& fixtures, int32_t text_width = 9000) {
  // Each fixture gets its own probe, so format numbers start again at 1 and expected strings do
  // not depend on the order of the cases.
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    FixtureProbe probe(text_width);
    // A failed read ends the whole run of fixtures, since the records of a broken import are not
    // worth comparing.
    ASSERT_EQ(CodeOf([&] { probe.Read("tbl", "", fixture.table); }), 0);
    EXPECT_EQ(Describe(probe.builder()), fixture.rows);
    EXPECT_EQ(CheckBuilderInvariants(probe.builder()), "");
    EXPECT_EQ(CheckTableRecords(probe.builder()), "");
    // Once the outermost table has ended, no table tree may be left behind.
    EXPECT_EQ(probe.tables().m_root, nullptr);
  }
}

std::string TblPr(const std::string& properties) { return "<w:tblPr>" + properties + "</w:tblPr>"; }
// A restart opens a vertical merge. The bare vMerge below, without a value, continues the one
// above it.
const std::string kRestart = "<w:vMerge w:val=\"restart\"/>";
const std::string kContinue = "<w:vMerge/>";
// `size` is in eighths of a point, while the format keys hold twips: size * 20 / 8, so 8 gives 20
// and 16 gives 40.
std::string Border(const std::string& side, int size) {
  return "<w:tcBorders><w:" + side + " w:val=\"single\" w:sz=\"" + std::to_string(size) +
         "\"/></w:tcBorders>";
}
// A cell holding the table of `children` and the paragraph that must end a
// cell.
std::string TcWithTable(const std::string& children, const std::string& properties = "") {
  // Unlike in Tc, `properties` is inserted as it stands, so a caller has to supply the tcPr
  // element around it.
  return "<w:tc>" + properties + "<w:tbl>" + children + "</w:tbl><w:p/></w:tc>";
}

TEST(TableFixtures, GridsAndTableWidths) {
  // Shared by the cases whose subject is the grid or the alignment. With a one-column grid its
  // second cell has no column and gets the default width of 283.
  const std::string ab = Tr(Tc("a") + Tc("b"));
  // Scaling 1000, 2000, 3000 to 5001 gives 833.5, rounded to 834, then 1667, and the last column
  // takes what remains, 2500. For alignment the row is 3000 wide in a text of 9000, so right puts
  // it at 6000 and centre at 3000. A wBefore of 1500 over two columns of 500 widens the second to
  // 1000, which also moves the cells of the next row.
  RunFixtures({
      {"plain grid", Grid({1000, 2000}) + ab + Tr(Tc("c") + Tc("d")),
       "a/@0+1000#1 | b/@1000+2000#1\nc/@0+1000#1 | d/@1000+2000#1\n"},
      {"tblW dxa fits the grid", TblPr(Width("tblW", 5000)) + Grid({3000, 3000}) + ab,
       "a/@0+2500#1 | b/@2500+2500#1\n"},
      {"tblW pct of the text width", TblPr(Width("tblW", 2500, "pct")) + Grid({3000, 3000}) + ab,
       "a/@0+2250#1 | b/@2250+2250#1\n"},
      {"rounding half away from zero, remainder on the last column",
       TblPr(Width("tblW", 5001)) + Grid({1000, 2000, 3000}) + Tr(Tc("a") + Tc("b") + Tc("c")),
       "a/@0+834#1 | b/@834+1667#1 | c/@2501+2500#1\n"},
      {"more cells than the grid",
       Grid({1000}) + Tr(Tc("a") + Tc("b", Width("tcW", 3000)) + Tc("c")),
       "a/@0+1000#1 | b/@1000+3000#1 | c/@4000+283#1\n"},
      {"gridBefore with a wide wBefore; gridAfter and wAfter are only recorded",
       Grid({500, 500, 1000}) +
           Tr(Tc("a"), "<w:gridBefore w:val=\"2\"/>" + Width("wBefore", 1500) +
                           "<w:gridAfter w:val=\"1\"/>" + Width("wAfter", 700)) +
           Tr(Tc("b") + Tc("c") + Tc("d")),
       "a/@1500+1000#1\nb/@0+500#1 | c/@500+1000#1 | d/@1500+1000#1\n"},
      {"gridBefore past the grid: the first cell spans it",
       Grid({1000, 1000}) + Tr(Tc("a"), "<w:gridBefore w:val=\"3\"/>"), "a/@0+2000#1\n"},
      {"gridSpan", Grid({1000, 1000, 1000}) + Tr(Tc("a", "<w:gridSpan w:val=\"2\"/>") + Tc("b")),
       "a/@0+2000#1 | b/@2000+1000#1\n"},
      {"right-aligned row", TblPr("<w:jc w:val=\"right\"/>") + Grid({1000, 2000}) + ab,
       "a/@6000+1000#1 | b/@7000+2000#1\n"},
      {"centred row", TblPr("<w:jc w:val=\"center\"/>") + Grid({1000, 2000}) + ab,
       "a/@3000+1000#1 | b/@4000+2000#1\n"},
      {"a row wider than the text is not moved",
       TblPr("<w:jc w:val=\"right\"/>") + Grid({6000, 6000}) + ab,
       "a/@0+6000#1 | b/@6000+6000#1\n"},
      {"a table without rows", Grid({1000}), ""},
      {"a row without cells", Grid({1000}) + "<w:tr/>" + ab, "a/@0+1000#1 | b/@1000+283#1\n"},
  });
}

// A span that large is refused with code 9 rather than cut down to the one-column grid.
TEST(TableFixtures, ASpanPastTheMostGridColumnsFails) {
  FixtureProbe probe(9000);
  EXPECT_EQ(CodeOf([&] {
              probe.Read("tbl", "", Grid({1000}) + Tr(Tc("a", "<w:gridSpan w:val=\"70000\"/>")));
            }),
            9);
}

// The merged cell spans the three widths, 3 * 1000, and keeps the text of the first cell. Without
// a restart before it, a continuation has nothing to join and remains a cell of its own.
TEST(TableFixtures, HorizontalMerges) {
  RunFixtures({
      {"three cells become one",
       Grid({1000, 1000, 1000, 1000}) +
           Tr(Tc("a", "<w:hMerge w:val=\"restart\"/>" + Border("left", 16)) +
              Tc("b", "<w:hMerge/>") + Tc("c", "<w:hMerge/>" + Border("right", 8)) + Tc("d")),
       "a/@0+3000#1 | d/@3000+1000#2\n"},
      {"a continuation after a plain cell stays",
       Grid({1000, 1000}) + Tr(Tc("a") + Tc("b", "<w:hMerge/>")), "a/@0+1000#1 | b/@1000+1000#1\n"},
  });
  // The merged cell has the left border of the first and the right border
  // of the last cell.
  FixtureProbe probe(9000);
  // Describe shows just the format number, so the borders behind it are looked up here in a second
  // import of a similar row.
  probe.Read("tbl", "",
             Grid({1000, 1000, 1000}) +
                 Tr(Tc("a", "<w:hMerge w:val=\"restart\"/>" + Border("left", 16)) +
                    Tc("b", "<w:hMerge/>") + Tc("c", "<w:hMerge/>" + Border("right", 8))));
  // Guards the index 0 below, and shows that the three cells left a single record.
  ASSERT_EQ(probe.builder().m_tableCells.size(), 1u);
  // `props` counts from 1, hence the subtraction.
  const CellPropsKey& key =
      probe.builder().m_cellProps.at(probe.builder().m_tableCells[0].props - 1u);
  EXPECT_EQ(key.borderWidths[kMarginLeft], 40);
  EXPECT_EQ(key.borderWidths[kMarginRight], 20);
  // The text of the two continuing cells is removed too, not merely their records.
  EXPECT_EQ(probe.builder().m_text, WideString(WTEXT("a\n")));
}

TEST(TableFixtures, VerticalMerges) {
  // The grid puts the column edges at 0, 1000, 3000 and 6000. The two ordinary columns together
  // are therefore 2000 + 3000 = 5000 wide at 1000, and inside their nested table the edges count
  // from 0 again.
  const std::string grid = Grid({1000, 2000, 3000});
  const std::string top = Tr(Tc("a", kRestart) + Tc("b") + Tc("c"));
  // The merged column keeps its top cell; the ordinary columns next to
  // each other become one column holding a nested table of their cells.
  const std::string rebuilt =
      "a/@0+1000#1 | b/c/b'/c'/@1000+5000#2\n"
      ".b/@0+2000#1 | c/@2000+3000#1\n.b'/@0+2000#1 | c'/@2000+3000#1\n";
  const std::string below = Tc("a'", kContinue) + Tc("b'") + Tc("c'");
  // A tblPrEx indent shifts the edges of one row while the grid stays the same, which tests how
  // far apart edges may lie and still count as one.
  auto indented = [](int twips) { return "<w:tblPrEx>" + Width("tblInd", twips) + "</w:tblPrEx>"; };
  // When edges do not match, both rows are emitted as they were read, and the continuing cell
  // keeps its text a'. When they match, a lone ordinary column is rebuilt as a nested table too,
  // one row per original row. A table already nested there ends up one level deeper, as x does
  // with two dots.
  RunFixtures({
      {"a merged column and two ordinary ones", grid + top + Tr(below), rebuilt},
      {"edges 3 twips off are one edge", grid + top + "<w:tr>" + indented(3) + below + "</w:tr>",
       rebuilt},
      {"edges 20 twips off end the run", grid + top + "<w:tr>" + indented(20) + below + "</w:tr>",
       "a/@0+1000#1 | b/@1000+2000#1 | c/@3000+3000#1\n"
       "a'/@20+1000#1 | b'/@1020+2000#1 | c'/@3020+3000#1\n"},
      {"rows of continuing cells only vanish",
       grid + Tr(Tc("a", kRestart) + Tc("b", kRestart)) +
           Tr(Tc("a'", kContinue) + Tc("b'", kContinue)),
       "a/@0+1000#1 | b/@1000+2000#1\n"},
      {"a restart without continuation changes nothing",
       grid + top + Tr(Tc("d") + Tc("e") + Tc("f")),
       "a/@0+1000#1 | b/@1000+2000#1 | c/@3000+3000#1\nd/@0+1000#1 | e/@1000+2000#1 | "
       "f/@3000+3000#1\n"},
      {"two merged columns side by side",
       grid + Tr(Tc("a", kRestart) + Tc("b", kRestart) + Tc("c")) +
           Tr(Tc("a'", kContinue) + Tc("b'", kContinue) + Tc("c'")),
       "a/@0+1000#1 | b/@1000+2000#1 | c/c'/@3000+3000#2\n.c/@0+3000#1\n.c'/@0+3000#1\n"},
      {"a nested table in an ordinary column moves under the new row and cell",
       Grid({1000, 2000}) + Tr(Tc("a", kRestart) + TcWithTable(Grid({1000}) + Tr(Tc("x")))) +
           Tr(Tc("a'", kContinue) + Tc("b'")),
       "a/@0+1000#1 | x/b'/@1000+2000#2\n.x/@0+2000#1\n..x/@0+1000#1\n.b'/@0+2000#1\n"},
      {"continuations before any run are passed over",
       Grid({1000, 1000}) + Tr(Tc("a") + Tc("b")) + Tr(Tc("c", kContinue) + Tc("d")) +
           Tr(Tc("e", kContinue) + Tc("f")),
       "a/@0+1000#1 | b/@1000+1000#1\nc/@0+1000#1 | d/@1000+1000#1\ne/@0+1000#1 | "
       "f/@1000+1000#1\n"},
      {"ordinary columns on both sides of a merged one",
       grid + Tr(Tc("b") + Tc("a", kRestart) + Tc("c")) +
           Tr(Tc("b'") + Tc("a'", kContinue) + Tc("c'")),
       "b/b'/@0+1000#1 | a/@1000+2000#2 | c/c'/@3000+3000#1\n"
       ".b/@0+1000#2\n.b'/@0+1000#2\n.c/@0+3000#2\n.c'/@0+3000#2\n"},
  });
  // The text is laid out column after column, the continuing cell's gone.
  FixtureProbe probe(9000);
  // Describe reads text through the cells, so text left over between them would not show. This
  // import compares the whole text.
  probe.Read("tbl", "",
             grid + Tr(Tc("b") + Tc("a", kRestart) + Tc("c")) +
                 Tr(Tc("b'") + Tc("a'", kContinue) + Tc("c'")));
  // The cells were read as b, a, c, b', a', c'. After the rebuild b' follows b and c' follows c.
  EXPECT_EQ(probe.builder().m_text, WideString(WTEXT("b\nb'\na\nc\nc'\n")));
}

// The top cell asks for 12 (30 twips) and the continuing cell for 24 (60 twips). The lower value
// must win although its cell disappears, because that cell's bottom edge becomes the edge of the
// merged cell.
TEST(TableFixtures, TheMergedTopCellTakesTheBottomBorderOfTheLastCell) {
  FixtureProbe probe(9000);
  probe.Read("tbl", "",
             Grid({1000, 1000}) + Tr(Tc("a", kRestart + Border("bottom", 12)) + Tc("b")) +
                 Tr(Tc("a'", kContinue + Border("bottom", 24)) + Tc("b'")));
  const HostImageBuilder& builder = probe.builder();
  ASSERT_FALSE(builder.m_tableCells.empty());
  // Cell 0 is the merged top cell, as the outer row comes before the rows nested in it.
  const CellPropsKey& key = builder.m_cellProps.at(builder.m_tableCells[0].props - 1u);
  EXPECT_EQ(key.borderWidths[kMarginBottom], 60);
  EXPECT_EQ(CheckTableRecords(builder), "");
}

TEST(TableFixtures, NestedTables) {
  const std::string xy = Tr(Tc("x") + Tc("y"));
  std::string five;
  std::string five_bordered;
  // Both rows carry the same five cells. They differ in the side borders, which decide whether the
  // cells can be narrowed.
  for (int i = 1; i <= 5; ++i) {
    five += Tc(std::to_string(i));
    five_bordered += Tc(std::to_string(i),
                        "<w:tcBorders><w:left w:val=\"single\" w:sz=\"96\"/>"
                        "<w:right w:val=\"single\" w:sz=\"96\"/></w:tcBorders>");
  }
  // The indent of 2500 alone exceeds the 1784 twips available in the holding cell, so scaling the
  // columns cannot make the table fit.
  const std::string indented_five =
      TblPr(Width("tblInd", 2500)) + Grid({600, 600, 600, 600, 600}) + Tr(five);
  // Two columns share 1784 as 892 each. In the narrowed case 1216 / 5 is 243 in whole numbers,
  // plus 1 makes 244, and 600 - 244 leaves 356. Without the added 1 the five cells would take 5 *
  // 357 = 1785, one twip too many.
  RunFixtures({
      {"two deep", Grid({4000}) + Tr(TcWithTable(Grid({1000, 1000}) + xy)) + Tr(Tc("z")),
       "x/y/@0+4000#1\n.x/@0+1000#1 | y/@1000+1000#1\nz/@0+4000#1\n"},
      {"three deep",
       Grid({6000}) + Tr(TcWithTable(Grid({3000}) + Tr(TcWithTable(Grid({1000}) + Tr(Tc("q")))))),
       "q/@0+6000#1\n.q/@0+3000#1\n..q/@0+1000#1\n"},
      {"a nested table nested in row 2 comes between rows 2 and 3",
       Grid({4000}) + Tr(Tc("r")) + Tr(TcWithTable(Grid({1000, 1000}) + xy)) + Tr(Tc("z")),
       "r/@0+4000#1\nx/y/@0+4000#1\n.x/@0+1000#1 | y/@1000+1000#1\nz/@0+4000#1\n"},
      // The holding cell's margins (108 each side) leave 1784 twips.
      {"scaled into its cell", Grid({2000}) + Tr(TcWithTable(Grid({3000, 3000}) + xy)),
       "x/y/@0+2000#1\n.x/@0+892#1 | y/@892+892#1\n"},
      // Its indent leaves no room to scale: the margins go, then each cell
      // gives up (3000 - 1784) / 5 + 1.
      {"narrowed when its indent leaves no room", Grid({2000}) + Tr(TcWithTable(indented_five)),
       "1/2/3/4/5/@0+2000#1\n"
       ".1/@0+356#2 | 2/@356+356#2 | 3/@712+356#2 | 4/@1068+356#2 | 5/@1424+356#2\n"},
  });
  // Cells whose borders leave nothing to give up cannot be narrowed.
  FixtureProbe probe(9000);
  // A border of size 96 is 240 twips, so two of them take 480 of a cell's 600 and leave 120, less
  // than the 244 each cell would have to give up.
  const std::string bordered =
      TblPr(Width("tblInd", 2500)) + Grid({600, 600, 600, 600, 600}) + Tr(five_bordered);
  EXPECT_EQ(CodeOf([&] { probe.Read("tbl", "", Grid({2000}) + Tr(TcWithTable(bordered))); }), 9);
}

// Reading the same table twice through one probe must find the existing format keys again.
TEST(TableFixtures, TablesOfOneStoryShareTheirDocumentKeys) {
  FixtureProbe probe(9000);
  const std::string table = Grid({1000}) + Tr(Tc("a", Border("left", 8))) + Tr(Tc("b"));
  probe.Read("tbl", "", table);
  probe.Read("tbl", "", table);
  const HostImageBuilder& builder = probe.builder();
  ASSERT_EQ(builder.m_tableCells.size(), 4u);
  // One key for the bordered cell and one for the plain one. Keys kept per table would make four.
  EXPECT_EQ(builder.m_cellProps.size(), 2u);
  // Cells 0 and 2 are the two copies of a, cells 1 and 3 those of b.
  EXPECT_EQ(builder.m_tableCells[0].props, builder.m_tableCells[2].props);
  EXPECT_EQ(builder.m_tableCells[1].props, builder.m_tableCells[3].props);
}

}  // namespace

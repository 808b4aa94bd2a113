// Table style formatting: the cell condition masks of vertical banding,
// first and last columns and corners, the layering of conditional formats,
// and the replay of captured table, row and cell streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/formatting/property_tokens.h"
#include "import/tables/table_probe.h"
#include "support/cf_error_code.h"

namespace {

namespace key = property_key;
using M = TableConditionMask;

// A shading group whose fill is `fill`.
PropertyTokenStream FillShading(int32_t fill) {
  // The group names only the fill and leaves the shading pattern out.
  return {key::kShading, key::kFill, fill, kPropertyGroupEnd};
}

// The cell masks of one row of `cells` cells, with `look` and column band
// size `band_size`, under a style with `style` (its union mask from its
// conditional tcPr lists).
std::vector<uint32_t> CellMasks(TableProbe& probe, int cells, uint32_t look, int32_t band_size,
                                const StyleRecord* style) {
  // Stands in for the outline that the first pass records. It is the only place where the cell
  // count is given, and the last column can only be recognised through it, as each mask is read
  // before the later cells begin. It must be there before the table begins.
  probe.tableImport().tableOutlines.push_back(TableOutline{});
  TableOutline& outline = probe.tableImport().tableOutlines.back();
  outline.rowCount = 1;
  outline.rowRuns = {{1, 1, cells}};
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  // The style comes before the row and its cells because the masks depend on it: an edge column
  // leaves the banding only if the style formats it. A null style tests the look bits alone.
  if (style != nullptr) table.SetTableStyle(probe.AddTableStyle(WTEXT("T"), *style));
  // Rows without horizontal bands: the cell masks show what cells add.
  table.m_tableProps.look = look | kLookNoHBand;
  table.m_tableProps.colBandSize = band_size;
  table.BeginRow(0);
  std::vector<uint32_t> masks;
  for (int i = 0; i < cells; ++i) {
    table.BeginCell(static_cast<uint32_t>(i));
    // The mask is read while the cell is open, as BeginCell works it out and m_cellPropSet
    // describes the current cell only.
    masks.push_back(table.m_cellPropSet.cnf);
    table.EndCell(static_cast<uint32_t>(i + 1));
  }
  // The row and the table stay open, so callers can go on reading probe.current() or begin further
  // cells.
  return masks;
}

// A style whose conditions `conditions` each have a cell list.
StyleRecord StyleWithCellConditions(std::initializer_list<TableCondition> conditions) {
  StyleRecord style;
  for (TableCondition condition : conditions) {
    style.unionMask |= TableConditionBit(condition);
    style.tcPrMask |= TableConditionBit(condition);
    // The fill is the condition's index + 1, so a cell's colour tells which condition won.
    style.ConditionalList(StylePropertyKind::TcPr, condition) =
        FillShading(static_cast<int32_t>(condition) + 1);
  }
  return style;
}

TEST(TableStyleFormatsTest, CellsBandAndStyledColumnsLeaveTheBanding) {
  const StyleRecord first_col = StyleWithCellConditions({TableCondition::FirstCol});
  const StyleRecord last_col = StyleWithCellConditions({TableCondition::LastCol});
  const StyleRecord both_cols =
      StyleWithCellConditions({TableCondition::FirstCol, TableCondition::LastCol});
  struct Case {
    const char* name;
    int cells;
    uint32_t look;
    int32_t bandSize;
    const StyleRecord* style;
    std::vector<uint32_t> masks;
  };
  // The only row of a table is both its first and its last, so with both looks on each cell
  // carries both bits.
  const uint32_t rows = M::kFirstRow | M::kLastRow;
  // With a styled first column and band size 2, cell 1 has no band and the count starts at cell 2:
  // cells 2 and 3 are band 1, cell 4 is band 2. Without a style for it, the first column keeps its
  // band and uses up a place, so with size 1 the next cell is already band 2. A corner needs both
  // its row's look and a styled column.
  const Case cases[] = {
      {"band size 1", 3, 0, 1, nullptr, {M::kBand1Vert, M::kBand2Vert, M::kBand1Vert}},
      {"band size 2",
       5,
       0,
       2,
       nullptr,
       {M::kBand1Vert, M::kBand1Vert, M::kBand2Vert, M::kBand2Vert, M::kBand1Vert}},
      {"styled first column restarts the count",
       4,
       kLookFirstColumn,
       2,
       &first_col,
       {M::kFirstCol, M::kBand1Vert, M::kBand1Vert, M::kBand2Vert}},
      {"first column look without a style keeps its band",
       2,
       kLookFirstColumn,
       1,
       nullptr,
       {M::kFirstCol | M::kBand1Vert, M::kBand2Vert}},
      {"styled last column", 2, kLookLastColumn, 1, &last_col, {M::kBand1Vert, M::kLastCol}},
      {"noVBand", 3, kLookNoVBand, 1, nullptr, {0, 0, 0}},
      // A one-row table with first and last row looks: the corners.
      {"a single styled first-column cell takes both left corners",
       1,
       kLookFirstRow | kLookLastRow | kLookFirstColumn | kLookNoHBand,
       1,
       &first_col,
       {rows | M::kFirstCol | M::kNwCell | M::kSwCell}},
      {"the four corners of a one-row table",
       2,
       kLookFirstRow | kLookLastRow | kLookFirstColumn | kLookLastColumn,
       1,
       &both_cols,
       {rows | M::kFirstCol | M::kNwCell | M::kSwCell,
        rows | M::kLastCol | M::kNeCell | M::kSeCell}},
      {"corners only for a styled column",
       2,
       kLookFirstRow | kLookFirstColumn | kLookLastColumn,
       1,
       &last_col,
       {M::kFirstRow | M::kFirstCol | M::kBand1Vert, M::kFirstRow | M::kLastCol | M::kNeCell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new probe for each case, since outlines, styles and the open table would carry over.
    TableProbe probe;
    EXPECT_EQ(CellMasks(probe, c.cells, c.look, c.bandSize, c.style), c.masks);
  }
}

TEST(TableStyleFormatsTest, NoVBandLeavesTheColumnCounterAlone) {
  TableProbe probe;
  // Two cells in a band of 3 leave the count at 2, in the middle of a band, so any further step
  // would show as a change.
  CellMasks(probe, 2, 0, 3, nullptr);
  TableState& table = probe.current();
  EXPECT_EQ(table.m_columnBandCount, 2);
  // The look is changed on the open row, which is where the next cell takes it from.
  table.m_rowProps.look = kLookNoVBand;
  table.BeginCell(2);
  EXPECT_EQ(table.m_columnBandCount, 2);
  // The cell still records the position it found, even though it belongs to no band.
  EXPECT_EQ(table.m_cellPropSet.colBandPosition, 2);
}

TEST(TableStyleFormatsTest, LaterConditionsOverrideEarlierOnes) {
  // band1Vert and firstCol both shade the first cell: firstCol comes later.
  const StyleRecord style =
      StyleWithCellConditions({TableCondition::Band1Vert, TableCondition::FirstCol});
  TableProbe probe;
  CellMasks(probe, 1, kLookFirstColumn, 1, &style);
  const TableState& table = probe.current();
  // EndCell has moved the cell to m_rowCellList, so it is read from there. The expected fill is 5
  // for firstCol, where band1Vert would have left 2.
  EXPECT_EQ(table.m_rowCellList.at(0).shading.fill,
            static_cast<uint32_t>(TableCondition::FirstCol) + 1);
}

TEST(TableStyleFormatsTest, ConditionalBordersGoToTheirConditionsSet) {
  StyleRecord style;
  style.unionMask = style.tcPrMask = M::kBand1Vert;
  // The side group sits inside the borders group, so two end tokens close them. Only a size is
  // given, to show what happens to the style.
  style.ConditionalList(StylePropertyKind::TcPr, TableCondition::Band1Vert) = {
      key::kCellBorders, key::kSideInsideV, key::kBorderSize, 12,
      kPropertyGroupEnd, kPropertyGroupEnd};
  TableProbe probe;
  CellMasks(probe, 1, 0, 1, &style);
  const CellPropertySet& cell = probe.current().m_rowCellList.at(0);
  // Each condition has its own border set in the cell, indexed by the condition, so borders from
  // different conditions stay apart.
  const BorderSet& set = cell.styleBorders[static_cast<size_t>(TableCondition::Band1Vert)];
  EXPECT_EQ(set[kInsideVertical].size, 12);
  // Naming a side without a style turns it from unset to none, while the top side, which the
  // stream never mentions, stays unset.
  EXPECT_EQ(set[kInsideVertical].style, kBorderNone);
  EXPECT_EQ(set[kSideTop].style, kBorderUnset);
  // The mask records which conditions have put borders into their sets.
  EXPECT_EQ(cell.appliedBorderMask, M::kBand1Vert);
}

TEST(TableStyleFormatsTest, TheStyleOwnAndWholeTableStreamsApplyAtTheStyle) {
  StyleRecord style;
  // The style's own table stream gives the band size and width, and the whole-table list below
  // gives the justification, so each assertion points to one source.
  style.tblPrList = {key::kRowBandSize, 2,    key::kTableWidth, key::kWidthType, kWidthPct,
                     key::kWidth,       2500, kPropertyGroupEnd};
  style.tblPrMask = M::kWholeTable;
  style.ConditionalList(StylePropertyKind::TblPr, TableCondition::WholeTable) = {
      key::kJustification, kJustifyRight};
  style.tcPrList = {key::kCellBorders, key::kSideTop,    key::kBorderStyle, 1,
                    kPropertyGroupEnd, kPropertyGroupEnd};
  style.runProperties.size = 30;
  TableProbe probe;
  // The width is resolved when the style is set, so the text width must be known by then: 2500
  // fiftieths of a percent are 50 percent, and half of 8000 is 4000.
  probe.storyState().textWidth = 8000;
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  table.SetTableStyle(probe.AddTableStyle(WTEXT("T"), style));
  EXPECT_EQ(table.m_tableProps.rowBandSize, 2);
  EXPECT_EQ(table.m_tableProps.width, 4000);
  EXPECT_EQ(table.m_tableProps.jc, kJustifyRight);
  // No row or cell has begun yet. The style's own borders go into a set of their own, separate
  // from those of the conditions.
  EXPECT_EQ(table.m_cellPropSet.styleBorders[CellPropertySet::kStyleBorderSet][kSideTop].style, 1);
  EXPECT_EQ(probe.formatting().currentRun.size, 30);
}

TEST(TableStyleFormatsTest, StyleIndexesOutsideTheListFailAndOtherStylesAreIgnored) {
  TableProbe probe;
  StyleRecord paragraph_style;
  paragraph_style.type = StyleType::Paragraph;
  // Added directly, because AddTableStyle would turn the type into a table style.
  probe.styleState().styles.push_back(paragraph_style);
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  // Style indexes start at 1 and 0 means no style. Index 1 is the paragraph style, which is passed
  // over without an error and leaves the table unstyled. Index 2 lies past the end of the list and
  // fails the import.
  table.SetTableStyle(1);
  EXPECT_EQ(table.m_tableProps.styleIndex, 0u);
  EXPECT_EQ(table.m_style, nullptr);
  EXPECT_EQ(CodeOf([&] { table.SetTableStyle(2); }), static_cast<int32_t>(FilterError::Internal));
}

TEST(TableStyleFormatsTest, ReplaysApplyTheirStreamsUpToAnUnknownToken) {
  TableProbe probe;
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  table.BeginRow(0);
  // An exact height is stored as a negative number, so 400 becomes -400. The negative gridBefore
  // is raised to 0, and the stream goes on to cantSplit after it.
  table.ReplayTrPr({key::kRowHeight, key::kHeightRule, kHeightExact, key::kVal, 400,
                    kPropertyGroupEnd, key::kGridBefore, -3, key::kCantSplit, 1});
  EXPECT_EQ(table.m_rowProps.height, -400);
  EXPECT_EQ(table.m_rowProps.gridBefore, 0);
  EXPECT_EQ(table.m_rowProps.cantSplit, 1);
  // Without a rule the height is stored as positive, so the exact rule of the earlier replay does
  // not linger.
  table.ReplayTrPr({key::kRowHeight, key::kVal, 300, kPropertyGroupEnd});
  EXPECT_EQ(table.m_rowProps.height, 300);
  // The unknown token (a paragraph key) ends the stream: the jc after it
  // is not applied.
  table.ReplayTblPr(
      {key::kColumnBandSize, 0, key::kKeepNext, 1, key::kJustification, kJustifyCenter});
  // A band size of 0 is raised to 1, so a band always covers at least one column.
  EXPECT_EQ(table.m_tableProps.colBandSize, 1);
  EXPECT_EQ(table.m_tableProps.jc, kJustifyLeft);
  table.BeginCell(0);
  // The false result comes with the whole stream applied, including the merge tokens at its end.
  // The second argument names the border set that the stream's borders would go to.
  EXPECT_FALSE(table.ReplayTcPr(
      {key::kCellWidth, key::kWidthType, kWidthNil, kPropertyGroupEnd, key::kGridSpan, 0,
       key::kVerticalMerge, kMergeRestart, key::kHorizontalMerge, kMergeContinue},
      CellPropertySet::kStyleBorderSet));
  const CellPropertySet& cell = table.m_cellPropSet;
  // A width of type nil leaves the width as if none had been given, and the span of 0 becomes 1.
  EXPECT_EQ(cell.widthSpec, WidthSpec{});
  EXPECT_EQ(cell.gridSpan, 1);
  // The vertical and horizontal merge states are separate bits, so a cell can start one merge
  // while continuing the other.
  EXPECT_EQ(cell.mergeFlags, kVMergeStart | kHMergeContinue);
}

}  // namespace

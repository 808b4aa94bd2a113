// Row completion: border resolution through the style's sets and the
// applied conditions, the first cell's margin, and the feature bits that
// gate the cell key's row fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/tables/table_probe.h"

namespace {

// A thick border `size` eighths of a point wide: 5 x size twips.
BorderSpec Thick(int32_t size) { return BorderSpec{kBorderThick, size, 0}; }

using Edit = std::function<void(TableState&, std::vector<CellPropertySet>&)>;

// The keys of a row of `cells` cells, finished after `edit` changed the
// table and the cells' finished property sets.
std::vector<CellPropsKey> FinishedKeys(TableProbe& probe, int cells, const Edit& edit) {
  // Drives one table through the calls an import makes, in their required order. `edit` runs after
  // EndRow, when the finished property sets exist, and before FinishRow, which turns them into
  // keys; at any other point its changes would be missing or come too late.
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  table.BeginRow(0);
  for (int i = 0; i < cells; ++i) {
    // Every cell covers one text position: cell 0 runs from 0 to 1, cell 1 from 1 to 2.
    table.BeginCell(static_cast<uint32_t>(i));
    table.EndCell(static_cast<uint32_t>(i + 1));
  }
  table.EndRow(static_cast<uint32_t>(cells));
  edit(table, table.m_rowCellList);
  table.FinishRow();
  std::vector<CellPropsKey> keys;
  for (const TableCell& cell : table.m_rows.back().cells) {
    // Cell keys count from 1, hence the subtraction; `at` throws if a cell was left without a key.
    keys.push_back(probe.tables().m_keys.at(cell.key - 1u));
  }
  return keys;
}

TEST(RowCompletion, BordersComeFromOwnStyleAndConditionSets) {
  // The style's own borders and those of its conditions share one array: kSet12 picks the
  // unconditional set, and a TableCondition value picks the set of that condition.
  constexpr size_t kSet12 = CellPropertySet::kStyleBorderSet;
  const auto band1_vert = static_cast<size_t>(TableCondition::Band1Vert);
  const auto band1_horz = static_cast<size_t>(TableCondition::Band1Horz);
  const auto first_col = static_cast<size_t>(TableCondition::FirstCol);
  struct Case {
    const char* name;
    Edit edit;
    size_t cell;
    size_t side;  // of the key: kMarginLeft, kMarginTop, ...
    int16_t width;
  };
  // The sizes differ within a case so that the width tells which border was chosen: 4 gives 20
  // twips, 8 gives 40 and 12 gives 60.
  const Case cases[] = {
      {"the cell's own border wins",
       [](TableState&, std::vector<CellPropertySet>& c) {
         c[0].ownBorders[kSideLeft] = Thick(4);
         c[0].styleBorders[kSet12][kSideLeft] = Thick(8);
       },
       0, kMarginLeft, 20},
      {"a first cell takes the style's left side",
       [](TableState&, std::vector<CellPropertySet>& c) {
         // All cells get the same two borders here and in the next case; only the cell that is
         // looked at differs, so its place in the row decides between 40 and 60.
         for (CellPropertySet& s : c) {
           s.styleBorders[kSet12][kSideLeft] = Thick(8);
           s.styleBorders[kSet12][kInsideVertical] = Thick(12);
         }
       },
       0, kMarginLeft, 40},
      {"a later cell takes the style's insideV",
       [](TableState&, std::vector<CellPropertySet>& c) {
         for (CellPropertySet& s : c) {
           s.styleBorders[kSet12][kSideLeft] = Thick(8);
           s.styleBorders[kSet12][kInsideVertical] = Thick(12);
         }
       },
       1, kMarginLeft, 60},
      {"a vertical band's left side at the first column of the band",
       [=](TableState&, std::vector<CellPropertySet>& c) {
         c[1].appliedBorderMask = TableConditionMask::kBand1Vert;
         c[1].styleBorders[band1_vert][kSideLeft] = Thick(4);
         c[1].colBandPosition = 1;
       },
       1, kMarginLeft, 20},
      {"but not further into the band",
       [=](TableState&, std::vector<CellPropertySet>& c) {
         c[1].appliedBorderMask = TableConditionMask::kBand1Vert;
         c[1].styleBorders[band1_vert][kSideLeft] = Thick(4);
         // The band sets no inside line, so from its second column on nothing is left to draw and
         // the width is 0.
         c[1].colBandPosition = 2;
       },
       1, kMarginLeft, 0},
      {"a later condition overrides an earlier one",
       [=](TableState&, std::vector<CellPropertySet>& c) {
         // Both conditions apply to the cell and both set the left side; the first column's 40
         // replaces the band's 20.
         c[0].appliedBorderMask = TableConditionMask::kBand1Vert | TableConditionMask::kFirstCol;
         c[0].styleBorders[band1_vert][kSideLeft] = Thick(4);
         c[0].styleBorders[first_col][kSideLeft] = Thick(8);
       },
       0, kMarginLeft, 40},
      {"a vertical band's nil leaves the inside line of a later row",
       [=](TableState& t, std::vector<CellPropertySet>& c) {
         // The table has a single row, which counts as the first. Clearing the flag makes it
         // resolve as a later row, whose top edge is an inside line.
         t.m_currentRow->flags &= ~static_cast<uint32_t>(kRowFirst);
         c[0].styleBorders[kSet12][kInsideHorizontal] = Thick(4);
         c[0].appliedBorderMask = TableConditionMask::kBand1Vert;
         // Nil in the band does not erase the style's line: the 20 from kSet12 remains.
         c[0].styleBorders[band1_vert][kInsideHorizontal] = BorderSpec{kBorderNil, 0, 0};
       },
       0, kMarginTop, 20},
      {"a horizontal band's top on the band's first row",
       [=](TableState& t, std::vector<CellPropertySet>& c) {
         t.m_currentRow->flags &= ~static_cast<uint32_t>(kRowFirst);
         // A count of 1 places the row at the start of its band, so the band's top of 40 is used
         // and not its inside line of 20.
         t.m_rowBandCount = 1;
         c[0].appliedBorderMask = TableConditionMask::kBand1Horz;
         c[0].styleBorders[band1_horz][kSideTop] = Thick(8);
         c[0].styleBorders[band1_horz][kInsideHorizontal] = Thick(4);
       },
       0, kMarginTop, 40},
      {"and its insideH further into the band",
       [=](TableState& t, std::vector<CellPropertySet>& c) {
         t.m_currentRow->flags &= ~static_cast<uint32_t>(kRowFirst);
         // The second row of a band three rows high lies inside the band, so its upper edge is the
         // inside line.
         t.m_rowBandCount = 2;
         t.m_rowProps.rowBandSize = 3;
         c[0].appliedBorderMask = TableConditionMask::kBand1Horz;
         c[0].styleBorders[band1_horz][kSideTop] = Thick(8);
         c[0].styleBorders[band1_horz][kInsideHorizontal] = Thick(4);
       },
       0, kMarginTop, 20},
      {"a cell that continues a vertical merge has no top border",
       [](TableState& t, std::vector<CellPropertySet>& c) {
         t.m_currentRow->flags &= ~static_cast<uint32_t>(kRowFirst);
         // The merge outranks even the cell's own border, which would otherwise give 40. The row
         // is made a later one, since a continuation needs a row above it.
         t.m_currentRow->cells[0].flags |= kVMergeContinue;
         c[0].ownBorders[kSideTop] = Thick(8);
       },
       0, kMarginTop, 0},
      {"a cell that starts one has no bottom border",
       [](TableState& t, std::vector<CellPropertySet>& c) {
         t.m_currentRow->cells[0].flags |= kVMergeStart;
         c[0].ownBorders[kSideBottom] = Thick(8);
       },
       0, kMarginBottom, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableProbe probe;
    // Three cells, so that cell 1 is neither the first nor the last of its row. Each case has a
    // new probe, because keys and table state would carry over.
    const std::vector<CellPropsKey> keys = FinishedKeys(probe, 3, c.edit);
    EXPECT_EQ(keys.at(c.cell).borderWidths[c.side], c.width);
  }
}

TEST(RowCompletion, FirstCellMarginMovesTheTableLeft) {
  struct Case {
    bool halfBorder;
    int32_t margin;  // of the first cell, kTableValueUnset for none
    int32_t firstMargin;
    int32_t indent;
    int16_t keyMargin;
  };
  // A 60-twip left border on the first cell.
  for (const Case& c : {Case{true, kTableValueUnset, 30, -30, 0},
                        Case{false, kTableValueUnset, 0, 0, 0}, Case{true, 100, 100, -100, 40}}) {
    SCOPED_TRACE(testing::Message() << c.halfBorder << " " << c.margin);
    TableProbe probe;
    // Has to be set before the row is finished, since the margin is worked out then.
    probe.tableImport().halfBorderCellMargin = c.halfBorder;
    const std::vector<CellPropsKey> keys =
        FinishedKeys(probe, 1, [&](TableState&, std::vector<CellPropertySet>& cells) {
          // Size 12 gives the 60 twips. Half of that, 30, becomes the first cell's margin when
          // none is set and the option is on, and the row moves left by the same amount. A margin
          // of 100 is used as it is, and the key then holds 40, which is 100 less the border's 60.
          cells[0].ownBorders[kSideLeft] = Thick(12);
          cells[0].margins[kMarginLeft] = c.margin;
        });
    const TableState& table = probe.root();
    EXPECT_EQ(table.m_savedTableProps.firstCellLeftMargin, c.firstMargin);
    EXPECT_EQ(table.m_rows[0].indent, c.indent);
    EXPECT_EQ(keys[0].margins[kMarginLeft], c.keyMargin);
  }
}

TEST(RowCompletion, FeatureBitsGateAlignmentRowBreakAndHeight) {
  // The same row is finished with no feature bits and with 0x5, so the edits below must reach the
  // key in the second pass only.
  for (uint32_t features : {0u, 0x5u}) {
    SCOPED_TRACE(features);
    TableProbe probe;
    probe.builderState().featureMask = features;
    const std::vector<CellPropsKey> keys =
        FinishedKeys(probe, 1, [](TableState& t, std::vector<CellPropertySet>& cells) {
          cells[0].vAlign = kCellAlignBottom;
          t.m_rowProps.cantSplit = 1;
          // The key holds the height without its sign: -400 becomes 400.
          t.m_rowProps.height = -400;
        });
    // With the features off, all three fields stay 0 although the table and the cell carry values
    // for them.
    EXPECT_EQ(keys[0].verticalAlignment, features != 0 ? 2 : 0);
    EXPECT_EQ(keys[0].rowFlags, features != 0 ? 2 : 0);
    EXPECT_EQ(keys[0].rowHeight, features != 0 ? 400 : 0);
  }
}

}  // namespace

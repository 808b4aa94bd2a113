// The table tree following deletions from the builder's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/tables/table_invariants.h"
#include "import/tables/table_test_support.h"

namespace {

using table_test::Cell;
using table_test::CellsOf;
using table_test::CheckTableTree;
using table_test::Row;
using table_test::TreeHarness;
using Cells = std::vector<std::vector<int64_t>>;

TEST(TableTextEdits, CharacterAfterNestedTableInOpenCellMovesNothing) {
  // Root open; its second cell (from 5) is open and holds a finished table
  // 6..9; the character 10 after it goes.
  TreeHarness h;
  // An end of 0 means still open, for the root as for its second cell.
  TableState& root = h.Root(1, 0, {Row({Cell(1, 4), Cell(5, 0)})});
  TableState& inner = h.Nest(root, 0, 1, 6, 9, {Row({Cell(6, 9)})});
  // Position 10 lies behind the nested table's end at 9 but inside the open cell. The open ends
  // have to stay 0, since lowering them would give a false position.
  h.builder.m_tables.OnTextRangeDeleted(10, 10);
  EXPECT_EQ(CellsOf(root, 0), (Cells{{1, 4, 0, 0}, {5, 0, 0, 0}}));
  EXPECT_EQ(root.m_end, 0u);
  EXPECT_EQ(inner.m_start, 6u);
  EXPECT_EQ(inner.m_end, 9u);
  EXPECT_EQ(CellsOf(inner, 0), (Cells{{6, 9, 0, 0}}));
}

TEST(TableTextEdits, RangeBeforeTheTreeShiftsEveryPosition) {
  TreeHarness h;
  TableState& root = h.Root(10, 20, {Row({Cell(10, 14), Cell(15, 20)})});
  TableState& inner = h.Nest(root, 0, 1, 16, 19, {Row({Cell(16, 19)})});
  // Three characters go, so each position drops by 3: the root's 10..20 becomes 7..17 and the
  // nested 16..19 becomes 13..16.
  h.builder.m_tables.OnTextRangeDeleted(2, 4);
  EXPECT_EQ(root.m_start, 7u);
  EXPECT_EQ(root.m_end, 17u);
  EXPECT_EQ(CellsOf(root, 0), (Cells{{7, 11, 0, 0}, {12, 17, 0, 0}}));
  EXPECT_EQ(inner.m_start, 13u);
  EXPECT_EQ(CellsOf(inner, 0), (Cells{{13, 16, 0, 0}}));
  EXPECT_EQ(CheckTableTree(root, 17), "");
}

TEST(TableTextEdits, RangeCoveringTheRootResetsAndOneAfterItChangesNothing) {
  TreeHarness h;
  h.Root(5, 9, {Row({Cell(5, 9)})});
  h.builder.m_tables.OnTextRangeDeleted(10, 12);
  ASSERT_NE(h.builder.m_tables.m_root, nullptr);
  EXPECT_EQ(CellsOf(h.root(), 0), (Cells{{5, 9, 0, 0}}));
  // The range equals the root's whole span, so no table is left and the builder drops the root,
  // the keys and the depth together.
  h.builder.m_tables.OnTextRangeDeleted(5, 9);
  EXPECT_EQ(h.builder.m_tables.m_root, nullptr);
  EXPECT_TRUE(h.builder.m_tables.m_keys.empty());
  EXPECT_EQ(h.builder.m_tables.m_depth, 0);
}

TEST(TableTextEdits, CoveredCellGoesAndLaterCellsCloseUp) {
  TreeHarness h;
  TableState& root = h.Root(1, 12,
                            {Row({Cell(1, 3, 0, 100), Cell(4, 6, 100, 200), Cell(7, 9, 300, 150)}),
                             Row({Cell(10, 12, 0, 450)})});
  // The third cell takes over both the text position and the left edge of the removed one: 7..9
  // becomes 4..6 and left 300 becomes 100, while its width stays 150. The second row only moves in
  // the text; its width of 450 is not recomputed.
  h.builder.m_tables.OnTextRangeDeleted(4, 6);
  EXPECT_EQ(CellsOf(root, 0), (Cells{{1, 3, 0, 100}, {4, 6, 100, 150}}));
  EXPECT_EQ(CellsOf(root, 1), (Cells{{7, 9, 0, 450}}));
  EXPECT_EQ(root.m_end, 9u);
  EXPECT_EQ(CheckTableTree(root, 9), "");
}

TEST(TableTextEdits, CoveredRowGoesAndTheNextRowIsExaminedInItsPlace) {
  TreeHarness h;
  TableState& root = h.Root(
      1, 15, {Row({Cell(1, 3), Cell(4, 6)}), Row({Cell(7, 9), Cell(10, 12)}), Row({Cell(13, 15)})});
  // The range is exactly the second row, six characters. Once that row is erased, the old third
  // row stands at index 1 and still needs its shift from 13..15 to 7..9, so a walk that stepped on
  // after erasing would miss it.
  h.builder.m_tables.OnTextRangeDeleted(7, 12);
  ASSERT_EQ(root.m_rows.size(), 2u);
  EXPECT_EQ(CellsOf(root, 1), (Cells{{7, 9, 0, 0}}));
  // A cell that holds the range shrinks; a row without cells is passed over.
  root.m_rows.insert(root.m_rows.begin(), Row({}));
  // The empty row now has index 0, so the cells checked below are in row 1. The cell 1..3 loses
  // one character and becomes 1..2, and the last row ends at 8.
  h.builder.m_tables.OnTextRangeDeleted(2, 2);
  EXPECT_EQ(CellsOf(root, 1), (Cells{{1, 2, 0, 0}, {3, 5, 0, 0}}));
  EXPECT_EQ(CheckTableTree(root, 8), "");
}

TEST(TableTextEdits, CoveredNestedTableGoesAndTheOthersAreAttachedAgain) {
  TreeHarness h;
  TableState& root = h.Root(1, 20, {Row({Cell(1, 10), Cell(11, 20)})});
  h.Nest(root, 0, 0, 2, 5, {Row({Cell(2, 5)})});
  h.Nest(root, 0, 1, 12, 15, {Row({Cell(12, 15)})});
  // The first nested table is covered but its cell 1..10 survives as 1..6. The second table moves
  // from 12 to 8, and its cell from 11..20 to 7..16.
  h.builder.m_tables.OnTextRangeDeleted(2, 5);
  ASSERT_EQ(root.m_nested.size(), 1u);
  const TableState& kept = *root.m_nested[0];
  EXPECT_EQ(kept.m_start, 8u);
  EXPECT_EQ(kept.m_parentRow, 0u);
  EXPECT_EQ(kept.m_parentCell, 1u);
  // The flag has to be cleared here as well as set on the other cell, because the first cell no
  // longer holds a table.
  EXPECT_EQ(root.m_rows[0].cells[0].flags & kHoldsNested, 0u);
  EXPECT_NE(root.m_rows[0].cells[1].flags & kHoldsNested, 0u);
  EXPECT_EQ(CheckTableTree(root, 16), "");
}

TEST(TableTextEdits, TablesInsideOpenTablesFollowTheirOwnDeletions) {
  // An hMerge in a table two levels down, while both tables above it are
  // still open: the merged table's later cells move down.
  TreeHarness h;
  TableState& root = h.Root(1, 0, {Row({Cell(1, 0)})});
  TableState& middle = h.Nest(root, 0, 0, 1, 0, {Row({Cell(1, 0)})});
  TableState& inner =
      h.Nest(middle, 0, 0, 1, 9, {Row({Cell(1, 3), Cell(7, 9)}), Row({Cell(10, 12)})});
  // Nest was given the end of the first row; the table has to reach 12 to cover its second row.
  inner.m_end = 12;
  // The range 4..6 falls in the gap between the two cells, so no cell shrinks and later positions
  // drop by 3.
  h.builder.m_tables.OnTextRangeDeleted(4, 6);
  EXPECT_EQ(CellsOf(inner, 0), (Cells{{1, 3, 0, 0}, {4, 6, 0, 0}}));
  EXPECT_EQ(CellsOf(inner, 1), (Cells{{7, 9, 0, 0}}));
  EXPECT_EQ(inner.m_end, 9u);
  EXPECT_EQ(middle.m_end, 0u);
}

}  // namespace

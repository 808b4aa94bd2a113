// Grid regularisation on a tree built by hand: the rebuilt row, the new
// column tables and the nested tables they take over keep the tree's
// invariants, and the text follows the columns.
#include <gtest/gtest.h>

#include "import/tables/table_invariants.h"
#include "import/tables/table_test_support.h"

namespace {

using table_test::Cell;
using table_test::CheckBuilderInvariants;
using table_test::CheckTableTree;
using table_test::Row;
using table_test::TreeHarness;

TEST(GridRegularisation, ColumnTablesTakeOverTheirCellsAndNestedTables) {
  // b | a (restart) | c holding a nested table x; then b' | e (continues) | c'.
  TreeHarness h;
  h.AddText(WTEXT("b\na\nc\nx\nB\ne\nC\n"));
  TableState& t = h.Root(
      1, 14,
      {Row({Cell(1, 2, 0, 1000), Cell(3, 4, 1000, 1000, kVMergeStart), Cell(5, 8, 2000, 1000)}),
       Row({Cell(9, 10, 0, 1000), Cell(11, 12, 1000, 1000, kVMergeContinue),
            Cell(13, 14, 2000, 1000)})});
  h.Nest(t, 0, 2, 7, 8, {Row({Cell(7, 8, 0, 500)})});
  t.RegularizeGrid();

  EXPECT_EQ(h.builder.m_text, WideString(WTEXT("b\nB\na\nc\nx\nC\n")));
  ASSERT_EQ(t.m_rows.size(), 1u);
  ASSERT_EQ(t.m_rows[0].cells.size(), 3u);
  ASSERT_EQ(t.m_nested.size(), 2u);
  const TableState& left = *t.m_nested[0];
  const TableState& right = *t.m_nested[1];
  EXPECT_EQ(left.m_rows.size(), 2u);
  EXPECT_EQ(right.m_parentCell, 2u);
  // The nested table x now lives in the right column's first row.
  ASSERT_EQ(right.m_nested.size(), 1u);
  EXPECT_EQ(right.m_nested[0]->m_parent, &right);
  EXPECT_EQ(right.m_nested[0]->m_start, 9u);
  EXPECT_EQ(CheckTableTree(t, h.builder.TextLength()), "");
  EXPECT_EQ(CheckBuilderInvariants(h.builder), "");
}

TEST(GridRegularisation, APlainColumnWithoutCellsGivesAnEmptyCell) {
  // a (restart) | b | c (restart), then a' | b' | c' (both continue). b has
  // no width and shares its edge with c: the merge deletes c', not b', and
  // b's column, which takes no cell of any row, becomes an empty cell with
  // a table without rows.
  TreeHarness h;
  h.AddText(WTEXT("a\nb\nc\nA\nB\nC\n"));
  TableState& t = h.Root(1, 12,
                         {Row({Cell(1, 2, 0, 1000, kVMergeStart), Cell(3, 4, 1000, 0),
                               Cell(5, 6, 1000, 1000, kVMergeStart)}),
                          Row({Cell(7, 8, 0, 1000, kVMergeContinue), Cell(9, 10, 1000, 0),
                               Cell(11, 12, 1000, 1000, kVMergeContinue)})});
  t.RegularizeGrid();
  EXPECT_EQ(CheckTableTree(t, h.builder.TextLength()), "");
  EXPECT_EQ(CheckBuilderInvariants(h.builder), "");
  EXPECT_EQ(h.builder.m_text, WideString(WTEXT("a\nc\nb\nB\n")));
  ASSERT_EQ(t.m_rows.size(), 1u);
  ASSERT_EQ(t.m_rows[0].cells.size(), 3u);
  const TableCell& empty = t.m_rows[0].cells[1];
  EXPECT_EQ(empty.end + 1, empty.start);
  EXPECT_EQ(empty.key, 1u);
  EXPECT_EQ(empty.flags & kHoldsNested, 0u);
  EXPECT_EQ(t.m_rows[0].cells[2].start, 3u);
  ASSERT_EQ(t.m_nested.size(), 1u);
  EXPECT_TRUE(t.m_nested[0]->m_rows.empty());
}

}  // namespace

// The common columns of a vertically merged run: edges within 5 twips
// snapped together, runs cut short at rows that do not fit, and the column
// list reduced when no column stays merged.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/tables/table_test_support.h"

namespace {

using table_test::Cell;
using table_test::CellsOf;
using table_test::Row;
using table_test::TreeHarness;
using Cells = std::vector<std::vector<int64_t>>;

// {kind, left, width} of each boundary.
std::vector<std::vector<int32_t>> Columns(const std::vector<ColumnBoundary>& boundaries) {
  // Flattens the boundaries to plain numbers, so that a mismatch prints readable values and whole
  // lists compare at once.
  std::vector<std::vector<int32_t>> out;
  for (const ColumnBoundary& b : boundaries) out.push_back({b.kind, b.left, b.width});
  return out;
}
using Boundaries = std::vector<std::vector<int32_t>>;

TEST(ColumnBoundaries, EdgesThreeTwipsOffAreSnappedAndTheRunGoesOn) {
  TreeHarness h;
  // The first row has edges at 0, 1000 and 3000, the second at 3, 1003 and 3000, so two of its
  // edges are 3 twips off and the last one matches.
  TableState& t = h.Root(1, 12,
                         {Row({Cell(1, 3, 0, 1000, kVMergeStart), Cell(4, 6, 1000, 2000)}),
                          Row({Cell(7, 9, 3, 1000, kVMergeContinue), Cell(10, 12, 1003, 1997)})});
  // The row's indent must agree with its first cell's left edge; the snap has to move both back to
  // 0.
  t.m_rows[1].indent = 3;
  std::vector<ColumnBoundary> boundaries;
  // `last` goes in as the last row wanted and comes back as the last row that fitted.
  size_t last = 1;
  t.UnifyColumnBoundaries(boundaries, 0, last);
  EXPECT_EQ(last, 1u);
  EXPECT_EQ(Columns(boundaries),
            (Boundaries{{kColumnMergeContinue, 0, 1000}, {kColumnPlain, 1000, 2000}}));
  // The cells are rewritten, not only the boundaries: the second cell moves from 1003 to 1000 and
  // widens from 1997 to 2000, so its right edge stays at 3000.
  EXPECT_EQ(CellsOf(t, 1), (Cells{{7, 9, 0, 1000}, {10, 12, 1000, 2000}}));
  EXPECT_EQ(t.m_rows[1].indent, 0);
}

TEST(ColumnBoundaries, ARowWithoutContinuationEndsTheRun) {
  TreeHarness h;
  TableState& t = h.Root(1, 12,
                         {Row({Cell(1, 3, 0, 1000, kVMergeStart), Cell(4, 6, 1000, 2000)}),
                          Row({Cell(7, 9, 0, 1000), Cell(10, 12, 1000, 2000)})});
  std::vector<ColumnBoundary> boundaries;
  size_t last = 1;
  t.UnifyColumnBoundaries(boundaries, 0, last);
  EXPECT_EQ(last, 0u);
  // The run now holds row 0 alone, so the column keeps its start kind, where the test above ended
  // with a continuation.
  EXPECT_EQ(Columns(boundaries),
            (Boundaries{{kColumnMergeStart, 0, 1000}, {kColumnPlain, 1000, 2000}}));
}

TEST(ColumnBoundaries, ARowWhoseEdgesAllMissDoesNotFit) {
  TreeHarness h;
  // The second row's edges are 20, 1020 and 3020, each 20 twips off and so outside the tolerance
  // of 5.
  TableState& t = h.Root(1, 12,
                         {Row({Cell(1, 3, 0, 1000, kVMergeStart), Cell(4, 6, 1000, 2000)}),
                          Row({Cell(7, 9, 20, 1000, kVMergeContinue), Cell(10, 12, 1020, 2000)})});
  std::vector<ColumnBoundary> boundaries;
  size_t last = 1;
  t.UnifyColumnBoundaries(boundaries, 0, last);
  EXPECT_EQ(last, 0u);
  // A row that is turned down keeps its cells as they were, without a partial snap.
  EXPECT_EQ(CellsOf(t, 1), (Cells{{7, 9, 20, 1000}, {10, 12, 1020, 2000}}));
}

TEST(ColumnBoundaries, WithoutMergedColumnsShortRunsEmptyAndLongOnesHalve) {
  // The continuing cells sit under no restart: they become plain columns.
  auto rows = [](int count) {
    std::vector<TableRow> out{Row({Cell(1, 1, 0, 1000), Cell(2, 2, 1000, 1000),
                                   Cell(3, 3, 2000, 1000), Cell(4, 4, 3000, 1000)})};
    for (int r = 1; r < count; ++r) {
      // Each cell takes one text position and each row four, so row 1 starts at 5 and row 2 at 9.
      const auto p = static_cast<uint32_t>(4 * r + 1);
      out.push_back(Row({Cell(p, p, 0, 1000, kVMergeContinue), Cell(p + 1, p + 1, 1000, 1000),
                         Cell(p + 2, p + 2, 2000, 1000), Cell(p + 3, p + 3, 3000, 1000)}));
    }
    return out;
  };
  TreeHarness two;
  std::vector<ColumnBoundary> boundaries;
  size_t last = 1;
  two.Root(1, 8, rows(2)).UnifyColumnBoundaries(boundaries, 0, last);
  // Two rows are too few to keep: the run shrinks to its first row and the list is emptied.
  EXPECT_EQ(last, 0u);
  EXPECT_TRUE(boundaries.empty());

  TreeHarness three;
  last = 2;
  // Three rows stay together, but neighbouring columns are joined in pairs: four of 1000 become
  // two of 2000.
  three.Root(1, 12, rows(3)).UnifyColumnBoundaries(boundaries, 0, last);
  EXPECT_EQ(last, 2u);
  EXPECT_EQ(Columns(boundaries), (Boundaries{{kColumnPlain, 0, 2000}, {kColumnPlain, 2000, 2000}}));
}

}  // namespace

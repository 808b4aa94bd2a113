// The table tree: tables, rows and cells as they begin and end, the row
// condition masks of banding and styled first and last rows, nesting, the
// first-row snapshot, positions after moves and the attachment of nested
// tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/tables/table_probe.h"
#include "runtime/filter_error.h"
#include "support/cf_error_code.h"

namespace {

// A cell covering start..end.
TableCell Cell(uint32_t start, uint32_t end) {
  TableCell cell;
  cell.start = start;
  cell.end = end;
  return cell;
}

// A table of `rows` (each a list of cells) spanning start..end.
TableState* Table(std::vector<std::vector<TableCell>> rows, uint32_t start, uint32_t end) {
  // The caller receives a raw pointer and has to place it: the tests put it in a parent's m_nested
  // or pass it to DestroyTableStates.
  auto* table = new TableState(nullptr, nullptr, nullptr, 0, 0);
  // The loop variable is not const because each list of cells is moved into its row.
  for (std::vector<TableCell>& cells : rows) {
    table->m_rows.emplace_back();
    table->m_rows.back().cells = std::move(cells);
  }
  table->m_start = start;
  table->m_end = end;
  return table;
}

// The result is an index counted from 1, so the first key yields 1 while the list has one entry.
// Asking again for an equal key returns its old index and adds nothing.
TEST(TableTreeTest, FindOrAddCellPropsKeyKeepsKeysUnique) {
  std::vector<CellPropsKey> keys;
  CellPropsKey key;
  EXPECT_EQ(FindOrAddCellPropsKey(keys, key), 1u);
  CellPropsKey other = key;
  other.margins[kMarginLeft] = 108;
  EXPECT_EQ(FindOrAddCellPropsKey(keys, other), 2u);
  EXPECT_EQ(FindOrAddCellPropsKey(keys, key), 1u);
  EXPECT_EQ(keys.size(), 2u);
}

// The row masks of a table of `rows` rows with `look`, row band size
// `band_size`, a style whose conditions are `style_conditions` (none: no
// style) and an outline of `outline_rows` rows.
std::vector<uint32_t> RowMasks(int rows, uint32_t look, int32_t band_size,
                               uint32_t style_conditions, int32_t outline_rows) {
  TableProbe probe;
  StyleRecord style;
  style.unionMask = style_conditions;
  const uint32_t index = probe.AddTableStyle(WTEXT("T"), style);
  // The outline has to be in the list before BeginTable, which is the call that takes a table's
  // outline.
  probe.tableImport().tableOutlines.push_back(TableOutline{});
  probe.tableImport().tableOutlines.back().rowCount = outline_rows;
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  // With no conditions the style stays registered but is not attached, which gives the cases
  // without a style.
  if (style_conditions != 0) table.SetTableStyle(index);
  // Look and band size have to be set before the first BeginRow, since each row's mask is read
  // right after its BeginRow.
  table.m_tableProps.look = look;
  table.m_tableProps.rowBandSize = band_size;
  std::vector<uint32_t> masks;
  for (int i = 0; i < rows; ++i) {
    table.BeginRow(0);
    // The mask belongs to the row in progress, so it is copied before EndRow and the next BeginRow
    // replace the row's state.
    masks.push_back(table.m_rowProps.cnf);
    table.EndRow(0);
  }
  return masks;
}

TEST(TableTreeTest, RowsBandAndStyledFirstAndLastRowsLeaveTheBanding) {
  using M = TableConditionMask;
  struct Case {
    const char* name;
    int rows;
    uint32_t look;
    int32_t bandSize;
    uint32_t style;
    int32_t outlineRows;
    std::vector<uint32_t> masks;
  };
  // Bands alternate every bandSize rows: with size 2, rows 0 and 1 are band 1, rows 2 and 3 band
  // 2, and row 4 band 1 again. A styled first row is not counted, so the row after it starts at
  // band 1; without a style the first row keeps band 1 beside its own bit, and the next row is
  // band 2. The last row is recognised by the outline's row count: with 3, the third row gets
  // kLastRow and no band, and with 0 no row is marked as last.
  const Case cases[] = {
      {"band size 1", 3, 0, 1, 0, 0, {M::kBand1Horz, M::kBand2Horz, M::kBand1Horz}},
      {"band size 2",
       5,
       0,
       2,
       0,
       0,
       {M::kBand1Horz, M::kBand1Horz, M::kBand2Horz, M::kBand2Horz, M::kBand1Horz}},
      {"styled first row", 2, kLookFirstRow, 1, M::kFirstRow, 0, {M::kFirstRow, M::kBand1Horz}},
      {"first row look without a style keeps its band",
       2,
       kLookFirstRow,
       1,
       0,
       0,
       {M::kFirstRow | M::kBand1Horz, M::kBand2Horz}},
      {"noHBand", 3, kLookNoHBand, 1, 0, 0, {0, 0, 0}},
      {"styled last row from the outline",
       3,
       kLookLastRow,
       1,
       M::kSwCell,
       3,
       {M::kBand1Horz, M::kBand2Horz, M::kLastRow}},
      {"last row look but no outline", 2, kLookLastRow, 1, 0, 0, {M::kBand1Horz, M::kBand2Horz}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowMasks(c.rows, c.look, c.bandSize, c.style, c.outlineRows), c.masks);
  }
}

TEST(TableTreeTest, EveryRowStartsFromTheFirstRowSnapshot) {
  TableProbe probe;
  probe.tables().BeginTable(40);
  TableState& table = probe.current();
  // BeginTable receives the position before the table, so 40 gives a start of 41.
  EXPECT_EQ(table.m_start, 41u);
  // This is set on the table before its first row, so it is part of what later rows start from.
  table.m_tableProps.jc = kJustifyCenter;
  table.BeginRow(41);
  // Direct formatting inside the first row.
  probe.formatting().currentParagraph.justification = kJustifyRight;
  // These values are set after the first BeginRow, so they belong to the first row alone and must
  // not reach the second.
  table.m_rowProps.gridBefore = 2;
  table.m_rowProps.jc = kJustifyRight;
  table.BeginCell(41);
  table.m_cellPropSet.gridSpan = 3;
  table.EndCell(42);
  table.EndRow(42);
  // The second BeginRow puts the state back to what it was before the first row's own formatting:
  // the paragraph is left aligned, gridBefore is 0 and gridSpan is 1 again.
  table.BeginRow(42);
  EXPECT_EQ(probe.formatting().currentParagraph.justification, kJustifyLeft);
  EXPECT_EQ(table.m_rowProps.gridBefore, 0);
  EXPECT_EQ(table.m_rowProps.jc, kJustifyCenter);  // the table's, the row's being unset
  EXPECT_EQ(table.m_cellPropSet.gridSpan, 1);
  ASSERT_EQ(table.m_rows.size(), 2u);
  // Without an outline the number of rows is not known ahead, so the first row is not marked as
  // the last.
  EXPECT_EQ(table.m_rows[0].flags & (kRowFirst | kRowLast), kRowFirst);
  // A row that ended with a single cell has it marked as both first and last.
  EXPECT_EQ(table.m_rows[0].cells[0].flags, kCellFirst | kCellLast);
}

TEST(TableTreeTest, CellsTakeRowLevelPropertiesAndTheOutlineMarksLastCells) {
  TableProbe probe;
  probe.tableImport().tableOutlines.push_back(TableOutline{});
  TableOutline& outline = probe.tableImport().tableOutlines.back();
  outline.rowCount = 2;
  // Each run gives a first row, a last row and the number of cells in those rows, with rows
  // counted from 1: row 1 has two cells and row 2 has one.
  outline.rowRuns = {{1, 1, 2}, {2, 2, 1}};
  probe.tables().BeginTable(0);
  TableState& table = probe.current();
  table.m_tableProps.cellMargins = {100, 1, 100, 2};
  table.BeginRow(0);
  table.BeginCell(0);
  // The merge flag is set between BeginCell and EndCell, so it ends up in this cell's flags and
  // has to be gone when the next cell begins.
  table.m_cellPropSet.mergeFlags |= kHMergeStart;
  table.EndCell(3);
  table.BeginCell(3);
  EXPECT_EQ(table.m_cellPropSet.mergeFlags, 0u);
  // The cell has no margins of its own here, so it shows the table's.
  EXPECT_EQ(table.m_cellPropSet.margins, (MarginSet{100, 1, 100, 2}));
  table.EndCell(5);
  table.EndRow(5);
  table.BeginRow(5);
  // The outline's row count of 2 marks the second row as last as soon as it begins, without
  // waiting for the end of the table.
  EXPECT_NE(table.m_rows[1].flags & kRowLast, 0u);
  // This cell is examined while it and its row are still open, so its kCellLast comes from the
  // outline's cell count and not from EndRow.
  table.BeginCell(5);
  const std::vector<TableCell>& first_row = table.m_rows[0].cells;
  ASSERT_EQ(first_row.size(), 2u);
  EXPECT_EQ(first_row[0].flags, kCellFirst | kHMergeStart);
  EXPECT_EQ(first_row[1].flags, kCellLast);
  // BeginCell(3) starts the cell at the following position, 4, whereas EndCell(5) stores 5 itself.
  EXPECT_EQ(first_row[1].start, 4u);
  EXPECT_EQ(first_row[1].end, 5u);
  // The second run's one cell is its row's last.
  EXPECT_EQ(table.m_rows[1].cells[0].flags, kCellFirst | kCellLast);
}

TEST(TableTreeTest, OnlyTheOutermostEndTableFinishesTheTree) {
  TableProbe probe;
  TableBuilder& tables = probe.tables();
  tables.BeginTable(0);
  // Each pass opens a row and a cell in the current table and begins a table inside it, so three
  // tables are open after the loop, and the current one is the innermost.
  for (int depth = 2; depth <= 3; ++depth) {
    probe.current().BeginRow(0);
    probe.current().BeginCell(0);
    tables.BeginTable(0);
    EXPECT_EQ(tables.m_depth, depth);
  }
  TableState* middle = probe.root().m_nested.at(0);
  TableState* inner = middle->m_nested.at(0);
  EXPECT_EQ(inner->m_parent, middle);
  // The flags are already there while the inner table is open; they do not wait for its end.
  EXPECT_EQ(middle->m_flags & kHoldsNested, kHoldsNested);
  EXPECT_EQ(middle->m_rows[0].cells[0].flags & kHoldsNested, kHoldsNested);
  // Ending the inner table makes its parent current again. The parent's cell is ended afterwards,
  // since it has to cover the nested table.
  tables.EndTable(5);
  EXPECT_EQ(tables.m_current, middle);
  EXPECT_EQ(inner->m_end, 5u);
  middle->EndCell(5);
  tables.EndTable(6);
  EXPECT_EQ(tables.m_current, &probe.root());
  EXPECT_EQ(tables.m_depth, 1);
  // No rows have reached the builder yet, because the root is still open.
  EXPECT_TRUE(probe.builder().m_tableRows.empty());
  probe.root().EndCell(6);
  tables.EndTable(7);
  EXPECT_EQ(tables.m_root, nullptr);
  EXPECT_EQ(tables.m_depth, 0);
  EXPECT_TRUE(tables.m_keys.empty());
  // With no table open there is nothing to end, so the call fails with InvalidContent and the
  // depth does not fall below 0.
  EXPECT_EQ(CodeOf([&] { tables.EndTable(8); }), static_cast<int32_t>(FilterError::InvalidContent));
  // A second table starts again from the default key alone.
  tables.BeginTable(8);
  EXPECT_EQ(tables.m_keys, std::vector<CellPropsKey>{CellPropsKey{}});
}

TEST(TableTreeTest, ATableTakesItsOutlineByTheOrdinalOfItsElement) {
  TableProbe probe;
  std::vector<TableOutline>& outlines = probe.tableImport().tableOutlines;
  outlines.resize(2);
  outlines[0].startOrdinal = 4;
  outlines[1].startOrdinal = 9;
  outlines[1].rowCount = 7;
  // The counter matches the second outline's startOrdinal, so position in the list does not
  // decide. The matching outline is taken out, and the one with ordinal 4 stays for its own table.
  probe.xmlState().elementCounter = 9;
  probe.tables().BeginTable(0);
  EXPECT_EQ(probe.current().m_outline.rowCount, 7);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].startOrdinal, 4);
}

TEST(TableTreeTest, ATableWithoutRowsAndARowWithoutCellsFinishQuietly) {
  TableProbe probe;
  probe.tables().BeginTable(0);
  // FinishTable is called directly, not through EndTable, so the table stays current and can be
  // examined. That is why Reset has to clear it before the next BeginTable.
  probe.current().FinishTable(3);
  EXPECT_EQ(probe.current().m_end, 3u);
  EXPECT_TRUE(probe.current().m_rows.empty());
  probe.tables().Reset();
  probe.tables().BeginTable(0);
  probe.current().BeginRow(0);
  probe.current().EndRow(0);
  probe.tables().EndTable(0);
  EXPECT_EQ(probe.tables().m_root, nullptr);
}

TEST(TableTreeTest, NestedTablesAttachToTheCellThatHoldsThem) {
  // Row 0: cells 1..10 and 11..30; row 1: 31..40. Two tables in the second
  // cell, one (without rows) in row 1.
  TableState outer(nullptr, nullptr, nullptr, 0, 0);
  outer.m_rows.resize(2);
  outer.m_rows[0].cells = {Cell(1, 10), Cell(11, 30)};
  outer.m_rows[1].cells = {Cell(31, 40)};
  // The tables are listed out of order, 33, 21, 12, and without a parent. Attaching sorts them by
  // start and finds the cell around each: 12 and 21 lie in 11..30, and 33 lies in 31..40.
  outer.m_nested = {Table({}, 33, 35), Table({{Cell(21, 25)}}, 21, 26),
                    Table({{Cell(12, 15)}}, 12, 16)};
  outer.AttachNestedTables();
  ASSERT_EQ(outer.m_nested.size(), 3u);
  const struct { uint32_t start, row, cell; } expected[] = {{12, 0, 1}, {21, 0, 1}, {33, 1, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(outer.m_nested[i]->m_start, expected[i].start);
    EXPECT_EQ(outer.m_nested[i]->m_parentRow, expected[i].row);
    EXPECT_EQ(outer.m_nested[i]->m_parentCell, expected[i].cell);
    EXPECT_EQ(outer.m_nested[i]->m_parent, &outer);
  }
  // The cell 1..10 holds no table, so it must stay unmarked although its neighbour in the same row
  // is marked.
  EXPECT_EQ(outer.m_rows[0].cells[0].flags & kHoldsNested, 0u);
  EXPECT_EQ(outer.m_rows[0].cells[1].flags & kHoldsNested, kHoldsNested);
  EXPECT_EQ(outer.m_rows[1].flags & kHoldsNested, kHoldsNested);
  EXPECT_EQ(outer.m_flags & kHoldsNested, kHoldsNested);
}

TEST(TableTreeTest, AMoveRepositionsCellsAndTheTablesThatMoveWithThem) {
  // Text 1..30; cells 1..10, 11..20 and 21..30 (which holds a table at
  // 22..26); 21..30 moves to 11.
  TableState table(nullptr, nullptr, nullptr, 0, 0);
  table.m_rows.resize(1);
  table.m_rows[0].cells = {Cell(1, 10), Cell(11, 20), Cell(21, 30)};
  TableState* nested = Table({{Cell(22, 25)}}, 22, 26);
  // This ties the nested table to the cell 21..30, the one that moves.
  nested->m_parentCell = 2;
  table.m_nested = {nested};
  // The moved block goes down by 10 and the text it jumps over, 11..20, goes up by 10. Cells keep
  // their index and only change position, so cells[2] ends up before cells[1] in the text. The
  // nested table follows its cell from 22..26 to 12..16.
  table.AdjustPositionsAfterMove({&table}, 21, 30, 11);
  const std::vector<TableCell>& cells = table.m_rows[0].cells;
  EXPECT_EQ(cells[0].start, 1u);
  EXPECT_EQ(cells[0].end, 10u);
  EXPECT_EQ(cells[1].start, 21u);
  EXPECT_EQ(cells[1].end, 30u);
  EXPECT_EQ(cells[2].start, 11u);
  EXPECT_EQ(cells[2].end, 20u);
  EXPECT_EQ(nested->m_start, 12u);
  EXPECT_EQ(nested->m_rows[0].cells[0].end, 15u);
  EXPECT_EQ(nested->m_end, 16u);

  // A table that shares its nested list moves every table of it with its
  // cell (its nested list is not its own).
  TableState column(nullptr, nullptr, nullptr, 0, 0);
  column.m_flags |= kNestedNotOwned;
  column.m_rows.resize(1);
  column.m_rows[0].cells = {Cell(21, 30)};
  // Row 5 and cell 5 do not exist in column, so these indexes cannot be used to find the table's
  // cell; its position 23..24 still has to follow the cell 21..30 down by 10.
  TableState shared_table(nullptr, nullptr, nullptr, 5, 5);
  shared_table.m_start = 23;
  shared_table.m_end = 24;
  column.m_nested = {&shared_table};
  column.AdjustPositionsAfterMove({&column}, 21, 30, 11);
  EXPECT_EQ(column.m_rows[0].cells[0].start, 11u);
  EXPECT_EQ(shared_table.m_start, 13u);
  EXPECT_EQ(shared_table.m_end, 14u);
}

TEST(TableTreeTest, ShiftsMoveEveryPositionButOpenEnds) {
  TableState* table = Table({{Cell(5, 8), Cell(9, 0)}}, 5, 0);
  table->m_nested = {Table({{Cell(6, 7)}}, 6, 7)};
  // Ends of 0 have to be left out of the shift: adding 10 would turn an open cell into one ending
  // at 10, and subtracting 10 from an unsigned 0 would wrap round.
  table->ShiftPositionsUp(10);
  EXPECT_EQ(table->m_start, 15u);
  EXPECT_EQ(table->m_end, 0u);
  EXPECT_EQ(table->m_rows[0].cells[1].start, 19u);
  EXPECT_EQ(table->m_rows[0].cells[1].end, 0u);
  EXPECT_EQ(table->m_nested[0]->m_rows[0].cells[0].end, 17u);
  table->ShiftPositionsDown(10);
  EXPECT_EQ(table->m_nested[0]->m_start, 6u);
  std::vector<TableState*> tables = {table};
  // The call takes the list by reference and leaves it empty, so no pointer to a destroyed table
  // remains in it.
  DestroyTableStates(tables);
  EXPECT_TRUE(tables.empty());
}

}  // namespace

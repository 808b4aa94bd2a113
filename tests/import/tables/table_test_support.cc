/*
 * Sets up table trees by writing a TableBuilder's fields directly, so a test can start from exact
 * positions and flags without an import. Root replaces the whole tree, Nest then adds tables below
 * an existing cell, and CellsOf turns a row into plain numbers for comparison. Flags travel
 * upwards: Row merges those of its cells, and Root and Nest merge those of their rows into the
 * table.
 */
#include "import/tables/table_test_support.h"

#include <utility>

namespace table_test {

TableCell Cell(uint32_t first, uint32_t last, int32_t left, int32_t width, uint32_t flags,
               uint16_t key) {
  TableCell cell;
  cell.start = first;
  cell.end = last;
  cell.left = left;
  // The field right takes a width, not a coordinate: left 100 with 200 reaches to 300.
  cell.right = width;
  cell.flags = flags;
  cell.key = key;
  return cell;
}

TableRow Row(std::vector<TableCell> cells, uint32_t flags) {
  TableRow row;
  row.cells = std::move(cells);
  row.flags = flags;
  for (const TableCell& cell : row.cells) row.flags |= cell.flags;
  return row;
}

void TreeHarness::AddText(WideStringView text) {
  if (builder.m_fonts.empty()) builder.m_fonts.push_back(builder_test::Font(WTEXT("Arial")));
  for (WCHAR unit : text) {
    builder.AppendChar(unit);
    if (unit != 10) continue;
    ParagraphRecord paragraph;
    builder.ClosePara(paragraph, builder_test::PlainFormat());
  }
  CharFormatRun run = builder_test::MakeRun(1);
  builder.AddCharFormat(run);
}

TableState& TreeHarness::Root(uint32_t start, uint32_t end, std::vector<TableRow> rows) {
  TableBuilder& tables = builder.m_tables;
  tables.Reset();
  tables.m_root = std::make_unique<TableState>(nullptr, &builder, nullptr, 0, 0);
  tables.m_current = tables.m_root.get();
  tables.m_depth = 1;
  // Cell's default key is 1 and keys count from 1, so one entry has to exist.
  tables.m_keys.push_back(CellPropsKey{});
  TableState& table = *tables.m_root;
  table.m_start = start;
  table.m_end = end;
  table.m_rows = std::move(rows);
  for (const TableRow& row : table.m_rows) table.m_flags |= row.flags;
  return table;
}

TableState& TreeHarness::Nest(TableState& parent, uint32_t row, uint32_t cell, uint32_t start,
                              uint32_t end, std::vector<TableRow> rows) {
  auto* table = new TableState(nullptr, &builder, &parent, row, cell);
  parent.m_nested.push_back(table);
  table->m_start = start;
  table->m_end = end;
  table->m_rows = std::move(rows);
  for (const TableRow& r : table->m_rows) table->m_flags |= r.flags;
  // Only the direct parent is marked. at() throws if the row or cell does not exist, so the
  // parent's rows have to be in place first.
  parent.m_rows.at(row).cells.at(cell).flags |= kHoldsNested;
  parent.m_rows.at(row).flags |= kHoldsNested;
  parent.m_flags |= kHoldsNested;
  return *table;
}

std::vector<std::vector<int64_t>> CellsOf(const TableState& table, size_t row) {
  std::vector<std::vector<int64_t>> out;
  for (const TableCell& cell : table.m_rows.at(row).cells) {
    out.push_back({cell.start, cell.end, cell.left, cell.right});
  }
  return out;
}

}  // namespace table_test

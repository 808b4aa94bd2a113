// The resolved table tree handed to the builder as row and cell records.
#include <cstdint>
#include <limits>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/tables/table_state.h"
#include "import/tables/table_tree_depth.h"
#include "runtime/filter_error.h"

namespace {

// Writes the tree depth first: a row, its cells, then the tables nested in its text range, before
// the next row. The recursion shares key_map, so a tree key is searched for in the builder's list
// only on first use. Cell keys are overwritten with builder indexes, so a second run over the same
// tree would misread them.
void EmitTable(TableState& table, const std::vector<CellPropsKey>& keys,
               std::vector<int32_t>& key_map, int32_t depth) {
  CheckTableTreeDepth(depth);
  HostImageBuilder& builder = *table.m_builder;
  size_t cursor = 0;  // into the nested tables, which are sorted by start
  for (TableRow& row : table.m_rows) {
    if (row.cells.empty()) continue;
    const uint32_t first_start = row.cells.front().start;
    const uint32_t last_end = row.cells.back().end;
    TableRowRecord record;
    record.cellCount = static_cast<int32_t>(row.cells.size());
    const int row_number = builder.AddTableRow(record);
    for (TableCell& cell : row.cells) {
      int32_t& mapped = key_map.at(cell.key);
      if (mapped == 0) {
        const uint32_t index = FindOrAddCellPropsKey(builder.m_cellProps, RecordAt(keys, cell.key));
        mapped = static_cast<int32_t>(index);
      }
      cell.key = static_cast<uint16_t>(mapped);
      builder.m_tableCells.push_back(TableCellRecord{static_cast<int32_t>(cell.start),
                                                     static_cast<int32_t>(cell.end), cell.left,
                                                     cell.right, cell.key});
    }
    if ((row.flags & kHoldsNested) != 0) {
      // The tables inside the row follow it; the cursor restarts once when
      // it finds none from where it stood.
      bool emitted = false;
      // The scan stops at the first table ending beyond this row and leaves the cursor there for
      // the next one. Tables starting before the row are stepped over.
      for (int pass = 0; pass < 2 && !emitted; ++pass) {
        if (pass == 1) cursor = 0;
        while (cursor < table.m_nested.size() && table.m_nested[cursor]->m_end <= last_end) {
          TableState& nested = *table.m_nested[cursor];
          if (nested.m_start >= first_start) {
            EmitTable(nested, keys, key_map, depth + 1);
            emitted = true;
          }
          ++cursor;
        }
      }
      if (!emitted) row.flags &= ~static_cast<uint32_t>(kHoldsNested);
    }
    // The record is fetched again by number because nested tables may have added rows since.
    // groupEnd counts their cells too: 2 cells plus a nested table of 3, from an empty list, give
    // 5.
    RecordAt(builder.m_tableRows, static_cast<size_t>(row_number)).groupEnd =
        static_cast<int32_t>(builder.m_tableCells.size());
  }
}

}  // namespace

// key_map needs an entry for every key index in use, zero where unmapped.
void TableState::EmitRows(const std::vector<CellPropsKey>& keys, std::vector<int32_t>& key_map) {
  EmitTable(*this, keys, key_map, 0);
}

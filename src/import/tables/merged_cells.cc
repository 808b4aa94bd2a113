// Horizontally merged cells joined into the first cell of their run.
#include <cstdint>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/tables/table_state.h"

// Each run start absorbs the continuation cells directly after it, and their text is deleted as
// one range. This has to run while right is still a grid column, since ConvertRow later turns it
// into a width.
void TableState::MergeHorizontalCells(size_t row_index) {
  std::vector<CellPropsKey>& keys = m_builder->m_tables.m_keys;
  std::vector<TableCell>& cells = m_rows.at(row_index).cells;
  bool removed = false;
  for (size_t i = 0; i < cells.size(); ++i) {
    if ((cells[i].flags & kHMergeStart) == 0) continue;
    // The first cell keeps its own text: with ends 4, 9 and 12 in a run, 5 to 12 is deleted.
    // Without continuations delete_to stays 0 and nothing goes.
    const uint32_t delete_from = cells[i].end + 1;
    uint32_t delete_to = 0;
    while (i + 1 < cells.size()) {
      const TableCell next = cells[i + 1];
      if ((next.flags & kHMergeStart) != 0 || (next.flags & kHMergeContinue) == 0) break;
      TableCell& first = cells[i];
      first.span += next.span;
      first.right = next.right;
      delete_to = next.end;
      if (first.key != next.key) {
        CellPropsKey joined = RecordAt(keys, first.key);
        joined.borderWidths[kMarginRight] = RecordAt(keys, next.key).borderWidths[kMarginRight];
        first.key = static_cast<uint16_t>(FindOrAddCellPropsKey(keys, joined));
      }
      cells.erase(cells.begin() + static_cast<ptrdiff_t>(i + 1));
      removed = true;
    }
    // The builder reports the deletion back to the tree, which moves every
    // later position down.
    if (delete_to >= delete_from) m_builder->DeleteRange(delete_from, delete_to);
  }
  // Erasing cells shifts the indexes by which nested tables find their holding cell.
  if (removed && (m_flags & kHoldsNested) != 0) AttachNestedTables();
}

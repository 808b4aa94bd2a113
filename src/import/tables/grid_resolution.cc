// Grid resolution: grid columns become twips edges, every cell gets its
// left edge and width, top-level rows are aligned against the text width
// and nested tables are fitted into the cells that hold them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/cf_import.h"
#include "import/tables/table_state.h"
#include "import/tables/table_tree_depth.h"
#include "runtime/filter_error.h"

namespace {

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void ComputeEdges(std::vector<GridColumn>& grid) {
  int64_t edge = 0;
  for (GridColumn& column : grid) {
    edge += column.width;
    column.edge = ClampToInt32(edge);
  }
}

// The grid edge left of grid column `column`: 0 for the first.
int64_t EdgeBefore(const std::vector<GridColumn>& grid, int32_t column) {
  if (column <= 0) return 0;
  return grid.at(static_cast<size_t>(column - 1)).edge;
}

// The cell's grid columns become its left edge, moved by the row's indent,
// and its width in twips (a cell of span 0 covers one column).
void ConvertRow(const std::vector<GridColumn>& grid, TableRow& row) {
  for (TableCell& cell : row.cells) {
    const int64_t left = EdgeBefore(grid, cell.left);
    const int64_t right = EdgeBefore(grid, std::max(cell.right, cell.left + 1));
    cell.left = ClampToInt32(left + row.indent);
    cell.right = ClampToInt32(right - left);
  }
}

// Moves the row and its cells to `indent`.
void ReIndent(TableRow& row, int64_t indent) {
  const int32_t delta = ClampToInt32(indent - row.indent);
  if (delta == 0) return;
  row.indent += delta;
  for (TableCell& cell : row.cells) cell.left += delta;
}

// The right edge of the row's last cell less the row's indent.
int64_t RowExtent(const TableRow& row) {
  const TableCell& last = row.cells.back();
  return int64_t{last.left} + last.right - row.indent;
}

int32_t SideMargins(const CellPropsKey& key) {
  return key.margins[kMarginLeft] + key.margins[kMarginRight];
}
int32_t SideBorders(const CellPropsKey& key) {
  return key.borderWidths[kMarginLeft] + key.borderWidths[kMarginRight];
}

// Key `index` without its left and right margins and, with `borders`, its
// left and right border widths: its index in `keys`.
uint16_t WithoutSides(std::vector<CellPropsKey>& keys, uint16_t index, bool margins, bool borders) {
  CellPropsKey key = RecordAt(keys, index);
  if (margins) key.margins[kMarginLeft] = key.margins[kMarginRight] = 0;
  if (borders) key.borderWidths[kMarginLeft] = key.borderWidths[kMarginRight] = 0;
  return static_cast<uint16_t>(FindOrAddCellPropsKey(keys, key));
}

// A top-level table: rows aligned against the text width, and every cell
// moved right when some row's indent is negative.
void AlignTopLevelRows(TableState& table, int64_t text_width) {
  int32_t least_indent = 0;
  for (TableRow& row : table.m_rows) {
    if (row.cells.empty()) continue;
    ConvertRow(table.m_grid, row);
    if (row.jc != kJustifyLeft) {
      const int64_t extent = RowExtent(row);
      int64_t indent = 0;
      if (extent <= text_width && row.jc == kJustifyCenter) indent = (text_width - extent) / 2;
      if (extent <= text_width && row.jc == kJustifyRight) indent = text_width - extent;
      ReIndent(row, indent);
    }
    least_indent = std::min(least_indent, row.indent);
  }
  if (least_indent == 0) return;
  for (TableRow& row : table.m_rows) {
    for (TableCell& cell : row.cells) cell.left -= least_indent;
  }
}

// A row wider than `available` by `excess`: margins go, then the cells
// give up width in even steps; a single cell gives up the rest. CFError 9
// when the row cannot be narrowed.
void NarrowRow(std::vector<CellPropsKey>& keys, TableRow& row, int64_t excess) {
  for (TableCell& cell : row.cells) {
    const CellPropsKey& key = RecordAt(keys, cell.key);
    if (key.margins[kMarginLeft] != 0 || key.margins[kMarginRight] != 0) {
      cell.key = WithoutSides(keys, cell.key, true, false);
    }
  }
  const auto cells = static_cast<int64_t>(row.cells.size());
  while (excess > 0) {
    const int64_t step = excess / cells + 1;
    bool narrowed = false;
    for (TableCell& cell : row.cells) {
      if (excess <= 0) break;
      if (int64_t{cell.right} - SideBorders(RecordAt(keys, cell.key)) <= step) continue;
      cell.right -= static_cast<int32_t>(step);
      excess -= step;
      narrowed = true;
    }
    if (narrowed) continue;
    if (row.cells.size() != 1 || row.cells.front().right <= excess) {
      ThrowCFError(FilterError::Internal);
    }
    TableCell& cell = row.cells.front();
    cell.right -= static_cast<int32_t>(excess);
    if (SideBorders(RecordAt(keys, cell.key)) != 0) {
      cell.key = WithoutSides(keys, cell.key, false, true);
    }
    excess = 0;
  }
  int32_t left = 0;
  for (TableCell& cell : row.cells) {
    cell.left = left;
    left += cell.right;
  }
}

// A nested table: its grid scaled down to the width inside the cell that
// holds it, and each row narrowed or re-indented to fit.
void FitIntoParentCell(TableState& table) {
  std::vector<CellPropsKey>& keys = table.m_builder->m_tables.m_keys;
  const TableCell& holder =
      table.m_parent->m_rows.at(table.m_parentRow).cells.at(table.m_parentCell);
  const CellPropsKey& holder_key = RecordAt(keys, holder.key);
  const int64_t available =
      int64_t{holder.right} - SideMargins(holder_key) - SideBorders(holder_key);

  // The widest row, with a left-aligned row's indent, sets the scale.
  int64_t room = available;
  int64_t widest = 0;
  int64_t largest_indent = 0;
  for (const TableRow& row : table.m_rows) {
    if (row.cells.empty()) continue;
    const bool indented = row.indent > 0 && row.jc == kJustifyLeft;
    const int64_t extent =
        EdgeBefore(table.m_grid, std::max(row.cells.back().right, row.cells.back().left + 1)) +
        (indented ? row.indent : 0);
    if (extent <= room) continue;
    widest = std::max(widest, extent);
    if (indented) {
      largest_indent = std::max<int64_t>(largest_indent, row.indent);
      room = available - largest_indent;
      if (room <= 1) break;
    }
  }
  const bool scaled = room >= 1 && widest != 0;
  if (scaled) {
    for (GridColumn& column : table.m_grid) {
      const auto width = static_cast<uint64_t>(std::max(column.width, 0));
      column.width =
          static_cast<int32_t>(static_cast<uint64_t>(room) * width / static_cast<uint64_t>(widest));
    }
    ComputeEdges(table.m_grid);
  }

  for (TableRow& row : table.m_rows) {
    if (row.cells.empty()) continue;
    const int32_t indent = row.indent;
    ConvertRow(table.m_grid, row);
    if (scaled) {
      // Cells too narrow for their margins lose them, and then their side
      // borders when still too narrow.
      for (TableCell& cell : row.cells) {
        const CellPropsKey& key = RecordAt(keys, cell.key);
        if (cell.right >= SideMargins(key) + SideBorders(key)) continue;
        cell.key = WithoutSides(keys, cell.key, true, cell.right < SideBorders(key));
      }
    }
    const int64_t extent = RowExtent(row);
    if (extent > available) {
      NarrowRow(keys, row, extent - available);
      continue;
    }
    int64_t fitted = indent;
    if (row.jc == kJustifyCenter) {
      fitted = (available - extent) / 2;
    } else if (row.jc == kJustifyRight || extent + indent > available) {
      fitted = available - extent;
    }
    ReIndent(row, fitted);
  }
}

// `text_width`: the import's current text width, against which a top-level
// table's rows are aligned.
void ResolveTable(TableState& table, int32_t text_width, int32_t depth) {
  CheckTableTreeDepth(depth);
  ComputeEdges(table.m_grid);
  if (table.m_parent == nullptr) {
    AlignTopLevelRows(table, text_width);
  } else {
    FitIntoParentCell(table);
  }
  for (TableState* nested : table.m_nested) ResolveTable(*nested, text_width, depth + 1);
}

}  // namespace

void TableState::ResolveGrid() {
  ResolveTable(*this, m_owner != nullptr ? m_owner->m_storyState.textWidth : m_textWidth, 0);
}

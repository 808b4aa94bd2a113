// Grid regularisation: every run of rows that vertical merges hold together
// becomes one row with one cell per common column. A merged column keeps
// its top cell; every other column becomes a nested table of that column's
// cells; the text is moved so that each new cell's text is contiguous.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/tables/table_state.h"
#include "import/tables/table_tree_depth.h"
#include "runtime/filter_error.h"

namespace {

// The tables of one rebuild that no tree holds yet: the nested tables taken
// out of the run (H) and the new column tables (G). Whatever is left in
// them when the rebuild ends, or fails, is destroyed with them.
struct RebuildTables {
  std::vector<TableState*> taken;
  std::vector<TableState*> columns;

  RebuildTables() = default;
  RebuildTables(const RebuildTables&) = delete;
  RebuildTables& operator=(const RebuildTables&) = delete;
  ~RebuildTables() {
    DestroyTableStates(taken);
    // A merged column's table does not own the tables it holds for the
    // moment.
    for (TableState* table : columns) {
      if (table != nullptr && (table->m_flags & kNestedNotOwned) != 0) {
        DestroyTableStates(table->m_nested);
      }
    }
    DestroyTableStates(columns);
  }
};

bool Inside(const TableState& table, const TableCell& cell) {
  return table.m_start >= cell.start && table.m_end <= cell.end;
}

// Moves the tables of `taken` that lie inside `cell` to the end of
// `holder`'s nested list, under row `row` and cell `cell_index` of holder.
// True when one moved.
bool MoveTakenInto(std::vector<TableState*>& taken, const TableCell& cell, TableState& holder,
                   uint32_t row, uint32_t cell_index) {
  bool moved = false;
  for (size_t i = 0; i < taken.size();) {
    TableState* table = taken[i];
    if (!Inside(*table, cell)) {
      ++i;
      continue;
    }
    holder.m_nested.push_back(table);
    taken.erase(taken.begin() + static_cast<ptrdiff_t>(i));
    table->m_parent = &holder;
    table->m_parentRow = row;
    table->m_parentCell = cell_index;
    moved = true;
  }
  return moved;
}

// The index of the first cell of `row` whose left edge is `left` and whose
// flags have one of `merge_flags`; the cell count when none is. Cells of no
// width share their edge with the next cell, so the edge alone could name a
// cell outside the merge.
size_t CellAtEdge(const TableRow& row, int64_t left, uint32_t merge_flags) {
  size_t index = 0;
  while (index < row.cells.size() &&
         (row.cells[index].left != left || (row.cells[index].flags & merge_flags) == 0)) {
    ++index;
  }
  return index;
}

// Takes cell `c` of row `r` of `t` out of the tree as deleting its text
// would (RemoveTextRange: the row's later cells close up onto its left edge,
// a row it was alone in goes, nested tables inside it are destroyed, the
// parent row and cell of the others follow), and adds its text to
// `pending`, for one DeleteRanges with the others. Returns the rows removed.
size_t DeferCellDeletion(TableState& t, size_t r, size_t c, std::vector<TextRange>& pending) {
  std::vector<TableCell>& cells = t.m_rows.at(r).cells;
  const TextRange range{cells.at(c).start, cells[c].end};
  if (range.first == 0 || range.last < range.first) ThrowCFError(FilterError::Internal);
  pending.push_back(range);
  std::vector<TableState*>& nested = t.m_nested;
  for (size_t i = 0; i < nested.size();) {
    TableState* inner = nested[i];
    if (inner->m_end != 0 && inner->m_start >= range.first && inner->m_end <= range.last) {
      delete inner;
      nested.erase(nested.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  const bool row_goes = cells.size() == 1;
  if (row_goes) {
    t.m_rows.erase(t.m_rows.begin() + static_cast<ptrdiff_t>(r));
  } else {
    RemoveTableCell(cells, c);
  }
  for (TableState* inner : nested) {
    if (row_goes && inner->m_parentRow > r) --inner->m_parentRow;
    if (!row_goes && inner->m_parentRow == r && inner->m_parentCell > c) --inner->m_parentCell;
  }
  t.RepointCurrentRowAndCell();
  return row_goes ? 1 : 0;
}

// Makes the deletions `pending` waits for, in one pass, and attaches t's
// nested tables to the cells that now hold them.
void FlushDeletions(TableState& t, std::vector<TextRange>& pending) {
  if (pending.empty()) return;
  std::sort(pending.begin(), pending.end(),
            [](const TextRange& x, const TextRange& y) { return x.first < y.first; });
  t.m_builder->DeleteRanges(pending);
  pending.clear();
  t.AttachNestedTables();
}

// Rebuilds the run of rows first..last of `t` as one row, unless lining up
// its columns leaves a single row or no columns. CFError 9 for a merged
// column without its top cell. When every column is merged, no text moves,
// and the continuing cells' deletions join `pending` (earlier in the text
// than anything later runs touch); otherwise they are made at once.
void RebuildRun(TableState& t, size_t first, size_t last, std::vector<TextRange>& pending) {
  std::vector<ColumnBoundary> boundaries;
  t.UnifyColumnBoundaries(boundaries, first, last);
  if (last <= first || boundaries.empty()) return;
  if (t.m_rows.at(first).cells.empty()) ThrowCFError(FilterError::Internal);
  const uint32_t run_start = t.m_rows[first].cells.front().start;

  TableRow combined;
  combined.flags = (t.m_rows[first].flags & kRowFirst) | (t.m_rows.at(last).flags & kRowLast);
  combined.jc = kJustifyLeft;
  combined.indent = 0;
  combined.cells.resize(boundaries.size());

  // Merged columns keep their top cell; the continuing cells' text goes.
  // Each deletion closes the row up by the cell's width.
  const bool all_merged =
      std::all_of(boundaries.begin(), boundaries.end(),
                  [](const ColumnBoundary& b) { return b.kind == kColumnMergeContinue; });
  int64_t merged_width = 0;
  // The first row's cells that a column has taken: with cells of no width
  // several may share an edge, and each goes to one column only.
  std::vector<bool> first_row_taken(t.m_rows[first].cells.size(), false);
  for (size_t i = 0; i < boundaries.size(); ++i) {
    const ColumnBoundary& boundary = boundaries[i];
    TableCell& combined_cell = combined.cells[i];
    if (boundary.kind == kColumnMergeContinue) {
      const int64_t target = int64_t{boundary.left} - merged_width;
      merged_width += boundary.width;
      for (size_t r = first + 1; r <= last; ++r) {
        const size_t continuing = CellAtEdge(t.m_rows[r], target, kVMergeContinue);
        if (continuing == t.m_rows[r].cells.size()) continue;
        size_t removed = 0;
        if (all_merged) {
          removed = DeferCellDeletion(t, r, continuing, pending);
        } else {
          const TableCell& cell = t.m_rows[r].cells[continuing];
          const size_t rows_before = t.m_rows.size();
          t.m_builder->DeleteRange(cell.start, cell.end);
          removed = rows_before - t.m_rows.size();
        }
        last -= removed;
        r -= removed;
      }
      const size_t top = CellAtEdge(t.m_rows[first], boundary.left, kVMergeStart | kVMergeContinue);
      if (top == t.m_rows[first].cells.size()) ThrowCFError(FilterError::Internal);
      first_row_taken.at(top) = true;
      combined_cell = t.m_rows[first].cells[top];
      combined_cell.flags &= ~static_cast<uint32_t>(kVMergeStart | kVMergeContinue | kHoldsNested);
      combined.flags |= combined_cell.flags;
    } else {
      combined_cell.key = 1;  // the tree's default cell format
    }
    combined_cell.left = boundary.left;
    combined_cell.right = boundary.width;
  }
  if (last == first) return;
  const TableRow& last_row = t.m_rows.at(last);
  if (last_row.cells.empty()) ThrowCFError(FilterError::Internal);
  const uint32_t run_end = last_row.cells.back().end;
  const auto removed_rows = static_cast<uint32_t>(last - first);

  // H: the nested tables of the run, in order, out of t.
  RebuildTables rebuild;
  std::vector<TableState*>& nested = t.m_nested;
  size_t at = 0;
  while (at < nested.size() && nested[at]->m_start < run_start) ++at;
  size_t end = at;
  while (end < nested.size() && nested[end]->m_end <= run_end) ++end;
  rebuild.taken.assign(nested.begin() + static_cast<ptrdiff_t>(at),
                       nested.begin() + static_cast<ptrdiff_t>(end));
  nested.erase(nested.begin() + static_cast<ptrdiff_t>(at),
               nested.begin() + static_cast<ptrdiff_t>(end));
  for (size_t i = at; i < nested.size(); ++i) nested[i]->m_parentRow -= removed_rows;

  // G: one table per column.
  merged_width = 0;
  std::vector<std::vector<bool>> taken;
  for (size_t r = first; r <= last; ++r) taken.emplace_back(t.m_rows[r].cells.size(), false);
  taken[0] = first_row_taken;
  const auto first_index = static_cast<uint32_t>(first);
  for (size_t i = 0; i < boundaries.size(); ++i) {
    const ColumnBoundary& boundary = boundaries[i];
    TableCell& combined_cell = combined.cells[i];
    rebuild.columns.push_back(nullptr);
    TableState* column = rebuild.columns.back() =
        new TableState(t.m_owner, t.m_builder, &t, first_index, static_cast<uint32_t>(i));
    if (boundary.kind == kColumnMergeContinue) {
      merged_width += boundary.width;
      column->m_flags |= kNestedNotOwned;
      column->m_rows.emplace_back();
      column->m_rows[0].cells.push_back(combined_cell);
      if (MoveTakenInto(rebuild.taken, combined_cell, *column, 0, 0)) {
        combined_cell.flags |= kHoldsNested;
        combined.flags |= kHoldsNested;
        t.m_flags |= kHoldsNested;
        column->m_flags |= kHoldsNested;
        column->m_rows[0].cells[0].flags |= kHoldsNested;
      }
      continue;
    }
    int64_t left = boundary.left;
    int64_t right = int64_t{boundary.left} + boundary.width;
    for (size_t r = first; r <= last; ++r) {
      if (r == first + 1) {
        left -= merged_width;
        right -= merged_width;
      }
      TableRow* column_row = nullptr;
      std::vector<TableCell>& cells = t.m_rows[r].cells;
      for (size_t k = 0; k < cells.size(); ++k) {
        TableCell& cell = cells[k];
        if (cell.left >= right) break;
        if (cell.left < left || taken[r - first].at(k)) continue;
        taken[r - first][k] = true;
        if (column_row == nullptr) {
          column->m_rows.emplace_back();
          column_row = &column->m_rows.back();
          column_row->flags |= kRowFirst;
        }
        column_row->flags |= cell.flags & ~static_cast<uint32_t>(kHoldsNested);
        if ((cell.flags & kHoldsNested) != 0) {
          cell.flags &= ~static_cast<uint32_t>(kHoldsNested);
          const auto row_index = static_cast<uint32_t>(column->m_rows.size() - 1);
          const auto cell_index = static_cast<uint32_t>(column_row->cells.size());
          if (MoveTakenInto(rebuild.taken, cell, *column, row_index, cell_index)) {
            cell.flags |= kHoldsNested;
            column_row->flags |= kHoldsNested;
            column->m_flags |= kHoldsNested;
          }
        }
        column_row->cells.push_back(cell);
      }
      if (column_row == nullptr) continue;
      column->m_flags |= column_row->flags;
      // The column's cells are laid from the column's left edge.
      int32_t next_left = 0;
      for (size_t k = 0; k < column_row->cells.size(); ++k) {
        TableCell& cell = column_row->cells[k];
        cell.left = k == 0 ? static_cast<int32_t>(cell.left - left) : next_left;
        next_left = cell.left + cell.right;
      }
    }
    if (!column->m_rows.empty()) {
      column->m_rows.back().flags |= kRowLast;
      combined_cell.flags |= kHoldsNested;
      combined.flags |= kHoldsNested;
      t.m_flags |= kHoldsNested;
    }
  }

  t.m_rows[first] = std::move(combined);
  t.m_rows.erase(t.m_rows.begin() + static_cast<ptrdiff_t>(first + 1),
                 t.m_rows.begin() + static_cast<ptrdiff_t>(last + 1));

  // The text, column after column.
  uint32_t position = run_start;
  for (size_t i = 0; i < boundaries.size(); ++i) {
    TableState* column = rebuild.columns.front();
    TableCell& combined_cell = t.m_rows[first].cells[i];
    combined_cell.start = position;
    column->m_start = position;
    for (TableRow& row : column->m_rows) {
      for (TableCell& cell : row.cells) {
        if (cell.start != position) {
          const uint32_t from = cell.start;
          const uint32_t to = cell.end;
          t.m_builder->MoveRange(from, to, position);
          t.AdjustPositionsAfterMove(rebuild.columns, from, to, position);
        }
        position = cell.end + 1;
      }
    }
    column->m_end = position - 1;
    combined_cell.end = position - 1;
    // Each table passes to t before it leaves G, so that a failure leaves
    // it to one owner.
    if (boundaries[i].kind == kColumnMergeContinue) {
      // The merged column's table only carried its cell's nested tables.
      for (TableState* table : column->m_nested) {
        table->m_parent = &t;
        table->m_parentRow = first_index;
        table->m_parentCell = static_cast<uint32_t>(i);
      }
      nested.insert(nested.begin() + static_cast<ptrdiff_t>(at), column->m_nested.begin(),
                    column->m_nested.end());
      at += column->m_nested.size();
      column->m_nested.clear();
      rebuild.columns.erase(rebuild.columns.begin());
      delete column;
    } else {
      nested.insert(nested.begin() + static_cast<ptrdiff_t>(at), column);
      ++at;
      rebuild.columns.erase(rebuild.columns.begin());
    }
  }
}

void RegularizeTable(TableState& t, int32_t depth) {
  CheckTableTreeDepth(depth);
  if ((t.m_flags & kVMergeContinue) != 0) {
    std::vector<TextRange> pending;
    bool met_run = false;
    for (size_t first = 0; first < t.m_rows.size(); ++first) {
      const uint32_t flags = t.m_rows[first].flags;
      const bool starts =
          (flags & kVMergeStart) != 0 || ((flags & kVMergeContinue) != 0 && met_run);
      if (!starts) continue;
      size_t last = first;
      while (last + 1 < t.m_rows.size() && (t.m_rows[last + 1].flags & kVMergeContinue) != 0) {
        ++last;
      }
      if (last == first) continue;
      met_run = true;
      RebuildRun(t, first, last, pending);
    }
    FlushDeletions(t, pending);
  }
  // The new column tables are among the nested tables: merges inside one
  // column are rebuilt at that level.
  for (size_t i = 0; i < t.m_nested.size(); ++i) RegularizeTable(*t.m_nested[i], depth + 1);
}

}  // namespace

void TableState::RegularizeGrid() { RegularizeTable(*this, 0); }

// The columns common to a run of vertically merged rows, with the cells of
// the run moved onto them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "import/builder/host_image_builder.h"
#include "import/tables/table_state.h"

namespace {

// Edges that differ by less than this many twips are one edge.
constexpr int64_t kEdgeTolerance = 6;

bool EdgesMatch(int64_t x, int64_t y) { return std::llabs(x - y) < kEdgeTolerance; }

int64_t RightOf(const ColumnBoundary& column) { return int64_t{column.left} + column.width; }

bool IsGap(const ColumnBoundary& column) { return column.gap != 0; }

// Joins columns first..last of `columns` into the first: it reaches to the
// right edge of the last and covers its cells; a plain column.
void JoinColumns(std::vector<ColumnBoundary>& columns, size_t first, size_t last) {
  if (last <= first) return;
  ColumnBoundary& joined = columns[first];
  joined.width = static_cast<int32_t>(RightOf(columns[last]) - joined.left);
  joined.lastCell = columns[last].lastCell;
  joined.kind = kColumnPlain;
  joined.gap = 0;
  columns.erase(columns.begin() + static_cast<ptrdiff_t>(first + 1),
                columns.begin() + static_cast<ptrdiff_t>(last + 1));
}

// Moves the edge between cell `index` and the cell after it by `delta`.
void MoveCellEdge(std::vector<TableCell>& cells, size_t index, int32_t delta) {
  cells.at(index).right += delta;
  if (index + 1 < cells.size()) {
    cells[index + 1].left += delta;
    cells[index + 1].right -= delta;
  }
}

// The same for the edge between row column `index` and the next.
void MoveColumnEdge(std::vector<ColumnBoundary>& columns, size_t index, int32_t delta) {
  columns[index].width += delta;
  if (index + 1 < columns.size()) {
    columns[index + 1].left += delta;
    columns[index + 1].width -= delta;
  }
}

// The index of the first column from `from` on that is not a gap column and
// whose right edge matches `right`; columns.size() when there is none.
size_t FindRightMatch(const std::vector<ColumnBoundary>& columns, size_t from, int64_t right) {
  for (size_t k = from; k < columns.size(); ++k) {
    if (!IsGap(columns[k]) && EdgesMatch(RightOf(columns[k]), right)) return k;
  }
  return columns.size();
}

// Lines up the row list `columns` of one later row of a run with the
// common list, moving the row's `cells` (and its indent) onto the common
// edges, with the gap and overhang columns the row needs; `offset` is the
// row's offset in the run. False when the row does not fit.
bool FitRow(const std::vector<ColumnBoundary>& common, std::vector<ColumnBoundary>& columns,
            std::vector<TableCell>& cells, TableRow& row, int32_t offset) {
  if (common.empty()) return false;
  size_t last_real = common.size() - 1;
  if (IsGap(common[last_real]) && last_real > 0) --last_real;
  const int64_t common_left = common.front().left;
  const int64_t common_right = RightOf(common.back());

  ColumnBoundary leading{};
  ColumnBoundary trailing{};
  bool has_leading = false;
  bool has_trailing = false;
  bool left_overhang = false;
  bool right_overhang = false;
  bool stretch_first = false;
  size_t column = 0;    // the row column to fit next
  size_t position = 0;  // where the search in the common list goes on

  // The row's left edge against the common columns.
  size_t match = common.size();
  for (size_t k = 0; k < common.size(); ++k) {
    if (IsGap(common[k]) || !EdgesMatch(common[k].left, columns[0].left)) continue;
    match = k;
    for (size_t next = k + 1; next < common.size(); ++next) {
      if (IsGap(common[next])) continue;
      const int64_t here = std::llabs(int64_t{common[match].left} - columns[0].left);
      const int64_t there = std::llabs(int64_t{common[next].left} - columns[0].left);
      if (!EdgesMatch(common[next].left, columns[0].left) || there >= here) break;
      match = next;
    }
    break;
  }
  if (match != common.size()) {
    const int32_t d = common[match].left - columns[0].left;
    if (d != 0) {
      cells.front().left += d;
      cells.front().right -= d;
      row.indent = cells.front().left;
      columns[0].left += d;
      columns[0].width -= d;
    }
    if (match != 0) {
      has_leading = true;
      if (match == 1 && IsGap(common[0])) {
        leading.width = common[0].width;
        leading.gap = common[0].gap;
      } else {
        leading.width = common[match].left - common[0].left;
        leading.gap = offset;
      }
    }
    position = match;
  } else {
    columns[0].kind = kColumnPlain;
    size_t first_real = 0;
    while (first_real < common.size() && IsGap(common[first_real])) ++first_real;
    if (first_real == common.size()) return false;
    const int64_t target = common[first_real].left;
    size_t ending = columns.size();
    for (size_t j = 0; j < columns.size(); ++j) {
      if (EdgesMatch(RightOf(columns[j]), target)) {
        ending = j;
        break;
      }
    }
    if (ending != columns.size()) {
      const auto delta = static_cast<int32_t>(target - RightOf(columns[ending]));
      MoveCellEdge(cells, static_cast<size_t>(columns[ending].lastCell), delta);
      MoveColumnEdge(columns, ending, delta);
      JoinColumns(columns, 0, ending);
      if (columns.size() < 2) return false;
      left_overhang = true;
      column = 1;
      position = first_real;
    } else {
      stretch_first = true;
      position = first_real;
    }
  }

  // The remaining columns against the common right edges.
  while (column < columns.size()) {
    const bool last_column = column + 1 == columns.size();
    const size_t k = FindRightMatch(common, position, RightOf(columns[column]));
    if (k == common.size()) {
      if (stretch_first && column == 0 && last_column) return false;
      columns[column].kind = kColumnPlain;
      if (!last_column) {
        JoinColumns(columns, column, column + 1);
        columns[column].kind = kColumnPlain;
        continue;
      }
      const int64_t right = std::max(RightOf(columns[column]), common_right);
      columns[column].width = static_cast<int32_t>(right - columns[column].left);
      break;
    }
    const auto e = static_cast<int32_t>(RightOf(common[k]) - RightOf(columns[column]));
    if (e != 0) {
      MoveCellEdge(cells, static_cast<size_t>(columns[column].lastCell), e);
      MoveColumnEdge(columns, column, e);
    }
    if (stretch_first && column == 0) {
      const int64_t left = std::min<int64_t>(columns[0].left, common_left);
      columns[0].width = static_cast<int32_t>(RightOf(columns[0]) - left);
      columns[0].left = static_cast<int32_t>(left);
    }
    if (columns[column].kind == kColumnMergeContinue) {
      const bool continues =
          common[k].kind != kColumnPlain && common[k].left == columns[column].left;
      if (continues) {
        columns[column].topCell = common[k].topCell;
      } else {
        columns[column].kind = kColumnPlain;
      }
    }
    if (k == last_real) {
      if (last_column) {
        if (last_real + 1 < common.size()) {
          has_trailing = true;
          trailing.width = common.back().width;
          trailing.gap = common.back().gap;
        }
      } else {
        JoinColumns(columns, column + 1, columns.size() - 1);
        right_overhang = true;
      }
      break;
    }
    if (last_column) {
      has_trailing = true;
      trailing.width = static_cast<int32_t>(common_right - RightOf(columns[column]));
      trailing.gap = offset;
      break;
    }
    position = k + 1;
    ++column;
  }

  // Close the row.
  if (has_leading && leading.width > 0) {
    leading.left = columns.front().left - leading.width;
    columns.insert(columns.begin(), leading);
  }
  if (has_trailing && trailing.width > 0) {
    trailing.left = static_cast<int32_t>(RightOf(columns.back()));
    columns.push_back(trailing);
  }
  if (left_overhang) {
    if (columns.size() < 3) return false;
    JoinColumns(columns, 0, 1);
  }
  if (right_overhang) {
    if (columns.size() < 3) return false;
    JoinColumns(columns, columns.size() - 2, columns.size() - 1);
  }
  return columns.size() > 1 || columns[0].kind == kColumnMergeContinue;
}

}  // namespace

void TableState::UnifyColumnBoundaries(std::vector<ColumnBoundary>& common, size_t first_row,
                                       size_t& last_row) {
  common.clear();
  const size_t rows_passed = last_row - first_row + 1;
  std::vector<ColumnBoundary> columns;
  for (size_t r = first_row; r <= last_row; ++r) {
    TableRow& row = m_rows.at(r);
    std::vector<TableCell>& cells = row.cells;
    const int32_t offset = static_cast<int32_t>(r - first_row);
    columns.clear();
    size_t continuing = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      int32_t kind = kColumnPlain;
      if ((cells[i].flags & kVMergeContinue) != 0) {
        kind = kColumnMergeContinue;
        ++continuing;
      } else if ((cells[i].flags & kVMergeStart) != 0 && r == first_row) {
        kind = kColumnMergeStart;
      }
      const auto index = static_cast<int32_t>(i);
      columns.push_back(ColumnBoundary{kind, cells[i].left, cells[i].right, index, index, 0, 0});
    }
    if (r == first_row) {
      for (ColumnBoundary& column : columns) column.topCell = column.firstCell;
      common = columns;
      continue;
    }
    if (continuing == 0 || columns.empty() || !FitRow(common, columns, cells, row, offset)) {
      last_row = r - 1;
      break;
    }
    common = columns;
  }
  if (last_row == first_row) return;

  const bool merged = std::any_of(common.begin(), common.end(), [](const ColumnBoundary& c) {
    return c.kind == kColumnMergeContinue;
  });
  if (merged) {
    // The top cell of a merged column takes the bottom border of the cell
    // that ends the merge.
    std::vector<CellPropsKey>& keys = m_builder->m_tables.m_keys;
    for (const ColumnBoundary& column : common) {
      if (column.kind != kColumnMergeContinue) continue;
      TableCell& top = m_rows.at(first_row).cells.at(static_cast<size_t>(column.topCell));
      const TableCell& bottom = m_rows.at(last_row).cells.at(static_cast<size_t>(column.firstCell));
      if (top.key == bottom.key) continue;
      CellPropsKey key = RecordAt(keys, top.key);
      key.borderWidths[kMarginBottom] = RecordAt(keys, bottom.key).borderWidths[kMarginBottom];
      top.key = static_cast<uint16_t>(FindOrAddCellPropsKey(keys, key));
    }
    // Merged columns are separated by single plain columns.
    for (size_t k = 0; k + 1 < common.size();) {
      const bool plain_pair =
          common[k].kind != kColumnMergeContinue && common[k + 1].kind != kColumnMergeContinue;
      if (plain_pair) {
        JoinColumns(common, k, k + 1);
      } else {
        ++k;
      }
    }
    return;
  }
  if (rows_passed < 3) {
    common.clear();
    last_row = first_row;
    return;
  }
  if (common.size() > 2) {
    const size_t n = common.size();
    JoinColumns(common, n - n / 2, n - 1);
    JoinColumns(common, 0, n - n / 2 - 1);
  }
}

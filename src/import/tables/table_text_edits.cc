// Keeping the table tree in step with deletions from the builder's text.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"

namespace {

// A position after the range moves down by n; an open end (0) stays.
void MoveDown(uint32_t& position, uint32_t n) {
  if (position != 0) position -= n;
}

void MoveCellDown(TableCell& cell, uint32_t n) {
  MoveDown(cell.start, n);
  MoveDown(cell.end, n);
}

// The cells of one row that meets a..b in part; true when a cell went.
bool EditRow(std::vector<TableCell>& cells, uint32_t a, uint32_t b) {
  const uint32_t n = b - a + 1;
  bool changed = false;
  for (size_t c = 0; c < cells.size();) {
    TableCell& cell = cells[c];
    if (cell.start > b) {
      MoveCellDown(cell, n);
    } else if (cell.end == 0) {
      break;  // the open cell and what follows it are still being read
    } else if (cell.end >= a) {
      if (cell.start >= a && cell.end <= b) {
        RemoveTableCell(cells, c);
        changed = true;
        continue;
      }
      cell.end -= n;
    }
    ++c;
  }
  return changed;
}

// The rows and positions of table `t` itself (its nested tables aside);
// true when a row or cell went.
bool EditRows(TableState& t, uint32_t a, uint32_t b) {
  const uint32_t n = b - a + 1;
  bool changed = false;
  if (t.m_start > b) {
    for (TableRow& row : t.m_rows) {
      for (TableCell& cell : row.cells) MoveCellDown(cell, n);
    }
    t.m_start -= n;
  } else {
    for (size_t r = 0; r < t.m_rows.size();) {
      std::vector<TableCell>& cells = t.m_rows[r].cells;
      // A row without cells produces nothing and holds no text.
      if (cells.empty()) {
        ++r;
        continue;
      }
      const uint32_t first = cells.front().start;
      const uint32_t last = cells.back().end;
      if (last != 0 && last < a) {
        ++r;
      } else if (first > b) {
        for (TableCell& cell : cells) MoveCellDown(cell, n);
        ++r;
      } else if (first >= a && last != 0 && last <= b) {
        t.m_rows.erase(t.m_rows.begin() + static_cast<ptrdiff_t>(r));
        changed = true;
      } else {
        changed = EditRow(cells, a, b) || changed;
        ++r;
      }
    }
  }
  MoveDown(t.m_end, n);
  if (changed) t.RepointCurrentRowAndCell();
  return changed;
}

}  // namespace

void RemoveTableCell(std::vector<TableCell>& cells, size_t index) {
  int32_t left = cells.at(index).left;
  cells.erase(cells.begin() + static_cast<ptrdiff_t>(index));
  for (size_t k = index; k < cells.size(); ++k) {
    cells[k].left = left;
    left += cells[k].right;
  }
}

void TableState::RepointCurrentRowAndCell() {
  // The row and cell being read are the last ones of an open table.
  if (m_currentRow != nullptr) m_currentRow = m_rows.empty() ? nullptr : &m_rows.back();
  if (m_currentCell != nullptr) {
    const bool has_cell = m_currentRow != nullptr && !m_currentRow->cells.empty();
    m_currentCell = has_cell ? &m_currentRow->cells.back() : nullptr;
  }
}

void TableBuilder::OnTextRangeDeleted(uint32_t first, uint32_t last) {
  if (m_root == nullptr) return;
  if (m_root->m_end != 0) {
    if (m_root->m_end < first) return;
    if (m_root->m_start >= first && m_root->m_end <= last) {
      Reset();
      return;
    }
  }
  m_root->RemoveTextRange(first, last);
}

void TableBuilder::OnTextRangesDeleted(const std::vector<TextRange>& ranges) {
  if (m_root == nullptr || ranges.empty()) return;
  std::vector<uint32_t> gone_before(ranges.size() + 1, 0);
  for (size_t k = 0; k < ranges.size(); ++k)
    gone_before[k + 1] = gone_before[k] + (ranges[k].last - ranges[k].first + 1);
  // As RemoveTextRange moves them: a start by the ranges that end before
  // it, an end by those that begin at or before it; an open end (0) stays.
  const auto start_of = [&](uint32_t& position) {
    const auto k = std::partition_point(ranges.begin(), ranges.end(),
                                        [&](const TextRange& r) { return r.last < position; }) -
                   ranges.begin();
    if (position != 0) position -= gone_before[static_cast<size_t>(k)];
  };
  const auto end_of = [&](uint32_t& position) {
    const auto k = std::partition_point(ranges.begin(), ranges.end(),
                                        [&](const TextRange& r) { return r.first <= position; }) -
                   ranges.begin();
    if (position != 0) position -= gone_before[static_cast<size_t>(k)];
  };
  std::vector<TableState*> pending{m_root.get()};
  while (!pending.empty()) {
    TableState* table = pending.back();
    pending.pop_back();
    start_of(table->m_start);
    end_of(table->m_end);
    for (TableRow& row : table->m_rows) {
      for (TableCell& cell : row.cells) {
        start_of(cell.start);
        end_of(cell.end);
      }
    }
    pending.insert(pending.end(), table->m_nested.begin(), table->m_nested.end());
  }
}

void TableState::RemoveTextRange(uint32_t first, uint32_t last) {
  // The tables that meet the range or lie after it, parents before their
  // nested tables; a nested table wholly inside the range is destroyed.
  // Open tables (end 0) may still reach past the range and are walked too.
  struct Visit {
    TableState* table;
    bool changed;
  };
  std::vector<Visit> visits;
  std::vector<TableState*> pending{this};
  while (!pending.empty()) {
    TableState* table = pending.back();
    pending.pop_back();
    if (table->m_end != 0 && table->m_end < first) continue;
    bool changed = false;
    std::vector<TableState*>& nested = table->m_nested;
    for (size_t i = 0; i < nested.size();) {
      TableState* inner = nested[i];
      if (inner->m_end != 0 && inner->m_start >= first && inner->m_end <= last) {
        delete inner;
        nested.erase(nested.begin() + static_cast<ptrdiff_t>(i));
        changed = true;
        continue;
      }
      pending.push_back(inner);
      ++i;
    }
    visits.push_back(Visit{table, changed});
  }
  for (Visit& visit : visits) visit.changed = EditRows(*visit.table, first, last) || visit.changed;
  for (const Visit& visit : visits) {
    if (visit.changed) visit.table->AttachNestedTables();
  }
}

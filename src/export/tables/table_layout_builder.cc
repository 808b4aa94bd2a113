// The table layouts of a story block, built from its host table records
// before its paragraphs are written.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "export/cf_export.h"
#include "export/tables/table_layout.h"
#include "runtime/filter_error.h"

namespace {

// Edges and widths are added in 64 bits and limited here, so extreme values stop at the 32-bit
// range instead of overflowing.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

const uint8_t* CellAt(const TableRecordInfo& record, uint64_t row, uint64_t column) {
  // Cells follow the head row by row: with 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7.
  return record.data + HostTableRecordHead::kSize +
         (row * record.columns + column) * HostTableCell::kSize;
}

// The index of `value` in `bounds`, or -1.
int64_t BoundIndex(const std::vector<int32_t>& bounds, int64_t value) {
  // A linear scan, because BuildTableGrid also searches the edges while they are still being
  // gathered and unsorted. Only an exact match counts.
  for (size_t k = 0; k < bounds.size(); ++k) {
    if (bounds[k] == value) return static_cast<int64_t>(k);
  }
  return -1;
}

int32_t RightEdge(const HostTableCell& cell) {
  return ClampToInt32(int64_t{cell.leftEdge} + cell.width);
}

}  // namespace

// Records lie end to end and vary in length, so each one's place is known only after the rows and
// cells of the one before it have been read.
void CFExport::CollectTableRecords(const uint8_t* first, uint32_t count, uint32_t size,
                                   std::vector<TableRecordInfo>& records) {
  records.clear();
  uint64_t at = 0;
  for (uint32_t k = 0; k < count; ++k) {
    // The offset never passes size, because each record is checked against the remaining bytes
    // before it is added. The subtraction therefore cannot wrap below zero.
    if (size - at < HostTableRecordHead::kSize) ThrowCFError(FilterError::InvalidContent);
    const HostTableRecordHead head = HostTableRecordHead::Read(first + at);
    const uint64_t cells = uint64_t{head.rows} * head.cells;
    const uint64_t record_size = HostTableRecordHead::kSize + cells * HostTableCell::kSize;
    if (size - at < record_size) ThrowCFError(FilterError::InvalidContent);
    // A record without a cell has no place in the text.
    if (cells == 0) ThrowCFError(FilterError::Internal);
    TableRecordInfo record{first + at, head.rows, head.cells, 0, 0};
    // The text range runs from the first cell's start to the bottom right cell's end. The check
    // for zero cells above keeps rows - 1 and cells - 1 from wrapping.
    record.first = HostTableCell::Read(CellAt(record, 0, 0)).first;
    record.last = HostTableCell::Read(CellAt(record, head.rows - 1u, head.cells - 1u)).last;
    records.push_back(record);
    at += record_size;
  }
}

// Fills out with the tables lying within [first, last]. It and BuildRecordLayouts call each other:
// each cell's text range is searched in turn for nested tables, with the cell's layout as parent.
void CFExport::BuildTableLayout(uint32_t first, uint32_t last, std::vector<HostSectionSpan>* spans,
                                TableLayoutList& out, TableLayout* parent) {
  FreeTableLayouts(out);
  // A block without nested records is searched in its main list at every level; the range and
  // ancestor checks below then decide what belongs in a cell.
  const std::vector<TableRecordInfo>& records = parent != nullptr && !m_tables.nestedRecords.empty()
                                                    ? m_tables.nestedRecords
                                                    : m_tables.records;
  if (records.empty()) return;
  uint32_t depth = 0;
  // Counts the enclosing layouts, 0 at top level, which bounds the recursion on damaged records:
  // 64 ancestors pass, 65 are refused.
  for (const TableLayout* p = parent; p != nullptr; p = p->m_parent) ++depth;
  if (depth > kMaxTableNesting) ThrowCFError(FilterError::InvalidContent);

  // The first section break within [first, last], at top level only.
  TableSplit split;
  // Nested calls get no spans, so breakAt stays 0 and only top-level tables are cut.
  split.spans = parent == nullptr ? spans : nullptr;
  split.limit = last;
  if (split.spans != nullptr) {
    for (size_t k = 0; k < split.spans->size(); ++k) {
      const uint32_t end = (*split.spans)[k].last;
      if (end >= first && end <= last) {
        split.breakAt = end;
        split.span = k;
        break;
      }
    }
  }

  // The records are in order of position: those starting before `first`
  // are passed over at once.
  const auto start =
      std::partition_point(records.begin(), records.end(),
                           [first](const TableRecordInfo& record) { return record.first < first; });
  for (auto it = start; it != records.end(); ++it) {
    const TableRecordInfo& record = *it;
    // A record must lie wholly within the range; one that only overlaps it is passed over.
    bool taken = record.first >= first && record.last <= last;
    // A table whose single cell covers the same text as the table would otherwise be found again
    // inside itself, level after level.
    for (const TableLayout* p = parent; taken && p != nullptr; p = p->m_parent) {
      if (p->m_record == record.data) taken = false;
    }
    // A record inside a layout already built is nested in it.
    for (auto built = out.rbegin(); taken && built != out.rend(); ++built) {
      // Layouts are added in order of position, so once one ends before the record starts, the
      // earlier ones need no look. With a layout over 10 to 50, a record over 20 to 30 is left for
      // the nested search.
      if (uint32_t((*built)->m_last) < record.first) break;
      if (record.first >= uint32_t((*built)->m_first) && record.last <= uint32_t((*built)->m_last))
        taken = false;
    }
    if (taken) BuildRecordLayouts(record, split, out, parent);
    if (record.first > last) break;
  }
}

// Makes one layout per piece of the record. Without a break inside it, a single pass takes all the
// rows; otherwise each pass takes the rows up to the cut and the next starts behind them.
void CFExport::BuildRecordLayouts(const TableRecordInfo& record, TableSplit& split,
                                  TableLayoutList& out, TableLayout* parent) {
  uint32_t piece_first = record.first;
  uint32_t first_row = 0;
  for (;;) {
    uint32_t rows = record.rows - first_row;
    uint32_t piece_last = record.last;
    bool cut = false;
    if (split.breakAt != 0) {
      // The break moves on to the next span's end until it reaches the piece.
      while (split.breakAt != 0 && split.breakAt < piece_first) {
        ++split.span;
        split.breakAt = split.span < split.spans->size() ? (*split.spans)[split.span].last : 0;
      }
      if (split.breakAt != 0 && split.breakAt < record.last) {
        // Starts one row on, so a piece has at least one row. With rows starting at 10, 20 and 30
        // and a break at 24, the piece takes two rows and ends at 29, and the break moves from 24
        // to 29. A break within the last row cuts nothing.
        for (uint32_t row = first_row + 1; row < record.rows; ++row) {
          const uint32_t row_first = HostTableCell::Read(CellAt(record, row, 0)).first;
          if (row_first <= split.breakAt) continue;
          rows = row - first_row;
          piece_last = row_first - 1;
          cut = true;
          break;
        }
        if (cut && piece_last != split.breakAt) MoveSectionBreak(split, piece_last);
      }
    }

    auto layout = std::make_unique<TableLayout>();
    // Nested layouts keep the address of this one as their parent. It stays valid when the
    // unique_ptr moves into out, since the object itself does not move.
    layout->m_parent = parent;
    layout->m_record = record.data;
    layout->m_numRows = rows;
    layout->m_numColumns = record.columns;
    layout->m_first = static_cast<int32_t>(piece_first);
    layout->m_last = static_cast<int32_t>(piece_last);
    layout->m_rows.resize(rows);
    for (uint32_t r = 0; r < rows; ++r) {
      std::vector<TableCellLayout>& row = layout->m_rows[r];
      row.resize(record.columns);
      int64_t carried = 0;
      for (uint32_t c = 0; c < record.columns; ++c) {
        TableCellLayout& cell = row[c];
        cell.m_cell = HostTableCell::Read(CellAt(record, first_row + r, c));
        const uint16_t props = cell.m_cell.props;
        // Property numbers count from 1: number 5 is read at offset 4 * kSize. 0 would reach
        // before the array.
        if (props == 0 || props > m_image.block.counts.cellPropsCount)
          ThrowCFError(FilterError::InvalidContent);
        cell.m_props =
            HostCellProps::Read(m_image.block.cellProps + (props - 1u) * HostCellProps::kSize);
        // The twips given to empty cells are taken back from the next cell
        // wide enough.
        if (carried != 0) {
          cell.m_cell.leftEdge = ClampToInt32(cell.m_cell.leftEdge + carried);
          if (cell.m_cell.width > carried) {
            cell.m_cell.width = ClampToInt32(cell.m_cell.width - carried);
            carried = 0;
          }
        }
        if (cell.m_cell.width == 0) {
          cell.m_cell.width = 1;
          ++carried;
        }
        BuildTableLayout(cell.m_cell.first, cell.m_cell.last, split.spans, cell.m_nested,
                         layout.get());
      }
    }
    // The grid needs the final edges and widths, so it waits until all cells have been read and
    // adjusted.
    BuildTableGrid(layout.get());
    SetTableMargins(layout.get());
    out.push_back(std::move(layout));
    if (!cut) return;
    piece_first = piece_last + 1;
    first_row += rows;
  }
}

// Moves the current break to the end of a row and keeps the spans in order. With spans ending at
// 24, 27 and 60 and a row ending at 29, the first now ends at 29, the second shrinks to 29 to 29,
// and the third starts at 30. Its end, 60, becomes the next break if it is within the limit.
void CFExport::MoveSectionBreak(TableSplit& split, uint32_t row_end) {
  std::vector<HostSectionSpan>& spans = *split.spans;
  spans[split.span].last = static_cast<uint16_t>(row_end);
  size_t next = split.span + 1;
  while (next < spans.size() && spans[next].last <= row_end) {
    spans[next].first = static_cast<uint16_t>(row_end);
    spans[next].last = static_cast<uint16_t>(row_end);
    ++next;
  }
  split.span = next;
  split.breakAt = 0;
  if (next < spans.size()) {
    spans[next].first = static_cast<uint16_t>(row_end + 1);
    if (spans[next].last <= split.limit) split.breakAt = spans[next].last;
  }
}

// Gathers the distinct edges of all rows and measures each cell by how many grid columns lie
// between its own. Rows split at 0, 100, 300 and at 0, 200, 300 give the edges 0, 100, 200, 300
// and the spans 1, 2 and 2, 1.
bool CFExport::BuildTableGrid(TableLayout* layout) {
  if (layout == nullptr || layout->m_record == nullptr) return false;
  std::vector<int32_t>& bounds = layout->m_bounds;
  const auto add = [&bounds](int32_t edge) {
    if (BoundIndex(bounds, edge) < 0) bounds.push_back(edge);
  };
  for (const std::vector<TableCellLayout>& row : layout->m_rows) {
    if (row.empty()) continue;
    // Only the row's first left edge is added; later cells are expected to start where another
    // cell ends. One that does not has no index below and counts as a single column.
    add(row.front().m_cell.leftEdge);
    for (const TableCellLayout& cell : row) add(RightEdge(cell.m_cell));
  }
  std::sort(bounds.begin(), bounds.end());
  // With one edge more than columns, each cell takes one grid column and the defaults, span 1 and
  // no gaps, stand.
  if (bounds.size() == uint64_t{layout->m_numColumns} + 1 || layout->m_rows.empty()) return true;

  const auto count = static_cast<int64_t>(bounds.size());
  for (std::vector<TableCellLayout>& row : layout->m_rows) {
    if (row.empty()) continue;
    int64_t used = 0;
    for (TableCellLayout& cell : row) {
      const int64_t i = BoundIndex(bounds, cell.m_cell.leftEdge);
      const int64_t j = BoundIndex(bounds, RightEdge(cell.m_cell));
      if (i >= 0 && j >= 0 && j - i >= 1 && count - used >= j - i) {
        cell.m_span = static_cast<int32_t>(j - i);
        used += j - i;
      } else {
        used += 1;
      }
    }
    TableCellLayout& head = row.front();
    const int64_t before = BoundIndex(bounds, head.m_cell.leftEdge);
    // The index of the row's left edge is the number of columns skipped. With edges 0, 100, 200,
    // 300, a row starting at 100 gets one column before it, 100 twips wide.
    if (before > 0 && count - used >= before) {
      head.m_gridBefore = static_cast<int32_t>(before);
      head.m_widthBefore = ClampToInt32(int64_t{bounds[before]} - bounds[0]);
    }
    TableCellLayout& tail = row.back();
    const int64_t right = BoundIndex(bounds, RightEdge(tail.m_cell));
    if (right >= 0) {
      // Counts the columns to the right of the row: with four edges and a row ending at the third,
      // 4 - 1 - 2 = 1. The head's gap must be set first, since the next check subtracts it.
      const int64_t after = count - 1 - right;
      if (count - head.m_gridBefore - used >= after) {
        tail.m_gridAfter = static_cast<int32_t>(after);
        tail.m_widthAfter = ClampToInt32(int64_t{bounds.back()} - bounds[right]);
      }
    }
  }
  return true;
}

// Picks the table-wide values from sample cells: the outer borders from the top left and bottom
// right cells, the margins from the second cell of the top row if there is one. OpenTableCell
// writes the differences of single cells, so these act as defaults.
void CFExport::SetTableMargins(TableLayout* layout) {
  if (layout == nullptr || layout->m_rows.empty() || layout->m_rows.front().empty() ||
      layout->m_rows.back().empty()) {
    ThrowCFError(FilterError::Internal);
  }
  const std::vector<TableCellLayout>& top_row = layout->m_rows.front();
  const HostCellProps& a = top_row.front().m_props;
  const HostCellProps& b =
      layout->m_numColumns >= 2 && top_row.size() >= 2 ? top_row[1].m_props : a;
  const HostCellProps& z = layout->m_rows.back().back().m_props;
  layout->m_borderTop = a.border(HostCellSide::kTop);
  layout->m_borderLeft = a.border(HostCellSide::kLeft);
  layout->m_borderBottom = z.border(HostCellSide::kBottom);
  layout->m_borderRight = z.border(HostCellSide::kRight);
  layout->m_borderInsideH = layout->m_numRows >= 2 ? a.border(HostCellSide::kBottom) : 0;
  layout->m_borderInsideV = layout->m_numColumns >= 2 ? a.border(HostCellSide::kRight) : 0;
  layout->m_marginTop = b.margin(HostCellSide::kTop);
  // The border width is added here just as OpenTableCell adds it to a cell's margins; the two must
  // agree, or equal cells would be written as different.
  layout->m_marginLeft = int32_t{b.margin(HostCellSide::kLeft)} + b.border(HostCellSide::kLeft);
  layout->m_marginBottom = b.margin(HostCellSide::kBottom);
  layout->m_marginRight = int32_t{b.margin(HostCellSide::kRight)} + b.border(HostCellSide::kRight);
}

void CFExport::FreeTableLayouts(TableLayoutList& layouts) {
  for (std::unique_ptr<TableLayout>& layout : layouts) layout->Destroy();
  layouts.clear();
}

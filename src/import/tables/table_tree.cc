// The table tree: tables, rows and cells as they start and end, positions
// and nesting, and the tree's lifecycle in the TableBuilder.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/cf_import.h"
#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"
#include "runtime/filter_error.h"

// Answers with a one-based position, so an index is the vector position plus one. BeginTable seeds
// the list with a default key, which therefore answers 1, and the first different key answers 2.
// The size check keeps every index within 16 bits.
uint32_t FindOrAddCellPropsKey(std::vector<CellPropsKey>& keys, const CellPropsKey& key) {
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (found != keys.end()) return static_cast<uint32_t>(found - keys.begin()) + 1;
  if (keys.size() >= std::numeric_limits<uint16_t>::max()) ThrowCFError(FilterError::Internal);
  keys.push_back(key);
  return static_cast<uint32_t>(keys.size());
}

// ---- TableState -------------------------------------------------------------

TableState::TableState(CFImport* owner, HostImageBuilder* builder, TableState* parent,
                       uint32_t parent_row, uint32_t parent_cell)
    : m_parent(parent),
      m_parentRow(parent_row),
      m_parentCell(parent_cell),
      m_owner(owner),
      m_builder(builder) {
  m_savedTableProps = m_tableProps;
  if (owner != nullptr) m_textWidth = owner->m_storyState.textWidth;
}

TableState::~TableState() {
  // With kNestedNotOwned set the pointers are borrowed, so they are dropped without deleting the
  // tables.
  if ((m_flags & kNestedNotOwned) != 0) {
    m_nested.clear();
  } else {
    DestroyTableStates(m_nested);
  }
}

TableState* TableState::BeginNestedTable() {
  if (m_currentRow == nullptr || m_currentCell == nullptr) ThrowCFError(FilterError::Internal);
  // The slot is made before the table, so a failing push_back cannot leak a new TableState. If the
  // allocation throws instead, a null slot stays behind, which DestroyTableStates can delete.
  m_nested.push_back(nullptr);
  m_nested.back() =
      new TableState(m_owner, m_builder, this, static_cast<uint32_t>(m_rows.size() - 1),
                     static_cast<uint32_t>(m_currentRow->cells.size() - 1));
  m_currentRow->flags |= kHoldsNested;
  m_currentCell->flags |= kHoldsNested;
  m_flags |= kHoldsNested;
  return m_nested.back();
}

void TableState::BeginRow(uint32_t) {
  FormattingState& formatting = m_owner->m_formattingState;
  // The first row saves the formatting and property sets it starts with, and each later row starts
  // again from those copies, so what one row changed does not carry into the next. FinishRow has
  // to come before the restore overwrites m_rowProps and m_cellPropSet.
  if (!m_rows.empty()) {
    FinishRow();
    formatting.currentParagraph = m_tableParagraph;
    formatting.currentRun = m_tableRun;
    m_tableProps = m_savedTableProps;
    m_rowProps = m_savedRowProps;
    m_cellPropSet = m_savedCellProps;
    m_rows.emplace_back();
  } else {
    m_tableParagraph = formatting.currentParagraph;
    m_tableRun = formatting.currentRun;
    m_savedTableProps = m_tableProps;
    m_savedRowProps = m_rowProps;
    m_savedCellProps = m_cellPropSet;
    m_rows.emplace_back();
    m_rows.back().flags |= kRowFirst;
  }
  // Adding a row can reallocate m_rows, so the pointer is taken anew for each row and the old cell
  // pointer is dropped.
  m_currentRow = &m_rows.back();
  m_currentCell = nullptr;
  ++m_rowCount;
  // The last row must be known here, before the conditional formats are applied; only the
  // first-pass outline can tell, since FinishTable comes later.
  if (m_rowCount == m_outline.rowCount) m_currentRow->flags |= kRowLast;
  m_cellCount = 0;
  m_columnBandCount = 0;
  m_columnBand = TableConditionMask::kBand1Vert;

  RowProperties& row = m_rowProps;
  const TableProperties& table = m_tableProps;
  row.cnf = 0;
  row.look = table.look;
  row.layoutFixed = table.layoutFixed;
  row.bidiVisual = table.bidiVisual;
  row.colBandSize = table.colBandSize;
  row.rowBandSize = table.rowBandSize;
  row.indent = table.indent;
  // Justification is the one value a row keeps for itself when it is set; the fields around it are
  // overwritten from the table.
  if (row.jc == kJcUnset) row.jc = table.jc;
  row.borders = table.borders;
  row.cellMargins = table.cellMargins;
  row.shading = table.shading;

  if ((row.look & kLookNoHBand) == 0) {
    // The band flips once it has covered rowBandSize rows. With a size of 2, the row that flips
    // counts 1, the next counts 2 and stays, and the third reaches 3, flips the band and counts 1
    // again.
    if (++m_rowBandCount > row.rowBandSize) {
      m_rowBand = m_rowBand == TableConditionMask::kBand1Horz ? TableConditionMask::kBand2Horz
                                                              : TableConditionMask::kBand1Horz;
      m_rowBandCount = 1;
    }
    row.cnf |= m_rowBand;
  }
  const uint32_t style_conditions = m_style != nullptr ? m_style->unionMask : 0;
  // A styled first or last row takes the row out of the banding, which
  // restarts after it.
  const auto mark_row = [&](uint32_t row_bit, uint32_t styled_bits) {
    // A zeroed count makes the next row count 1, so it opens a full band of the same kind instead
    // of continuing a partly used one.
    row.cnf |= row_bit;
    if ((style_conditions & styled_bits) != 0) {
      m_rowBandCount = 0;
      row.cnf &= ~m_rowBand;
    }
  };
  // The first and last row tests are independent, so a row that is both can carry both condition
  // bits.
  if ((m_currentRow->flags & kRowFirst) != 0 && (row.look & kLookFirstRow) != 0) {
    mark_row(TableConditionMask::kFirstRow, TableConditionMask::kFirstRow |
                                                TableConditionMask::kNeCell |
                                                TableConditionMask::kNwCell);
  }
  if ((m_currentRow->flags & kRowLast) != 0 && (row.look & kLookLastRow) != 0) {
    mark_row(TableConditionMask::kLastRow, TableConditionMask::kLastRow |
                                               TableConditionMask::kSeCell |
                                               TableConditionMask::kSwCell);
  }
  ApplyRowConditionalFormats();
}

void TableState::EndRow(uint32_t) {
  if (m_currentCell != nullptr) m_currentCell->flags |= kCellLast;
  std::vector<TableRowRun>& runs = m_outline.rowRuns;
  // m_rowCount already includes the row that is ending, so a run with lastRow 3 goes when the
  // third row ends. Only the front run is tested, which relies on the runs being ordered by their
  // last row.
  if (!runs.empty() && runs.front().lastRow == m_rowCount) runs.erase(runs.begin());
}

void TableState::EndCell(uint32_t position) {
  if (m_currentCell == nullptr) ThrowCFError(FilterError::Internal);
  m_currentCell->end = position;
  m_currentCell->flags |= m_cellPropSet.mergeFlags;
  m_rowCellList.push_back(m_cellPropSet);
}

void TableState::FinishTable(uint32_t position) {
  m_end = position;
  // A table without rows keeps its range and produces nothing.
  if (m_currentRow == nullptr) return;
  // BeginRow finishes only the row before it, so the final row is finished here. It is marked last
  // whatever row count the outline gave.
  m_currentRow->flags |= kRowLast;
  FinishRow();
  if ((m_flags & kHMergeContinue) == 0) return;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if ((m_rows[i].flags & kHMergeContinue) != 0) MergeHorizontalCells(i);
  }
}

namespace {

// `position` moved by `delta` (down when `down`); an open end (0) stays 0.
uint32_t Shifted(uint32_t position, uint32_t delta, bool down) {
  if (position == 0) return 0;
  return down ? position - delta : position + delta;
}

// Moves the table's own range, its cells and, by recursion, the tables below it, since each table
// stores its own positions. Moving down subtracts unsigned values, so every position other than 0
// must be at least `delta`.
void ShiftPositions(TableState& table, uint32_t delta, bool down) {
  table.m_start = Shifted(table.m_start, delta, down);
  table.m_end = Shifted(table.m_end, delta, down);
  for (TableRow& row : table.m_rows) {
    for (TableCell& cell : row.cells) {
      cell.start = Shifted(cell.start, delta, down);
      cell.end = Shifted(cell.end, delta, down);
    }
  }
  for (TableState* nested : table.m_nested) {
    if (nested != nullptr) ShiftPositions(*nested, delta, down);
  }
}

}  // namespace

void TableState::ShiftPositionsDown(uint32_t delta) { ShiftPositions(*this, delta, true); }

void TableState::ShiftPositionsUp(uint32_t delta) { ShiftPositions(*this, delta, false); }

// Recomputes which cell holds each nested table from positions alone, replacing the parent links
// and the kHoldsNested flags. With cells 10-20 and 21-40, a table at 12-15 goes to the first and
// one at 25-30 to the second.
void TableState::AttachNestedTables() {
  std::stable_sort(m_nested.begin(), m_nested.end(), [](const TableState* a, const TableState* b) {
    return a->m_start < b->m_start;
  });
  m_flags &= ~kHoldsNested;
  for (TableRow& row : m_rows) {
    row.flags &= ~kHoldsNested;
    for (TableCell& cell : row.cells) cell.flags &= ~kHoldsNested;
  }
  // One cursor serves the whole walk because the tables are sorted by start and the cells are
  // expected in position order. It advances only past a table that lies entirely inside the
  // current cell.
  size_t cursor = 0;
  for (size_t r = 0; r < m_rows.size() && cursor < m_nested.size(); ++r) {
    TableRow& row = m_rows[r];
    for (size_t c = 0; c < row.cells.size() && cursor < m_nested.size(); ++c) {
      TableCell& cell = row.cells[c];
      while (cursor < m_nested.size() && m_nested[cursor]->m_start >= cell.start &&
             m_nested[cursor]->m_end <= cell.end) {
        TableState& nested = *m_nested[cursor];
        nested.m_parent = this;
        nested.m_parentRow = static_cast<uint32_t>(r);
        nested.m_parentCell = static_cast<uint32_t>(c);
        cell.flags |= kHoldsNested;
        row.flags |= kHoldsNested;
        m_flags |= kHoldsNested;
        ++cursor;
      }
    }
  }
}

void TableState::AdjustPositionsAfterMove(const std::vector<TableState*>& tables, uint32_t first,
                                          uint32_t last, uint32_t target) {
  if (last < first) ThrowCFError(FilterError::Internal);
  const uint32_t length = last - first + 1;
  // The bounds enclose both the old and the new place of the block; cells wholly outside them are
  // left alone. Moving 50-59 to 10 gives length 10, upper 59 and lower 10. The sum is taken in 64
  // bits so that it cannot wrap.
  const int64_t upper = std::max<int64_t>(last, int64_t{last} - first + target);
  const int64_t lower = std::min(first, target);
  for (TableState* table : tables) {
    if (table == nullptr) continue;
    for (size_t r = 0; r < table->m_rows.size(); ++r) {
      TableRow& row = table->m_rows[r];
      for (size_t c = 0; c < row.cells.size(); ++c) {
        TableCell& cell = row.cells[c];
        if (cell.start == 0 || cell.start > upper || cell.end < lower) continue;
        uint32_t distance = length;
        bool down = false;
        // A cell that starts the moved block goes with it: in the move of 50-59 to 10, a cell at
        // 50-54 becomes 10-14 and its distance is 40 down, while a cell at 20-30 becomes 30-40.
        if (cell.start == first) {
          cell.start = target;
          cell.end = static_cast<uint32_t>(int64_t{cell.end} - first + target);
          down = target < first;
          distance = down ? first - target : target - first;
        } else {
          cell.start += length;
          cell.end += length;
        }
        for (TableState* nested : table->m_nested) {
          const bool moves = (table->m_flags & kNestedNotOwned) != 0 ||
                             (nested->m_parentRow == r && nested->m_parentCell == c);
          if (!moves) continue;
          if (down) {
            nested->ShiftPositionsDown(distance);
          } else {
            nested->ShiftPositionsUp(distance);
          }
        }
      }
    }
  }
}

void DestroyTableStates(std::vector<TableState*>& tables) {
  for (TableState*& table : tables) {
    // Each destructor destroys the tables nested in it unless they are borrowed, so one delete
    // takes a whole subtree.
    delete table;
    table = nullptr;
  }
  tables.clear();
}

// ---- TableBuilder -----------------------------------------------------------

void TableBuilder::BeginTable(uint32_t position) {
  if (m_depth == 0) {
    m_root = std::make_unique<TableState>(m_owner, m_builder, nullptr, 0, 0);
    m_current = m_root.get();
    m_keys.clear();
    // Puts the default key at index 1 before any cell asks for a key.
    m_keys.push_back(CellPropsKey{});
  } else {
    m_current = m_current->BeginNestedTable();
  }
  ++m_depth;
  // The first-pass outline of this w:tbl, found by its element ordinal.
  std::vector<TableOutline>& outlines = m_owner->m_tableState.tableOutlines;
  const int32_t ordinal = m_owner->m_xmlState.elementCounter;
  const auto found = std::find_if(outlines.begin(), outlines.end(),
                                  [&](const TableOutline& o) { return o.startOrdinal == ordinal; });
  if (found != outlines.end()) {
    // The outline is moved out and its entry erased, so each one serves a single table.
    m_current->m_outline = std::move(*found);
    outlines.erase(found);
  }
  // Adding one keeps the start of a table at position 0 from being 0, which the shifting code
  // leaves unmoved.
  m_current->m_start = position + 1;
  FormattingState& formatting = m_owner->m_formattingState;
  // The table starts from the document defaults, not from the surrounding paragraph; the first
  // BeginRow then saves these values for the later rows.
  formatting.currentParagraph = formatting.paragraphDefaults;
  formatting.currentRun = formatting.runDefaults;
}

void TableBuilder::EndTable(uint32_t position) {
  if (m_current == nullptr) ThrowCFError(FilterError::InvalidContent);
  m_current->FinishTable(position);
  // Flags of nested tables are gathered here, so a vertical merge at any depth makes the root
  // regularize its grid.
  m_flags |= m_current->m_flags;
  // Ending a nested table only steps back to its parent. Grid resolution and output wait for the
  // root, when the whole tree is finished.
  if (m_depth > 1) {
    m_current = m_current->m_parent;
    --m_depth;
    return;
  }
  m_current->ResolveGrid();
  if ((m_flags & kVMergeContinue) != 0) m_current->RegularizeGrid();
  // Keys are numbered from 1, so the map needs one slot more than there are keys.
  m_keyMap.assign(m_keys.size() + 1, 0);
  m_current->EmitRows(m_keys, m_keyMap);
  Reset();
}

void TableBuilder::Reset() {
  // Deleting the root frees the tree that m_current points into, so the pointer is cleared with
  // it. Depth 0 makes the next BeginTable create a new root.
  m_root.reset();
  m_current = nullptr;
  m_keys.clear();
  m_keyMap.clear();
  m_depth = 0;
  m_flags = 0;
}

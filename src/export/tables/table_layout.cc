/*
 * Looks up cells of a table layout, at its cursors or at its start, giving null where none exists,
 * and empties it.
 */
#include "export/tables/table_layout.h"

TableCellLayout* TableLayout::CurrentCell() {
  if (m_rowCursor >= m_rows.size()) return nullptr;
  std::vector<TableCellLayout>& row = m_rows[m_rowCursor];
  return m_cellCursor < row.size() ? &row[m_cellCursor] : nullptr;
}

TableCellLayout* TableLayout::FirstCell() {
  return m_rows.empty() || m_rows.front().empty() ? nullptr : &m_rows.front().front();
}

void TableLayout::Destroy() {
  m_rows.clear();
  m_bounds.clear();
}

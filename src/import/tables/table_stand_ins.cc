// Stand-ins for row completion, grid resolution, merged cells, row output,
// vertically merged rows and the tree's text edits: rows are finished
// without geometry or keys and nothing is emitted.
#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"

void TableState::FinishRow() { m_rowCellList.clear(); }
void TableState::FitGridToTableWidth(int32_t added_width) { m_gridTotal += added_width; }
void TableState::ResolveGrid() {}
void TableState::MergeHorizontalCells(size_t) {}
void TableState::EmitRows(const std::vector<CellPropsKey>&, std::vector<int32_t>&) {}
void TableState::UnifyColumnBoundaries(std::vector<ColumnBoundary>& boundaries, size_t, size_t&) {
  boundaries.clear();
}
void TableState::RegularizeGrid() {}
void TableState::RemoveTextRange(uint32_t, uint32_t) {}
void TableBuilder::OnTextRangeDeleted(uint32_t, uint32_t) {}

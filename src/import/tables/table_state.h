// TableState: one w:tbl of a story while it is read: its rows and cells as
// text positions of the story's builder text, its grid, the properties the
// table style and the table, row and cell property elements contribute, and
// the tables nested in its cells. The tables of one outermost table form a
// tree held by the builder's TableBuilder; nothing of it reaches the
// builder's row and cell records before the outermost table ends.
//
// The operations are defined in the files of their concern: table_tree.cc
// (creation, rows, cells, positions, nesting), table_style_formats.cc (the
// table style and its conditional formats), and the row completion, grid,
// merged-cell, output and text-edit files named below.
#ifndef ZR_IMPORT_TABLES_TABLE_STATE_H_
#define ZR_IMPORT_TABLES_TABLE_STATE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/formatting/property_records.h"
#include "import/formatting/property_tokens.h"
#include "import/tables/cell_props_key.h"
#include "import/tables/table_outline.h"
#include "import/tables/table_records.h"

class CFImport;
class HostImageBuilder;
struct StyleRecord;

class TableState {
 public:
  // ---- The tree (table_tree.cc) ---------------------------------------------
  // A table with the initial values of every member; the text width is the
  // owner's current one (0 without an owner). `owner` and `builder` must
  // outlive the table; the owner may be null for tables that never read
  // elements (tests, tables made from others' rows).
  TableState(CFImport* owner, HostImageBuilder* builder, TableState* parent, uint32_t parent_row,
             uint32_t parent_cell);
  // Destroys the nested tables unless m_flags has kNestedNotOwned.
  ~TableState();
  TableState(const TableState&) = delete;
  TableState& operator=(const TableState&) = delete;

  // A new child table for a w:tbl in the current cell, appended to
  // m_nested; kHoldsNested is set on the current row, cell and this table.
  // REQUIRES: a current row and cell.
  TableState* BeginNestedTable();
  // A w:tr starts: finishes the previous row, restores (first row: saves)
  // the table-level snapshot, appends the row and builds its condition
  // mask (banding, first and last row). REQUIRES: an owner.
  void BeginRow(uint32_t position);
  // The w:tr ends: its current cell becomes the last; the outline's first
  // row run is dropped when it ends at this row.
  void EndRow(uint32_t position);
  // The w:tc ends at `position`: the cell's end, its merge flags, and a copy
  // of the cell properties for the row's completion.
  void EndCell(uint32_t position);
  // The table ends at `position`: the last row is marked and finished, and
  // the horizontal merges of every row are joined. A table without rows
  // only gets its end.
  void FinishTable(uint32_t position);
  // Subtract (add) `delta` from (to) the start and end of this table, of
  // its cells and, recursively, of its nested tables. Open ends (0) stay 0.
  void ShiftPositionsDown(uint32_t delta);
  void ShiftPositionsUp(uint32_t delta);
  // Sorts m_nested by start and attaches each nested table to the cell
  // whose range holds it (parent row and cell, kHoldsNested on the cell,
  // its row and this table), after cells were merged or moved.
  void AttachNestedTables();
  // After the builder moved the text first..last to begin at `target`,
  // re-positions the cells of `tables` that the move affected and shifts
  // the nested tables that move with them.
  void AdjustPositionsAfterMove(const std::vector<TableState*>& tables, uint32_t first,
                                uint32_t last, uint32_t target);

  // ---- Table style formats (table_style_formats.cc) -------------------------
  // w:tblStyle: selects the 1-based table style `index` (0 none) and replays
  // its own and wholeTable streams. CFError 9 for an index beyond the style
  // list; a style of another type is ignored. REQUIRES: an owner.
  void SetTableStyle(uint32_t index);
  // Replays the style's conditional tblPr and trPr streams for the row mask.
  void ApplyRowConditionalFormats();
  // A w:tc starts: the cell is appended, its condition mask completed
  // (vertical banding, first and last column, corners) and the style's
  // conditional cell, paragraph and run streams replayed. REQUIRES: an
  // owner and a current row.
  void BeginCell(uint32_t position);
  // Replay a captured tblPr, trPr or tcPr stream onto the table, row or
  // current cell properties; an unknown token ends the replay. ReplayTcPr
  // stores border sides into `border_set` of the cell's style borders and
  // returns true when it stored at least one.
  void ReplayTblPr(const PropertyTokenStream& stream);
  void ReplayTrPr(const PropertyTokenStream& stream);
  bool ReplayTcPr(const PropertyTokenStream& stream, size_t border_set);
  // The row's tblLook (w:tblPrEx): noHBand also restarts horizontal banding.
  void SetTableLookFlags(uint32_t flags);

  // ---- Row completion and grid resolution (row_completion.cc,
  // grid_resolution.cc) -------------------------------------------------------
  // Completes the current row: cells on grid columns, grid widened and fit,
  // borders resolved, cell keys found or added in the tree's key list.
  void FinishRow();
  // Adds `added_width` to m_gridTotal and fits the grid to the table width.
  void FitGridToTableWidth(int32_t added_width);
  // Grid columns to twips edges, each cell's left edge and width, row
  // alignment, and nested tables fitted into their cells, recursively.
  // CFError 9 when a nested row cannot be narrowed.
  void ResolveGrid();

  // ---- Merged cells and row output (merged_cells.cc, row_output.cc) ---------
  // Joins each horizontally merged run of row `row_index` into its first
  // cell and deletes the continuation cells' text.
  void MergeHorizontalCells(size_t row_index);
  // Hands the rows and cells of this table and, after the row holding
  // them, of its nested tables to the builder, mapping the tree's keys to
  // the document key list through `key_map`.
  void EmitRows(const std::vector<CellPropsKey>& keys, std::vector<int32_t>& key_map);

  // ---- Vertically merged rows (column_boundaries.cc, grid_regularisation.cc)
  // The common columns of the run first..last (row indexes) into
  // `boundaries`, the cells moved onto them; `last` may move up to end the
  // run earlier.
  void UnifyColumnBoundaries(std::vector<ColumnBoundary>& boundaries, size_t first, size_t& last);
  // Rebuilds every vertically merged run of this table as one row, then
  // recurses into the nested tables.
  void RegularizeGrid();

  // ---- Text edits (table_text_edits.cc) -------------------------------------
  // The builder deleted first..last: later positions move down, tables,
  // rows and cells wholly inside the range go, cells meeting it shrink.
  void RemoveTextRange(uint32_t first, uint32_t last);
  // After rows or cells went: the current row and cell, where set, become
  // the last row and its last cell (null when there is none).
  void RepointCurrentRowAndCell();

  // ---- Data -----------------------------------------------------------------
  uint32_t m_flags = 0;  // TableTreeFlags
  TableState* m_parent;
  uint32_t m_parentRow;   // 0-based row of the parent holding this table
  uint32_t m_parentCell;  // 0-based cell of that row
  // The first-pass structure of this table; empty when none was found.
  TableOutline m_outline;
  // The tables in this table's cells, by start; owned unless
  // kNestedNotOwned.
  std::vector<TableState*> m_nested;
  std::vector<TableRow> m_rows;
  // The row being read (the last of m_rows) and its cell being read (null
  // at the start of a row). Whoever erases rows or cells of an open table
  // points them again.
  TableRow* m_currentRow = nullptr;
  TableCell* m_currentCell = nullptr;
  int32_t m_rowCount = 0;   // rows begun; the 1-based number of the current row
  int32_t m_cellCount = 0;  // cells begun in the current row
  // Cells begun in the whole table: the 1-based ordinal of the current
  // cell in the outline's cell paragraph numbers.
  int32_t m_cellOrdinal = 0;
  // The table style, null when none or not a table style.
  const StyleRecord* m_style = nullptr;
  CFImport* m_owner;
  HostImageBuilder* m_builder;
  uint32_t m_start = 0;  // builder position at the table start + 1
  uint32_t m_end = 0;    // builder position at the table end; 0 while open
  std::vector<GridColumn> m_grid;
  int32_t m_gridTotal = 0;  // sum of the grid column widths
  // The text width when the table started: the base of percentage widths.
  int32_t m_textWidth = 0;
  // Horizontal banding: the band bit (band1Horz or band2Horz) and the rows
  // counted in the current band.
  uint32_t m_rowBand = TableConditionMask::kBand1Horz;
  int32_t m_rowBandCount = 0;
  // Vertical banding: the band bit (band1Vert or band2Vert) and the cells
  // counted in the current band.
  uint32_t m_columnBand = TableConditionMask::kBand1Vert;
  int32_t m_columnBandCount = 0;
  TableProperties m_tableProps;
  RowProperties m_rowProps;
  CellPropertySet m_cellPropSet;  // the cell being read
  // The table, row and cell properties as they stood when the first row
  // began; every later row starts from them.
  TableProperties m_savedTableProps;
  RowProperties m_savedRowProps;
  CellPropertySet m_savedCellProps;
  // The cell properties as completed at the current row's first cell; each
  // later cell of the row starts from them.
  CellPropertySet m_rowCellProps;
  // The owner's paragraph and run properties when the first row began.
  ParagraphProperties m_tableParagraph;
  RunProperties m_tableRun;
  // One copy per finished cell of the current row, consumed by FinishRow.
  std::vector<CellPropertySet> m_rowCellList;
  // The owner's properties when the current row's first cell began.
  ParagraphProperties m_rowParagraph;
  RunProperties m_rowRun;
  // The owner's properties at the start of the current cell's content,
  // after conditional formatting.
  ParagraphProperties m_cellParagraph;
  RunProperties m_cellRun;
};

// Destroys and frees every table of `tables` (their own nested tables with
// them unless not owned) and empties it.
void DestroyTableStates(std::vector<TableState*>& tables);

// Removes cell `index` of `cells` (table_text_edits.cc); the later cells
// close up onto its left edge.
void RemoveTableCell(std::vector<TableCell>& cells, size_t index);

#endif  // ZR_IMPORT_TABLES_TABLE_STATE_H_

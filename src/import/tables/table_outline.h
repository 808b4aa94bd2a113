// TableOutline: the shape of one table as the first pass sees it (rows,
// cells per row and the last paragraph of each cell), taken over by the
// table builder when the second pass meets the same w:tbl again.
#ifndef ZR_IMPORT_TABLES_TABLE_OUTLINE_H_
#define ZR_IMPORT_TABLES_TABLE_OUTLINE_H_

#include <cstdint>
#include <vector>

struct TableRowRun {
  int32_t firstRow = 0;  // 1-based
  int32_t lastRow = 0;
  int32_t cellsPerRow = 0;

  friend bool operator==(const TableRowRun&, const TableRowRun&) = default;
};

struct TableOutline {
  // Element ordinal of the table's w:tbl within its part.
  int32_t startOrdinal = 0;
  // Start ordinal of the enclosing table; 0 for a table that is not nested.
  int32_t parentStartOrdinal = 0;
  int32_t rowCount = 0;
  int32_t cellsInRow = 0;
  // Consecutive rows with the same number of cells share one run.
  std::vector<TableRowRun> rowRuns;
  // One per cell over the whole table, in document order: the number of the
  // last paragraph begun inside the cell.
  std::vector<int32_t> cellParagraphNumbers;
};

#endif  // ZR_IMPORT_TABLES_TABLE_OUTLINE_H_

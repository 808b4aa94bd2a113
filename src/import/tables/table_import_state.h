// TableImportState: what CFImport keeps of the tables of the story being read:
// their outlines and which of them are open.
#ifndef ZR_IMPORT_TABLES_TABLE_IMPORT_STATE_H_
#define ZR_IMPORT_TABLES_TABLE_IMPORT_STATE_H_

#include <cstdint>
#include <vector>

#include "import/tables/table_outline.h"
#include "import/tables/table_records.h"

struct TableImportState {
  std::vector<TableOutline> tableOutlines;
  // Index of the innermost open table's outline; -1 for none.
  int32_t currentOutline = -1;
  // Indexes of the outlines of the open tables, outermost first.
  std::vector<int32_t> openOutlines;
  int32_t tableNesting = 0;
  // A table cell's left margin is at least half its left border's width
  // (cleared for documents of some writers).
  bool halfBorderCellMargin = true;
  // The condition mask of the cell whose content is being read.
  uint32_t cellMask = 0;
  // The sides of the margin element being read (w:tblCellMar, w:tcMar).
  MarginSet scratchMargins{};

  // For a story's first pass: drops the outlines an earlier story left
  // untaken.
  void Reset() {
    tableOutlines.clear();
    openOutlines.clear();
    currentOutline = -1;
    tableNesting = 0;
  }
};

#endif  // ZR_IMPORT_TABLES_TABLE_IMPORT_STATE_H_

// ExportTableState: the table layouts of the story block being written and
// the cursor of the table writer's walk over them.
#ifndef ZR_EXPORT_TABLES_TABLE_STATE_H_
#define ZR_EXPORT_TABLES_TABLE_STATE_H_

#include <cstdint>
#include <vector>

#include "export/tables/table_layout.h"

struct ExportTableState {
  // The block's main and nested table records.
  std::vector<TableRecordInfo> records;
  std::vector<TableRecordInfo> nestedRecords;
  // The block's top-level layouts.
  TableLayoutList layouts;
  // The list being walked (layouts, or the nested layouts of the cell
  // holding the current level), the layout being written (null when none
  // is pending), its index in that list and the list's size.
  TableLayoutList* list = nullptr;
  TableLayout* table = nullptr;
  int32_t index = 0;
  int32_t count = 0;
  // The index and count of each enclosing level while a nested one is walked.
  std::vector<int32_t> indexStack;
  std::vector<int32_t> countStack;
  // The next cell to open or the open cell; null after a layout's last.
  TableCellLayout* cell = nullptr;
  // The innermost open cell, whose width and margins the paragraphs in it
  // use; null while none is open.
  const TableCellLayout* openCell = nullptr;

  // Forgets the walk (not the layouts), for a new block.
  void ResetWalk() {
    list = nullptr;
    table = nullptr;
    index = 0;
    count = 0;
    indexStack.clear();
    countStack.clear();
    cell = nullptr;
    openCell = nullptr;
  }
};

#endif  // ZR_EXPORT_TABLES_TABLE_STATE_H_

// Invariants of the document builder and its table tree that every edit
// must keep, for tests to check after each case.
#ifndef ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_
#define ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_

#include <cstdint>
#include <string>

#include "import/builder/host_image_builder.h"
#include "import/tables/table_state.h"

namespace table_test {

// Paragraphs contiguous from 1 and the last paragraph end on the last one;
// runs contiguous from 1 and, when there are any, ending at the text length;
// every format and font index naming a record; pictures and anchors in text
// order inside the text. An empty string when all hold, else what does not.
std::string CheckBuilderInvariants(const HostImageBuilder& builder);

// The tree below `root`: every finished cell's positions inside the text
// (`text_length` units) and inside its table's range, the cells of a row in
// text order, nested tables sorted by start, each inside the parent cell it
// names, whose table is its m_parent. An empty cell (end = start - 1) is
// allowed. An empty string when all hold, else what does not.
std::string CheckTableTree(const TableState& root, int64_t text_length);

// The builder's row and cell records: each row's cells follow the previous
// row's records, its group end covers its own cells and lies within the
// cell records, cells lie inside the text in order and name a cell format,
// and the rows inside a row's group lie inside one of its cells, in text
// order. An empty string when all hold, else what does not.
std::string CheckTableRecords(const HostImageBuilder& builder);

}  // namespace table_test

#endif  // ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_

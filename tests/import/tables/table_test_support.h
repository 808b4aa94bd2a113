// Table trees built by hand for the tests of the table operations: a
// builder whose text the cells cover, and tables, rows and cells made
// field by field.
#ifndef ZR_TESTS_IMPORT_TABLES_TABLE_TEST_SUPPORT_H_
#define ZR_TESTS_IMPORT_TABLES_TABLE_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/builder/host_image_builder.h"
#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"
#include "runtime/text/wide_string.h"

namespace table_test {

// A cell at first..last (end 0: still open), `left` and `width` in twips
// (or grid columns), with `flags` and tree key `key`.
TableCell Cell(uint32_t first, uint32_t last, int32_t left = 0, int32_t width = 0,
               uint32_t flags = 0, uint16_t key = 1);
TableRow Row(std::vector<TableCell> cells, uint32_t flags = 0);

// A builder without an import, and the tree in its table builder.
struct TreeHarness {
  builder_test::FakeOwner owner;
  HostImageBuilder builder{&owner};

  // Appends `text` as paragraphs ending at each mark 10, under one run.
  void AddText(WideStringView text);
  // A new root table start..end holding `rows`; the tree's keys hold the
  // default key.
  TableState& Root(uint32_t start, uint32_t end, std::vector<TableRow> rows);
  // A table start..end holding `rows`, nested in cell `cell` of row `row`
  // of `parent`, appended to its nested list, with kHoldsNested on the
  // cell, row and parent.
  TableState& Nest(TableState& parent, uint32_t row, uint32_t cell, uint32_t start, uint32_t end,
                   std::vector<TableRow> rows);
  TableState& root() { return *builder.m_tables.m_root; }
};

// {first, last, left, width} of each cell of row `row` of `table`.
std::vector<std::vector<int64_t>> CellsOf(const TableState& table, size_t row);

}  // namespace table_test

#endif  // ZR_TESTS_IMPORT_TABLES_TABLE_TEST_SUPPORT_H_

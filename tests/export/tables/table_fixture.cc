/*
 * Builds blocks and table records whose text positions are worked out from paragraph numbers, so
 * that a test can say which paragraphs a cell holds without counting characters.
 */
#include "export/tables/table_fixture.h"

#include "export/export_fixture.h"

TestBlock TableBlock(uint16_t paragraphs) {
  std::vector<WideString> texts;
  for (uint16_t k = 0; k < paragraphs; ++k)
    texts.push_back(WideString(1, static_cast<WCHAR>('a' + k)));
  TestBlock block = Paragraphs(texts);
  block.cellProps = {TestCellProps{}};
  return block;
}

TestCell Cell(uint16_t from, uint16_t to, int32_t left, int32_t width, uint16_t props) {
  // Paragraphs 1 to 2 cover positions 3 to 6.
  return TestCell{static_cast<uint16_t>(2 * from + 1), static_cast<uint16_t>(2 * to + 2), left,
                  width, props};
}

TestTable Table(uint16_t rows, std::vector<TestCell> cells) {
  TestTable table;
  table.rows = rows;
  // Six cells in two rows make three per row; `rows` must not be 0.
  table.cells = static_cast<uint16_t>(cells.size() / rows);
  table.cellRecords = std::move(cells);
  return table;
}

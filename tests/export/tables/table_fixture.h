// Story blocks with table records for the table layout and writer tests:
// a block of one-letter paragraphs ("a", "b", ...), paragraph k at the
// positions 2k + 1 (its letter) and 2k + 2 (its mark), with cells that
// cover whole paragraphs.
#ifndef ZR_TESTS_EXPORT_TABLES_TABLE_FIXTURE_H_
#define ZR_TESTS_EXPORT_TABLES_TABLE_FIXTURE_H_

#include <cstdint>
#include <vector>

#include "support/host_image_writer.h"

// A block of `paragraphs` one-letter paragraphs and one cell-property
// record of no borders or margins.
TestBlock TableBlock(uint16_t paragraphs);

// A cell holding paragraphs `from` to `to` at `left` and `width` twips.
TestCell Cell(uint16_t from, uint16_t to, int32_t left, int32_t width, uint16_t props = 1);

// A record of `rows` rows of the cells given row after row.
TestTable Table(uint16_t rows, std::vector<TestCell> cells);

#endif  // ZR_TESTS_EXPORT_TABLES_TABLE_FIXTURE_H_

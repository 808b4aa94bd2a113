// The code pages of the font choice: each with its code-page bit in a font
// signature's first code-page word (csb0) and its Windows character set,
// in the order they are searched.
#ifndef ZR_IMPORT_FONTS_CODE_PAGE_TABLE_H_
#define ZR_IMPORT_FONTS_CODE_PAGE_TABLE_H_

#include <array>
#include <cstdint>

#include "win32.h"

struct CodePageRow {
  UINT codePage;
  uint32_t bit;
  uint8_t charset;
};

// clang-format off
inline constexpr std::array<CodePageRow, 15> kCodePageTable = {{
    {1252, 0x1, 0},
    {1250, 0x2, 238},
    {1251, 0x4, 204},
    {1253, 0x8, 161},
    {1254, 0x10, 162},
    {1255, 0x20, 177},
    {1256, 0x40, 178},
    {1257, 0x80, 186},
    {1258, 0x100, 163},
    {874, 0x10000, 222},
    {932, 0x20000, 128},
    {936, 0x40000, 134},
    {949, 0x80000, 129},
    {950, 0x100000, 136},
    {1361, 0x200000, 130},
}};
// clang-format on

// The first row of `code_page`; null when the table does not hold it.
inline const CodePageRow* FindCodePageRow(UINT code_page) {
  for (const CodePageRow& row : kCodePageTable) {
    if (row.codePage == code_page) return &row;
  }
  return nullptr;
}

#endif  // ZR_IMPORT_FONTS_CODE_PAGE_TABLE_H_

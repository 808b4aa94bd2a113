// ExportFontState: the package-wide font list and the fonts of the current block.
#ifndef ZR_EXPORT_FONTS_FONT_STATE_H_
#define ZR_EXPORT_FONTS_FONT_STATE_H_

#include <cstdint>
#include <vector>

#include "export/fonts/font_entry.h"

struct ExportFontState {
  // The font list (a nested export adds to its parent's instead).
  std::vector<FontEntry> list;
  // The list index of each font record of the current block (host font n
  // at position n - 1).
  std::vector<int32_t> hostFontMap;
  // The list index of "Symbol".
  int32_t symbolFontIndex = 0;
};

#endif  // ZR_EXPORT_FONTS_FONT_STATE_H_

// The characters of the Symbol font and their codes there.
#ifndef ZR_RUNTIME_TABLES_SYMBOL_FONT_TABLE_H_
#define ZR_RUNTIME_TABLES_SYMBOL_FONT_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "win32.h"

// A character of the Symbol font: the Unicode character and its code there.
struct SymbolFontMapping {
  WCHAR character;
  uint8_t code;
};
inline constexpr size_t kSymbolFontMappingCount = 200;
// Sorted by character.
extern const SymbolFontMapping kSymbolFontMappings[kSymbolFontMappingCount];

// The code of `unit` in the Symbol font; 0 when the font has no such
// character.
uint16_t MapToSymbolFont(WCHAR unit);

#endif  // ZR_RUNTIME_TABLES_SYMBOL_FONT_TABLE_H_

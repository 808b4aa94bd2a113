// The per-character font choice: which of a run's four font slots a
// character uses, and the font, code page and character set chosen for the
// characters appended so far.
#ifndef ZR_IMPORT_FONTS_FONT_CHOICE_H_
#define ZR_IMPORT_FONTS_FONT_CHOICE_H_

#include <array>
#include <cstdint>

#include "win32.h"

// The font slots of a run, in the order of w:rFonts' faces.
enum FontSlotClass : int32_t {
  kSlotAscii = 0,
  kSlotEastAsia = 1,
  kSlotHAnsi = 2,
  kSlotComplexScript = 3,
};
inline constexpr size_t kFontSlotCount = 4;

// The slot class of a character by its code (without w:cs).
FontSlotClass FontSlotClassOf(WCHAR character);

// The eight theme fonts, in the order of their slots.
enum ThemeFontSlot : int32_t {
  kThemeMajorAscii = 0,
  kThemeMajorBidi = 1,
  kThemeMajorEastAsia = 2,
  kThemeMajorHAnsi = 3,
  kThemeMinorAscii = 4,
  kThemeMinorBidi = 5,
  kThemeMinorEastAsia = 6,
  kThemeMinorHAnsi = 7,
};
inline constexpr size_t kThemeFontSlotCount = 8;
// A run's theme selection for a slot that names no theme font.
inline constexpr int32_t kNoThemeFont = -1;

// The choice made for the last character. A cleared choice has character
// set 255 (and font character set 255), so that the next character always
// counts as a change.
struct FontChoice {
  int32_t slotClass = kSlotAscii;
  int32_t font = 0;  // 0-based registry index
  UINT codePage = 0;
  // The code page's bit in csb0; 0xFFFFFFFF for the Macintosh code page.
  uint32_t codePageBit = 0;
  uint8_t charset = 0;
  // The character set of the registry entry `font`.
  uint8_t fontCharset = 0;

  static FontChoice Cleared() {
    FontChoice choice;
    choice.charset = 255;
    choice.fontCharset = 255;
    return choice;
  }
};

// The code page and bit found for one non-ANSI character set.
struct CharsetCacheEntry {
  UINT codePage = 0;
  uint32_t codePageBit = 0;
  uint8_t charset = 0;
};

#endif  // ZR_IMPORT_FONTS_FONT_CHOICE_H_

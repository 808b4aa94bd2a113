// The character code-page masks: for a UTF-16 character, the FONTSIGNATURE
// code-page bits (csb0) of the Windows code pages of the font choice that
// hold it. Generated offline by scripts/generate_code_page_masks.py.
#ifndef ZR_IMPORT_FONTS_CODE_PAGE_MASKS_H_
#define ZR_IMPORT_FONTS_CODE_PAGE_MASKS_H_

#include <cstdint>

#include "win32.h"

// The mask of `character`: a table over U+0000..U+06FF, U+0E00..U+0E7F and
// U+2000..U+20CF, the fixed values of U+2116 (0x20004) and U+2122 (0x1FF),
// and 0 for every other character.
uint32_t CharacterCodePageMask(WCHAR character);

#endif  // ZR_IMPORT_FONTS_CODE_PAGE_MASKS_H_

// The colour-scheme mapping of the settings part: which theme colour a
// w:clrSchemeMapping value stands for.
#ifndef ZR_IMPORT_STYLES_THEME_COLOR_MAPPING_H_
#define ZR_IMPORT_STYLES_THEME_COLOR_MAPPING_H_

#include <cstdint>

// The position in kColorSchemeMappingNames of a w:clrSchemeMapping value,
// turned into the position of the same colour in kThemeColorNames; -1 for
// anything outside 0 to 11.
int32_t ThemeColorSlotFromMapping(int32_t mapping_index);

#endif  // ZR_IMPORT_STYLES_THEME_COLOR_MAPPING_H_

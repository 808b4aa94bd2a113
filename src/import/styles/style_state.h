// StyleState: what CFImport keeps of the document's styles: the theme fonts,
// the default run fonts and the system colours.
#ifndef ZR_IMPORT_STYLES_STYLE_STATE_H_
#define ZR_IMPORT_STYLES_STYLE_STATE_H_

#include <array>
#include <cstdint>

#include "import/fonts/font_choice.h"
#include "win32.h"

struct StyleState {
  // 0-based registry indexes of the theme fonts, by ThemeFontSlot.
  std::array<int32_t, kThemeFontSlotCount> themeFonts{};
  // The font slots of the document's default run properties.
  RunFontSlots defaultRunFonts;
  // The system's window and window-text colours.
  DWORD windowColor = 0;
  DWORD windowTextColor = 0;
};

#endif  // ZR_IMPORT_STYLES_STYLE_STATE_H_

// FontState: what CFImport keeps for fonts: the font registry, the code
// pages of the system and the font chosen for the last character.
#ifndef ZR_IMPORT_FONTS_FONT_STATE_H_
#define ZR_IMPORT_FONTS_FONT_STATE_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "import/fonts/font_choice.h"
#include "import/fonts/font_table_entry.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

struct FontState {
  // The font registry; run fonts are 0-based indexes into it.
  std::vector<FontTableEntry> fonts;
  // The index of the first registry entry of each face, so that a lookup by
  // name does not walk the registry.
  std::unordered_map<WideString, int32_t> firstOfFace;
  // The system ANSI code page and its code-page bit.
  UINT ansiCodePage = 0;
  uint32_t systemCodePageBit = 0;
  // The code-page bits of the code pages the system has.
  uint32_t installedCodePages = 0;
  // The Macintosh code page: 2 until a Macintosh character set is met and
  // 10000 turns out valid.
  UINT macCodePage = 2;
  bool macCodePageProbed = false;
  std::vector<CharsetCacheEntry> charsetCache;
  // Index of the registered "Times New Roman" entry.
  int32_t defaultFont = 0;
  // The font chosen for the last character.
  FontChoice fontChoice;
  // The record being read or assembled before it is registered.
  FontTableEntry currentFont;

  // Notes the face of the last registry entry, once complete.
  void NoteLastFace() {
    firstOfFace.emplace(WideString(fonts.back().Face()), static_cast<int32_t>(fonts.size() - 1));
  }

  // For a new story: the next character counts as a change of font.
  void Reset() { fontChoice = FontChoice::Cleared(); }
};

#endif  // ZR_IMPORT_FONTS_FONT_STATE_H_

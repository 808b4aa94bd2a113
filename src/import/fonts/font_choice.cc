// The code pages the system has, the code page of a character set, and the
// choice of font slot, font and character set for each character of the
// text.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "gdi.h"
#include "import/cf_import.h"
#include "import/fonts/code_page_masks.h"
#include "import/fonts/code_page_table.h"
#include "runtime/filter_error.h"

namespace {

// The first character of each range and its slot class, in code order; a
// range runs to the next one's first character.
struct SlotRange {
  WCHAR first;
  FontSlotClass slot;
};

// clang-format off
constexpr std::array<SlotRange, 27> kSlotRanges = {{
    {0x0000, kSlotAscii},
    {0x0080, kSlotHAnsi},
    {0x0590, kSlotAscii},
    {0x07C0, kSlotHAnsi},
    {0x1100, kSlotEastAsia},
    {0x1200, kSlotHAnsi},
    {0x2E80, kSlotEastAsia},
    {0x2FE0, kSlotHAnsi},
    {0x2FF0, kSlotEastAsia},
    {0x31A0, kSlotHAnsi},
    {0x3200, kSlotEastAsia},
    {0x4DC0, kSlotHAnsi},
    {0x4E00, kSlotEastAsia},
    {0x9FB0, kSlotHAnsi},
    {0xA000, kSlotEastAsia},
    {0xA4D0, kSlotHAnsi},
    {0xAC00, kSlotEastAsia},
    {0xD7B0, kSlotHAnsi},
    {0xF900, kSlotEastAsia},
    {0xFB00, kSlotHAnsi},
    {0xFB1D, kSlotAscii},
    {0xFE00, kSlotHAnsi},
    {0xFE30, kSlotEastAsia},
    {0xFE70, kSlotAscii},
    {0xFEFF, kSlotHAnsi},
    {0xFF00, kSlotEastAsia},
    {0xFFF0, kSlotHAnsi},
}};
// clang-format on

constexpr uint8_t kSymbolCharset = 2;
constexpr uint8_t kMacCharset = 77;
constexpr UINT kAnsiCodePage = 1252;
constexpr uint32_t kAnsiBit = 0x1;
constexpr UINT kMacintoshCodePage = 10000;
constexpr uint32_t kMacintoshBit = 0xFFFFFFFFu;
// The first character for which a font of character set 0 may need a code
// page other than 1252.
constexpr WCHAR kFirstNonAsciiCodePageChar = 0xA0;

// The registry index of a run's font for slot class `slot`, given the run's
// explicit fonts and theme selections per slot and the document's theme
// fonts: the theme font selected, else the explicit font; -1 for a theme
// selection that names no theme slot.
int32_t RunSlotFont(const std::array<int32_t, kFontSlotCount>& fonts,
                    const std::array<int32_t, kFontSlotCount>& selections,
                    const std::array<int32_t, kThemeFontSlotCount>& themes, size_t slot) {
  const int32_t theme = selections[slot];
  if (theme == kNoThemeFont) return fonts[slot];
  if (theme >= 0 && static_cast<size_t>(theme) < kThemeFontSlotCount)
    return themes[static_cast<size_t>(theme)];
  return -1;
}

// The code pages of the system that `font`, of character set 0, covers:
// none without a signature.
uint32_t FontCodePages(const FontState& state, const FontTableEntry& font) {
  return font.hasSignature != 0 ? state.installedCodePages & font.signature.fsCsb[0] : 0;
}

// The code page, bit and character set that a font of character set 0 gives
// a character from U+00A0 on, `m` being the code pages of the font that
// hold the character (FontCodePages and the character's mask), and
// `same_font` whether the current choice is of that font. The result goes
// into `next`, which holds 1252 on entry and keeps it for an `m` of 0.
void ChooseAnsiFontCodePage(const FontState& state, uint32_t m, bool same_font, FontChoice& next) {
  const FontChoice& current = state.fontChoice;
  if (m == 0) {
    // No code page of the font has the character: 1252.
  } else if ((m & current.codePageBit) != 0 && same_font) {
    next.codePage = current.codePage;
    next.codePageBit = current.codePageBit;
    next.charset = current.charset;
  } else if ((m & kAnsiBit) == 0) {
    const uint32_t s = (m & state.systemCodePageBit) != 0 ? state.systemCodePageBit : m;
    for (const CodePageRow& row : kCodePageTable) {
      if ((row.bit & s) == 0) continue;
      next.codePage = row.codePage;
      next.codePageBit = row.bit;
      next.charset = row.charset;
      break;
    }
  }
}

// The end of the ASCII range: its characters have the ascii class and keep
// any font's code page.
constexpr WCHAR kFirstNonAsciiChar = kSlotRanges[1].first;

// How many of the leading `count` characters of `chars` lie below
// kFirstNonAsciiChar; four at a time, through the bits that every unit at
// or above it has set.
size_t AsciiPrefixLength(const WCHAR* chars, size_t count) {
  constexpr uint64_t kLanes = 0x0001000100010001u;
  constexpr uint64_t kNonAsciiBits =
      kLanes * static_cast<uint16_t>(~static_cast<uint16_t>(kFirstNonAsciiChar - 1));
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(WCHAR);
  size_t n = 0;
  for (; n + kUnitsPerWord <= count; n += kUnitsPerWord) {
    uint64_t word = 0;
    std::memcpy(&word, chars + n, sizeof word);
    if ((word & kNonAsciiBits) != 0) break;
  }
  while (n < count && chars[n] < kFirstNonAsciiChar) ++n;
  return n;
}

// FontSlotClassOf, for the loops of this file to inline.
inline FontSlotClass SlotClassOf(WCHAR character) {
  // Most text is ASCII, or Latin, Greek or Cyrillic: no search.
  if (character < kSlotRanges[1].first) return kSlotRanges[0].slot;
  if (character < kSlotRanges[2].first) return kSlotRanges[1].slot;
  const auto after =
      std::upper_bound(kSlotRanges.begin(), kSlotRanges.end(), character,
                       [](WCHAR c, const SlotRange& range) { return c < range.first; });
  return std::prev(after)->slot;
}

}  // namespace

FontSlotClass FontSlotClassOf(WCHAR character) { return SlotClassOf(character); }

void CFImport::InitCodePages() {
  for (const CodePageRow& row : kCodePageTable) {
    if (!IsValidCodePage(row.codePage)) continue;
    m_fontState.installedCodePages |= row.bit;
    if (row.codePage == m_fontState.ansiCodePage) m_fontState.systemCodePageBit = row.bit;
  }
}

void CFImport::ChooseCodePageForCharset(FontChoice& choice) {
  for (const CharsetCacheEntry& cached : m_fontState.charsetCache) {
    if (cached.charset == choice.charset && cached.codePage != 0) {
      choice.codePage = cached.codePage;
      choice.codePageBit = cached.codePageBit;
      return;
    }
  }
  UINT code_page = m_fontState.ansiCodePage;
  uint32_t bit = 0;
  CHARSETINFO info{};
  if (choice.charset == kSymbolCharset) {
    code_page = kAnsiCodePage;
  } else if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(choice.charset)),
                                  &info, TCI_SRCCHARSET)) {
    code_page = IsValidCodePage(info.ciACP) ? info.ciACP : m_fontState.ansiCodePage;
  } else if (choice.charset == kMacCharset) {
    if (!m_fontState.macCodePageProbed) {
      m_fontState.macCodePageProbed = true;
      if (IsValidCodePage(kMacintoshCodePage)) m_fontState.macCodePage = kMacintoshCodePage;
    }
    code_page = m_fontState.macCodePage;
    bit = kMacintoshBit;
  }
  if (const CodePageRow* row = FindCodePageRow(code_page)) bit = row->bit;
  choice.codePage = code_page;
  choice.codePageBit = bit;
  const CharsetCacheEntry entry{code_page, bit, choice.charset};
  if (choice.charset == kSymbolCharset) {
    m_fontState.charsetCache.insert(m_fontState.charsetCache.begin(), entry);
  } else {
    m_fontState.charsetCache.push_back(entry);
  }
}

void CFImport::SelectFontForChar(WCHAR character) {
  const RunProperties& run = m_formattingState.currentRun;
  const bool complex_script = run.ComplexScript();
  const int32_t slot_class = complex_script ? kSlotComplexScript : SlotClassOf(character);
  const int32_t font_index = RunSlotFont(run.fonts, run.themeFonts, m_styleState.themeFonts,
                                         static_cast<size_t>(slot_class));
  if (font_index < 0) ThrowCFError(FilterError::Internal);
  const FontTableEntry& font = FontAt(font_index);
  if (font_index == m_fontState.fontChoice.font &&
      font.charset == m_fontState.fontChoice.fontCharset &&
      (font.charset != 0 || character < kFirstNonAsciiCodePageChar)) {
    // The common case: the current font, code page and character set go
    // on and no run closes; only the slot class changes.
    m_fontState.fontChoice.slotClass = slot_class;
    return;
  }

  FontChoice next = m_fontState.fontChoice;
  next.slotClass = slot_class;
  next.font = font_index;
  next.fontCharset = font.charset;
  if (font.charset != 0) {
    next.charset = font.charset;
    ChooseCodePageForCharset(next);
  } else {
    next.codePage = kAnsiCodePage;
    next.codePageBit = kAnsiBit;
    next.charset = 0;
    if (character >= kFirstNonAsciiCodePageChar) {
      ChooseAnsiFontCodePage(m_fontState,
                             FontCodePages(m_fontState, font) & CharacterCodePageMask(character),
                             next.font == m_fontState.fontChoice.font, next);
    }
  }
  // Characters in different fonts or character sets never share a
  // character format: a change closes the pending run first.
  if (next.font != m_fontState.fontChoice.font || next.charset != m_fontState.fontChoice.charset) {
    EmitCharFormat(false);
  }
  m_fontState.fontChoice = next;
}

size_t CFImport::SelectFontForPlainChars(const WCHAR* chars, size_t count) {
  FontChoice& current = m_fontState.fontChoice;
  if (current.font < 0 || static_cast<size_t>(current.font) >= m_fontState.fonts.size()) return 0;
  const FontTableEntry& font = m_fontState.fonts[static_cast<size_t>(current.font)];
  if (font.charset != current.fontCharset) return 0;
  const RunProperties& run = m_formattingState.currentRun;
  const bool complex_script = run.ComplexScript();
  // The slot classes whose run font is the current font.
  std::array<bool, kFontSlotCount> keeps{};
  for (size_t slot = 0; slot < kFontSlotCount; ++slot) {
    keeps[slot] =
        RunSlotFont(run.fonts, run.themeFonts, m_styleState.themeFonts, slot) == current.font;
  }
  // With character set 0, characters from U+00A0 on keep the choice only
  // when the code-page choice gives the current code page, bit and set.
  const bool ansi_font = font.charset == 0;
  const uint32_t font_code_pages = ansi_font ? FontCodePages(m_fontState, font) : 0;
  // A character none of those code pages holds gets 1252.
  const bool keeps_ansi_code_page =
      current.codePage == kAnsiCodePage && current.codePageBit == kAnsiBit && current.charset == 0;
  const int32_t ascii_class = complex_script ? kSlotComplexScript : kSlotAscii;
  const bool keeps_ascii = keeps[static_cast<size_t>(ascii_class)];
  size_t taken = 0;
  int32_t slot_class = current.slotClass;
  while (taken < count) {
    const WCHAR c = chars[taken];
    if (c < kFirstNonAsciiChar && keeps_ascii) {
      // Only the class needs setting.
      taken += AsciiPrefixLength(chars + taken, count - taken);
      slot_class = ascii_class;
      continue;
    }
    const int32_t c_class = complex_script ? kSlotComplexScript : SlotClassOf(c);
    if (!keeps[static_cast<size_t>(c_class)]) break;
    if (ansi_font && c >= kFirstNonAsciiCodePageChar) {
      const uint32_t m = font_code_pages == 0 ? 0 : font_code_pages & CharacterCodePageMask(c);
      if (m == 0) {
        if (!keeps_ansi_code_page) break;
      } else if ((m & current.codePageBit) == 0) {
        // (A code page of the character that is the current one keeps it.)
        FontChoice next;
        next.codePage = kAnsiCodePage;
        next.codePageBit = kAnsiBit;
        next.charset = 0;
        ChooseAnsiFontCodePage(m_fontState, m, true, next);
        if (next.codePage != current.codePage || next.codePageBit != current.codePageBit ||
            next.charset != current.charset)
          break;
      }
    }
    slot_class = c_class;
    ++taken;
  }
  current.slotClass = slot_class;
  return taken;
}

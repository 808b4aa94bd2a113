// The code pages the system has, the code page of a character set, and the
// choice of font slot, font and character set for each character of the
// text.
#include <array>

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

}  // namespace

FontSlotClass FontSlotClassOf(WCHAR character) {
  FontSlotClass slot = kSlotAscii;
  for (const SlotRange& range : kSlotRanges) {
    if (character < range.first) break;
    slot = range.slot;
  }
  return slot;
}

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
  const int32_t slot_class = run.ComplexScript() ? kSlotComplexScript : FontSlotClassOf(character);
  const size_t slot = static_cast<size_t>(slot_class);
  const int32_t theme = run.themeFonts[slot];
  int32_t font_index = 0;
  if (theme == kNoThemeFont) {
    font_index = run.fonts[slot];
  } else if (theme >= 0 && static_cast<size_t>(theme) < kThemeFontSlotCount) {
    font_index = m_styleState.themeFonts[static_cast<size_t>(theme)];
  } else {
    ThrowCFError(FilterError::Internal);
  }
  const FontTableEntry& font = FontAt(font_index);
  if (font_index == m_fontState.fontChoice.font &&
      font.charset == m_fontState.fontChoice.fontCharset &&
      (font.charset != 0 || character < 0xA0)) {
    // The common case: the current font, code page and character set go
    // on and no run closes; only the slot class changes. (Storing just that
    // field, not the whole record, matters: this runs once per character.)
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
    if (font.hasSignature != 0 && character >= 0xA0) {
      const uint32_t m = m_fontState.installedCodePages & font.signature.fsCsb[0] &
                         CharacterCodePageMask(character);
      if (m == 0) {
        // No code page of the font has the character: 1252.
      } else if ((m & m_fontState.fontChoice.codePageBit) != 0 &&
                 next.font == m_fontState.fontChoice.font) {
        next.codePage = m_fontState.fontChoice.codePage;
        next.codePageBit = m_fontState.fontChoice.codePageBit;
        next.charset = m_fontState.fontChoice.charset;
      } else if ((m & kAnsiBit) == 0) {
        const uint32_t s =
            (m & m_fontState.systemCodePageBit) != 0 ? m_fontState.systemCodePageBit : m;
        for (const CodePageRow& row : kCodePageTable) {
          if ((row.bit & s) == 0) continue;
          next.codePage = row.codePage;
          next.codePageBit = row.bit;
          next.charset = row.charset;
          break;
        }
      }
    }
  }
  // Characters in different fonts or character sets never share a
  // character format: a change closes the pending run first.
  if (next.font != m_fontState.fontChoice.font || next.charset != m_fontState.fontChoice.charset) {
    EmitCharFormat(false);
  }
  m_fontState.fontChoice = next;
}

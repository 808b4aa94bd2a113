// Symbol characters (w:sym, and the SYMBOL field through InsertSymbolChar)
// and the end of a run's properties.
#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/windows1252_table.h"
#include "runtime/text/wide_string.h"

namespace {

// Inserts one symbol by lending the current run another font and size while that character is
// written. OnSymStart reads the character and face, has the registry find or add the font, and
// passes both to InsertSymbolChar, which restores the run afterwards.
constexpr uint8_t kSymbolCharset = 2;

}  // namespace

void CFImport::OnRunPropertiesEnd() { SelectFontForChar(13); }

void CFImport::InsertSymbolChar(WCHAR character, int32_t font, int32_t size) {
  RunProperties& run = m_formattingState.currentRun;
  const std::array<int32_t, kFontSlotCount> saved_fonts = run.fonts;
  const std::array<int32_t, kFontSlotCount> saved_theme_fonts = run.themeFonts;
  const int32_t saved_size = run.size;
  const int32_t saved_complex_size = run.complexSize;

  // `font` is 1-based, unlike the run's own indexes; 0 or a number past the registry keeps the
  // run's fonts.
  const bool has_font = font > 0 && static_cast<size_t>(font) <= m_fontState.fonts.size();
  if (has_font) {
    run.fonts.fill(font - 1);
    run.themeFonts.fill(kNoThemeFont);
  }
  // 0xF0B7 reads table index 0xB7 whatever the font; a code below 0x100 is mapped only when the
  // given font has the symbol character set.
  if (character >= 0xF020 && character <= 0xF0FF) {
    character = kWindows1252[character - 0xF000];
  } else if (has_font && character < 0x100 && FontAt(font - 1).charset == kSymbolCharset) {
    character = kWindows1252[character];
  }
  if (size != 0) {
    run.size = size;
    run.complexSize = size;
  }

  // Both calls come before the restore, so both see the symbol's fonts and size.
  EmitCharFormat(false);
  AppendText(&character, 1);
  EmitCharFormat(false);

  run.fonts = saved_fonts;
  run.themeFonts = saved_theme_fonts;
  run.size = saved_size;
  run.complexSize = saved_complex_size;
}

void CFImport::OnSymStart() {
  int32_t character = 0;
  WideString face;
  while (NextAttribute()) {
    if (m_xmlState.attributes.namespaceId != kNsWordprocessingMain) continue;
    if (m_xmlState.attributes.attributeId == kAttributeChar) {
      // A shorter value or a non-hexadecimal digit reads as 0.
      if (!ParseHexDigits(m_xmlState.attributes.value.c_str(), &character, 4)) character = 0;
    } else if (m_xmlState.attributes.attributeId == kAttributeFont) {
      face = m_xmlState.attributes.value;
    }
  }
  if (character == 0 || face.empty()) return;
  const int32_t font = FindOrAddFontPreferCharset(face.data(), face.size());
  // The lookup returns index + 1, the form InsertSymbolChar expects, and size 0 keeps the run's
  // size.
  InsertSymbolChar(static_cast<WCHAR>(character), font, 0);
}

// StyleState: what CFImport keeps of the document's styles: the style list
// and its default styles, the theme fonts and the system colours.
#ifndef ZR_IMPORT_STYLES_STYLE_STATE_H_
#define ZR_IMPORT_STYLES_STYLE_STATE_H_

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/fonts/font_choice.h"
#include "import/styles/style_record.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

// Hashes styleIds as views, so that a lookup copies nothing.
struct StyleIdHash {
  using is_transparent = void;
  size_t operator()(WideStringView id) const { return std::hash<WideStringView>{}(id); }
};

// The most property tokens the styles may take from their bases in all: each
// style carries its base chain's lists, which grow with the square of a
// chain's length; a style sheet passing this is refused as out of memory
// (64 MiB of tokens, far above any real style sheet's).
inline constexpr uint64_t kMaxInheritedStyleTokens = uint64_t{1} << 24;

struct StyleState {
  // 0-based registry indexes of the theme fonts, by ThemeFontSlot.
  std::array<int32_t, kThemeFontSlotCount> themeFonts{};
  // The system's window and window-text colours.
  DWORD windowColor = 0;
  DWORD windowTextColor = 0;

  // The styles in document order; style index i is styles[i - 1]. A deque,
  // so that growing it never holds two copies of a large style sheet.
  std::deque<StyleRecord> styles;
  // The 1-based index of the first style of each styleId.
  std::unordered_map<WideString, uint32_t, StyleIdHash, std::equal_to<>> styleIds;
  // 1-based index of the w:style being read, 0 outside one.
  uint32_t currentStyle = 0;
  // The w:style elements read from the styles part.
  uint32_t stylesRead = 0;
  // The tokens the styles have taken from their bases so far.
  uint64_t inheritedTokens = 0;
  // 1-based style indexes, 0 when absent: the last paragraph style with
  // w:default on, the last paragraph style of built-in id 0 and the last
  // character style of built-in id 65.
  uint32_t defaultParagraphStyle = 0;
  uint32_t normalStyle = 0;
  uint32_t defaultParagraphFont = 0;
  // The style sheet is being processed: from the start of the styles part
  // until the host style sheet is written.
  bool styleSheetActive = false;
  // A w:style is being read: the run-property capture sets the current
  // style's defined masks.
  bool readingStyle = false;

  // The style being read; null outside a w:style.
  StyleRecord* CurrentStyle() {
    return currentStyle == 0 || currentStyle > styles.size() ? nullptr : &styles[currentStyle - 1];
  }
};

#endif  // ZR_IMPORT_STYLES_STYLE_STATE_H_

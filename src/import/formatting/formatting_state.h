// FormattingState: what CFImport keeps of run and paragraph formatting: the
// property records in force (current, document defaults, saved and
// paragraph-mark run properties), the default tab stops, the scratch of the
// border and background readers, and the host formats built from the
// records.
#ifndef ZR_IMPORT_FORMATTING_FORMATTING_STATE_H_
#define ZR_IMPORT_FORMATTING_FORMATTING_STATE_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_records.h"
#include "import/builder/builder_records.h"
#include "import/formatting/property_records.h"
#include "import/formatting/property_tokens.h"
#include "zrdox/filter_params.h"

// The document background colour that means none (the host's
// filter_params::kNoBackground).
inline constexpr uint32_t kNoBackgroundColor = static_cast<uint32_t>(filter_params::kNoBackground);

struct FormattingState {
  static constexpr size_t kDefaultTabCount = HostParagraphFormat::kTabCount;

  // The formatting of the paragraph and the run being read.
  ParagraphProperties currentParagraph;
  RunProperties currentRun;
  // w:docDefaults (w:pPrDefault, w:rPrDefault).
  ParagraphProperties paragraphDefaults;
  RunProperties runDefaults;
  // The paragraph's run properties as they stood when its properties were
  // complete: each run starts from them.
  RunProperties savedRun;
  // w:pPr/w:rPr of the current paragraph.
  RunProperties paragraphMarkRun;
  // The paragraph style's token streams are applied, or not needed.
  bool styleListsApplied = false;

  // The sides of the border element being read (kBorderUnset: not given).
  std::array<BorderSpec, kBorderSideCount> scratchBorders{};
  // The attributes of w:background (its colour "none" until given).
  Shading documentBackground{kShadingSolid, kNoBackgroundColor, kAutomaticColor};
  // The document's background colour for the host, kNoBackgroundColor none.
  uint32_t backgroundColor = kNoBackgroundColor;

  int32_t defaultTabInterval = 0;
  std::array<HostTabStop, kDefaultTabCount> defaultTabs{};
  // A paragraph with a positive left indent gets an implicit tab stop there
  // (cleared by the document's settings).
  bool hangingIndentTab = true;

  // The host paragraph format of the current paragraph, with its list bytes.
  ParagraphFormatRecord hostParagraphFormat;
  // The font record and character format of the last EmitCharFormat.
  FontRecord hostFont;
  CharFormatRun hostCharFormat;
  // The current paragraph's properties are complete.
  bool paragraphFormatted = false;
  // The current run takes the paragraph mark's run properties.
  bool paragraphMarkProperties = false;
  // A list label was written for the current paragraph.
  bool listLabelApplied = false;
  // The current paragraph's frame alignment was applied.
  bool frameAlignment = false;

  // At the end of a paragraph: no list label, no frame alignment.
  void ClearParagraphBits() {
    listLabelApplied = false;
    frameAlignment = false;
  }
  // The buffer of the running property capture.
  PropertyTokenStream capturedTokens;

  // For a new story.
  void Reset() { ClearParagraphBits(); }
};

#endif  // ZR_IMPORT_FORMATTING_FORMATTING_STATE_H_

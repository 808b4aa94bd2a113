// FormattingState: what CFImport keeps of run and paragraph formatting: the
// current run's fonts and sizes, the default tab stops and the host
// paragraph format of the current paragraph.
#ifndef ZR_IMPORT_FORMATTING_FORMATTING_STATE_H_
#define ZR_IMPORT_FORMATTING_FORMATTING_STATE_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_records.h"
#include "import/builder/builder_records.h"
#include "import/fonts/font_choice.h"
#include "import/formatting/property_tokens.h"

struct FormattingState {
  static constexpr size_t kDefaultTabCount = HostParagraphFormat::kTabCount;

  // The font slots of the current run, as the font choice reads them.
  RunFontSlots runFonts;
  // The current run's size and complex-script size in half points; 0 keeps
  // the font's own height.
  int32_t runSize = 0;
  int32_t runComplexSize = 0;

  int32_t defaultTabInterval = 0;
  std::array<HostTabStop, kDefaultTabCount> defaultTabs{};
  // A paragraph with a positive left indent gets an implicit tab stop there
  // (cleared by the document's settings).
  bool hangingIndentTab = true;

  // The host paragraph format of the current paragraph, with its list bytes.
  ParagraphFormatRecord hostParagraphFormat;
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

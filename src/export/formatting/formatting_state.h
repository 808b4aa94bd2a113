// ExportFormattingState: the formats of the run and paragraph being written, the
// paragraph's list numbering and the list-level texts, and the default tab
// stops.
#ifndef ZR_EXPORT_FORMATTING_FORMATTING_STATE_H_
#define ZR_EXPORT_FORMATTING_FORMATTING_STATE_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/string_pool.h"

// The list-numbering fields of the paragraph being written (its
// ParaNumbering entry) and the numbering ids the list table gives it.
struct ExportParaNumbering {
  HostListBytes list;
  int32_t numId = 0;
  int32_t level = 0;
};

// The font of the run being written: its font record and, when the block
// has FontNames, the UTF-16 face of that record.
struct ExportRunFont {
  HostFontRecord record;
  HostFontNameExt names;
  bool hasNames = false;
};

struct ExportFormattingState {
  HostCharFormat charFormat;
  HostParagraphFormat paraFormat;
  ExportParaNumbering paraNumbering;
  ExportRunFont runFont;
  // List-level texts; "." is string 1.
  StringPool listTextPool;
  // Default tab stops, every defaultTabInterval twips (0: none).
  std::array<HostTabStop, HostParagraphFormat::kTabCount> defaultTabs{};
  int32_t defaultTabInterval = 0;

  // Forgets the run and paragraph formats, for a new story.
  void ResetForStory() {
    charFormat = HostCharFormat{};
    paraFormat = HostParagraphFormat{};
    paraNumbering = ExportParaNumbering{};
    runFont = ExportRunFont{};
  }
};

#endif  // ZR_EXPORT_FORMATTING_FORMATTING_STATE_H_

// NumberingState: what CFImport keeps for list numbering: the definitions
// of the numbering part, the records being read while it is parsed, and
// the per-story state with which paragraphs are numbered (the cursor, the
// last labels and counting sequences per level, the list bytes of the
// current paragraph and the formatting saved around its label).
#ifndef ZR_IMPORT_NUMBERING_NUMBERING_STATE_H_
#define ZR_IMPORT_NUMBERING_NUMBERING_STATE_H_

#include <array>
#include <cstdint>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_format_kinds.h"
#include "import/fonts/font_choice.h"
#include "import/formatting/property_records.h"
#include "import/numbering/numbering_records.h"

// The host list kinds that count separately: 0 to 7.
inline constexpr size_t kHostListKindCount = 8;

struct NumberingState {
  // The definitions, sorted by abstractNumId and by numId. Neither vector
  // changes once the numbering part is read, so pointers into them last.
  std::vector<AbstractNum> abstractNums;
  std::vector<NumInstance> instances;

  // While the numbering part is read: the records being filled (null for
  // none).
  AbstractNum* currentAbstract = nullptr;
  NumInstance* currentInstance = nullptr;
  LevelOverride* currentOverride = nullptr;
  NumberingLevel* currentLevel = nullptr;

  // The records of the last numbered paragraph, kept while its numId and
  // ilvl stay the same.
  struct Cursor {
    NumInstance* instance = nullptr;
    LevelOverride* levelOverride = nullptr;
    NumberingLevel* overrideLevel = nullptr;
    AbstractNum* abstract = nullptr;
    NumberingLevel* level = nullptr;
  };
  Cursor cursor;

  // The list and level of the last numbered label at each level.
  struct LevelLabel {
    int64_t identity = 0;
    const NumberingLevel* level = nullptr;
  };
  std::array<LevelLabel, kListLevelCount> levelLabels{};

  // At each level and host list kind: the list that last numbered a
  // paragraph there (0 none), the first number of its current run of
  // consecutive numbers and the last number given.
  struct Sequence {
    int64_t identity = 0;
    uint16_t first = 0;
    uint16_t last = 0;
  };
  std::array<std::array<Sequence, kHostListKindCount>, kListLevelCount> sequences{};

  // The list bytes of the current paragraph.
  HostListBytes paraNumbering;
  // Saved around a label: the run properties, the font choice and the
  // builder's text length to cut back to.
  RunProperties savedRun;
  FontChoice savedFontChoice;
  int32_t savedTextLength = 0;

  // For a new story: no last labels, no sequences.
  void ClearLabelsAndSequences() {
    levelLabels = {};
    sequences = {};
  }
};

#endif  // ZR_IMPORT_NUMBERING_NUMBERING_STATE_H_

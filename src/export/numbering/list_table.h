// The export's list table: the shared list definitions built from the host's
// per-paragraph numbering (ListLevel, ExportList, ListEntry), the counters of
// the story being written, and the source a paragraph or style registers.
#ifndef ZR_EXPORT_NUMBERING_LIST_TABLE_H_
#define ZR_EXPORT_NUMBERING_LIST_TABLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/string_pool.h"
#include "runtime/text/wide_string.h"

struct StyleEntry;

// Colour and background of a level or source that has none of its own.
inline constexpr int32_t kListNoColor = static_cast<int32_t>(0xFF000000u);
// The levels of a list, and the counters' list kinds (kinds 0 to 7).
inline constexpr uint32_t kListLevelCount = 9;
inline constexpr uint32_t kListKindSlots = 8;
// A bullet's character: the Symbol font's private-use page plus its code;
// the default bullet.
inline constexpr int32_t kBulletCharBase = 0xF000;
inline constexpr int32_t kDefaultBulletChar = 0xF0B7;
// The suffix kind of a level that has none: a tab.
inline constexpr uint8_t kListSuffixTab = 9;

// What one paragraph or paragraph style registers: its formats and the
// font, colours and baseline of its label.
struct ListLevelSource {
  const StyleEntry* style = nullptr;  // none for a paragraph
  HostParagraphFormat paragraphFormat;
  HostListBytes numbering;
  bool hasNumbering = false;
  HostFontRecord font;
  HostFontNameExt faceName;
  uint16_t styleNumber = 0;  // 1-based, 0 for a paragraph
  int32_t fontIndex = 0;     // 1-based into the export font list
  int32_t color = kListNoColor;
  int32_t background = kListNoColor;
  int16_t baseline = 0;
};

// One level of a list.
struct ListLevel {
  enum Flags : uint8_t {
    kDefined = 0x1,
    kFromStyle = 0x2,
    kRestart = 0x4,
    kHierarchical = 0x8,
  };

  ListLevelSource source;
  uint16_t kind = 0;   // HostListKind: kBullet to kLowerRoman
  uint32_t level = 0;  // 0 to 8
  int32_t value = 0;   // bullet character, or the start of a numbered level
  int32_t size = 0;    // label size in half-points; -1 in default levels
  uint32_t prefixId = 0;
  uint32_t suffixId = 0;  // ids in the list text pool, 0 none
  int32_t leftIndent = 0;
  int32_t firstLineIndent = 0;
  uint16_t styleNumber = 0;  // w:pStyle, 0 none
  uint8_t flags = 0;

  bool defined() const { return (flags & kDefined) != 0; }
  bool bullet() const;
  // The level's suffix kind byte when defined, else a tab.
  uint8_t SuffixKind() const { return defined() ? source.numbering.suffix : kListSuffixTab; }

  // Fills `level` from `source`; false (level unspecified) when the source
  // has no numbering, a list kind below 2, or a numbered level above 9.
  static bool FromHost(ListLevel& level, const ListLevelSource& source);
  // Interns a numbered level's prefix and suffix texts into `pool`, taken
  // from `strings` (1-based ids) or from the prefix and suffix characters.
  static void InternAffixes(ListLevel& level, StringPool& pool,
                            const std::vector<WideString>& strings);
  // Whether an existing level `existing` can serve the new level `added`.
  static bool Matches(const ListLevel& added, const ListLevel& existing);
  // The level's w:lvlText fragment: a bullet's character, else its prefix,
  // "%", the digit of level + 1 and its suffix. Returns its length.
  // REQUIRES: the level's text ids are in `pool`.
  static size_t LevelText(const ListLevel& level, const StringPool& pool, WideString& text);
};

// The level-text fragments of a list's levels, one after the other, and
// the offset at which each level's fragment ends.
struct LevelTexts {
  WideString text;
  std::array<size_t, kListLevelCount> ends{};
};

// One future w:abstractNum.
struct ExportList {
  enum Flags : uint8_t {
    kHierarchical = 0x1,
    kMultilevel = 0x2,
    kBulletList = 0x4,
    kForStyle = 0x8,
  };

  // Fills `texts` with the fragments of the first `n` (at most nine)
  // levels of `list`.
  static void BuildLevelTexts(const ExportList& list, const StringPool& pool, LevelTexts& texts,
                              uint32_t n);

  std::array<ListLevel, kListLevelCount> levels{};
  int32_t ownEntry = 0;   // numId of the entry made with it
  int32_t lastEntry = 0;  // numId of the last entry made for it
  uint8_t flags = 0;
};

// One future w:num: its list (1-based) and its override levels (none for
// an entry made with its list).
struct ListEntry {
  uint32_t list = 0;
  uint32_t overrideCount = 0;
  std::vector<ListLevel> overrides;  // empty or nine
};

// The numbering of one story so far.
struct ListCounters {
  std::array<std::array<int32_t, kListKindSlots>, kListLevelCount> count{};
  std::array<int32_t, kListLevelCount> currentEntry{};
  std::array<uint8_t, kListLevelCount> skipped{};
  uint32_t lastLevel = 0;
};

// The lists and entries of a package (a nested export registers into its
// parent's), and the number of lists right after the last list made for a
// style: lists below it are never joined by paragraphs.
struct ExportListTable {
  std::vector<ExportList> lists;
  std::vector<ListEntry> entries;
  uint32_t lastStyleList = 0;
};

struct ExportListState {
  ExportListTable table;
  // Ordinary and hierarchical numbering.
  std::array<ListCounters, 2> counters{};
  ListLevelSource source;
};

#endif  // ZR_EXPORT_NUMBERING_LIST_TABLE_H_

// The numbering records read from the numbering part: NumberingLevel (one
// w:lvl), AbstractNum (one w:abstractNum with nine levels), NumInstance (one
// w:num naming an abstract list) and LevelOverride (one w:lvlOverride). They
// also carry the usage state with which the list numbering counts the
// paragraphs of a story.
#ifndef ZR_IMPORT_NUMBERING_NUMBERING_RECORDS_H_
#define ZR_IMPORT_NUMBERING_NUMBERING_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/formatting/property_tokens.h"
#include "runtime/text/wide_string.h"

// The levels of a list: 0 to 8.
inline constexpr int32_t kListLevelCount = 9;

// w:numFmt as its position in kNumberFormatNames; Unlisted for any other.
enum class NumberFormat : int32_t {
  Unlisted = -1,
  Bullet = 0,
  Decimal = 1,
  LowerLetter = 2,
  LowerRoman = 3,
  None = 4,
  NumberInDash = 5,
  UpperLetter = 6,
  UpperRoman = 7,
};

// What follows a label, from w:suff: the unit appended after it.
enum class LevelSuffix : uint16_t {
  Nothing = 1,
  Tab = 9,
  Space = 32,
};

// NumberingLevel flags.
inline constexpr uint32_t kLevelTentative = 0x1;
inline constexpr uint32_t kLevelLegal = 0x2;  // w:isLgl: numbered in decimal
inline constexpr uint32_t kLevelLegacy = 0x4;
// Usage: the level gave a label; the next label advances the counter; a
// deeper level was used while this one had not been.
inline constexpr uint32_t kLevelLabelled = 0x08;
inline constexpr uint32_t kLevelCounted = 0x10;
inline constexpr uint32_t kLevelPending = 0x40;
// Every usage bit, cleared by a reset of the usage state.
inline constexpr uint32_t kLevelUsageBits = 0xF8;
// The level text shows a higher level's number before the level's own.
inline constexpr uint32_t kLevelShowsHigher = 0x100;
// Further numbers follow the level's own number in the level text.
inline constexpr uint32_t kLevelNumbersFollow = 0x200;
// No w:lvl filled this level yet.
inline constexpr uint32_t kLevelPlaceholder = 0x400;

// A restart marker of a level that was jumped over and restarted.
inline constexpr int32_t kRestartMarkerJumped = 0x7FFFFFFF;

struct NumberingLevel {
  int32_t ilvl = 0;
  // The 1-based level whose use restarts this one; 0 never.
  int32_t lvlRestart = 0;
  int32_t start = 1;
  NumberFormat numFmt = NumberFormat::Decimal;
  LevelSuffix suffixKind = LevelSuffix::Tab;
  int32_t legacyIndent = 0;  // twips
  int32_t legacySpace = 0;
  WideString paragraphStyle;
  PropertyTokenStream paragraphProperties;
  PropertyTokenStream runProperties;
  uint32_t flags = 0;
  // w:lvlText with the placeholders of deeper levels removed.
  WideString levelText;
  // 1-based position of the percent sign of the level's own placeholder;
  // 0 none.
  int32_t ownPlaceholder = 0;
  // Ids in the document name pool of the texts before and after the own
  // placeholder (0 none), and the single units next to it (0 none).
  uint32_t prefixTextId = 0;
  uint32_t suffixTextId = 0;
  uint16_t prefixChar = 0;
  uint16_t suffixChar = 0;
  // The number of the level's current label.
  int32_t counter = 1;
  // The smallest 1-based level used since this level's last label; 0 none.
  int32_t restartMarker = 0;
  // The override level standing in for this level while a paragraph is
  // numbered.
  NumberingLevel* overrideLink = nullptr;

  // w:isLgl: the legal-numbering flag as `on` says.
  void SetIsLgl(bool on);
  // w:numFmt: the position of `name` in kNumberFormatNames, Unlisted else.
  void SetNumFmt(const WCHAR* name);
  // w:suff: tab, space, or nothing for "nothing" and any other value.
  void SetSuffix(const WCHAR* name);
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
  // The format the level is numbered in: decimal for legal numbering.
  NumberFormat EffectiveFormat() const { return Has(kLevelLegal) ? NumberFormat::Decimal : numFmt; }
};

// w:multiLevelType as its position in kListKindNames.
enum class MultiLevelType : int32_t {
  HybridMultilevel = 0,
  Multilevel = 1,
  SingleLevel = 2,
};

// AbstractNum flags.
inline constexpr uint32_t kAbstractStarted = 0x1;       // used since the last reset
inline constexpr uint32_t kAbstractHierarchical = 0x2;  // set by PrepareLevelTexts
inline constexpr uint32_t kAbstractHasLevels = 0x4;     // has w:lvl elements of its own
inline constexpr uint32_t kAbstractPrepared = 0x8;

struct AbstractNum {
  int32_t abstractNumId = 0;
  MultiLevelType multiLevelType = MultiLevelType::Multilevel;
  uint32_t tmpl = 0;
  std::vector<NumberingLevel> levels;
  // Usage: the last level used + 1, and the deepest level labelled since
  // the last reset.
  int32_t nextLevel = 0;
  int32_t deepestLevel = 0;
  uint32_t flags = 0;
  // The override level in use at each level.
  std::array<NumberingLevel*, kListLevelCount> overrideSlots{};

  // A definition with nine placeholder levels (ilvl and lvlRestart their
  // index), as the reader makes it for a w:abstractNum.
  static AbstractNum WithPlaceholderLevels(int32_t id);
  // w:multiLevelType: the position of `name`, SingleLevel when unlisted.
  void SetMultiLevelType(const WCHAR* name);
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// LevelOverride flags.
inline constexpr uint32_t kOverrideHasStart = 0x1;  // a w:startOverride was given
inline constexpr uint32_t kOverrideApplied = 0x2;   // applied since the last reset

struct LevelOverride {
  int32_t ilvl = 0;
  // 1-based index into the instance's override levels; 0 none.
  size_t levelIndex = 0;
  int32_t startOverride = 0;
  uint32_t flags = 0;
};

struct NumInstance {
  int32_t numId = 1;
  int32_t abstractNumId = 0;
  // The AbstractNum with that id, set when the numbering part ends; null
  // when there is none.
  AbstractNum* abstract = nullptr;
  std::vector<NumberingLevel> overrideLevels;
  // Sorted by ilvl, at most one per level.
  std::vector<LevelOverride> overrides;

  // A new override for `ilvl` in its place; null for an ilvl outside 0 to
  // 8 or one that already has an override. The pointer lasts until the
  // next call.
  LevelOverride* AddOverrideEntry(int32_t ilvl);
  // The override for `ilvl`; null when there is none.
  LevelOverride* FindOverride(int32_t ilvl);
  // The override level named by `entry`; null when it names none. CFError 9
  // for an index outside the override levels.
  NumberingLevel* OverrideLevel(const LevelOverride& entry);
};

// Whether `text` holds a level placeholder at `i`: a percent sign and a
// digit 1 to 9, the placeholder of level digit - 1, which goes into
// `*level`.
bool IsLevelPlaceholderAt(WideStringView text, size_t i, int32_t* level);
// Removes from `text` everything up to and including its first placeholder,
// again and again until none is left.
void DropThroughPlaceholders(WideString& text);

// The identity of a list: abstractNumId + 1, and -1 for -1 (never 0).
constexpr int64_t ListIdentity(int32_t abstract_num_id) {
  return abstract_num_id == -1 ? -1 : int64_t{abstract_num_id} + 1;
}

#endif  // ZR_IMPORT_NUMBERING_NUMBERING_RECORDS_H_

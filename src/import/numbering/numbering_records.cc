// The value setters and lookups of the numbering records.
#include "import/numbering/numbering_records.h"

#include <algorithm>

#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

void NumberingLevel::SetIsLgl(bool on) {
  if (on) {
    flags |= kLevelLegal;
  } else {
    flags &= ~kLevelLegal;
  }
}

void NumberingLevel::SetNumFmt(const WCHAR* name) {
  // The cast turns a miss into Unlisted because both are -1, and the enum values must stay in the
  // order of the name table.
  numFmt = static_cast<NumberFormat>(FindName(name, kNumberFormatNames));
}

void NumberingLevel::SetSuffix(const WCHAR* name) {
  // Positions in kLevelSuffixNames: "nothing", "space", "tab".
  constexpr int32_t kSpaceName = 1;
  constexpr int32_t kTabName = 2;
  switch (FindName(name, kLevelSuffixNames)) {
    case kSpaceName:
      suffixKind = LevelSuffix::Space;
      break;
    case kTabName:
      suffixKind = LevelSuffix::Tab;
      break;
    // Position 0, "nothing", lands here together with a name that is not in the table.
    default:
      suffixKind = LevelSuffix::Nothing;
      break;
  }
}

AbstractNum AbstractNum::WithPlaceholderLevels(int32_t id) {
  AbstractNum list;
  list.abstractNumId = id;
  list.levels.resize(kListLevelCount);
  for (int32_t i = 0; i < kListLevelCount; ++i) {
    NumberingLevel& level = list.levels[static_cast<size_t>(i)];
    level.ilvl = i;
    // lvlRestart counts levels from 1, so index i names the level just above: ilvl 2 restarts
    // after level 2, which is ilvl 1, and ilvl 0 gets 0 and never restarts.
    level.lvlRestart = i;
    level.flags = kLevelPlaceholder;
  }
  return list;
}

void AbstractNum::SetMultiLevelType(const WCHAR* name) {
  const int32_t found = FindName(name, kListKindNames);
  multiLevelType = found < 0 ? MultiLevelType::SingleLevel : static_cast<MultiLevelType>(found);
}

LevelOverride* NumInstance::AddOverrideEntry(int32_t ilvl) {
  if (ilvl < 0 || ilvl >= kListLevelCount) return nullptr;
  // The first entry not below ilvl is both the duplicate to refuse and the place that keeps the
  // order: with overrides for 0 and 3, ilvl 2 goes before 3.
  const auto place = std::lower_bound(
      overrides.begin(), overrides.end(), ilvl,
      [](const LevelOverride& entry, int32_t value) { return entry.ilvl < value; });
  if (place != overrides.end() && place->ilvl == ilvl) return nullptr;
  LevelOverride entry;
  entry.ilvl = ilvl;
  return &*overrides.insert(place, entry);
}

LevelOverride* NumInstance::FindOverride(int32_t ilvl) {
  // When every level from 0 up to ilvl has an override, the entry sits at its own index; a lone
  // override for level 3 sits at index 0 and needs the scan below.
  if (ilvl >= 0 && static_cast<size_t>(ilvl) < overrides.size() &&
      overrides[static_cast<size_t>(ilvl)].ilvl == ilvl) {
    return &overrides[static_cast<size_t>(ilvl)];
  }
  for (LevelOverride& entry : overrides) {
    if (entry.ilvl == ilvl) return &entry;
  }
  return nullptr;
}

NumberingLevel* NumInstance::OverrideLevel(const LevelOverride& entry) {
  if (entry.levelIndex == 0) return nullptr;
  // An index equal to the size is valid and names the last override level.
  if (entry.levelIndex > overrideLevels.size()) ThrowCFError(FilterError::Internal);
  return &overrideLevels[entry.levelIndex - 1];
}

bool IsLevelPlaceholderAt(WideStringView text, size_t i, int32_t* level) {
  if (i + 1 >= text.size() || text[i] != WTEXT('%')) return false;
  const WCHAR digit = text[i + 1];
  if (digit < WTEXT('1') || digit > WTEXT('9')) return false;
  *level = digit - WTEXT('1');
  return true;
}

void DropThroughPlaceholders(WideString& text) {
  for (size_t i = 0; i < text.size();) {
    int32_t level = 0;
    if (IsLevelPlaceholderAt(text, i, &level)) {
      // The text has moved to the front, so the search starts over: "%1.%2)" becomes ".%2)" and
      // then ")".
      text.erase(0, i + 2);
      i = 0;
    } else {
      ++i;
    }
  }
}

// The numbering part: w:abstractNum and w:num into the numbering records,
// each level's label geometry worked out from its level text at its end,
// and at the end of the part the preparation of every definition and the
// resolution of every instance.
#include <algorithm>
#include <new>
#include <string>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// The position of the first entry of `records` whose `id` is not below
// `id` (the end when none).
template <typename Record, typename Id>
typename std::vector<Record>::iterator SortedPlace(std::vector<Record>& records, int32_t id,
                                                   Id Record::*field) {
  // Ids that arrive in ascending order go straight to the end without a search.
  if (records.empty() || records.back().*field < id) return records.end();
  return std::lower_bound(records.begin(), records.end(), id,
                          [field](const Record& r, int32_t value) { return r.*field < value; });
}

}  // namespace

// Reads the part in one go and leaves the lists untouched if it is absent. No other part may be in
// progress on entry, and the root handler has to be installed before ParseXml starts calling
// handlers.
void CFImport::ReadNumbering() {
  RequireNoPartPhase();
  const ContentTypeEntry* entry = FindPartByContentType(kContentTypeNumbering);
  if (entry == nullptr) return;
  Part part;
  if (!m_packageState.package.GetPart(entry->name, &part)) return;
  // A numbering part that cannot be extracted leaves the document without
  // numbering; memory running out still ends the import.
  SAFEARRAY* bytes = nullptr;
  const ZipResult extracted = part.Extract(&bytes);
  if (extracted == ZipResult::OutOfMemory) throw std::bad_alloc();
  if (extracted != ZipResult::Ok || bytes == nullptr) return;
  ScopedVariant source;
  source.get()->vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
  source.get()->parray = bytes;
  InstallRootHandler(PartPhase::Numbering, &CFImport::OnNumberingRoot);
  ParseXml(source.value());
}

// Under a different root element no handlers are pushed, so neither the records nor the closing
// step in OnNumberingEnd come about.
void CFImport::OnNumberingRoot() {
  if (CurrentElementKey() != WordElementKey(kElementNumbering)) return;
  PushHandlers(&CFImport::OnNumberingChild, &CFImport::OnNumberingEnd);
}

void CFImport::OnNumberingChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementAbstractNum)) {
    OnAbstractNumStart();
  } else if (key == WordElementKey(kElementNum)) {
    OnNumStart();
  }
}

// Inserts the list at its sorted place, which the binary search in OnNumberingEnd relies on. A
// missing id counts as 0. For a repeated id the first definition stands: no handlers are pushed
// for the second, so its levels are not read into the first.
void CFImport::OnAbstractNumStart() {
  NumberingState& state = m_numberingState;
  int32_t id = 0;
  if (FindAttribute(kAttributeAbstractNumId))
    id = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  const auto place = SortedPlace(state.abstractNums, id, &AbstractNum::abstractNumId);
  if (place != state.abstractNums.end() && place->abstractNumId == id) return;
  // This pointer leads into the vector and the next insertion may move the records, so it is used
  // only until the element ends.
  state.currentAbstract =
      &*state.abstractNums.insert(place, AbstractNum::WithPlaceholderLevels(id));
  PushHandlers(&CFImport::OnAbstractNumChild, &CFImport::OnAbstractNumEnd);
}

void CFImport::OnAbstractNumChild() {
  AbstractNum* list = m_numberingState.currentAbstract;
  if (list == nullptr) return;
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementLvl)) {
    OnLvlStart();
  } else if (key == WordElementKey(kElementMultiLevelType)) {
    if (FindAttribute(kAttributeVal)) list->SetMultiLevelType(m_xmlState.attributes.value.c_str());
  } else if (key == WordElementKey(kElementTmpl)) {
    constexpr int32_t kTmplDigits = 8;
    int32_t value = 0;
    // The template code is taken only as exactly eight hex digits; "409001D" with seven is
    // ignored. OnNumberingEnd uses it to match a list without levels to one that has them.
    if (FindAttribute(kAttributeVal) && m_xmlState.attributes.value.size() == kTmplDigits &&
        ParseHexDigits(m_xmlState.attributes.value.c_str(), &value, kTmplDigits)) {
      list->tmpl = static_cast<uint32_t>(value);
    }
  }
}

// Must be cleared, because OnLvlStart tells from the current pointers where a w:lvl belongs.
void CFImport::OnAbstractNumEnd() { m_numberingState.currentAbstract = nullptr; }

// A missing id counts as 1. Id 0 is skipped, since ApplyListNumbering takes it to mean no
// numbering, and for a repeated id the first instance stands.
void CFImport::OnNumStart() {
  NumberingState& state = m_numberingState;
  int32_t id = 1;
  if (FindAttribute(kAttributeNumId)) id = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  if (id == 0) return;
  const auto place = SortedPlace(state.instances, id, &NumInstance::numId);
  if (place != state.instances.end() && place->numId == id) return;
  NumInstance instance;
  instance.numId = id;
  state.currentInstance = &*state.instances.insert(place, std::move(instance));
  PushHandlers(&CFImport::OnNumChild, &CFImport::OnNumEnd);
}

// Stores the abstract id as a plain number; the pointer to the list is found in OnNumberingEnd,
// when no further insertion can move the lists. An override without ilvl is skipped.
void CFImport::OnNumChild() {
  NumberingState& state = m_numberingState;
  NumInstance* instance = state.currentInstance;
  if (instance == nullptr) return;
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementAbstractNumId)) {
    if (FindAttribute(kAttributeVal))
      instance->abstractNumId = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  } else if (key == WordElementKey(kElementLvlOverride)) {
    if (!FindAttribute(kAttributeIlvl)) return;
    LevelOverride* entry =
        instance->AddOverrideEntry(ParseInt32(m_xmlState.attributes.value.c_str(), true));
    if (entry == nullptr) return;
    state.currentOverride = entry;
    PushHandlers(&CFImport::OnLvlOverrideChild, &CFImport::OnLvlOverrideEnd);
  }
}

void CFImport::OnNumEnd() { m_numberingState.currentInstance = nullptr; }

void CFImport::OnLvlOverrideChild() {
  LevelOverride* entry = m_numberingState.currentOverride;
  if (entry == nullptr) return;
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementLvl)) {
    OnLvlStart();
  } else if (key == WordElementKey(kElementStartOverride)) {
    if (!FindAttribute(kAttributeVal)) return;
    entry->startOverride = ParseInt32(m_xmlState.attributes.value.c_str(), true);
    // The flag records that a start was given, so an explicit 0 differs from no w:startOverride.
    entry->flags |= kOverrideHasStart;
  }
}

void CFImport::OnLvlOverrideEnd() { m_numberingState.currentOverride = nullptr; }

// Serves both w:abstractNum and w:lvlOverride. An open override within an instance decides first,
// then the open abstract list; with neither, the level is skipped. The first level for an ilvl or
// an override wins, and a repeated one pushes no handlers.
void CFImport::OnLvlStart() {
  NumberingState& state = m_numberingState;
  bool has_ilvl = false;
  int32_t ilvl = 0;
  bool tentative = false;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    if (m_xmlState.attributes.attributeId == kAttributeIlvl) {
      has_ilvl = true;
      ilvl = ParseInt32(value.c_str(), true);
    } else if (m_xmlState.attributes.attributeId == kAttributeTentative) {
      uint8_t on = 1;
      // The attribute with unreadable text counts as on; only a value parsed as off clears it.
      tentative = !ParseOnOff(value.c_str(), &on) || on != 0;
    }
  }
  NumberingLevel* level = nullptr;
  if (state.currentOverride != nullptr && state.currentInstance != nullptr) {
    // An override level takes the override's ilvl; its own is not used.
    NumInstance& instance = *state.currentInstance;
    LevelOverride& entry = *state.currentOverride;
    // levelIndex is the one-based position in overrideLevels, with 0 for none, so a nonzero value
    // means this override already has its level. An index is kept because adding levels may move
    // the earlier ones.
    if (entry.levelIndex != 0) return;
    NumberingLevel added;
    added.ilvl = entry.ilvl;
    // By default a level restarts after a label at any shallower level: for ilvl 2, the markers 1
    // and 2 are both within an lvlRestart of 2.
    added.lvlRestart = entry.ilvl;
    instance.overrideLevels.push_back(std::move(added));
    entry.levelIndex = instance.overrideLevels.size();
    level = &instance.overrideLevels.back();
  } else if (state.currentAbstract != nullptr) {
    // An ilvl outside 0 to 8 (negative included) is ignored.
    if (!has_ilvl) ilvl = 0;
    if (ilvl < 0 || ilvl >= kListLevelCount) return;
    AbstractNum& list = *state.currentAbstract;
    list.flags |= kAbstractHasLevels;
    level = &list.levels.at(static_cast<size_t>(ilvl));
    // The placeholder flag marks a level not yet defined. Once it is gone, a second w:lvl with the
    // same ilvl is ignored.
    if (!level->Has(kLevelPlaceholder)) return;
    level->flags &= ~kLevelPlaceholder;
  } else {
    return;
  }
  if (tentative) level->flags |= kLevelTentative;
  state.currentLevel = level;
  PushHandlers(&CFImport::OnLvlChild, &CFImport::OnLvlEnd);
}

// Gathers the level's raw values. Checks that involve several of them wait for OnLvlEnd, so the
// order of the child elements does not matter.
void CFImport::OnLvlChild() {
  NumberingLevel* level = m_numberingState.currentLevel;
  if (level == nullptr) return;
  const ElementKey key = CurrentElementKey();
  // This refers to the parser's attribute buffer, so its text is meaningful only after val() or
  // NextAttribute has found an attribute.
  const WideString& value = m_xmlState.attributes.value;
  const auto val = [this]() { return FindAttribute(kAttributeVal); };
  if (key == WordElementKey(kElementIsLgl)) {
    level->SetIsLgl(ReadValOnOff());
  } else if (key == WordElementKey(kElementLegacy)) {
    // The bare element already turns legacy on; only a legacy attribute parsed as off turns it off
    // again.
    level->flags |= kLevelLegacy;
    while (NextAttribute()) {
      switch (m_xmlState.attributes.attributeId) {
        case kAttributeLegacy: {
          uint8_t on = 1;
          if (ParseOnOff(value.c_str(), &on) && on == 0) {
            level->flags &= ~kLevelLegacy;
          } else {
            level->flags |= kLevelLegacy;
          }
          break;
        }
        case kAttributeLegacyIndent:
          level->legacyIndent = ParseInt32(value.c_str(), true);
          break;
        case kAttributeLegacySpace:
          level->legacySpace = ParseInt32(value.c_str(), true);
          break;
        default:
          break;
      }
    }
  } else if (key == WordElementKey(kElementLvlRestart)) {
    if (val()) {
      const int32_t restart = ParseInt32(value.c_str(), true);
      // Negative values are dropped and the earlier setting stays, while 0 is kept and means the
      // level does not restart.
      if (restart >= 0) level->lvlRestart = restart;
    }
  } else if (key == WordElementKey(kElementLvlText)) {
    if (val()) level->levelText = value;
  } else if (key == WordElementKey(kElementNumFmt)) {
    if (val()) level->SetNumFmt(value.c_str());
  } else if (key == WordElementKey(kElementPPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedPPrChild, &CFImport::OnLvlPPrEnd);
  } else if (key == WordElementKey(kElementRPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedRPrChild, &CFImport::OnLvlRPrEnd);
  } else if (key == WordElementKey(kElementPStyle)) {
    if (val()) level->paragraphStyle = value;
  } else if (key == WordElementKey(kElementStart)) {
    if (val()) level->start = ParseInt32(value.c_str(), true);
  } else if (key == WordElementKey(kElementSuff)) {
    if (val()) level->SetSuffix(value.c_str());
  }
}

// The captured tokens are one shared store that w:rPr uses too, so they are taken over as soon as
// this element ends.
void CFImport::OnLvlPPrEnd() {
  if (NumberingLevel* level = m_numberingState.currentLevel)
    level->paragraphProperties = m_formattingState.capturedTokens;
}

void CFImport::OnLvlRPrEnd() {
  if (NumberingLevel* level = m_numberingState.currentLevel)
    level->runProperties = m_formattingState.capturedTokens;
}

// The current level is released first and then worked out, now that its text, format and start are
// all known.
void CFImport::OnLvlEnd() {
  NumberingState& state = m_numberingState;
  NumberingLevel* level = state.currentLevel;
  state.currentLevel = nullptr;
  if (level == nullptr) return;
  PrepareLevelGeometry(*level);
}

// Finds the level's own placeholder in its text and derives the prefix and suffix around it. For
// "(%1)" at level 0 the own position is 2, the prefix "(" and the suffix ")". Positions are
// one-based so that 0 can mean no own number.
void CFImport::PrepareLevelGeometry(NumberingLevel& level) {
  StringPool& names = m_builderState.documentNames;
  if (level.numFmt != NumberFormat::Bullet && level.start < 1) level.start = 1;
  WideString& text = level.levelText;
  const int32_t own_level = level.ilvl;
  bool any_placeholder = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != WTEXT('%')) {
      ++i;
      continue;
    }
    // A percent sign at the very end stops the scan.
    if (i + 1 == text.size()) break;
    int32_t d = 0;
    if (!IsLevelPlaceholderAt(text, i, &d)) {
      ++i;
      continue;
    }
    any_placeholder = true;
    if (level.ownPlaceholder == 0 && d == own_level) {
      level.ownPlaceholder = static_cast<int32_t>(i + 1);
      // With a higher number in front, the text before the own one includes that number's
      // placeholder, so the prefix is left to PrepareLevelTexts and DeriveListSeparator.
      if (!level.Has(kLevelShowsHigher)) {
        if (i >= 1) level.prefixChar = text[i - 1];
        // The character holds only the last unit before the number; a longer prefix is interned
        // whole, so "No %1" gives a space as character and "No " as text.
        if (i >= 2) level.prefixTextId = names.Intern(WideStringView(text).substr(0, i));
      }
      i += 2;
    } else if (level.ownPlaceholder != 0) {
      // The first placeholder after the own number ends the suffix. "%1.%2" at level 0 gets the
      // suffix "."; in "%1%2" nothing lies between the two and no suffix is set.
      if (!level.Has(kLevelNumbersFollow)) {
        level.flags |= kLevelNumbersFollow;
        const auto after_own = static_cast<size_t>(level.ownPlaceholder) + 1;
        if (i > after_own) level.suffixChar = text[after_own];
      }
      i += 2;
    } else if (d > own_level) {
      // A deeper level's number cannot be shown here, so its two units are removed. The index
      // stays, because the following text has moved into its place: "%2%1" at level 0 becomes
      // "%1".
      text.erase(i, 2);
    } else {
      level.flags |= kLevelShowsHigher;
      i += 2;
    }
  }
  // Without an own number the higher-number flag goes too, because code that sees the flag
  // subtracts 1 from the own position. A text with no placeholder at all makes the level a bullet;
  // a removed one still counts as present.
  if (level.ownPlaceholder == 0) {
    level.flags &= ~kLevelShowsHigher;
    if (!any_placeholder) {
      level.numFmt = NumberFormat::Bullet;
      level.flags &= ~(kLevelLegal | kLevelShowsHigher);
    }
  } else if (!level.Has(kLevelNumbersFollow)) {
    const auto after_own = static_cast<size_t>(level.ownPlaceholder) + 1;
    if (after_own < text.size()) {
      level.suffixChar = text[after_own];
      if (text.size() - after_own >= 2)
        level.suffixTextId = names.Intern(WideStringView(text).substr(after_own));
    }
  }
  // Comes last so that the counter takes over a start already raised to 1.
  level.counter = level.start;
}

// Closes the part in two passes: first the lists get their prefixes, borrowing levels by template
// code where they have none, and then the instances get pointers to their lists. Adding to the
// lists after this could leave those pointers dangling.
void CFImport::OnNumberingEnd() {
  std::vector<AbstractNum>& lists = m_numberingState.abstractNums;
  for (size_t a = 0; a < lists.size(); ++a) {
    AbstractNum& list = lists[a];
    if (list.Has(kAbstractPrepared)) continue;
    if (list.Has(kAbstractHasLevels)) {
      PrepareLevelTexts(list);
    } else {
      size_t source = lists.size();
      for (size_t b = 0; b < lists.size(); ++b) {
        // The first list with the same template code and levels of its own is the source, wherever
        // it stands.
        if (b != a && lists[b].tmpl == list.tmpl && lists[b].Has(kAbstractHasLevels)) {
          source = b;
          break;
        }
      }
      if (source == lists.size()) {
        PrepareLevelTexts(list);
      } else {
        AbstractNum& shared = lists[source];
        // The source is prepared before its levels are taken, so the derived prefixes come along.
        // Its prepared flag spares it a second pass when the outer loop reaches it.
        if (!shared.Has(kAbstractPrepared)) {
          PrepareLevelTexts(shared);
          shared.flags |= kAbstractPrepared;
        }
        const uint32_t taken = shared.flags & (kAbstractHierarchical | kAbstractPrepared);
        // Serves this list and the later ones with the same code in one go; the prepared flag they
        // receive makes the outer loop pass over them.
        for (size_t c = a; c < lists.size(); ++c) {
          AbstractNum& borrower = lists[c];
          if (borrower.tmpl != shared.tmpl || borrower.Has(kAbstractHasLevels) ||
              borrower.Has(kAbstractPrepared)) {
            continue;
          }
          borrower.levels = shared.levels;
          borrower.flags |= taken;
        }
      }
    }
    list.flags |= kAbstractPrepared;
  }

  AbstractNum* previous = nullptr;
  for (NumInstance& instance : m_numberingState.instances) {
    const int32_t id = instance.abstractNumId;
    AbstractNum* found = nullptr;
    // Tries the list found for the previous instance, then the slot equal to the id, which fits
    // ids running 0, 1, 2, and then a binary search. An unknown id leaves null, which
    // NumberParagraph accepts.
    if (previous != nullptr && previous->abstractNumId == id) {
      found = previous;
    } else if (id >= 0 && static_cast<size_t>(id) < lists.size() &&
               lists[static_cast<size_t>(id)].abstractNumId == id) {
      found = &lists[static_cast<size_t>(id)];
    } else {
      const auto place = std::lower_bound(
          lists.begin(), lists.end(), id,
          [](const AbstractNum& list, int32_t value) { return list.abstractNumId < value; });
      if (place != lists.end() && place->abstractNumId == id) found = &*place;
    }
    instance.abstract = found;
    if (found != nullptr) previous = found;
  }
}

// Gives levels that show higher numbers the separator that stands directly before their own
// number. After a parent "%1.", the level "%1-%2" has the lead "%1-"; the "1" is the last unit
// also found in the parent's text, so "-" remains as the prefix.
void CFImport::PrepareLevelTexts(AbstractNum& list) {
  const size_t n = std::min(list.levels.size(), static_cast<size_t>(kListLevelCount));
  WideString higher;
  for (size_t i = 1; i < n; ++i) {
    const NumberingLevel& parent = list.levels[i - 1];
    NumberingLevel& level = list.levels[i];
    // Both own positions are reduced by 1 below, so a 0 in either must be left out here.
    if (parent.ownPlaceholder == 0 || !level.Has(kLevelShowsHigher) || level.ownPlaceholder == 0)
      continue;
    list.flags |= kAbstractHierarchical;
    // Appends the parent's text from its own placeholder to the end. The string grows from level
    // to level, so a unit is compared with the texts of the shallower levels gathered so far.
    higher.append(parent.levelText, static_cast<size_t>(parent.ownPlaceholder - 1));
    WideString s = level.levelText.substr(0, static_cast<size_t>(level.ownPlaceholder - 1));
    size_t cut = s.size();
    while (cut > 0 && higher.find(s[cut - 1]) == WideString::npos) --cut;
    // No unit is shared with the higher levels, so the prefix from PrepareLevelGeometry stays.
    if (cut == 0) continue;
    s.erase(0, cut);
    DropThroughPlaceholders(s);
    if (s.empty()) continue;
    level.prefixChar = s.back();
    if (s.size() > 1) level.prefixTextId = m_builderState.documentNames.Intern(s);
  }
}

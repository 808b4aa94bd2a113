// The list numbering of paragraphs and paragraph styles: WordprocessingML's
// counters, restarts and continuations turned into the 20 list bytes the
// host numbers a paragraph from, the label as text for a level of format
// none, and the formatting saved and restored around a label.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "gdi.h"
#include "hostimage/host_block_layout.h"
#include "hostimage/host_format_kinds.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/tables/symbol_font_table.h"
#include "runtime/text/wide_string.h"

namespace {

// The unit that stands for a number in the font choice of a label.
constexpr WCHAR kNumberUnit = 1;
// The highest number the host shows, and the highest in the roman kinds.
constexpr int32_t kMaxListNumber = 65535;
constexpr int32_t kMaxRomanNumber = 3999;

// Text ids take 16 bits in the list bytes. An id above 65535 throws, because a cut-off id would
// name a different string of the pool.
uint16_t TextId(uint32_t id) {
  if (id > std::numeric_limits<uint16_t>::max()) ThrowCFError(FilterError::Internal);
  return static_cast<uint16_t>(id);
}

}  // namespace

// Opens the label bracket that RestoreStateAfterListLabel closes. The saved text length is the
// mark the text is cut back to afterwards, and clearing paraNumbering keeps the previous
// paragraph's list bytes out of this one.
void CFImport::SaveStateForListLabel() {
  NumberingState& state = m_numberingState;
  state.savedRun = m_formattingState.currentRun;
  state.savedFontChoice = m_fontState.fontChoice;
  state.savedTextLength = m_builder->TextLength();
  state.paraNumbering = HostListBytes{};
}

// Appends nothing: it moves the run end up to the current text end and chooses the font for the
// character, so a label can settle its font without its text entering the paragraph.
WCHAR CFImport::BeginListLabelChar(WCHAR character) {
  m_builder->m_lastRunEnd = m_builder->TextLength();
  SelectFontForChar(character);
  return character;
}

// Bullet and None return false and leave the list bytes as they were; a format without a case here
// is numbered in decimal. A value outside the range of its kind becomes 1: 4000 stays 4000 in
// decimal but turns into 1 in upper roman.
bool CFImport::SetListNumberKind(int32_t value, NumberFormat format) {
  HostListBytes& list = m_numberingState.paraNumbering;
  HostListKind kind = HostListKind::kDecimal;
  switch (format) {
    case NumberFormat::Bullet:
    case NumberFormat::None:
      return false;
    case NumberFormat::LowerLetter:
      kind = HostListKind::kLowerLetter;
      break;
    case NumberFormat::UpperLetter:
      kind = HostListKind::kUpperLetter;
      break;
    case NumberFormat::UpperRoman:
      kind = HostListKind::kUpperRoman;
      break;
    case NumberFormat::LowerRoman:
      kind = HostListKind::kLowerRoman;
      break;
    default:
      break;
  }
  const bool roman = kind == HostListKind::kUpperRoman || kind == HostListKind::kLowerRoman;
  const int32_t highest = roman ? kMaxRomanNumber : kMaxListNumber;
  list.kind = static_cast<uint16_t>(kind);
  list.number = static_cast<uint16_t>(value >= 1 && value <= highest ? value : 1);
  return true;
}

// Puts back the run and font choice from before the label, cuts the text to the saved length, and
// then either copies the finished list bytes into the paragraph format or, with no list kind set,
// writes the suffix as text.
void CFImport::RestoreStateAfterListLabel() {
  NumberingState& state = m_numberingState;
  m_formattingState.currentRun = state.savedRun;
  m_fontState.fontChoice = state.savedFontChoice;
  const int32_t length = m_builder->TextLength();
  // WriteListLabel moves savedTextLength forward past the text it writes for format None, so that
  // text survives this cut.
  if (length > state.savedTextLength) {
    m_builder->EraseText(static_cast<uint32_t>(state.savedTextLength),
                         static_cast<uint32_t>(length - state.savedTextLength));
  }
  // BeginListLabelChar may have left the run end beyond the text just erased, so it is set again
  // from the shortened length.
  m_builder->m_lastRunEnd = m_builder->TextLength();
  HostListBytes& list = state.paraNumbering;
  // Neither a number nor a bullet was set, so there are no list bytes to hand over. A tab or space
  // suffix has to stand in the paragraph as an ordinary character, except in the style sheet,
  // where nothing is written.
  if (list.kind == static_cast<uint16_t>(HostListKind::kNone)) {
    if (m_styleState.styleSheetActive) return;
    const auto suffix = static_cast<WCHAR>(list.suffix);
    if (suffix != static_cast<WCHAR>(LevelSuffix::Tab) &&
        suffix != static_cast<WCHAR>(LevelSuffix::Space)) {
      return;
    }
    // The font choice was restored above to the one from before the label, so the suffix needs its
    // own choice before it is appended.
    SelectFontForChar(suffix);
    m_builder->AppendChar(suffix);
    return;
  }
  m_formattingState.hostParagraphFormat.list = list;
  m_builderState.blockFlags |= kParaNumbering;
}

// Fills in the default bullet first and replaces it only if the character has a code in the Symbol
// font. A face other than Symbol with the symbol charset, or a character that maps to 0, keeps the
// default code and size.
void CFImport::SetBulletChar(WCHAR character) {
  HostListBytes& list = m_numberingState.paraNumbering;
  list.kind = static_cast<uint16_t>(HostListKind::kBullet);
  list.bulletChar = kHostDefaultBulletCode;
  list.bulletSize = kHostBulletSizeOfText;
  const FontTableEntry& font = FontAt(m_fontState.fontChoice.font);
  uint16_t code = character;
  if (!font.FaceEquals(WTEXT("Symbol"))) {
    if (font.charset == SYMBOL_CHARSET) return;
    code = MapToSymbolFont(character);
  }
  if (code == 0) return;
  // The host's code is one byte, so the low byte is kept: 0xF0B7 in the Symbol font becomes 0xB7.
  list.bulletChar = static_cast<uint8_t>(code & 0xFF);
  const int32_t size = m_formattingState.currentRun.size;
  // An own size is stored only when the label's run differs in size from the paragraph's run saved
  // before the label. The size is multiplied by 10 into twips, 24 giving 240, and capped at 32767,
  // which 3277 would pass with 32770.
  if (size != m_numberingState.savedRun.size) {
    const int64_t twips = int64_t{size} * 10;
    list.bulletSize = static_cast<uint16_t>(
        static_cast<int16_t>(std::clamp<int64_t>(twips, 0, std::numeric_limits<int16_t>::max())));
  }
}

// Takes the lists back to their state before the first paragraph while keeping the definitions.
// ApplyListNumbering calls it after numbering a style, so that styles do not use up numbers or
// start overrides the document text needs. The sequences and level labels are left as they are.
void CFImport::ResetNumberingState() {
  NumberingState& state = m_numberingState;
  const auto reset_level = [](NumberingLevel& level) {
    level.flags &= ~kLevelUsageBits;
    level.counter = level.start;
    level.restartMarker = 0;
    level.overrideLink = nullptr;
  };
  for (NumInstance& instance : state.instances) {
    for (NumberingLevel& level : instance.overrideLevels) reset_level(level);
    for (LevelOverride& entry : instance.overrides) entry.flags &= ~kOverrideApplied;
  }
  for (AbstractNum& list : state.abstractNums) {
    for (NumberingLevel& level : list.levels) reset_level(level);
    list.flags &= ~kAbstractStarted;
    list.nextLevel = 0;
    list.deepestLevel = 0;
    list.overrideSlots = {};
  }
  // The cursor also caches the last override and level, so it is dropped together with the usage
  // state they carried.
  state.cursor = {};
}

// Needs the instances sorted by numId, as OnNumStart inserts them. The slot num_id - 1 is tried
// first and a binary search follows: with ids 1, 2 and 5, id 2 is found at once in slot 1, while 5
// exceeds the size of 3 and is searched for. An unknown id gives null.
NumInstance* CFImport::FindNumInstance(int32_t num_id) {
  std::vector<NumInstance>& instances = m_numberingState.instances;
  if (num_id >= 1 && static_cast<size_t>(num_id) <= instances.size() &&
      instances[static_cast<size_t>(num_id) - 1].numId == num_id) {
    return &instances[static_cast<size_t>(num_id) - 1];
  }
  const auto place = std::lower_bound(
      instances.begin(), instances.end(), num_id,
      [](const NumInstance& instance, int32_t value) { return instance.numId < value; });
  return place != instances.end() && place->numId == num_id ? &*place : nullptr;
}

// Numbers the current paragraph or style from its numId and ilvl. The order matters: the state is
// saved, the list bytes are filled, then adjusted to the host version, then compared with the
// running sequence, and last copied into the paragraph by the restore step. A numId of 0, a level
// outside the range or an unknown id skips the numbering but still runs the restore.
void CFImport::ApplyListNumbering() {
  NumberingState& state = m_numberingState;
  FormattingState& formatting = m_formattingState;
  const bool style_sheet = m_styleState.styleSheetActive;
  const int32_t num_id = formatting.currentParagraph.numId;
  const int32_t ilvl = formatting.currentParagraph.ilvl;
  const bool labelled = formatting.listLabelApplied;
  HostListBytes& list = state.paraNumbering;
  bool numbered = false;
  int64_t identity = 0;

  SaveStateForListLabel();
  if (num_id != 0 && ilvl >= 0 && ilvl < kListLevelCount) {
    const auto l = static_cast<size_t>(ilvl);
    // Labels of this level and the deeper ones are no longer current. The shallower ones stay,
    // because NumberParagraph looks at the label one level up for the separator.
    for (size_t k = l; k < kListLevelCount; ++k) state.levelLabels[k] = {};

    NumInstance* instance = nullptr;
    // The cursor is reused while the numId stays the same. On a change it is cleared whole, so
    // that NumberParagraph cannot pick up a cached override belonging to another instance.
    if (state.cursor.instance != nullptr && state.cursor.instance->numId == num_id) {
      instance = state.cursor.instance;
    } else {
      state.cursor = {};
      instance = FindNumInstance(num_id);
    }
    if (instance != nullptr) {
      // The identity comes from abstractNumId and not from numId, so two instances of one abstract
      // list can go on with the same sequence.
      identity = ListIdentity(instance->abstractNumId);
      numbered = NumberParagraph(*instance, ilvl, labelled);
    }
  }

  // Flags and texts the host version knows.
  if (!HasHostFeature(m_builderState.featureMask, HostFeature::NameLists)) {
    list.flags &= static_cast<uint16_t>(~kListHierarchical);
    list.prefixTextId = 0;
    list.suffixTextId = 0;
  } else if (numbered) {
    if ((list.flags & kListHierarchical) == 0) list.flags |= kListSingleLevel;
    if (list.prefixTextId != 0) list.prefixChar = 0;
    if (list.suffixTextId != 0) list.suffixChar = 0;
  }

  // A style has no neighbouring paragraphs to be compared with, so it is marked as continuing
  // unless a restart was asked for, and the counters are reset instead of being checked against a
  // sequence.
  if (style_sheet) {
    if (numbered && (list.flags & kListRestart) == 0) list.flags |= kListContinue;
    ResetNumberingState();
  } else if (numbered) {
    ContinueOrRestartSequence(ilvl, identity);
  }
  RestoreStateAfterListLabel();
  // Set even when no number came out. A later call for the same paragraph reads it as `labelled`
  // and then applies the level's properties without counting again.
  formatting.listLabelApplied = true;
}

// Works with two records of one level: v in the abstract list, which holds the counter, and o from
// the instance's override, if there is one. e is the one whose format, texts and properties apply,
// o before v. Returns true if the level has a number format, false for a bullet, for None or when
// no level exists.
bool CFImport::NumberParagraph(NumInstance& instance, int32_t ilvl, bool labelled) {
  NumberingState& state = m_numberingState;
  HostListBytes& list = state.paraNumbering;
  const bool style_sheet = m_styleState.styleSheetActive;
  const auto l = static_cast<size_t>(ilvl);
  const int64_t identity = ListIdentity(instance.abstractNumId);

  AbstractNum* x = instance.abstract;
  NumberingLevel* v = x != nullptr ? &x->levels.at(l) : nullptr;
  NumberingLevel* parent_override = nullptr;
  int32_t deepest = 0;
  if (x != nullptr) {
    const int32_t previous_next = x->nextLevel;
    deepest = x->deepestLevel;
    x->nextLevel = ilvl + 1;
    // Overrides noted for this level and below end here. The slot one level up is kept, as it is
    // read just below as the parent's override.
    for (size_t k = l; k < kListLevelCount; ++k) x->overrideSlots[k] = nullptr;
    if (ilvl == 0) {
      x->flags |= kAbstractStarted;
    } else {
      parent_override = x->overrideSlots[l - 1];
      // A list that opens below level 0 has passed over the levels above. They are marked pending,
      // so a later paragraph there counts on from the passed-over number: opened at level 1, level
      // 0 with start 1 first shows 2.
      if (!x->Has(kAbstractStarted)) {
        x->flags |= kAbstractStarted;
        for (size_t k = 0; k < l; ++k) x->levels.at(k).flags |= kLevelPending;
      } else if (previous_next < ilvl) {
        // nextLevel is the previous paragraph's level plus one, so a gap means levels were
        // skipped: after level 0 it is 1, and a paragraph at level 3 jumps over levels 1 and 2.
        // Those go back to their start and become pending, unless their lvlRestart is 0 or lies
        // below the marker they already hold.
        for (int32_t k = std::max(previous_next, 0); k < ilvl; ++k) {
          NumberingLevel& jumped = x->levels.at(static_cast<size_t>(k));
          if (jumped.lvlRestart != 0 && jumped.lvlRestart >= jumped.restartMarker) {
            jumped.restartMarker = kRestartMarkerJumped;
            jumped.counter = jumped.start;
            jumped.flags |= kLevelPending;
          }
        }
      }
    }
  }

  LevelOverride* entry = nullptr;
  if (state.cursor.levelOverride != nullptr && state.cursor.levelOverride->ilvl == ilvl) {
    entry = state.cursor.levelOverride;
  } else {
    entry = instance.FindOverride(ilvl);
  }
  NumberingLevel* o = entry != nullptr ? instance.OverrideLevel(*entry) : nullptr;
  // Links the override to the abstract level for the length of this call. WriteListLabel then
  // counts in v but takes the number format from o.
  if (o != nullptr && v != nullptr) {
    v->overrideLink = o;
    v->flags &= ~kLevelLabelled;
    x->overrideSlots[l] = o;
  }
  NumberingLevel* e = o != nullptr ? o : v;
  state.cursor = {&instance, entry, o, x, v};

  // A start override takes effect once per instance and level. Clearing kLevelCounted makes the
  // next label show the value itself and not the one after it: at level 0 with startOverride 5 the
  // labels run 5, 6, 7. If the override brings its own level, that level's start is used instead.
  if (entry != nullptr && (entry->flags & kOverrideHasStart) != 0 &&
      (entry->flags & kOverrideApplied) == 0) {
    entry->flags |= kOverrideApplied;
    list.flags |= kListRestart;
    int32_t value = entry->startOverride;
    if (o != nullptr) {
      o->counter = o->start;
      value = o->start;
      o->flags &= ~kLevelCounted;
    }
    if (v != nullptr) {
      v->counter = value;
      v->flags &= ~(kLevelLabelled | kLevelCounted | kLevelPending);
    }
  }
  if (e == nullptr) return false;

  // The host counts levels from 1, so ilvl 0 is stored as 1.
  list.level = static_cast<uint16_t>(ilvl + 1);
  list.suffix = static_cast<uint8_t>(static_cast<uint16_t>(e->suffixKind) & 0xFF);
  const NumberFormat format = e->EffectiveFormat();
  const bool numbered = format != NumberFormat::Bullet && format != NumberFormat::None;

  if (numbered && !labelled) {
    state.levelLabels[l] = {identity, e};
    list.prefixTextId = TextId(e->prefixTextId);
    list.suffixTextId = TextId(e->suffixTextId);
    list.prefixChar = e->prefixChar;
    list.suffixChar = e->suffixChar;
    if (!e->Has(kLevelShowsHigher)) {
      if (ilvl == 0 && x != nullptr && x->Has(kAbstractHierarchical))
        list.flags |= kListHierarchical;
    } else {
      list.flags |= kListHierarchical;
      // Looks for the level whose suffix may already hold the separator: the parent's override,
      // else the label one level up if it came from another list, and for an override level the
      // abstract parent as a last choice. With none found, the prefix worked out while reading the
      // part stays.
      if (ilvl > 0 && !style_sheet) {
        const NumberingLevel* y = parent_override;
        const NumberingState::LevelLabel& above = state.levelLabels[l - 1];
        if (above.identity != identity && above.level != nullptr) y = above.level;
        if (o != nullptr && y == nullptr && x != nullptr) y = &x->levels.at(l - 1);
        if (y != nullptr && y->ownPlaceholder != 0) DeriveListSeparator(*e, *y);
      }
    }
  }

  // The number of a passed-over level counts as used, so marking it counted makes WriteListLabel
  // step before showing. The pending marks of this level and the deeper ones are then settled.
  if (v != nullptr && v->Has(kLevelPending)) {
    if (numbered) {
      v->flags |= kLevelCounted;
      v->restartMarker = 0;
    }
    for (size_t k = l; k < kListLevelCount; ++k) x->levels.at(k).flags &= ~kLevelPending;
  }
  // The marker is the one-based level of the shallowest labelled paragraph since this level was
  // last used. A marker of 1 restarts a level whose lvlRestart is 2; a marker of 2 does not
  // restart one whose lvlRestart is 1, and an lvlRestart of 0 prevents it altogether.
  if (ilvl > 0 && v != nullptr && v->restartMarker != 0) {
    const int32_t marker = v->restartMarker;
    v->restartMarker = 0;
    if (v->lvlRestart != 0 && marker <= v->lvlRestart) {
      v->flags &= ~kLevelCounted;
      v->counter = e->start;
      list.flags |= kListRestart;
    }
  }
  // Applied before the label is written, because SetBulletChar reads the font and size that
  // result. The run is put back afterwards; the paragraph properties remain.
  m_formattingState.currentParagraph.ApplyTokens(e->paragraphProperties);
  m_formattingState.currentRun.ApplyTokens(e->runProperties, style_sheet);
  BeginListLabelChar(kNumberUnit);

  if (!labelled) {
    int32_t new_deepest = deepest;
    WriteListLabel(instance, *e, ilvl, format, &new_deepest);
    if (x != nullptr) {
      x->deepestLevel = new_deepest;
      int32_t marker = ilvl + 1;
      if (e->restartMarker != 0 && e->restartMarker < marker) marker = e->restartMarker;
      // Tells the deeper levels used so far that a shallower label has come between, keeping the
      // smallest marker. A label at level 0 with a deepest level of 2 gives levels 1 and 2 the
      // marker 1.
      for (int32_t k = ilvl + 1; k <= new_deepest && k < kListLevelCount; ++k) {
        NumberingLevel& deeper = x->levels.at(static_cast<size_t>(k));
        deeper.restartMarker =
            deeper.restartMarker == 0 ? marker : std::min(deeper.restartMarker, marker);
        deeper.flags &= ~kLevelPending;
      }
    }
  }
  // Another instance of the same abstract list may have no override here, so the link must not
  // outlast the paragraph.
  if (v != nullptr) v->overrideLink = nullptr;
  return numbered;
}

// Walks the level text and settles the font choice from its units. Apart from format None outside
// the style sheet, no label text is appended: the walk ends by storing either a bullet or the
// number of the paragraph's own level in the list bytes.
void CFImport::WriteListLabel(NumInstance& instance, const NumberingLevel& level, int32_t ilvl,
                              NumberFormat format, int32_t* deepest) {
  NumberingState& state = m_numberingState;
  AbstractNum* x = instance.abstract;
  const WideString& text = level.levelText;

  if (!m_styleState.styleSheetActive && format == NumberFormat::None) {
    // The text before the first placeholder stays in the paragraph.
    const int32_t length = m_builder->TextLength();
    if (length > state.savedTextLength) {
      m_builder->EraseText(static_cast<uint32_t>(state.savedTextLength),
                           static_cast<uint32_t>(length - state.savedTextLength));
    }
    while (m_builder->TextLength() < state.savedTextLength) m_builder->AppendChar(0);
    for (size_t i = 0; i < text.size(); ++i) {
      int32_t d = 0;
      if (IsLevelPlaceholderAt(text, i, &d)) break;
      SelectFontForChar(text[i]);
      m_builder->AppendChar(text[i]);
      EmitCharFormat(false);
      // Moving the saved length forward past each character keeps the restore step from erasing
      // it.
      state.savedTextLength = m_builder->TextLength();
    }
    return;
  }

  for (size_t i = 0; i < text.size(); ++i) {
    int32_t d = 0;
    if (!IsLevelPlaceholderAt(text, i, &d)) {
      BeginListLabelChar(text[i]);
      if (format == NumberFormat::Bullet &&
          state.paraNumbering.kind != static_cast<uint16_t>(HostListKind::kBullet)) {
        SetBulletChar(text[i]);
        return;
      }
      continue;
    }
    // A placeholder is two units, a percent sign and a digit; this passes the percent sign and the
    // loop's own step passes the digit.
    ++i;
    if (d > ilvl) continue;
    NumberingLevel* u = nullptr;
    if (x != nullptr) {
      u = &x->levels.at(static_cast<size_t>(d));
    } else {
      for (NumberingLevel& candidate : instance.overrideLevels) {
        if (candidate.ilvl == d) {
          u = &candidate;
          break;
        }
      }
    }
    if (u == nullptr) continue;
    BeginListLabelChar(kNumberUnit);
    // A higher level's number affects the font choice but is neither counted nor stored here.
    if (d < ilvl) continue;
    // A level not yet counted shows its counter unchanged and later ones step first, so a start of
    // 3 gives 3, 4, 5. The limit check keeps the counter from overflowing.
    if (u->Has(kLevelCounted) && u->counter < std::numeric_limits<int32_t>::max()) ++u->counter;
    const NumberingLevel& shown = u->overrideLink != nullptr ? *u->overrideLink : *u;
    if (SetListNumberKind(u->counter, shown.EffectiveFormat())) u->flags |= kLevelLabelled;
    if (u->Has(kLevelLabelled)) {
      u->flags |= kLevelCounted;
      if (x != nullptr) *deepest = std::max(*deepest, ilvl);
    }
    return;
  }
}

// Sets the prefix to the part of the level's leading text that the parent's suffix does not
// already supply. With a lead of "." and a parent suffix of "." nothing is left and the prefix is
// cleared.
void CFImport::DeriveListSeparator(const NumberingLevel& level, const NumberingLevel& parent) {
  HostListBytes& list = m_numberingState.paraNumbering;
  StringPool& names = m_builderState.documentNames;
  // ownPlaceholder is a one-based position, so one less is the length of the text before it: in
  // "%1.%2" at level 1 it is 4 and the lead is "%1.".
  WideString s = level.levelText.substr(
      0, std::min(level.levelText.size(), static_cast<size_t>(level.ownPlaceholder - 1)));
  DropThroughPlaceholders(s);
  const auto set_prefix = [&]() {
    if (s.empty()) {
      list.prefixTextId = 0;
      list.prefixChar = 0;
      return;
    }
    list.prefixChar = s.back();
    if (s.size() > 1) list.prefixTextId = TextId(names.Intern(s));
  };
  if (s.empty() || parent.suffixChar == 0) {
    set_prefix();
    return;
  }
  WideString t;
  if (parent.suffixTextId != 0) {
    // Id 0 means no text and the highest valid id equals the pool's size, so only a larger one is
    // an error.
    if (parent.suffixTextId > names.size()) ThrowCFError(FilterError::Internal);
    t = names.at(parent.suffixTextId);
  } else {
    t.assign(1, static_cast<WCHAR>(parent.suffixChar));
  }
  // Finds the longest start of s that is also an end of t. For s ")-" and t "x)" the overlap is 1
  // and "-" remains.
  size_t overlap = std::min(s.size(), t.size());
  while (overlap > 0 && s.compare(0, overlap, t, t.size() - overlap, overlap) != 0) --overlap;
  s.erase(0, overlap);
  set_prefix();
}

// Decides between the continue and restart flags by comparing the number with the last one of the
// same level and kind. While a sequence goes on the host is given its first number again: 1, 2, 3
// are stored as 1, 1, 1 with the continue flag, and a following 7 is stored as 7 with the restart
// flag.
void CFImport::ContinueOrRestartSequence(int32_t ilvl, int64_t identity) {
  NumberingState& state = m_numberingState;
  HostListBytes& list = state.paraNumbering;
  const size_t kind = std::min<size_t>(list.kind, kHostListKindCount - 1);
  auto& levels = state.sequences;
  NumberingState::Sequence& sequence = levels.at(static_cast<size_t>(ilvl)).at(kind);
  const uint16_t n = list.number;
  // A last number of 0 lets a deeper sequence of the same list begin again at whatever number
  // comes, without counting as a break.
  const auto clear_deeper_last = [&]() {
    for (size_t k = static_cast<size_t>(ilvl) + 1; k < kListLevelCount; ++k)
      for (NumberingState::Sequence& deeper : levels[k]) deeper.last = 0;
  };
  bool restart = (list.flags & kListRestart) != 0;
  bool continued = false;
  if (sequence.identity == identity && !restart) {
    if (sequence.last == 0) {
      sequence.first = n;
      sequence.last = n;
      clear_deeper_last();
      continued = true;
    } else if (uint32_t{sequence.last} + 1 == n) {
      sequence.last = n;
      list.number = sequence.first;
      clear_deeper_last();
      continued = true;
    } else {
      restart = true;
    }
  }
  if (!continued) {
    // A slot that has held a sequence before needs a restart; one still unused, with identity 0,
    // starts its list with the continue flag unless a restart was already asked for.
    if (sequence.identity != 0) restart = true;
    sequence.identity = identity;
    sequence.first = n;
    sequence.last = n;
    for (size_t k = static_cast<size_t>(ilvl) + 1; k < kListLevelCount; ++k)
      for (NumberingState::Sequence& deeper : levels[k]) deeper = {};
  }
  if (restart) list.flags |= kListRestart;
  if (!restart) list.flags |= kListContinue;
}

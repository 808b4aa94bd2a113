// The export's list table: shared list definitions from the host's
// per-paragraph numbering.
#include "export/numbering/list_table.h"

#include <algorithm>

#include "export/cf_export.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

namespace {

// Turns the host numbering of one paragraph or style into an entry number and a level, adding
// shared lists and entries where no existing one fits. RegisterListLevel has ListLevel::FromHost
// decode the source held in m_lists.source and InternAffixes turn its label texts into ids, then
// looks for a fit with Matches. Lists and entries gather in the table of the outermost export,
// while counts and current entries belong to the export being written. Numbered paragraphs
// continue those counts, so they have to be registered in document order.
constexpr uint16_t kBulletKind = static_cast<uint16_t>(HostListKind::kBullet);
constexpr uint16_t kDecimalKind = static_cast<uint16_t>(HostListKind::kDecimal);
constexpr uint16_t kLastNumberedKind = static_cast<uint16_t>(HostListKind::kLowerRoman);
// The host's levels are 1-based, at most nine; a deeper bullet is placed
// at the last level.
constexpr uint16_t kHostLevelCount = 9;
// Default levels: indent per level and hanging indent.
constexpr int32_t kDefaultIndentStep = 360;
// The suffix text id of the default numbered levels: "." is interned first.
constexpr uint32_t kFullStopId = 1;

// The text of an affix: the host string `id` (1-based), else the character
// unless it is 0 or 1.
WideString AffixText(uint16_t id, uint16_t character, const std::vector<WideString>& strings) {
  if (id != 0) return id <= strings.size() ? strings[id - 1u] : WideString();
  if (character == 0 || character == 1) return {};
  return WideString(1, static_cast<WCHAR>(character));
}

// The default level `i` of a new list.
ListLevel DefaultLevel(uint32_t i, bool bullet) {
  // The flags stay clear, so defined() is false and a later paragraph may claim the slot. Level 0
  // is indented by 360 and level 2 by 1080.
  ListLevel level;
  level.level = i;
  level.size = -1;
  level.leftIndent = kDefaultIndentStep * static_cast<int32_t>(i + 1);
  level.firstLineIndent = -kDefaultIndentStep;
  if (bullet) {
    level.kind = kBulletKind;
    level.value = kDefaultBulletChar;
  } else {
    level.kind = kDecimalKind;
    level.value = 1;
    level.suffixId = kFullStopId;
  }
  return level;
}

}  // namespace

bool ListLevel::bullet() const { return kind == kBulletKind; }

bool ListLevel::FromHost(ListLevel& level, const ListLevelSource& source) {
  if (!source.hasNumbering || source.numbering.kind < kBulletKind) return false;
  level = ListLevel{};
  level.source = source;
  const HostListBytes& numbering = source.numbering;
  const int16_t height = source.font.attributes.height;
  // Adding 5 before dividing by ten rounds to half-points: -240 gives 245 / 10 = 24, and -235 also
  // gives 24. A zero or positive height falls back to 24, that is 12 points.
  level.size = height < 0 ? (5 - int32_t{height}) / 10 : 24;
  if (source.style != nullptr) {
    level.flags |= kFromStyle;
    level.styleNumber = source.styleNumber;
  }
  level.kind = numbering.kind;
  if (numbering.kind > kLastNumberedKind) {
    level.kind = kBulletKind;
    level.value = kDefaultBulletChar;
  } else if (numbering.kind == kBulletKind) {
    level.value =
        numbering.bulletChar != 0 ? kBulletCharBase + numbering.bulletChar : kDefaultBulletChar;
    const auto bullet_size = static_cast<int16_t>(numbering.bulletSize);
    if (bullet_size > 0) level.size = (int32_t{bullet_size} + 5) / 10;
  } else {
    if ((numbering.flags & kListRestart) != 0) level.flags |= kRestart;
    if ((numbering.flags & kListHierarchical) != 0) level.flags |= kHierarchical;
  }
  // Host levels 0 and 1 both map to level 0, and 9 maps to 8. A deeper numbered level is refused
  // after `level` has been partly filled, so it must not be used on false.
  if (numbering.level <= kHostLevelCount) {
    level.level = numbering.level == 0 ? 0 : numbering.level - 1u;
  } else if (level.bullet()) {
    level.level = kListLevelCount - 1;
  } else {
    return false;
  }
  return true;
}

void ListLevel::InternAffixes(ListLevel& level, StringPool& pool,
                              const std::vector<WideString>& strings) {
  if (level.bullet()) return;
  const HostListBytes& numbering = level.source.numbering;
  level.prefixId = pool.Intern(AffixText(numbering.prefixTextId, numbering.prefixChar, strings));
  level.suffixId = pool.Intern(AffixText(numbering.suffixTextId, numbering.suffixChar, strings));
}

bool ListLevel::Matches(const ListLevel& added, const ListLevel& existing) {
  // A default level does not match; the caller decides whether to fill its slot. The start value
  // of a numbered level is not compared here either: RegisterListLevel adds that test where a
  // count begins.
  if (!existing.defined() || existing.level != added.level) return false;
  if (added.bullet()) {
    if (!existing.bullet() || existing.value != added.value || existing.size != added.size)
      return false;
  } else if (existing.kind != added.kind || existing.size != added.size ||
             existing.prefixId != added.prefixId || existing.suffixId != added.suffixId) {
    return false;
  }
  const uint8_t suffix = added.source.numbering.suffix;
  if (existing.source.numbering.suffix != suffix) return false;
  // With a suffix other than a tab, different indents do not prevent a match, and the paragraph
  // shares the level with the indents already stored there.
  if (suffix == kListSuffixTab && (existing.leftIndent != added.leftIndent ||
                                   existing.firstLineIndent != added.firstLineIndent)) {
    return false;
  }
  const ListLevelSource& a = added.source;
  const ListLevelSource& e = existing.source;
  if (a.color != e.color || a.background != e.background) return false;
  if ((a.font.attributes.weight >= kHostBoldWeight) !=
      (e.font.attributes.weight >= kHostBoldWeight))
    return false;
  if (!added.bullet()) {
    if ((a.font.attributes.italic != 0) != (e.font.attributes.italic != 0) ||
        (a.font.attributes.strikeout != 0) != (e.font.attributes.strikeout != 0) ||
        (a.font.attributes.underline & kHostUnderlineKindBits) !=
            (e.font.attributes.underline & kHostUnderlineKindBits)) {
      return false;
    }
  }
  return true;
}

// The recursion ends at the export without a parent, so nested exports share one sequence of entry
// numbers. ListTextPool() takes the same path, which keeps the table's text ids and their pool
// together.
ExportListTable& CFExport::ListTable() {
  return m_parent != nullptr ? m_parent->ListTable() : m_lists.table;
}

StringPool& CFExport::ListTextPool() {
  return m_parent != nullptr ? m_parent->ListTextPool() : m_formatting.listTextPool;
}

// Clears the ordinary and the hierarchical set but leaves the table alone. With the current
// entries at 0, the next numbered paragraph gets a new list.
void CFExport::ResetListCounters() { m_lists.counters = {}; }

void CFExport::RegisterListLevel() {
  ExportParaNumbering& numbering = m_formatting.paraNumbering;
  numbering.numId = 0;
  numbering.level = 0;
  const ListLevelSource& source = m_lists.source;
  const bool for_style = source.style != nullptr;
  ListLevel n;
  if (!ListLevel::FromHost(n, source)) {
    if (for_style) ResetListCounters();
    return;
  }
  n.flags |= ListLevel::kDefined;
  n.leftIndent = static_cast<int16_t>(m_formatting.paraFormat.leftIndent);
  n.firstLineIndent = m_formatting.paraFormat.firstLineIndent;
  const uint32_t l = n.level;
  const uint16_t k = n.kind;
  ListCounters& q = m_lists.counters.at((n.flags & ListLevel::kHierarchical) != 0 ? 1 : 0);
  ExportListTable& table = ListTable();
  // Whether the paragraph's count at its level begins anew with it: then
  // its own number is where the level starts.
  bool count_begins = false;

  if (for_style) {
    ListLevel::InternAffixes(n, ListTextPool(), m_image.stringList);
  } else {
    ListLevel::InternAffixes(n, ListTextPool(), m_image.block.names_collected());
    if (!n.bullet()) {
      int32_t& count = q.count.at(l).at(k);
      count_begins = count == 0;
      // The host's number is used where a count begins or on a restart; otherwise the count runs
      // on by itself. A first paragraph numbered 5 gives 5, and the next one without the restart
      // flag gives 6, whatever number it carries.
      n.value =
          (n.flags & ListLevel::kRestart) == 0 && count != 0 ? count + 1 : source.numbering.number;
      count = n.value;
      // A number at this level ends the runs below it, whatever their kind: after 1, a, b, a
      // following 2 makes the next letter begin anew.
      for (uint32_t deeper = l + 1; deeper < kListLevelCount; ++deeper) q.count[deeper].fill(0);
    }
  }

  const bool may_join = !for_style && table.lists.size() != table.lastStyleList;
  int32_t num_id = 0;
  // The entry found at this level, whose lower levels a new list copies.
  int32_t found_entry = 0;
  // A level serves the paragraph when it looks the same and, where the
  // count begins anew, starts at the paragraph's number.
  const auto serves = [&n, count_begins](const ListLevel& level) {
    return ListLevel::Matches(n, level) && (!count_begins || level.value == n.value);
  };

  if (n.bullet()) {
    n.source.fontIndex = m_fonts.symbolFontIndex;
    if (may_join) {
      // Looks for a matching level in the whole range before the next loop fills a free one, so
      // that the same bullet is not defined again in an earlier list.
      for (size_t i = table.lastStyleList; i < table.lists.size() && num_id == 0; ++i) {
        ExportList& list = table.lists[i];
        if ((list.flags & ExportList::kBulletList) != 0 && ListLevel::Matches(n, list.levels[l]))
          num_id = list.ownEntry;
      }
      for (size_t i = table.lastStyleList; i < table.lists.size() && num_id == 0; ++i) {
        ExportList& list = table.lists[i];
        if ((list.flags & ExportList::kBulletList) != 0 && !list.levels[l].defined()) {
          list.levels[l] = n;
          if (l > 0) list.flags |= ExportList::kMultilevel;
          num_id = list.ownEntry;
        }
      }
    }
  } else if (const int32_t e = q.currentEntry.at(l); e != 0 && may_join) {
    found_entry = e;
    ListEntry& entry = table.entries.at(static_cast<size_t>(e) - 1);
    const uint32_t list_number = entry.list;
    ExportList& list = table.lists.at(list_number - 1u);
    if ((n.flags & ListLevel::kRestart) != 0 || q.skipped.at(l) == 1) {
      // A new list.
    } else if (!list.levels[l].defined()) {
      list.levels[l] = n;
      if (l > 0) list.flags |= ExportList::kMultilevel;
      num_id = list.ownEntry;
    } else {
      // An entry made with its list has an empty vector, on which at() would throw, so the count
      // is tested first. `x` is the level as the current entry shows it.
      const bool is_override = entry.overrideCount != 0 && entry.overrides.at(l).defined();
      const ListLevel& x = is_override ? entry.overrides.at(l) : list.levels[l];
      if (serves(x)) {
        num_id = e;
      } else if (is_override && serves(list.levels[l])) {
        num_id = list.ownEntry;
      } else if (n.kind == x.kind) {
        // n.value holds the running count, say 7, which would otherwise be stored as the start of
        // an override made below. The start of `x` is kept instead.
        if (!count_begins) n.value = x.value;
        // Entries of other lists can lie between those of this one, hence the check of other.list.
        // A fitting override is sought first, then an entry whose override at this level is still
        // free.
        for (int32_t id = list.ownEntry + 1; id <= list.lastEntry && num_id == 0; ++id) {
          const ListEntry& other = table.entries.at(static_cast<size_t>(id) - 1);
          if (other.list == list_number && !other.overrides.empty() &&
              serves(other.overrides.at(l))) {
            num_id = id;
          }
        }
        for (int32_t id = list.ownEntry + 1; id <= list.lastEntry && num_id == 0; ++id) {
          ListEntry& other = table.entries.at(static_cast<size_t>(id) - 1);
          if (other.list == list_number && !other.overrides.empty() &&
              !other.overrides.at(l).defined()) {
            other.overrides[l] = n;
            ++other.overrideCount;
            num_id = id;
          }
        }
        if (num_id == 0) {
          ListEntry added;
          added.list = list_number;
          added.overrideCount = 1;
          added.overrides.resize(kListLevelCount);
          added.overrides[l] = n;
          // Growing the vector may move the entries, so `entry` and `x` must not be used after
          // this line.
          table.entries.push_back(std::move(added));
          num_id = static_cast<int32_t>(table.entries.size());
          // `list` stays valid: the lists were not resized.
          list.lastEntry = num_id;
        }
      }
    }
  }

  if (num_id == 0) {
    // A new list with its own entry.
    num_id = static_cast<int32_t>(table.entries.size() + 1);
    ExportList list;
    // The id was taken from the size before the push below, so it equals the 1-based position the
    // entry will get; no entry may be added in between.
    list.ownEntry = list.lastEntry = num_id;
    const bool bullet = n.bullet();
    for (uint32_t i = 0; i < kListLevelCount; ++i) list.levels[i] = DefaultLevel(i, bullet);
    if (bullet) list.flags |= ExportList::kBulletList;
    // kMultilevel makes the writer put out nine levels instead of one, so it has to be set as soon
    // as a level beyond the first is in use.
    if ((n.flags & ListLevel::kHierarchical) != 0) {
      list.flags |= ExportList::kHierarchical | ExportList::kMultilevel;
    } else if (l > 0) {
      list.flags |= ExportList::kMultilevel;
    }
    if (for_style) list.flags |= ExportList::kForStyle;
    if (found_entry != 0 && l > 0) {
      const ListEntry& entry = table.entries.at(static_cast<size_t>(found_entry) - 1);
      const ExportList& from = table.lists.at(entry.list - 1u);
      for (uint32_t i = 0; i < l; ++i) {
        list.levels[i] = from.levels[i];
        // The copied levels start where their counts stand, with 1 as the least: if level 0 has
        // reached 3, a hierarchical label below it shows 3.1 and not 1.1.
        list.levels[i].value = std::max(1, q.count[i].at(list.levels[i].kind % kListKindSlots));
      }
    } else if ((n.flags & ListLevel::kHierarchical) != 0 && n.prefixId != 0) {
      // The levels above, which nothing defined, show their numbers in this
      // level's label: joined by its prefix, not each followed by a full
      // stop that the prefix would repeat.
      for (uint32_t i = 0; i < l; ++i) {
        // With the prefix "." and no suffix, a paragraph at level 2 gives "%1", ".%2" and ".%3",
        // joined "%1.%2.%3"; the default suffixes would make it "%1.%2..%3".
        list.levels[i].prefixId = i == 0 ? 0 : n.prefixId;
        list.levels[i].suffixId = 0;
      }
    }
    list.levels[l] = n;
    ListEntry entry;
    entry.list = static_cast<uint32_t>(table.lists.size() + 1);
    table.entries.push_back(std::move(entry));
    table.lists.push_back(std::move(list));
    if (for_style) table.lastStyleList = static_cast<uint32_t>(table.lists.size());
  }

  numbering.numId = num_id;
  numbering.level = static_cast<int32_t>(l);

  if (!for_style && !n.bullet()) {
    std::fill(q.skipped.begin() + l, q.skipped.end(), uint8_t{0});
    // A step from level 0 to level 3 marks levels 1 and 2 as skipped; a later numbered paragraph
    // at a level still marked gets a new list.
    if (q.lastLevel + 1 < l) {
      std::fill(q.skipped.begin() + q.lastLevel + 1, q.skipped.begin() + l, uint8_t{1});
    }
    q.lastLevel = l;
    // Levels above keep their entries. Deeper ones point here, so a deeper paragraph that follows
    // can define its level in the same list.
    std::fill(q.currentEntry.begin() + l, q.currentEntry.end(), num_id);
  }
  // Drops current entries that lie before the new style list, since the numbered branch follows
  // currentEntry without comparing its list with lastStyleList.
  if (for_style) ResetListCounters();
}

// Host field data: the FieldCode record of an instruction, the link record
// of a HYPERLINK instruction, the host's list of enabled field kinds, the
// removal of an unused record and the carrying of an open field's records
// into the next block.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostimage/host_block_records.h"
#include "import/cf_import.h"
#include "runtime/memory/filter_heap.h"
#include "runtime/memory/pointer_field.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"
#include "zrdox/filter_params.h"

namespace {

// The ids a null host list leaves disabled, and the ids never enabled.
constexpr int32_t kDefaultDisabledFields[] = {kFieldUnknown,  kFieldPage,           kFieldSymbol,
                                              kFieldEmbed,    kFieldIncludePicture, kFieldPrivate,
                                              kFieldHyperlink};
// These ids stay off even when the host list names them. The other ids in the table above are off
// only by default, so a host turns them on by listing them.
constexpr int32_t kNeverEnabledFields[] = {kFieldUnknown, kFieldEmbed, kFieldPrivate};

// The characters that follow a backslash to make a format switch (which
// disappears without a token) or the lock switch.
constexpr WCHAR kLockSwitch = WTEXT('!');
bool IsFormatSwitchChar(WCHAR c) { return c == WTEXT('#') || c == WTEXT('*') || c == WTEXT('@'); }
bool IsAsciiLetter(WCHAR c) {
  return (c >= WTEXT('a') && c <= WTEXT('z')) || (c >= WTEXT('A') && c <= WTEXT('Z'));
}
// Control units that tokens drop; a tab stays.
bool IsDroppedControl(WCHAR c) { return c < WTEXT(' ') && c != WTEXT('\t'); }

// Passes blanks only, so a tab stops it. At the end of the text it returns the size, which callers
// must check before they index.
size_t SkipBlanks(WideStringView text, size_t i) {
  while (i < text.size() && text[i] == WTEXT(' ')) ++i;
  return i;
}

// A target or location of a HYPERLINK instruction from `i` on: quoted with
// a quotation mark or an apostrophe up to the same character, else up to
// the next blank; a doubled backslash gives one. Returns the position
// after it.
size_t ReadLinkToken(WideStringView text, size_t i, WideString& out) {
  out.clear();
  WCHAR end = WTEXT(' ');
  // The opening quote is consumed here and becomes the end mark, so blanks inside quotes belong to
  // the token. Without the closing quote the token runs to the end of the text.
  if (i < text.size() && (text[i] == WTEXT('"') || text[i] == WTEXT('\''))) end = text[i++];
  while (i < text.size() && text[i] != end) {
    // Steps over the first backslash of a pair so that the push below stores the second: "c\\d" is
    // read as c\d.
    if (text[i] == WTEXT('\\') && i + 1 < text.size() && text[i + 1] == WTEXT('\\')) ++i;
    out.push_back(text[i++]);
  }
  if (i < text.size() && end != WTEXT(' ')) ++i;
  return i;
}

}  // namespace

// Fills fieldEnabled from the host's list, a run of zero-terminated names closed by an empty one.
// Without parameters or the list flag the table is left as it was. A null list enables everything
// but the defaults; a given list only sets entries and clears none.
void CFImport::ReadFieldKindList() {
  if (m_params == nullptr || (m_hostFlags & FilterFlagFieldList) == 0) return;
  std::array<uint8_t, kFieldIdCount>& enabled = m_fieldState.fieldEnabled;
  const auto* list =
      static_cast<const WCHAR*>(GetPointerField(m_params, filter_params::kFieldList));
  if (list == nullptr) {
    enabled.fill(1);
    for (const int32_t id : kDefaultDisabledFields) enabled[static_cast<size_t>(id)] = 0;
    return;
  }
  // The host's memory: the walk stays inside what is readable.
  const size_t limit = GetReadableExtent(list) / sizeof(WCHAR);
  size_t i = 0;
  while (i < limit && list[i] != 0) {
    WideString name;
    while (i < limit && list[i] != 0) name.push_back(list[i++]);
    // Steps over the name's 0. When the walk stopped at the limit instead, i passes it and the
    // outer loop ends.
    ++i;
    TrimBlanks(name);
    // A name of blanks only is skipped; just a string with no characters at all ends the list.
    if (name.empty()) continue;
    ToUpperAscii(name);
    const int32_t id = FieldIdFromName(name);
    if (std::find(std::begin(kNeverEnabledFields), std::end(kNeverEnabledFields), id) ==
        std::end(kNeverEnabledFields)) {
      enabled[static_cast<size_t>(id)] = 1;
    }
  }
}

// Without the list flag no field counts as enabled, whatever the table holds. The range tests come
// before the index, so a negative or too large id gives false.
bool CFImport::IsHostFieldEnabled(int32_t id) const {
  return (m_hostFlags & FilterFlagFieldList) != 0 && id >= 0 &&
         static_cast<size_t>(id) < kFieldIdCount &&
         m_fieldState.fieldEnabled[static_cast<size_t>(id)] != 0;
}

// Builds the FieldCode data in fieldData: the field name, then the arguments and switches as
// zero-terminated strings, then one more 0. An argument before the first switch is a string of its
// own; later ones join the switch before them after a blank. For example, DATE with the text x \h
// y gives DATE, x and "\h y". The record takes its id from openField, so that must be set before
// the call.
void CFImport::ConvertFieldToHostData(int32_t id, WideStringView text) {
  WideString& data = m_fieldState.fieldData;
  data.clear();
  if (id >= 0 && static_cast<size_t>(id) < kFieldIdCount && kFieldNames[id] != nullptr) {
    data.append(kFieldNames[id]);
  }
  data.push_back(0);
  if (id == kFieldFormText || id == kFieldFormCheckBox || id == kFieldFormDropDown) {
    WriteFormFieldFragment(id);
  } else {
    // The pending switch (0 none) and, for a format switch still without a
    // token, the data length where it began (0 none).
    WCHAR pending = 0;
    // 0 can mean none because the data already holds the name's terminating 0, so no switch begins
    // at offset 0.
    size_t mark = 0;
    // Ends the switch in progress before another begins or the text runs out. A format switch that
    // got no token is cut off again, so \* directly followed by \h leaves only \h. Other switches
    // stand without a token and just get their 0. The callers set the new pending value
    // themselves.
    const auto close_pending = [&] {
      if (pending == 0) return;
      if (mark != 0) {
        data.resize(mark);
        mark = 0;
      } else {
        data.push_back(0);
      }
    };
    const size_t n = text.size();
    size_t i = 0;
    WideString token;
    for (;;) {
      while (i < n && text[i] <= WTEXT(' ')) ++i;
      if (i == n) break;
      bool quoted = false;
      token.clear();
      if (text[i] == WTEXT('"')) {
        quoted = true;
        for (++i; i < n && text[i] != WTEXT('"'); ++i) {
          if (!IsDroppedControl(text[i])) token.push_back(text[i]);
        }
        if (i < n) ++i;
      } else {
        size_t start = i;
        if (text[i] == WTEXT('\\')) {
          // A lone backslash at the end of the text is ignored; the switch before it is still
          // closed after the loop.
          if (i + 1 == n) break;
          const WCHAR next = text[i + 1];
          if (next == kLockSwitch || IsFormatSwitchChar(next)) {
            close_pending();
            pending = next;
            // Taken before the backslash is written, so cutting back to it removes the whole
            // switch.
            if (next != kLockSwitch) mark = data.size();
            data.push_back(WTEXT('\\'));
            data.push_back(next);
            i += 2;
            continue;
          }
          if (IsAsciiLetter(next)) {
            close_pending();
            pending = next;
            data.push_back(WTEXT('\\'));
            data.push_back(next);
            i += 2;
            // A switch may have two letters; a third one would start a token.
            if (i < n && IsAsciiLetter(text[i])) data.push_back(text[i++]);
            continue;
          }
          // After a switch, a backslash before any other character is left out of the token. With
          // no switch pending it stays as the token's first character.
          if (next != WTEXT('"') && next != WTEXT('\\') && pending != 0) start = i + 1;
        }
        size_t j = start;
        while (j < n && text[j] != WTEXT(' ')) {
          const WCHAR c = text[j];
          if (IsDroppedControl(c)) {
            ++j;
            continue;
          }
          if (c == WTEXT('\\')) {
            // Both characters of an escaped backslash or quotation mark are kept, so the data
            // still carries the escape and the second one is not taken for a switch or a quote.
            if (j + 1 < n && (text[j + 1] == WTEXT('\\') || text[j + 1] == WTEXT('"'))) {
              token.push_back(c);
              token.push_back(text[j + 1]);
              j += 2;
              continue;
            }
            if (j + 1 == n) {
              ++j;
              break;
            }
            // A backslash inside a token ends it, so a\h is read as the token a and then the
            // switch \h.
            if (j != start) break;
          }
          token.push_back(c);
          ++j;
        }
        i = j;
        // Happens when the skipped backslash had only a blank or dropped controls after it. An
        // empty quoted token does not come here and is written as two quotation marks.
        if (token.empty()) continue;
      }
      // A token has arrived, so the format switch is kept from now on.
      mark = 0;
      if (pending != 0) {
        if (pending == WTEXT('*')) NormalizeFormatSwitch(token);
        data.push_back(WTEXT(' '));
      }
      if (quoted) data.push_back(WTEXT('"'));
      data.append(token);
      if (quoted) data.push_back(WTEXT('"'));
      if (pending == 0) data.push_back(0);
    }
    close_pending();
  }
  data.push_back(0);

  TaggedRecordSpec& record = m_fieldState.recordSpec;
  record = TaggedRecordSpec{};
  record.id = m_fieldState.openField;
  record.kind = kHostTagFieldCode;
  record.dataSize = static_cast<uint32_t>(data.size() * sizeof(WCHAR));
  // Points into fieldData, a member rather than a local, so the pointer outlives this call but not
  // the next change of that string.
  record.data = data.data();
  m_builder->AddTaggedRecord(record);
}

// Turns a HYPERLINK instruction into a link record and makes it the open host field. It needs the
// current field in its result part and no host field open. Each return of false comes before the
// counter and the open field are changed here.
bool CFImport::ConvertHyperlinkField(WideStringView text) {
  FieldState& s = m_fieldState;
  const FieldRecord* field = s.Current();
  if (s.HostFieldOpen() || (m_hostFlags & FilterFlagHyperlinkFields) == 0 || field == nullptr ||
      field->kind != FieldPart::kResult) {
    return false;
  }
  WideString target;
  WideString location;
  size_t i = SkipBlanks(text, 0);
  // A leading backslash means there is no target, so \l "top" alone leaves it empty and becomes a
  // bookmark link.
  if (i < text.size() && text[i] != WTEXT('\\'))
    i = SkipBlanks(text, ReadLinkToken(text, i, target));
  if (i + 1 < text.size() && text[i] == WTEXT('\\') &&
      (text[i + 1] == WTEXT('l') || text[i + 1] == WTEXT('L'))) {
    ReadLinkToken(text, SkipBlanks(text, i + 2), location);
  }

  WideString& data = s.fieldData;
  int32_t kind = kHostTagNone;
  size_t length = 0;
  if (!target.empty()) {
    if (!location.empty()) {
      // Target a.htm with location top is resolved as a.htm#top.
      target.push_back(WTEXT('#'));
      target.append(location);
    }
    // The length is capped at the string's size, and a result of 0 means no link is made.
    length = std::min(ResolveLinkTarget(target, 0), target.size());
    if (length == 0) return false;
    kind = kHostTagLinkTarget;
    data.assign(target, 0, length);
  } else if (!location.empty()) {
    kind = kHostTagLinkBookmark;
    length = location.size();
    data = location;
  } else {
    return false;
  }
  s.openFieldKind = kind;
  s.openFieldState = 0;
  ++s.fieldCounter;
  s.openField = s.fieldCounter;
  s.recordSpec = TaggedRecordSpec{};
  s.recordSpec.id = s.openField;
  s.recordSpec.kind = kind;
  // The data holds its terminating 0.
  s.recordSpec.dataSize = static_cast<uint32_t>((length + 1) * sizeof(WCHAR));
  s.recordSpec.data = data.c_str();
  m_builder->AddTaggedRecord(s.recordSpec);
  return true;
}

// Removes a record by number and, if it belongs to the open field, closes that field too. Number 0
// stands for no record.
void CFImport::DropFieldRecord(int32_t number) {
  FieldState& s = m_fieldState;
  if (number == 0) return;
  if (number == s.openField) {
    s.ClearHostField();
    s.outerFieldId = 0;
  }
  // Only the latest number is given back, and none at or below the floor, so numbers still in use
  // are not handed out again. With the counter at 7 and the floor at 5, dropping 7 gives 6, while
  // dropping 6 leaves 7.
  if (number == s.fieldCounter && number > s.fieldCounterFloor) --s.fieldCounter;
  m_builder->RemoveTaggedRecord(static_cast<uint16_t>(number));
}

// Copies the open field's records aside. The lists are emptied first, so with no field open
// nothing old is carried over.
void CFImport::SaveOpenFieldRecords() {
  FieldState& s = m_fieldState;
  s.carryKindZero.Clear();
  s.carryTagged.Clear();
  if (s.openField != 0) {
    m_builder->CopyTaggedRecords(static_cast<uint16_t>(s.openField), s.carryKindZero,
                                 s.carryTagged);
  }
}

void CFImport::RestoreOpenFieldRecords() {
  FieldState& s = m_fieldState;
  // The copies are used only if the carried field is still the open one; otherwise they are
  // discarded below. Resetting carriedField makes a second call append nothing.
  if (s.carriedField != 0 && s.carriedField == s.openField) {
    m_builder->AppendTaggedRecords(s.carryKindZero, s.carryTagged);
  }
  s.carryKindZero.Clear();
  s.carryTagged.Clear();
  s.carriedField = 0;
}

// Rewrites the argument of a \* switch to its table spelling: exact matches stay, then the
// upper-case form is tried, then the aliases. A word found nowhere is left unchanged.
void CFImport::NormalizeFormatSwitch(WideString& word) {
  if (FindFormatSwitch(word) >= 0) return;
  WideString upper = word;
  // Kept because the case of the first letter chooses the numbering style, and the upper-case copy
  // has lost it.
  const bool lower_first =
      !word.empty() && word.front() >= WTEXT('a') && word.front() <= WTEXT('z');
  if (ToUpperAscii(upper)) {
    const int32_t found = FindFormatSwitch(upper);
    if (found >= 0) {
      const WideStringView canonical = kFormatSwitchNames[found];
      // alphaBETIC becomes alphabetic, while AlphaBetic becomes ALPHABETIC.
      if (canonical == WTEXT("ALPHABETIC") && !word.empty() && word.front() == WTEXT('a')) {
        word = WTEXT("alphabetic");
      } else {
        word = canonical;
      }
      return;
    }
  }
  const int32_t alias = FindNameCountedStrided(upper.data(), upper.size(), kFormatSwitchAliases);
  if (alias < 0) return;
  WideStringView canonical = kFormatSwitchNames[kFormatSwitchAliases[alias].formatSwitch];
  if (lower_first && canonical == WTEXT("ALPHABETIC")) canonical = WTEXT("alphabetic");
  if (lower_first && canonical == WTEXT("Roman")) canonical = WTEXT("roman");
  word = canonical;
}

// The form-field record and the reader of its fragment.
#include "hostimage/form_field_data.h"

#include <algorithm>
#include <span>

#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/xml_entity.h"

// The position of a word is the number stored in textType, so "date" stores 2; reordering the list
// changes what stored numbers mean.
const std::array<const WCHAR*, kTextInputTypeCount> kTextInputTypeNames = {
    WTEXT("regular"),     WTEXT("number"),      WTEXT("date"),
    WTEXT("currentDate"), WTEXT("currentTime"), WTEXT("calculated"),
};

namespace {

// The item names of a fragment, in code-unit order (also with ASCII case
// folded), and their positions.
constexpr const WCHAR* kFormFieldItemNames[] = {
    WTEXT("calcOnExit"), WTEXT("checked"),   WTEXT("default"),    WTEXT("enabled"),
    WTEXT("entryMacro"), WTEXT("exitMacro"), WTEXT("format"),     WTEXT("helpText"),
    WTEXT("listEntry"),  WTEXT("maxLength"), WTEXT("name"),       WTEXT("result"),
    WTEXT("size"),       WTEXT("sizeAuto"),  WTEXT("statusText"), WTEXT("type"),
};
// Each enumerator equals the position of its name in kFormFieldItemNames, because ReadItem casts
// the search result straight to Item: "maxLength" is found at 9, which is kMaxLength. A new name
// needs its enumerator at the same place.
enum class Item : int32_t {
  kCalcOnExit,
  kChecked,
  kDefault,
  kEnabled,
  kEntryMacro,
  kExitMacro,
  kFormat,
  kHelpText,
  kListEntry,
  kMaxLength,
  kName,
  kResult,
  kSize,
  kSizeAuto,
  kStatusText,
  kType,
};

// Kept in code-unit order like the other name lists; the positions are cast to Attribute.
constexpr const WCHAR* kFormFieldAttributeNames[] = {WTEXT("type"), WTEXT("val")};
enum class Attribute : int32_t { kType, kVal };

// One list serves two lookups: the boolean words of ParseFormFieldBool and the word of a type
// attribute, where "autotext" is the one that matters.
constexpr const WCHAR* kFormFieldValueWords[] = {
    WTEXT("0"),   WTEXT("1"),  WTEXT("autotext"), WTEXT("false"),
    WTEXT("off"), WTEXT("on"), WTEXT("text"),     WTEXT("true"),
};
enum class ValueWord : int32_t { kZero, kOne, kAutotext, kFalse, kOff, kOn, kText, kTrue };

// A name put in the wrong place or entered twice stops the build here instead of upsetting the
// search.
static_assert(IsStrictlySorted(kFormFieldItemNames));
static_assert(IsStrictlySorted(kFormFieldValueWords));

constexpr WCHAR kQuote = WTEXT('"');
constexpr WCHAR kApostrophe = WTEXT('\'');

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= WTEXT('a') && unit <= WTEXT('z')) || (unit >= WTEXT('A') && unit <= WTEXT('Z'));
}

// The word is copied because the search takes a NUL-terminated string, while a view into the
// fragment ends in the middle of it. The result is negative when the name is not in the list.
int32_t FindNoCase(WideStringView word, std::span<const WCHAR* const> names) {
  const WideString key(word);
  return FindNameNoCase(key.c_str(), names);
}

// Reads the fragment one item at a time over [m_at, m_end).
class FragmentReader {
 public:
  // The span needs no terminating NUL, since reads are bounded by m_end. Its units must outlive
  // the reader, which keeps only pointers to them.
  FragmentReader(FormFieldData& data, std::span<const WCHAR> units)
      : m_data(data), m_at(units.data()), m_end(units.data() + units.size()) {}

  // Items are separated by NULs and the first one is passed over unread. An empty item, meaning
  // two NULs in a row, ends the fragment even when units follow it.
  void Read() {
    SkipPastNul();  // the field-name item
    while (m_at < m_end && *m_at != 0) {
      if (!ReadItem()) return;
      SkipPastNul();
    }
  }

 private:
  // True at the end of the current item as well as of the whole fragment, so value loops cannot
  // run into the next item.
  bool AtEnd() const { return m_at >= m_end || *m_at == 0; }
  void SkipPastNul() {
    while (m_at < m_end && *m_at != 0) ++m_at;
    if (m_at < m_end) ++m_at;
  }
  void SkipBlanks() {
    while (m_at < m_end && *m_at == WTEXT(' ')) ++m_at;
  }
  // Consumes "w:" in either case; otherwise the position stays put, so the caller can try another
  // form.
  bool TakePrefix() {
    if (m_end - m_at >= 2 && (m_at[0] == WTEXT('w') || m_at[0] == WTEXT('W')) &&
        m_at[1] == WTEXT(':')) {
      m_at += 2;
      return true;
    }
    return false;
  }
  WideStringView TakeLetters() {
    const WCHAR* start = m_at;
    while (m_at < m_end && IsAsciiLetter(*m_at)) ++m_at;
    return {start, static_cast<size_t>(m_at - start)};
  }

  // One item; false when its name is empty, which ends the reading.
  bool ReadItem() {
    while (m_at < m_end && *m_at != 0 && *m_at <= WTEXT(' ')) ++m_at;
    // An item comes in two forms: prefixed with attributes, as in w:name w:val="A", or bare, as in
    // \name "A", where the backslash may be absent.
    const bool prefixed = TakePrefix();
    if (!prefixed && m_at < m_end && *m_at == WTEXT('\\')) ++m_at;
    const WideStringView name = TakeLetters();
    if (name.empty()) return false;
    const int32_t item = FindNoCase(name, kFormFieldItemNames);
    // An unknown item does not end the reading: Read skips the rest of it up to the next NUL.
    if (item < 0) return true;
    // The value state is shared by all items and must be cleared here, or an item without a value
    // would take over the previous one's. The type word starts as kText, so a bare value counts as
    // literal text.
    m_value.clear();
    m_hasValue = false;
    m_typeWord = static_cast<int32_t>(ValueWord::kText);
    if (prefixed) {
      ReadAttributes();
    } else {
      ReadBareValue();
    }
    Apply(static_cast<Item>(item));
    return true;
  }

  void ReadBareValue() {
    SkipBlanks();
    if (m_at < m_end && *m_at == kQuote) {
      ++m_at;
      while (!AtEnd() && *m_at != kQuote) m_value.push_back(*m_at++);
      // Quotes make even an empty value count: \name "" empties the name, while \name alone leaves
      // it as it was.
      m_hasValue = true;
      return;
    }
    while (!AtEnd() && *m_at != WTEXT(' ')) m_value.push_back(*m_at++);
    m_hasValue = !m_value.empty();
  }

  // Stops at the first thing that is not a complete attribute and keeps what was read before it.
  // When val occurs twice, the later one wins.
  void ReadAttributes() {
    for (;;) {
      SkipBlanks();
      if (AtEnd() || !TakePrefix()) return;
      const int32_t attribute = FindNoCase(TakeLetters(), kFormFieldAttributeNames);
      SkipBlanks();
      if (m_at >= m_end || *m_at != WTEXT('=')) return;
      ++m_at;
      SkipBlanks();
      if (m_at >= m_end || (*m_at != kQuote && *m_at != kApostrophe)) return;
      const WCHAR close = *m_at++;
      // The value is consumed even for an unknown attribute, so that those behind it are still
      // reached.
      WideString value = ReadQuoted(close);
      if (attribute == static_cast<int32_t>(Attribute::kType)) {
        m_typeWord = FindNoCase(value, kFormFieldValueWords);
      } else if (attribute == static_cast<int32_t>(Attribute::kVal)) {
        m_value = std::move(value);
        m_hasValue = true;
      }
    }
  }

  // A quoted value up to `close` (consumed), a NUL or the end, its
  // entities decoded.
  WideString ReadQuoted(WCHAR close) {
    WideString value;
    while (!AtEnd() && *m_at != close) {
      if (*m_at == WTEXT('&')) {
        // The search for the semicolon stops at the closing quote, so a lone ampersand cannot
        // reach beyond its value. "a&amp;b" gives a&b; in "a&b", or with an entity that does not
        // decode, the ampersand is kept as an ordinary character.
        const WCHAR* semicolon = m_at + 1;
        while (semicolon < m_end && *semicolon != WTEXT(';') && *semicolon != close &&
               *semicolon != 0)
          ++semicolon;
        if (semicolon < m_end && *semicolon == WTEXT(';')) {
          const WideString entity(m_at + 1, semicolon);
          if (const WCHAR unit = DecodeXmlEntity(entity.c_str()); unit != 0) {
            value.push_back(unit);
            m_at = semicolon + 1;
            continue;
          }
        }
      }
      value.push_back(*m_at++);
    }
    if (m_at < m_end && *m_at == close) ++m_at;
    return value;
  }

  // The boolean of the item: true without a value; false when the value is
  // no boolean word.
  bool Boolean(bool* on) const {
    // Naming the item is enough to switch it on: \checked alone gives a check box the result 1.
    if (!m_hasValue) {
      *on = true;
      return true;
    }
    return ParseFormFieldBool(m_value, on);
  }
  // The integer of the item: false unless the value begins with a sign or a
  // digit and is not negative.
  bool Integer(int32_t* number) const {
    if (m_value.empty()) return false;
    const WCHAR first = m_value[0];
    if (first != WTEXT('+') && first != WTEXT('-') && (first < WTEXT('0') || first > WTEXT('9')))
      return false;
    const int32_t parsed = ParseInt32(m_value.c_str(), true);
    if (parsed < 0) return false;
    *number = parsed;
    return true;
  }
  // Without a value both the text and its flag stay as they are. Any type word but "autotext",
  // even an unknown one, marks the text as literal; an empty text never is.
  void Text(FormFieldFlag literal, WideString& field) {
    if (!m_hasValue) return;
    field = m_value;
    m_data.Set(literal, m_typeWord != static_cast<int32_t>(ValueWord::kAutotext) && !field.empty());
  }

  // Items that do not suit the field's kind are ignored, so the kind must be set before reading
  // starts. A repeated item overwrites the earlier one, except listEntry, which adds an entry each
  // time.
  void Apply(Item item) {
    FormFieldData& d = m_data;
    bool on = false;
    int32_t number = 0;
    switch (item) {
      case Item::kCalcOnExit:
        if (Boolean(&on)) d.Set(FormFieldFlag::kCalcOnExit, on);
        break;
      case Item::kEnabled:
        if (Boolean(&on)) d.Set(FormFieldFlag::kEnabled, on);
        break;
      case Item::kChecked:
        if (d.kind == FormFieldKind::kCheckBox && Boolean(&on)) d.result = on ? 1 : 0;
        break;
      case Item::kDefault:
        if (d.kind == FormFieldKind::kTextInput) {
          if (m_hasValue) d.defaultText = m_value;
        } else if (d.kind == FormFieldKind::kCheckBox) {
          if (Boolean(&on)) d.defaultValue = on ? 1 : 0;
        } else if (d.kind == FormFieldKind::kDropDown && Integer(&number)) {
          // A default of kNoResult or more falls back to 0, whereas a result that large is held at
          // kNoResult.
          d.defaultValue = number >= FormFieldData::kNoResult ? 0 : number;
        }
        break;
      case Item::kEntryMacro:
        if (m_hasValue) d.entryMacro = m_value;
        break;
      case Item::kExitMacro:
        if (m_hasValue) d.exitMacro = m_value;
        break;
      case Item::kFormat:
        if (m_hasValue) d.format = m_value;
        break;
      case Item::kName:
        if (m_hasValue) d.name = m_value;
        break;
      case Item::kHelpText:
        Text(FormFieldFlag::kHelpTextLiteral, d.helpText);
        break;
      case Item::kStatusText:
        Text(FormFieldFlag::kStatusTextLiteral, d.statusText);
        break;
      case Item::kListEntry:
        if (d.kind == FormFieldKind::kDropDown && m_hasValue) d.entries.push_back(m_value);
        break;
      case Item::kMaxLength:
        if (d.kind == FormFieldKind::kTextInput && Integer(&number)) d.maxLength = number;
        break;
      case Item::kResult:
        if (d.kind == FormFieldKind::kDropDown && Integer(&number))
          d.result = std::min(number, FormFieldData::kNoResult);
        break;
      case Item::kSize:
        if (Integer(&number)) {
          d.size = number;
          // An explicit size ends automatic sizing, so order counts: a check box's sizeAuto behind
          // size switches it on again and keeps the number.
          d.Set(FormFieldFlag::kSizeAuto, false);
        }
        break;
      case Item::kSizeAuto:
        if (d.kind == FormFieldKind::kCheckBox && Boolean(&on)) d.Set(FormFieldFlag::kSizeAuto, on);
        break;
      case Item::kType:
        if (d.kind == FormFieldKind::kTextInput && m_hasValue) {
          // Unlike item names, these words are compared with case; an unmatched word leaves
          // textType unchanged.
          for (size_t k = 0; k < kTextInputTypeNames.size(); ++k) {
            if (m_value == kTextInputTypeNames[k]) d.textType = static_cast<int32_t>(k);
          }
        }
        break;
    }
  }

  FormFieldData& m_data;
  const WCHAR* m_at;
  const WCHAR* const m_end;
  WideString m_value;
  bool m_hasValue = false;
  // A position in kFormFieldValueWords, or negative for a word not listed there.
  int32_t m_typeWord = 0;
};

}  // namespace

void FormFieldData::Set(FormFieldFlag flag, bool on) {
  if (on) {
    flags |= static_cast<uint32_t>(flag);
  } else {
    flags &= ~static_cast<uint32_t>(flag);
  }
}

void FormFieldData::Reset() { *this = FormFieldData{}; }

// Sets the kind that Apply filters items by. Any other field id leaves the record at its defaults.
void FormFieldData::ResetForField(int32_t field_id) {
  Reset();
  if (field_id == kFieldFormText) {
    kind = FormFieldKind::kTextInput;
    result = 0;
  } else if (field_id == kFieldFormCheckBox) {
    kind = FormFieldKind::kCheckBox;
  } else if (field_id == kFieldFormDropDown) {
    kind = FormFieldKind::kDropDown;
    Set(FormFieldFlag::kDropDownList, true);
  }
}

// Empties just these seven texts; unlike Reset, it keeps the kind, flags, numbers and list
// entries.
void FormFieldData::ClearStrings() {
  for (WideString* text :
       {&name, &defaultText, &format, &helpText, &statusText, &entryMacro, &exitMacro})
    text->clear();
}

// Whatever the record held is dropped first, so nothing carries over from an earlier fragment.
// Values are copied out, so `units` need only last for the call.
void FormFieldData::Parse(int32_t field_id, std::span<const WCHAR> units) {
  ResetForField(field_id);
  FragmentReader(*this, units).Read();
}

// "text" and "autotext" are in the list but are no booleans; like a word not found, they reach the
// default case and leave `*value` untouched.
bool ParseFormFieldBool(WideStringView word, bool* value) {
  switch (static_cast<ValueWord>(FindNoCase(word, kFormFieldValueWords))) {
    case ValueWord::kOne:
    case ValueWord::kOn:
    case ValueWord::kTrue:
      *value = true;
      return true;
    case ValueWord::kZero:
    case ValueWord::kFalse:
    case ValueWord::kOff:
      *value = false;
      return true;
    default:
      return false;
  }
}

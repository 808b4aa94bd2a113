/*
 * Reads the data of a form field, a list of items that each end in a NUL, into a FormFieldData
 * record, and writes single items in the same notation. Parse first resets the record for the
 * field id, which fixes its kind, then lets a FragmentReader split off one item after another and
 * ApplyItem store it. The kind decides whether several of the items are accepted, so it has to be
 * set before any item is applied. Reader and writer share the name arrays, whose positions must
 * match the enumerators they are cast to.
 */
#include "runtime/tables/form_field_data.h"

#include <algorithm>
#include <cstdint>

#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/xml_entity.h"

// clang-format off
const WCHAR* const kFormFieldItemNames[] = {
    /* 0 */ WTEXT("calcOnExit"), WTEXT("checked"), WTEXT("default"), WTEXT("enabled"),
    /* 4 */ WTEXT("entryMacro"), WTEXT("exitMacro"), WTEXT("format"), WTEXT("helpText"),
    /* 8 */ WTEXT("listEntry"), WTEXT("maxLength"), WTEXT("name"), WTEXT("result"),
    /* 12 */ WTEXT("size"), WTEXT("sizeAuto"), WTEXT("statusText"), WTEXT("type"),
};
// Indexed by FormFieldAttribute, both when ReadAttributes recognises a name and when
// AppendFieldItem writes one.
const WCHAR* const kFormFieldAttributeNames[] = {WTEXT("type"), WTEXT("val")};
// Positions are cast to FormFieldValueWord. The list mixes the boolean words with the two words of
// the type attribute, so a match alone does not make a word valid in its place.
const WCHAR* const kFormFieldValueWords[] = {
    /* 0 */ WTEXT("0"), WTEXT("1"), WTEXT("autotext"), WTEXT("false"),
    /* 4 */ WTEXT("off"), WTEXT("on"), WTEXT("text"), WTEXT("true"),
};
// clang-format on

namespace {

constexpr WCHAR kQuote = WTEXT('"');
constexpr WCHAR kApostrophe = WTEXT('\'');
constexpr WCHAR kBlank = WTEXT(' ');

bool IsAsciiLetter(WCHAR c) {
  return (c >= WTEXT('a') && c <= WTEXT('z')) || (c >= WTEXT('A') && c <= WTEXT('Z'));
}
bool IsDigit(WCHAR c) { return c >= WTEXT('0') && c <= WTEXT('9'); }

// The position of `word` in `names` with ASCII case ignored, -1 for none.
int32_t FindNoCase(WideStringView word, std::span<const WCHAR* const> names) {
  // The copy supplies a terminating NUL, which a view into the middle of the fragment does not
  // have.
  const WideString key(word);
  return FindNameNoCase(key.c_str(), names);
}

// One item as read: which it is, its type word and its value.
struct ReadItem {
  int32_t item = -1;
  // Help and status texts without a type attribute therefore count as literal text.
  int32_t typeWord = static_cast<int32_t>(FormFieldValueWord::kText);
  // Kept apart from an empty `value`: a boolean item without a value means true, while an item
  // with an empty value does not.
  bool hasValue = false;
  WideString value;
};

// Reads the fragment's items, one at a time.
class FragmentReader {
 public:
  FragmentReader(const WCHAR* first, const WCHAR* end) : m_p(first), m_end(end) {}

  // Past the field name item.
  void SkipItem() {
    while (m_p < m_end && *m_p != 0) ++m_p;
    // Steps over the NUL, so that the reader stands at the next item's first unit.
    if (m_p < m_end) ++m_p;
  }
  // Whether another item follows (the empty item ends the list).
  bool More() const { return m_p < m_end && *m_p != 0; }

  // Reads the next item into `out`; false when its name is empty, which
  // ends the reading. REQUIRES: More().
  bool Next(ReadItem& out) {
    // Clears what the previous item left, since the caller passes the same object each time.
    out = ReadItem{};
    while (m_p < m_end && *m_p != 0 && *m_p <= kBlank) ++m_p;
    const bool prefixed = Prefix();
    // Items come in two notations: `w:size w:val="24"` with attributes, or `\size 24` with a plain
    // value. The backslash is optional.
    if (!prefixed && m_p < m_end && *m_p == WTEXT('\\')) ++m_p;
    const WCHAR* name = m_p;
    while (m_p < m_end && IsAsciiLetter(*m_p)) ++m_p;
    if (m_p == name) return false;
    out.item =
        FindNoCase(WideStringView(name, static_cast<size_t>(m_p - name)), kFormFieldItemNames);
    if (out.item >= 0) {
      if (prefixed) {
        ReadAttributes(out);
      } else {
        ReadPlainValue(out);
      }
    }
    // The value readers stop at the item's NUL without taking it, so this drops any unread rest
    // and crosses exactly one NUL. Unknown items are passed over in the same way.
    SkipItem();
    return true;
  }

 private:
  void SkipBlanks() {
    while (m_p < m_end && *m_p == kBlank) ++m_p;
  }
  // "w:" or "W:", taken when present.
  bool Prefix() {
    // Needs two units left before it looks at the second one. On a mismatch the position does not
    // move, so the caller can try another reading.
    if (m_end - m_p >= 2 && (m_p[0] == WTEXT('w') || m_p[0] == WTEXT('W')) &&
        m_p[1] == WTEXT(':')) {
      m_p += 2;
      return true;
    }
    return false;
  }
  // An unprefixed item's value: quoted, or up to a blank; no entities.
  void ReadPlainValue(ReadItem& out) {
    SkipBlanks();
    if (m_p < m_end && *m_p == kQuote) {
      ++m_p;
      // Quotes make even an empty value count as given; without quotes, an empty value means none
      // was given.
      out.hasValue = true;
      while (m_p < m_end && *m_p != 0 && *m_p != kQuote) out.value.push_back(*m_p++);
      if (m_p < m_end && *m_p == kQuote) ++m_p;
      return;
    }
    while (m_p < m_end && *m_p != 0 && *m_p != kBlank) out.value.push_back(*m_p++);
    out.hasValue = !out.value.empty();
  }
  // The attributes of a prefixed item, up to a unit that does not fit.
  void ReadAttributes(ReadItem& out) {
    for (;;) {
      SkipBlanks();
      // Prefix() both tests and takes the "w:", which each attribute must have. On any return in
      // this loop the attributes already read stay in `out`.
      if (m_p == m_end || *m_p == 0 || !Prefix()) return;
      const WCHAR* name = m_p;
      while (m_p < m_end && IsAsciiLetter(*m_p)) ++m_p;
      // An unknown attribute gives -1. Its value is still read and then dropped, so the attributes
      // after it are reached.
      const int32_t attribute = FindNoCase(WideStringView(name, static_cast<size_t>(m_p - name)),
                                           kFormFieldAttributeNames);
      SkipBlanks();
      if (m_p == m_end || *m_p != WTEXT('=')) return;
      ++m_p;
      SkipBlanks();
      if (m_p == m_end || (*m_p != kQuote && *m_p != kApostrophe)) return;
      const WCHAR close = *m_p++;
      WideString value;
      ReadQuotedValue(close, value);
      if (attribute == static_cast<int32_t>(FormFieldAttribute::kType)) {
        // A word not in the list gives -1, which ApplyItem treats like "text" because it only
        // singles out "autotext".
        out.typeWord = FindNoCase(value, kFormFieldValueWords);
      } else if (attribute == static_cast<int32_t>(FormFieldAttribute::kVal)) {
        out.hasValue = true;
        out.value = std::move(value);
      }
    }
  }
  // A quoted value up to `close` (taken), a NUL or the end, its entities
  // decoded where DecodeXmlEntity knows them.
  void ReadQuotedValue(WCHAR close, WideString& value) {
    while (m_p < m_end && *m_p != 0 && *m_p != close) {
      if (*m_p == WTEXT('&')) {
        const WCHAR* semicolon = m_p + 1;
        // The search for the semicolon ends at the closing quote, so an ampersand cannot pair with
        // a semicolon outside the value.
        while (semicolon < m_end && *semicolon != 0 && *semicolon != close &&
               *semicolon != WTEXT(';')) {
          ++semicolon;
        }
        if (semicolon < m_end && *semicolon == WTEXT(';')) {
          // The decoder gets the bare name, "lt" for "&lt;". When it returns 0, or no semicolon
          // follows, the ampersand is copied as an ordinary unit, so "R&D" stays as written.
          const WideString entity(m_p + 1, semicolon);
          const WCHAR unit = DecodeXmlEntity(entity.c_str());
          if (unit != 0) {
            value.push_back(unit);
            m_p = semicolon + 1;
            continue;
          }
        }
      }
      value.push_back(*m_p++);
    }
    if (m_p < m_end && *m_p == close) ++m_p;
  }

  const WCHAR* m_p;
  const WCHAR* m_end;
};

// The non-negative integer a value gives, or false.
bool ReadCount(const ReadItem& item, int32_t* out) {
  if (!item.hasValue || item.value.empty()) return false;
  const WCHAR first = item.value.front();
  // Turns away words such as "auto" before the number parser sees them. On each failure `out`
  // keeps its old content.
  if (first != WTEXT('+') && first != WTEXT('-') && !IsDigit(first)) return false;
  const int32_t value = ParseInt32(item.value.c_str(), true);
  if (value < 0) return false;
  *out = value;
  return true;
}

// The boolean an item gives: true without a value; false when the value is
// no boolean word.
bool ReadBool(const ReadItem& item, bool* out) {
  if (!item.hasValue) {
    *out = true;
    return true;
  }
  return ParseFormFieldBool(item.value.c_str(), out);
}

void SetFlag(uint32_t& flags, uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

// Stores one item in the record. Items that do not suit the field's kind, or whose value cannot be
// read, leave the record as it was. Repeated items overwrite each other, so the last usable one
// counts, except list entries, which accumulate.
void ApplyItem(FormFieldData& d, const ReadItem& item) {
  bool on = false;
  int32_t number = 0;
  switch (static_cast<FormFieldItem>(item.item)) {
    case FormFieldItem::kCalcOnExit:
      if (ReadBool(item, &on)) SetFlag(d.flags, kFormFieldCalcOnExit, on);
      return;
    case FormFieldItem::kEnabled:
      if (ReadBool(item, &on)) SetFlag(d.flags, kFormFieldEnabled, on);
      return;
    case FormFieldItem::kChecked:
      if (d.kind == FormFieldKind::kCheckBox && ReadBool(item, &on)) d.result = on ? 1 : 0;
      return;
    case FormFieldItem::kDefault:
      if (d.kind == FormFieldKind::kTextInput) {
        if (item.hasValue) d.defaultText = item.value;
      } else if (d.kind == FormFieldKind::kCheckBox) {
        if (ReadBool(item, &on)) d.defaultValue = on ? 1 : 0;
      } else if (d.kind == FormFieldKind::kDropDown && ReadCount(item, &number)) {
        // A default that reaches kNoResult falls back to 0, whereas kResult below is capped at
        // kNoResult.
        d.defaultValue = number >= FormFieldData::kNoResult ? 0 : number;
      }
      return;
    case FormFieldItem::kEntryMacro:
      if (item.hasValue) d.entryMacro = item.value;
      return;
    case FormFieldItem::kExitMacro:
      if (item.hasValue) d.exitMacro = item.value;
      return;
    case FormFieldItem::kFormat:
      if (item.hasValue) d.format = item.value;
      return;
    case FormFieldItem::kName:
      if (item.hasValue) d.name = item.value;
      return;
    case FormFieldItem::kHelpText:
    case FormFieldItem::kStatusText: {
      if (!item.hasValue) return;
      const bool help = static_cast<FormFieldItem>(item.item) == FormFieldItem::kHelpText;
      (help ? d.helpText : d.statusText) = item.value;
      // The flag tells literal text from the name of an autotext entry: type "autotext" with value
      // "Tip" stores "Tip" and clears the flag. An empty text clears it as well.
      const bool literal = item.typeWord != static_cast<int32_t>(FormFieldValueWord::kAutoText) &&
                           !item.value.empty();
      SetFlag(d.flags, help ? kFormFieldHelpLiteral : kFormFieldStatusLiteral, literal);
      return;
    }
    case FormFieldItem::kListEntry:
      if (d.kind == FormFieldKind::kDropDown && item.hasValue) d.entries.push_back(item.value);
      return;
    case FormFieldItem::kMaxLength:
      if (d.kind == FormFieldKind::kTextInput && ReadCount(item, &number)) d.maxLength = number;
      return;
    case FormFieldItem::kResult:
      if (d.kind == FormFieldKind::kDropDown && ReadCount(item, &number)) {
        d.result = std::min(number, FormFieldData::kNoResult);
      }
      return;
    case FormFieldItem::kSize:
      if (ReadCount(item, &number)) {
        d.size = number;
        // An explicit size switches automatic sizing off. For a check box a later sizeAuto item
        // can switch it on again, so the order of the two matters.
        d.flags &= ~kFormFieldSizeAuto;
      }
      return;
    case FormFieldItem::kSizeAuto:
      if (d.kind == FormFieldKind::kCheckBox && ReadBool(item, &on)) {
        SetFlag(d.flags, kFormFieldSizeAuto, on);
      }
      return;
    case FormFieldItem::kType:
      if (d.kind == FormFieldKind::kTextInput && item.hasValue) {
        const int32_t type =
            FindNameIndexed(item.value.c_str(), kTextInputKindNames, kTextInputKindOrder);
        // An unknown type name keeps the text type set so far.
        if (type >= 0) d.textType = type;
      }
      return;
  }
}

}  // namespace

void FormFieldData::Reset() { *this = FormFieldData{}; }

// Any other id leaves the kind at its default. Text input starts with result 0, while the other
// kinds keep the default result of a fresh record.
void FormFieldData::ResetForField(int32_t id) {
  Reset();
  if (id == kFieldFormText) {
    kind = FormFieldKind::kTextInput;
    result = 0;
  } else if (id == kFieldFormCheckBox) {
    kind = FormFieldKind::kCheckBox;
  } else if (id == kFieldFormDropDown) {
    kind = FormFieldKind::kDropDown;
    flags |= kFormFieldDropDownList;
  }
}

// Empties only these seven strings; the list entries, numbers and flags stay.
void FormFieldData::ClearStrings() {
  for (WideString* text :
       {&name, &defaultText, &format, &helpText, &statusText, &entryMacro, &exitMacro}) {
    text->clear();
  }
}

void FormFieldData::Parse(int32_t id, const WCHAR* first, const WCHAR* end) {
  ResetForField(id);
  // A null or empty range still leaves a record that is reset for the field.
  if (first == nullptr || end <= first) return;
  FragmentReader reader(first, end);
  // The first item is the field name, which the id already stands for.
  reader.SkipItem();
  ReadItem item;
  // More() has to be asked first, as Next() requires it. Reading ends at an empty item, at the end
  // of the range or at an item without a name.
  while (reader.More() && reader.Next(item)) {
    if (item.item >= 0) ApplyItem(*this, item);
  }
}

bool ParseFormFieldBool(const WCHAR* word, bool* value) {
  // The lookup ignores ASCII case. An unknown word, and also "text" or "autotext", reaches the
  // default branch and leaves `value` untouched.
  switch (static_cast<FormFieldValueWord>(FindNameNoCase(word, kFormFieldValueWords))) {
    case FormFieldValueWord::kOne:
    case FormFieldValueWord::kOn:
    case FormFieldValueWord::kTrue:
      *value = true;
      return true;
    case FormFieldValueWord::kZero:
    case FormFieldValueWord::kOff:
    case FormFieldValueWord::kFalse:
      *value = false;
      return true;
    default:
      return false;
  }
}

// Appends a blank and then the attribute, as in ` w:val="24"`. With `terminate` false the item
// stays open, so that another attribute can follow in it.
void AppendFieldAttribute(WideString& out, WideStringView name, WideStringView value,
                          bool terminate) {
  out.push_back(kBlank);
  out.append(WTEXT("w:"));
  out.append(name);
  out.push_back(WTEXT('='));
  out.push_back(kQuote);
  // Only the quote and the ampersand are escaped: a bare quote would end the value early in
  // ReadQuotedValue, and a bare ampersand could be taken for the start of an entity. The value
  // `A&"B"` is written as `A&amp;&quot;B&quot;`.
  for (const WCHAR c : value) {
    if (c == kQuote) {
      out.append(WTEXT("&quot;"));
    } else if (c == WTEXT('&')) {
      out.append(WTEXT("&amp;"));
    } else {
      out.push_back(c);
    }
  }
  out.push_back(kQuote);
  // The NUL becomes part of the string as the item's end mark, so the result can hold several
  // items and must be handled by its length.
  if (terminate) out.push_back(0);
}

// Writes a whole item with its end mark: "size" and "24" give `w:size w:val="24"` and a NUL, which
// FragmentReader::Next reads back.
void AppendFieldItem(WideString& out, WideStringView item, WideStringView value) {
  out.append(WTEXT("w:"));
  out.append(item);
  AppendFieldAttribute(out, kFormFieldAttributeNames[static_cast<size_t>(FormFieldAttribute::kVal)],
                       value, true);
}

void AppendFieldIntItem(WideString& out, WideStringView item, int32_t value) {
  // Ample for base 10, where the longest text, "-2147483648", takes 11 units and a NUL.
  WCHAR digits[34];
  // The cast to unsigned loses the sign, so it is passed separately as the last argument.
  FormatInteger(static_cast<uint32_t>(value), digits, 10, value < 0);
  AppendFieldItem(out, item, digits);
}

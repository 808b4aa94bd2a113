// The form-field fragment: the writing helpers' escaping, and the tolerant
// reader's rules for items, attributes, entities, booleans and integers.
#include "runtime/tables/form_field_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tables/field_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// The units of a literal, its NULs included and its terminator left out.
template <size_t N>
WideString D(const WCHAR (&units)[N]) {
  // N counts the literal's terminator, so "a\0" has N = 3 and yields two units. Building from the
  // pointer alone would stop at the first NUL.
  return WideString(units, N - 1);
}

// A fragment of field `id` as stored: the field name item, the items, the
// empty item that ends the list.
FormFieldData Parse(int32_t id, const WideString& items) {
  // The id must be one that has a name, since kFieldNames holds null for the others. With one item
  // the units run: name, NUL, item, NUL, and the NUL that closes the list.
  const WideString data = WideString(kFieldNames[id]) + WTEXT('\0') + items + WTEXT('\0');
  FormFieldData d;
  d.Parse(id, data.data(), data.data() + data.size());
  return d;
}

TEST(FormFieldDataTest, HelpersEscapeQuotesAndAmpersands) {
  WideString out;
  AppendFieldItem(out, WTEXT("name"), WTEXT("a\"b&c"));
  AppendFieldIntItem(out, WTEXT("size"), 24);
  AppendFieldIntItem(out, WTEXT("size"), -3);
  EXPECT_EQ(out, D(WTEXT("w:name w:val=\"a&quot;b&amp;c\"\0w:size w:val=\"24\"\0"
                         "w:size w:val=\"-3\"\0")));
  // Reading the written items back must undo the escaping.
  const FormFieldData d = Parse(kFieldFormText, out);
  EXPECT_EQ(d.name, WTEXT("a\"b&c"));
  EXPECT_EQ(d.size, 24);  // the negative size changes nothing
}

// One record is reset four times in a row, so a value left over from the kind before would show.
TEST(FormFieldDataTest, ResetForFieldGivesEachKindItsDefaults) {
  FormFieldData d;
  d.ResetForField(kFieldFormText);
  EXPECT_EQ(d.kind, FormFieldKind::kTextInput);
  EXPECT_EQ(d.result, 0);
  d.ResetForField(kFieldFormCheckBox);
  EXPECT_EQ(d.kind, FormFieldKind::kCheckBox);
  EXPECT_EQ(d.result, FormFieldData::kNoResult);
  // 0x21 is enabled (0x01) together with automatic size (0x20); a drop-down adds 0x04 to that.
  EXPECT_EQ(d.flags, 0x21u);
  d.ResetForField(kFieldFormDropDown);
  EXPECT_EQ(d.kind, FormFieldKind::kDropDown);
  EXPECT_EQ(d.flags, 0x25u);
  d.ResetForField(kFieldPage);
  EXPECT_EQ(d.kind, FormFieldKind::kNone);
}

// One item (or a few) of a fragment and what it leaves in the record.
TEST(FormFieldDataTest, TolerantReading) {
  // Holds the values expected after the parse. Members that a case does not touch keep the
  // defaults of the kind: flags 0x21 and result 0 for text, 0x21 and 25 for check boxes, 0x25 and
  // 25 for drop-downs.
  struct Case {
    const char* what;
    int32_t id;
    WideString items;
    uint32_t flags;
    int32_t result;
    int32_t defaultValue;
    WideString name;
  };
  const int32_t text = kFieldFormText;
  const int32_t box = kFieldFormCheckBox;
  const int32_t list = kFieldFormDropDown;
  // Later items act on what earlier ones left. In the first case "off" turns 0x21 into 0x20 and
  // the bare w:enabled turns it back, while "maybe" is no boolean and changes nothing. A result of
  // 30 is held at 25, but a default of 30 becomes 0. A literal help text sets 0x08, giving 0x29,
  // and a following AutoText one takes that flag away again.
  for (const Case& c : std::vector<Case>{
           {"enabled without a value", box, D(WTEXT("w:enabled w:val=\"off\"\0w:enabled\0")), 0x21,
            25, 0, WTEXT("")},
           {"enabled off", box, D(WTEXT("w:enabled w:val=\"off\"\0")), 0x20, 25, 0, WTEXT("")},
           {"enabled maybe", box, D(WTEXT("w:enabled w:val=\"maybe\"\0")), 0x21, 25, 0, WTEXT("")},
           {"checked in either case", box, D(WTEXT("w:checked w:val=\"TRUE\"\0")), 0x21, 1, 0,
            WTEXT("")},
           {"checked only for check boxes", list, D(WTEXT("w:checked w:val=\"1\"\0")), 0x25, 25, 0,
            WTEXT("")},
           {"result capped", list, D(WTEXT("w:result w:val=\"30\"\0")), 0x25, 25, 0, WTEXT("")},
           {"default 30 is none", list, D(WTEXT("w:default w:val=\"30\"\0")), 0x25, 25, 0,
            WTEXT("")},
           {"a negative number leaves the field", list,
            D(WTEXT("w:result w:val=\"2\"\0w:result w:val=\"-1\"\0")), 0x25, 2, 0, WTEXT("")},
           {"a number needs a digit or sign first", list, D(WTEXT("w:result w:val=\" 2\"\0")), 0x25,
            25, 0, WTEXT("")},
           {"size clears the automatic size", box, D(WTEXT("w:size w:val=\"24\"\0")), 0x01, 25, 0,
            WTEXT("")},
           {"sizeAuto false", box, D(WTEXT("w:sizeAuto w:val=\"false\"\0")), 0x01, 25, 0,
            WTEXT("")},
           {"names in any case", text, D(WTEXT("W:Name w:VAL=\"n\"\0")), 0x21, 0, 0, WTEXT("n")},
           {"an apostrophe quotes", text, D(WTEXT("w:name w:val='a\"b'\0")), 0x21, 0, 0,
            WTEXT("a\"b")},
           {"unprefixed, quoted", text, D(WTEXT("\\name \"a b\"\0")), 0x21, 0, 0, WTEXT("a b")},
           {"unprefixed, no entities", text, D(WTEXT("name a&amp;b c\0")), 0x21, 0, 0,
            WTEXT("a&amp;b")},
           {"numeric entity", text, D(WTEXT("w:name w:val=\"&#65;x\"\0")), 0x21, 0, 0, WTEXT("Ax")},
           {"unknown entity", text, D(WTEXT("w:name w:val=\"&foo;\"\0")), 0x21, 0, 0,
            WTEXT("&foo;")},
           {"an ampersand without a semicolon", text, D(WTEXT("w:name w:val=\"a&b\"\0")), 0x21, 0,
            0, WTEXT("a&b")},
           {"unknown items and attributes pass", text,
            D(WTEXT("w:colour w:val=\"x\"\0w:name w:other=\"y\" w:val=\"z\"\0")), 0x21, 0, 0,
            WTEXT("z")},
           {"an item starting with a digit stops the reading", text,
            D(WTEXT("w:name w:val=\"a\"\0") WTEXT("9x\0w:name w:val=\"b\"\0")), 0x21, 0, 0,
            WTEXT("a")},
           {"help text as AutoText", text,
            D(WTEXT("w:helpText w:val=\"h\"\0w:helpText w:type=\"AutoText\" w:val=\"g\"\0")), 0x21,
            0, 0, WTEXT("")},
           {"help text literal", text, D(WTEXT("w:helpText w:val=\"h\"\0")), 0x29, 0, 0, WTEXT("")},
           {"status text empty clears", text,
            D(WTEXT("w:statusText w:val=\"s\"\0w:statusText w:val=\"\"\0")), 0x21, 0, 0, WTEXT("")},
       }) {
    // Names the case in a failure, since all of them fail on the same lines.
    SCOPED_TRACE(c.what);
    const FormFieldData d = Parse(c.id, c.items);
    EXPECT_EQ(d.flags, c.flags);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.defaultValue, c.defaultValue);
    EXPECT_EQ(d.name, c.name);
  }
}

TEST(FormFieldDataTest, TextInputTypesAreCaseSensitiveAndEntriesOnlyForDropDowns) {
  // "currentTime" is type 4; "Number" with a capital is not recognised and leaves 0, and a check
  // box ignores the item altogether.
  EXPECT_EQ(Parse(kFieldFormText, D(WTEXT("w:type w:val=\"currentTime\"\0"))).textType, 4);
  EXPECT_EQ(Parse(kFieldFormText, D(WTEXT("w:type w:val=\"Number\"\0"))).textType, 0);
  EXPECT_EQ(Parse(kFieldFormCheckBox, D(WTEXT("w:type w:val=\"date\"\0"))).textType, 0);
  const FormFieldData list =
      Parse(kFieldFormDropDown, D(WTEXT("w:listEntry w:val=\"a\"\0w:listEntry w:val=\"b\"\0")));
  // Entries keep the order of their items.
  EXPECT_EQ(list.entries, (std::vector<WideString>{WTEXT("a"), WTEXT("b")}));
  EXPECT_TRUE(Parse(kFieldFormText, D(WTEXT("w:listEntry w:val=\"a\"\0"))).entries.empty());
}

TEST(FormFieldDataTest, ReadingStopsAtTheEndOfTheData) {
  // A value cut off by the end of the data, and no items at all.
  const WideString data = D(WTEXT("FORMTEXT\0w:name w:val=\"abc"));
  // One record serves both parses, so the empty name after the second shows that Parse clears what
  // the first one read.
  FormFieldData d;
  // The span ends inside the value, with neither closing quote nor NUL; what was read up to there
  // is kept.
  d.Parse(kFieldFormText, data.data(), data.data() + data.size());
  EXPECT_EQ(d.name, WTEXT("abc"));
  // Four units stop within the field name item, before it is complete.
  d.Parse(kFieldFormText, data.data(), data.data() + 4);
  EXPECT_TRUE(d.name.empty());
}

TEST(FormFieldDataTest, BooleanWords) {
  for (const WCHAR* word : {WTEXT("1"), WTEXT("on"), WTEXT("True")}) {
    // Starts at the opposite of the expected result, so a parse that succeeds without writing is
    // caught.
    bool value = false;
    EXPECT_TRUE(ParseFormFieldBool(word, &value));
    EXPECT_TRUE(value);
  }
  for (const WCHAR* word : {WTEXT("0"), WTEXT("OFF"), WTEXT("false")}) {
    bool value = true;
    EXPECT_TRUE(ParseFormFieldBool(word, &value));
    EXPECT_FALSE(value);
  }
  bool value = false;
  // The return value, not the output, tells that a word is no boolean: "OFF" succeeds and gives
  // false, "yes" does not succeed.
  EXPECT_FALSE(ParseFormFieldBool(WTEXT("text"), &value));
  EXPECT_FALSE(ParseFormFieldBool(WTEXT("autotext"), &value));
  EXPECT_FALSE(ParseFormFieldBool(WTEXT("yes"), &value));
}

}  // namespace

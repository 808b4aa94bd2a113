// Reading form-field fragments back into FormFieldData: entities, case,
// booleans, integers and where the reading stops.
#include "runtime/tables/form_field_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/tables/field_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// The record read from the items of `fragment` ("|" ends each item) after
// a field-name item, as the field `field_id` stores them. The span ends at
// the fragment's last unit, so that a read past it is a read past the data.
FormFieldData Read(int32_t field_id, WideString fragment) {
  // The first item reads NAME whatever the field is, so the kind has to come from `field_id` and
  // not from the text. The parameter is a copy, so the caller's fragment stays as it was.
  fragment.insert(0, WTEXT("NAME|"));
  // Each "|" becomes a NUL, so a fragment cannot carry that character as part of a value.
  for (WCHAR& unit : fragment) {
    if (unit == WTEXT('|')) unit = WTEXT('\0');
  }
  // A vector has no terminator behind its last unit, where a string would offer a NUL that hides
  // an overrun.
  std::vector<WCHAR> units(fragment.begin(), fragment.end());
  FormFieldData data;
  data.Parse(field_id, units.data(), units.data() + units.size());
  return data;
}

// One fragment for one kind of field, with a predicate in place of expected values, so that a case
// can look at just the members it is about.
struct ParseCase {
  const char* name;
  int32_t field;
  WideString fragment;
  std::function<bool(const FormFieldData&)> holds;
};

TEST(FormFieldFragmentReading, FragmentsAreReadTolerantly) {
  const uint32_t enabled = kFormFieldEnabled;
  const uint32_t size_auto = kFormFieldSizeAuto;
  // Several cases first move a member off its default, which tells "left alone" from "reset". "0"
  // clears the enabled flag and "maybe" must leave it clear; "date" gives type 2 and "Number" must
  // leave it at 2; a result of 3 must outlast -1. Numbers out of range differ by member: 30 gives
  // a result of 25 but a default of 0.
  const std::vector<ParseCase> cases = {
      {"entities", kFieldFormText, WTEXT("w:name w:val=\"a&quot;b&amp;c&#65;&foo;\"|"),
       [](const FormFieldData& d) { return d.name == WTEXT("a\"b&cA&foo;"); }},
      {"an entity left open", kFieldFormText, WTEXT("w:name w:val=\"a&amp\"|"),
       [](const FormFieldData& d) { return d.name == WTEXT("a&amp"); }},
      {"apostrophes", kFieldFormText, WTEXT("w:name w:val='x'|"),
       [](const FormFieldData& d) { return d.name == WTEXT("x"); }},
      {"names without case", kFieldFormText, WTEXT("W:Name w:VAL=\"n\"|"),
       [](const FormFieldData& d) { return d.name == WTEXT("n"); }},
      {"unprefixed items", kFieldFormText, WTEXT("\\name \"q r\"|\\maxLength 7|"),
       [](const FormFieldData& d) { return d.name == WTEXT("q r") && d.maxLength == 7; }},
      {"enabled without a value", kFieldFormText, WTEXT("w:enabled w:val=\"off\"|w:enabled|"),
       [=](const FormFieldData& d) { return (d.flags & enabled) != 0; }},
      {"enabled off", kFieldFormText, WTEXT("w:enabled w:val=\"OFF\"|"),
       [=](const FormFieldData& d) { return (d.flags & enabled) == 0; }},
      {"a word that is no boolean", kFieldFormText,
       WTEXT("w:enabled w:val=\"0\"|w:enabled w:val=\"maybe\"|"),
       [=](const FormFieldData& d) { return (d.flags & enabled) == 0; }},
      {"text types are case-sensitive", kFieldFormText,
       WTEXT("w:type w:val=\"date\"|w:type w:val=\"Number\"|"),
       [](const FormFieldData& d) { return d.textType == 2; }},
      {"help text as AutoText", kFieldFormText,
       WTEXT("w:helpText w:type=\"autotext\" w:val=\"h\"|w:statusText w:val=\"s\"|"),
       [](const FormFieldData& d) {
         // The type attribute is matched in either case and governs only its own text: the help
         // text has no literal flag, while the status text beside it gets one.
         return d.helpText == WTEXT("h") && (d.flags & kFormFieldHelpLiteral) == 0 &&
                (d.flags & kFormFieldStatusLiteral) != 0;
       }},
      {"check box without sizeAuto", kFieldFormCheckBox, WTEXT("w:checked|"),
       [=](const FormFieldData& d) { return (d.flags & size_auto) != 0 && d.result == 1; }},
      {"a size clears sizeAuto", kFieldFormCheckBox, WTEXT("w:size w:val=\"24\"|"),
       [=](const FormFieldData& d) { return (d.flags & size_auto) == 0 && d.size == 24; }},
      {"drop-down result and default beyond 24", kFieldFormDropDown,
       WTEXT("w:result w:val=\"30\"|w:default w:val=\"30\"|"),
       [](const FormFieldData& d) { return d.result == 25 && d.defaultValue == 0; }},
      {"negative and non-numeric numbers", kFieldFormDropDown,
       WTEXT("w:result w:val=\"3\"|w:result w:val=\"-1\"|w:default w:val=\"x\"|"),
       [](const FormFieldData& d) { return d.result == 3 && d.defaultValue == 0; }},
      {"items of another kind", kFieldFormText,
       WTEXT("w:listEntry w:val=\"e\"|w:checked|w:result w:val=\"4\"|"),
       [](const FormFieldData& d) { return d.entries.empty() && d.result == 0; }},
      {"an item beginning with a digit stops the reading", kFieldFormText,
       WTEXT("w:name w:val=\"a\"|7up|w:name w:val=\"b\"|"),
       [](const FormFieldData& d) { return d.name == WTEXT("a"); }},
      {"an unknown item is skipped", kFieldFormText,
       WTEXT("w:label w:val=\"l\"|w:name w:val=\"b\"|"),
       [](const FormFieldData& d) { return d.name == WTEXT("b"); }},
      {"the empty item ends the list", kFieldFormText, WTEXT("|w:name w:val=\"b\"|"),
       [](const FormFieldData& d) { return d.name.empty(); }},
      {"a value cut by the end of the data", kFieldFormDropDown,
       WTEXT("w:listEntry w:val=\"a\"|w:listEntry w:val=\"bc"),
       [](const FormFieldData& d) {
         // The last entry has neither its closing quote nor its NUL and still counts, as "bc".
         return d.entries == std::vector<WideString>{WTEXT("a"), WTEXT("bc")};
       }},
      {"an attribute cut by the end of the data", kFieldFormText, WTEXT("w:name w:va"),
       [](const FormFieldData& d) { return d.name.empty(); }},
  };
  for (const ParseCase& c : cases) {
    // A failed predicate reports no more than false, so the trace has to say which case it was.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.holds(Read(c.field, c.fragment)));
  }
}

TEST(FormFieldFragmentReading, ResetForFieldGivesEachKindItsDefaults) {
  FormFieldData data;
  data.ResetForField(kFieldFormText);
  EXPECT_EQ(data.kind, FormFieldKind::kTextInput);
  EXPECT_EQ(data.result, 0);
  data.ResetForField(kFieldFormDropDown);
  EXPECT_EQ(data.kind, FormFieldKind::kDropDown);
  EXPECT_EQ(data.result, FormFieldData::kNoResult);
  EXPECT_EQ(data.flags, 0x25u);
  // The flags fall from 0x25 back to 0x21, so the drop-down's 0x04 does not linger in a record
  // reset for a field that is no form field.
  data.ResetForField(kFieldPage);
  EXPECT_EQ(data.kind, FormFieldKind::kNone);
  EXPECT_EQ(data.flags, 0x21u);
}

}  // namespace

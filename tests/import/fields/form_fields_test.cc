// Form fields through the whole import: w:ffData read into the form-field
// data, written as the fragment of the field's FieldCode record, and read
// back by the fragment reader (the round trip the export relies on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fields/field_fixtures.h"
#include "import/fields/field_probe.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/form_field_data.h"
#include "runtime/text/wide_string.h"

namespace {

using namespace field_fixtures;

// A form field: its w:ffData content (none: no w:ffData) and instruction.
std::string FormField(const std::string& instruction, const std::string& ff_data,
                      const std::string& result = R("r")) {
  // An empty ff_data gives a plain begin character, so passing "" means a field with no w:ffData,
  // not one with an empty element.
  const std::string begin = ff_data.empty() ? FieldChar("begin")
                                            : "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" +
                                                  ff_data + "</w:ffData></w:fldChar></w:r>";
  // The instruction has to stand between begin and separate, and the result between separate and
  // end, since their place is what tells field code from displayed text.
  return begin + Instr(instruction) + FieldChar("separate") + result + FieldChar("end");
}

// The FieldCode records of a body imported with host field support.
std::vector<TaggedRecordRead> FieldCodes(const std::string& body) {
  std::vector<TaggedRecordRead> out;
  for (const TaggedRecordRead& record : MainBlock(body, kHostFields).records) {
    // Records of other kinds, such as bookmarks, are dropped, and the rest keep the block's order,
    // so a test can index the result by field.
    if (record.kind == kHostTagFieldCode) out.push_back(record);
  }
  return out;
}

// The caller states the field kind through id. It is not derived here from the keyword that opens
// the fragment, so the two have to match.
FormFieldData ReadBack(int32_t id, const WideString& data) {
  FormFieldData d;
  // Both ends are passed because the fragment holds a NUL after each item; a read up to the first
  // NUL would stop behind the keyword.
  d.Parse(id, data.data(), data.data() + data.size());
  return d;
}

// Compares fragments exactly: the keyword, then the items, each closed by a NUL, then one more
// NUL. Items follow the writer's order, not the document's: the text input gives w:type first and
// gets it last, and the drop-down gives w:result before w:default and gets it after.
TEST(FormFieldsTest, FragmentsAsWritten) {
  struct Case {
    const char* what;
    std::string instruction;
    std::string ffData;
    // Values are normalized on the way: "off" becomes "false", a bare w:calcOnExit "true" and
    // "autoText" "autotext", while the name keeps its XML escapes. The drop-down has neither
    // w:enabled nor w:calcOnExit, yet both are written with their defaults; the check box's
    // w:default of 0 is left out.
    WideString data;
  };
  for (const Case& c : std::vector<Case>{
           {"a check box", " FORMCHECKBOX ",
            "<w:name w:val=\"Check1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
            "<w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>",
            D(WTEXT("FORMCHECKBOX\0w:name w:val=\"Check1\"\0w:enabled w:val=\"true\"\0"
                    "w:calcOnExit w:val=\"false\"\0w:sizeAuto w:val=\"true\"\0\0"))},
           {"a text input with every item", " FORMTEXT ",
            "<w:name w:val=\"T&amp;&quot;1\"/><w:enabled w:val=\"off\"/><w:calcOnExit/>"
            "<w:entryMacro w:val=\"In\"/><w:exitMacro w:val=\"Out\"/>"
            "<w:helpText w:type=\"autoText\" w:val=\"H\"/><w:statusText w:val=\"S\"/>"
            "<w:textInput><w:type w:val=\"number\"/><w:default w:val=\"7\"/>"
            "<w:maxLength w:val=\"12\"/><w:format w:val=\"0.00\"/></w:textInput>",
            D(WTEXT("FORMTEXT\0w:name w:val=\"T&amp;&quot;1\"\0w:enabled w:val=\"false\"\0"
                    "w:calcOnExit w:val=\"true\"\0w:entryMacro w:val=\"In\"\0"
                    "w:exitMacro w:val=\"Out\"\0w:helpText w:type=\"autotext\" w:val=\"H\"\0"
                    "w:statusText w:val=\"S\"\0w:default w:val=\"7\"\0w:format w:val=\"0.00\"\0"
                    "w:maxLength w:val=\"12\"\0w:type w:val=\"number\"\0\0"))},
           {"a drop-down", " FORMDROPDOWN ",
            "<w:ddList><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/>"
            "<w:listEntry w:val=\"c\"/><w:result w:val=\"2\"/><w:default w:val=\"1\"/></w:ddList>",
            D(WTEXT("FORMDROPDOWN\0w:enabled w:val=\"true\"\0w:calcOnExit w:val=\"false\"\0"
                    "w:listEntry w:val=\"a\"\0w:listEntry w:val=\"b\"\0w:listEntry w:val=\"c\"\0"
                    "w:default w:val=\"1\"\0w:result w:val=\"2\"\0\0"))},
       }) {
    SCOPED_TRACE(c.what);
    const std::vector<TaggedRecordRead> codes = FieldCodes(P(FormField(c.instruction, c.ffData)));
    // A fatal assertion, because codes[0] below would be out of range on an empty vector. It ends
    // the whole test, so later cases do not run.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].data, c.data);
  }
}

// What the reader gets back from each kind's fragment.
TEST(FormFieldsTest, RoundTrip) {
  // The three fields share one paragraph, and their records come back in that order: text, check
  // box, drop-down. The ids given to ReadBack below depend on it.
  const std::vector<TaggedRecordRead> codes = FieldCodes(
      P(FormField(" FORMTEXT ",
                  "<w:name w:val=\"T&amp;&quot;1\"/><w:helpText w:val=\"Help\"/>"
                  "<w:textInput><w:type w:val=\"currentTime\"/><w:default w:val=\"d\"/>"
                  "<w:maxLength w:val=\"5\"/></w:textInput>") +
        FormField(" FORMCHECKBOX ",
                  "<w:checkBox><w:sizeAuto/><w:size w:val=\"24\"/><w:checked/></w:checkBox>") +
        FormField(" FORMDROPDOWN ",
                  "<w:ddList><w:listEntry w:val=\"x\"/><w:listEntry w:val=\"y\"/>"
                  "<w:result w:val=\"1\"/></w:ddList>")));
  ASSERT_EQ(codes.size(), 3u);

  const FormFieldData text = ReadBack(kFieldFormText, codes[0].data);
  // The name is still escaped inside the fragment, as FragmentsAsWritten shows, so the reader has
  // to undo the escapes.
  EXPECT_EQ(text.name, WTEXT("T&\"1"));
  EXPECT_EQ(text.helpText, WTEXT("Help"));
  // This is the 0x21 of a text field with neither help nor status text, plus 0x08 for a help text
  // given without a type.
  EXPECT_EQ(text.flags, 0x29u);
  EXPECT_EQ(text.textType, 4);
  EXPECT_EQ(text.defaultText, WTEXT("d"));
  EXPECT_EQ(text.maxLength, 5);

  const FormFieldData box = ReadBack(kFieldFormCheckBox, codes[1].data);
  EXPECT_EQ(box.result, 1);
  EXPECT_EQ(box.size, 24);
  // An explicit w:size wins over the w:sizeAuto before it: the size reads back as 24 and the flag
  // is cleared.
  EXPECT_EQ(box.flags & kFormFieldSizeAuto, 0u);

  const FormFieldData list = ReadBack(kFieldFormDropDown, codes[2].data);
  EXPECT_EQ(list.entries, (std::vector<WideString>{WTEXT("x"), WTEXT("y")}));
  EXPECT_EQ(list.result, 1);
}

// The element rules of w:ffData, seen through the record read back.
TEST(FormFieldsTest, ElementRules) {
  struct Case {
    const char* what;
    std::string instruction;
    std::string ffData;
    // Compared as a whole, so a stray bit fails the case. Starting from 0x21, a w:size or a
    // switched-off w:sizeAuto clears 0x20, an untyped help text adds 0x08 (0x29) and a status text
    // adds 0x10 (0x31).
    uint32_t flags;
    // For a check box, 25 is what remains when there is no w:checked. With one, "0" gives 0, while
    // a missing or unlisted value such as "maybe" gives 1.
    int32_t result;
    // The last w:type decides: "date" followed by the unlisted "other" ends at 0.
    int32_t textType;
    // The text survives with no type or with autoText, but autoText leaves 0x08 unset. Another
    // type, such as "x", drops the text, and an empty text sets no flag.
    WideString helpText;
  };
  for (const Case& c : std::vector<Case>{
           {"sizeAuto without size", " FORMCHECKBOX ", "<w:checkBox><w:sizeAuto/></w:checkBox>",
            0x21, 25, 0, WTEXT("")},
           {"size after sizeAuto", " FORMCHECKBOX ",
            "<w:checkBox><w:sizeAuto/><w:size w:val=\"24\"/></w:checkBox>", 0x01, 25, 0, WTEXT("")},
           {"sizeAuto off", " FORMCHECKBOX ", "<w:checkBox><w:sizeAuto w:val=\"0\"/></w:checkBox>",
            0x01, 25, 0, WTEXT("")},
           {"checked without val", " FORMCHECKBOX ", "<w:checkBox><w:checked/></w:checkBox>", 0x21,
            1, 0, WTEXT("")},
           {"checked 0", " FORMCHECKBOX ", "<w:checkBox><w:checked w:val=\"0\"/></w:checkBox>",
            0x21, 0, 0, WTEXT("")},
           {"checked unlisted", " FORMCHECKBOX ",
            "<w:checkBox><w:checked w:val=\"maybe\"/></w:checkBox>", 0x21, 1, 0, WTEXT("")},
           {"help text as AutoText", " FORMTEXT ", "<w:helpText w:type=\"autoText\" w:val=\"h\"/>",
            0x21, 0, 0, WTEXT("h")},
           {"help text without type", " FORMTEXT ", "<w:helpText w:val=\"h\"/>", 0x29, 0, 0,
            WTEXT("h")},
           {"help text empty", " FORMTEXT ", "<w:helpText w:val=\"\"/>", 0x21, 0, 0, WTEXT("")},
           {"help text of another type", " FORMTEXT ", "<w:helpText w:type=\"x\" w:val=\"h\"/>",
            0x21, 0, 0, WTEXT("")},
           {"status text", " FORMTEXT ", "<w:statusText w:val=\"s\"/>", 0x31, 0, 0, WTEXT("")},
           {"type currentTime", " FORMTEXT ",
            "<w:textInput><w:type w:val=\"currentTime\"/></w:textInput>", 0x21, 0, 4, WTEXT("")},
           {"type unlisted", " FORMTEXT ",
            "<w:textInput><w:type w:val=\"date\"/><w:type w:val=\"other\"/></w:textInput>", 0x21, 0,
            0, WTEXT("")},
           {"children of other elements are skipped", " FORMTEXT ",
            "<w:textInput><w:x><w:type w:val=\"date\"/></w:x></w:textInput>"
            "<w:enabled><w:calcOnExit/></w:enabled>",
            0x21, 0, 0, WTEXT("")},
       }) {
    SCOPED_TRACE(c.what);
    const std::vector<TaggedRecordRead> codes = FieldCodes(P(FormField(c.instruction, c.ffData)));
    ASSERT_EQ(codes.size(), 1u);
    // The comparison includes the spaces around the keyword, and whatever is not FORMTEXT is read
    // as a check box. A drop-down case would need its own id here.
    const int32_t id = c.instruction == " FORMTEXT " ? kFieldFormText : kFieldFormCheckBox;
    const FormFieldData d = ReadBack(id, codes[0].data);
    EXPECT_EQ(d.flags, c.flags);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.textType, c.textType);
    EXPECT_EQ(d.helpText, c.helpText);
  }
}

// Two text fields follow each other in one paragraph, so a name or macro kept from the first would
// show up in the second one's fragment.
TEST(FormFieldsTest, AFieldWithoutFfDataTakesNoOtherFieldsData) {
  const std::vector<TaggedRecordRead> codes =
      FieldCodes(P(FormField(" FORMTEXT ", "<w:name w:val=\"First\"/><w:entryMacro w:val=\"M\"/>") +
                   FormField(" FORMTEXT ", "")));
  ASSERT_EQ(codes.size(), 2u);
  // The defaults of a text field are written out even without w:ffData: enabled, no calculation on
  // exit, and type "regular".
  EXPECT_EQ(codes[1].data, D(WTEXT("FORMTEXT\0w:enabled w:val=\"true\"\0"
                                   "w:calcOnExit w:val=\"false\"\0w:type w:val=\"regular\"\0\0")));
}

TEST(FormFieldsTest, TheFieldsOwnBookmarkIsRemoved) {
  // The bookmark is "text1" and the field "Text1", so the match must ignore case.
  const std::string start = "<w:bookmarkStart w:id=\"0\" w:name=\"text1\"/>";
  const BlockFields block =
      MainBlock(P(R("a") + start + FormField(" FORMTEXT ", "<w:name w:val=\"Text1\"/>") +
                  "<w:bookmarkEnd w:id=\"0\"/>" + "<w:bookmarkStart w:id=\"1\" w:name=\"other\"/>" +
                  R("b") + "<w:bookmarkEnd w:id=\"1\"/>"),
                kHostFields);
  std::vector<uint8_t> kinds;
  for (const TaggedRecordRead& record : block.records) kinds.push_back(record.kind);
  // Of the two bookmarks one record is left, after the field's own; the bookmark named "other"
  // does not match the field name.
  EXPECT_EQ(kinds, (std::vector<uint8_t>{kHostTagFieldCode, kHostTagBookmark}));
  // The text is "a", the field result "r" and "b"; the instruction does not appear in it.
  EXPECT_EQ(block.text, WTEXT("arb\n"));
}

// With flags 0 the field leaves neither a FieldCode record nor its instruction, just the result
// text.
TEST(FormFieldsTest, WithoutHostFieldSupportOnlyTheResultRemains) {
  const BlockFields block =
      MainBlock(P(FormField(" FORMTEXT ", "<w:name w:val=\"T\"/>", R("value"))), 0);
  EXPECT_TRUE(block.records.empty());
  EXPECT_EQ(block.text, WTEXT("value\n"));
}

}  // namespace

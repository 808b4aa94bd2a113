// The field and bookmark writer over fixture images: each record kind as
// complex-field markup, bookmarks with their ids, fields and bookmarks that
// span paragraphs and blocks, malformed record data, and the form fields'
// w:ffData.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "hostimage/host_block_records.h"
#include "runtime/text/wide_string.h"

namespace {

// A stretch of text in one run, carrying the tag `tag` of `kind`.
struct Piece {
  // With tag 0, the default, a piece is ordinary text that belongs to no record.
  WideString text;
  uint16_t tag = 0;
  uint8_t kind = 0;
};

// A block of paragraphs, each made of pieces, one run per piece; a
// paragraph's mark belongs to the run of its last piece.
TestBlock TaggedBlock(const std::vector<std::vector<Piece>>& paragraphs,
                      std::vector<TestTagged> records) {
  // SimpleBlock supplies the rest of the block, such as its formats; its text, paragraphs and runs
  // are then replaced by the pieces.
  TestBlock block = SimpleBlock(WTEXT(""));
  block.formats[0].tabs.clear();  // as its style: no paragraph properties
  block.text.clear();
  block.paragraphs.clear();
  block.runs.clear();
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    TestParagraph paragraph;
    // Positions count from 1. For the pieces "a", "res" and "z" the runs start at 1, 2 and 5 with
    // lengths 1, 3 and 2, and the paragraph covers 1 to 6, position 6 being its mark.
    paragraph.first = static_cast<uint16_t>(block.text.size() + 1);
    for (size_t k = 0; k < paragraphs[p].size(); ++k) {
      const Piece& piece = paragraphs[p][k];
      // The last piece's run is one longer than its text to take in the paragraph mark. A
      // paragraph therefore needs at least one piece, or no run would cover its mark.
      const bool last = k + 1 == paragraphs[p].size();
      block.runs.push_back(
          TestRun{.first = static_cast<uint16_t>(block.text.size() + 1),
                  .length = static_cast<uint16_t>(piece.text.size() + (last ? 1 : 0)),
                  .tagId = piece.tag,
                  .tagKind = piece.kind});
      block.text += piece.text;
    }
    paragraph.last = static_cast<uint16_t>(block.text.size() + 1);
    block.paragraphs.push_back(paragraph);
    // A CR is added between paragraphs. The last paragraph gets none, although its range and its
    // last run still count a mark.
    if (p + 1 < paragraphs.size()) block.text += WTEXT('\r');
  }
  block.tagged = std::move(records);
  return block;
}

// The UTF-16 bytes of `units` (NULs included as given).
Bytes Utf16(WideStringView units) {
  // Low byte first, so the letter b becomes 0x62 0x00. Terminators are not added here: a record's
  // data ends in NUL only when the caller put one into `units`.
  Bytes bytes;
  for (const WCHAR unit : units) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// Takes the data with its terminators. Callers pass a WideString with an explicit length because a
// plain literal would end at its first NUL.
TestTagged Record(uint16_t id, uint8_t kind, WideStringView data, uint32_t value = 0) {
  return TestTagged{.id = id, .kind = kind, .value = value, .data = Utf16(data)};
}

// The body of the document exported from `blocks`, without indentation and
// without the final section properties; empty when the export fails.
std::string BodyOf(std::vector<Bytes> blocks, int* code = nullptr) {
  const ExportOutcome outcome = ExportToBlock(BuildImage(StoryImage(std::move(blocks))));
  if (code != nullptr) *code = outcome.code;
  if (outcome.code != 0) return {};
  const std::string document = Compact(EntryText(outcome.package, "word/document.xml"));
  // Cuts out what lies between the start of the body and the section properties; the 8 below is
  // the length of "<w:body>". If either mark is missing the whole document is returned, so the
  // failed comparison shows what was written.
  const size_t start = document.find("<w:body>");
  const size_t end = document.find("<w:sectPr>");
  if (start == std::string::npos || end == std::string::npos) return document;
  return document.substr(start + 8, end - start - 8);
}

std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
std::string T(const std::string& text) {
  return R("<w:t xml:space=\"preserve\">" + text + "</w:t>");
}
// The expected paragraph has its style as its sole property, which holds because TaggedBlock
// clears the tab stops of the format.
std::string P(const std::string& content) {
  return "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>" + content + "</w:p>";
}
std::string Mark(const std::string& type) {
  return R("<w:fldChar w:fldCharType=\"" + type + "\"/>");
}
// The writer puts one space on each side of the instruction, and xml:space keeps them.
std::string Instr(const std::string& text) {
  return R("<w:instrText xml:space=\"preserve\"> " + text + " </w:instrText>");
}
const std::string kBegin = Mark("begin");
const std::string kSeparate = Mark("separate");
const std::string kEnd = Mark("end");

// "a", the record's result "res" tagged with id 1 of `kind`, then "z".
std::string OneField(uint8_t kind, TestTagged record) {
  // The middle run always carries tag id 1. A record with another id or another kind is therefore
  // one that the run does not find, which the malformed cases below make use of.
  return BodyOf({BuildBlock(
      TaggedBlock({{{WTEXT("a")}, {WTEXT("res"), 1, kind}, {WTEXT("z")}}}, {std::move(record)}))});
}

struct FieldCase {
  const char* name;
  uint8_t kind;
  // Built with an explicit length so that the inner NULs survive. MERGEFIELD, Name and the
  // 14-character switch, each with its NUL, plus one closing NUL make 10+1+4+1+14+1+1 = 32 units.
  WideString data;
  // Used by the page number cases. The upper 16 bits choose the number format, so 4u << 16 | 2
  // gives "alphabetic" despite the 2 in the lower half. A format without a name of its own, such
  // as 2, falls back to Arabic, and a value of 0 writes no field at all.
  uint32_t value;
  std::string expected;  // between "a" and "z"
};

TEST(FieldWriter, EachRecordKindBecomesItsMarkup) {
  // The usual ending: separator, result text, end mark. XE and TC go without the separator but
  // still keep the tagged text, so their cases spell out their own ending.
  const std::string complete = kSeparate + T("res") + kEnd;
  const std::vector<FieldCase> cases = {
      {"MERGEFIELD", kHostTagFieldCode,
       WideString(WTEXT("MERGEFIELD\0Name\0\\* MERGEFORMAT\0\0"), 32), 0,
       kBegin + Instr("MERGEFIELD Name \\* MERGEFORMAT") + complete},
      {"LinkBookmark", kHostTagLinkBookmark, WideString(WTEXT("bm\0"), 3), 0,
       kBegin + Instr("HYPERLINK \\l \"bm\"") + complete},
      {"LinkTarget drive path", kHostTagLinkTarget, WideString(WTEXT("E:\\a\\b.doc\0"), 11), 0,
       kBegin + Instr("HYPERLINK \"file:///E:\\\\a\\\\b.doc\"") + complete},
      {"LinkTarget quotation mark", kHostTagLinkTarget,
       WideString(WTEXT("http://h/a\" \\o \"x\0"), 18), 0,
       kBegin + Instr("HYPERLINK \"http://h/a\\\" \\\\o \\\"x\"") + complete},
      {"LinkTarget relative file", kHostTagLinkTarget, WideString(WTEXT("docs/a.htm\0"), 11), 0,
       kBegin + Instr("HYPERLINK \"docs/a.htm\"") + complete},
      {"LinkTarget web host", kHostTagLinkTarget, WideString(WTEXT("www.example.com\0"), 16), 0,
       kBegin + Instr("HYPERLINK \"http://www.example.com\"") + complete},
      {"PAGE arabic",
       kHostTagPageNumber,
       {},
       3u << 16,
       kBegin + Instr("PAGE \\* Arabic \\* MERGEFORMAT") + complete},
      {"PAGE alphabetic",
       kHostTagPageNumber,
       {},
       4u << 16 | 2,
       kBegin + Instr("PAGE \\* alphabetic \\* MERGEFORMAT") + complete},
      {"PAGE ALPHABETIC",
       kHostTagPageNumber,
       {},
       5u << 16,
       kBegin + Instr("PAGE \\* ALPHABETIC \\* MERGEFORMAT") + complete},
      {"PAGE ROMAN",
       kHostTagPageNumber,
       {},
       6u << 16,
       kBegin + Instr("PAGE \\* ROMAN \\* MERGEFORMAT") + complete},
      {"PAGE roman",
       kHostTagPageNumber,
       {},
       7u << 16,
       kBegin + Instr("PAGE \\* roman \\* MERGEFORMAT") + complete},
      {"PAGE other format",
       kHostTagPageNumber,
       {},
       2u << 16,
       kBegin + Instr("PAGE \\* Arabic \\* MERGEFORMAT") + complete},
      {"PAGE value 0", kHostTagPageNumber, {}, 0, T("res")},
      {"XE has no result", kHostTagFieldCode, WideString(WTEXT("XE\0\"entry\"\0\0"), 12), 0,
       kBegin + Instr("XE \"entry\"") + T("res") + kEnd},
      {"TC has no result", kHostTagFieldCode, WideString(WTEXT("TC\0x\0\0"), 6), 0,
       kBegin + Instr("TC x") + T("res") + kEnd},
      {"EMBED writes its result only", kHostTagFieldCode, WideString(WTEXT("EMBED\0x\0\0"), 9), 0,
       T("res")},
      {"unknown field name", kHostTagFieldCode, WideString(WTEXT("NOSUCH\0x\0\0"), 10), 0,
       T("res")},
      {"lower-case field name", kHostTagFieldCode, WideString(WTEXT("page\0\0\0"), 7), 0, T("res")},
      {"stored instruction", kHostTagField, WideString(WTEXT("DATE \\@ \"d\"\0"), 12), 0,
       kBegin + Instr("DATE \\@ \"d\"") + complete},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OneField(c.kind, Record(1, c.kind, c.data, c.value)),
              P(T("a") + c.expected + T("z")));
  }
}

// Bad record data must not fail the export or lose text: the tagged text is written as ordinary
// text and the markup is left out.
TEST(FieldWriter, DataThatIsNotWhatItsKindNeedsWritesNothing) {
  struct Malformed {
    const char* name;
    uint8_t kind;
    // Raw bytes and not a WideString, so that a case can have an odd byte count, which no sequence
    // of 16-bit units can give.
    Bytes data;
    std::string expected;
  };
  // A bookmark name must be closed by a NUL and have none before it. A field code needs whole
  // 16-bit units, a closing NUL and a name that is not empty.
  const std::vector<Malformed> cases = {
      {"bookmark without NUL", kHostTagBookmark, Utf16(WTEXT("bm")), T("res")},
      {"bookmark with a NUL inside", kHostTagBookmark, Utf16(WideString(WTEXT("b\0m\0"), 4)),
       T("res")},
      {"empty bookmark data", kHostTagBookmark, {}, T("res")},
      {"link target without NUL", kHostTagLinkTarget, Utf16(WTEXT("http://x")), T("res")},
      {"link with an odd byte count", kHostTagLinkBookmark, {'b', 0, 0}, T("res")},
      {"field code without NUL", kHostTagFieldCode, Utf16(WTEXT("MERGEFIELD")), T("res")},
      {"field code of 5 bytes", kHostTagFieldCode, {'X', 0, 'E', 0, 0}, T("res")},
      {"field code with an empty name", kHostTagFieldCode, Utf16(WideString(WTEXT("\0XE\0\0"), 5)),
       T("res")},
      {"stored instruction without NUL", kHostTagField, Utf16(WTEXT("DATE")), T("res")},
      // An odd byte count leaves the stored field with its begin, closed by its end.
      {"stored instruction of an odd byte count",
       kHostTagField,
       {'D', 0, 0},
       kBegin + T("res") + kEnd},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OneField(c.kind, TestTagged{.id = 1, .kind = c.kind, .data = c.data}),
              P(T("a") + c.expected + T("z")));
  }
  // A run whose tag names no record, or a record of another kind.
  EXPECT_EQ(OneField(kHostTagBookmark, Record(2, kHostTagBookmark, WideString(WTEXT("bm\0"), 3))),
            P(T("a") + T("res") + T("z")));
  // Here the id matches but the kind does not. A record is found by both together, so the bookmark
  // run does not pick up the link record.
  EXPECT_EQ(
      OneField(kHostTagBookmark, Record(1, kHostTagLinkBookmark, WideString(WTEXT("bm\0"), 3))),
      P(T("a") + T("res") + T("z")));
}

std::string BookmarkStart(int id, const std::string& name) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>";
}
std::string BookmarkEnd(int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; }

// The middle bookmark belongs to an empty piece, whose run has length 0. It still gets a start and
// an end with nothing between them, and it uses up id 1, so the next bookmark gets 2.
TEST(FieldWriter, BookmarksShareTheirIdWithTheirEndAndCountUp) {
  const uint8_t bookmark = kHostTagBookmark;
  const std::string body =
      BodyOf({BuildBlock(TaggedBlock({{{WTEXT("a")},
                                       {WTEXT("one"), 1, bookmark},
                                       {WTEXT("b")},
                                       {WTEXT(""), 2, bookmark},
                                       {WTEXT("two"), 3, bookmark}}},
                                     {Record(1, bookmark, WideString(WTEXT("one\0"), 4)),
                                      Record(2, bookmark, WideString(WTEXT("empty\0"), 6)),
                                      Record(3, bookmark, WideString(WTEXT("two\0"), 4))}))});
  EXPECT_EQ(body, P(T("a") + BookmarkStart(0, "one") + T("one") + BookmarkEnd(0) + T("b") +
                    BookmarkStart(1, "empty") + BookmarkEnd(1) + BookmarkStart(2, "two") +
                    T("two") + BookmarkEnd(2)));
}

// The id counter belongs to the export and not to a part. Restarting it for each header, footer or
// body would give several bookmarks the same id.
TEST(FieldWriter, BookmarkIdsCountAcrossTheStoriesOfAnExport) {
  const uint8_t bookmark = kHostTagBookmark;
  // The NUL is appended as a one-unit string, since a literal holding just a NUL would be read as
  // empty.
  const auto marked = [&](const WideString& name) {
    return BuildBlock(TaggedBlock({{{WTEXT("x"), 1, bookmark}}},
                                  {Record(1, bookmark, name + WideString(1, WTEXT('\0')))}));
  };
  TestSection section;
  // Slot 0 ends up as the header part and slot 2 as the footer part, as the part names checked
  // below show.
  section.blocks[0] = marked(WTEXT("head"));
  section.blocks[2] = marked(WTEXT("foot"));
  const ExportOutcome outcome =
      ExportToBlock(BuildImage(StoryImage({marked(WTEXT("body"))}, {BuildSection(section)})));
  ASSERT_EQ(outcome.code, 0);
  // Headers and footers are written before the body.
  EXPECT_NE(Compact(EntryText(outcome.package, "word/header0001.xml"))
                .find(BookmarkStart(0, "head") + T("x") + BookmarkEnd(0)),
            std::string::npos);
  EXPECT_NE(Compact(EntryText(outcome.package, "word/footer0001.xml"))
                .find(BookmarkStart(1, "foot") + T("x") + BookmarkEnd(1)),
            std::string::npos);
  EXPECT_NE(Compact(EntryText(outcome.package, "word/document.xml"))
                .find(BookmarkStart(2, "body") + T("x") + BookmarkEnd(2)),
            std::string::npos);
}

// What continues a field is the tag: when the next paragraph or block opens with a run of the same
// tag, the field stays open across the mark. Otherwise it is closed inside the paragraph where its
// text ends.
TEST(FieldWriter, FieldsAndBookmarksSpanningParagraphsAreWrittenOnce) {
  const uint8_t code = kHostTagFieldCode;
  const uint8_t bookmark = kHostTagBookmark;
  const TestTagged field = Record(1, code, WideString(WTEXT("REF\0x\0\0"), 7));
  const TestTagged mark = Record(2, bookmark, WideString(WTEXT("bm\0"), 3));
  // A field from the first paragraph into the second, a bookmark over the
  // third to fifth.
  const std::string body =
      BodyOf({BuildBlock(TaggedBlock({{{WTEXT("a")}, {WTEXT("r1"), 1, code}},
                                      {{WTEXT("r2"), 1, code}, {WTEXT("b")}},
                                      {{WTEXT("c")}, {WTEXT("m1"), 2, bookmark}},
                                      {{WTEXT("m2"), 2, bookmark}},
                                      {{WTEXT("m3"), 2, bookmark}, {WTEXT("d")}}},
                                     {field, mark}))});
  // The field's begin mark stands in the first paragraph and its end mark in the second. The
  // bookmark passes through the paragraph "m2", which gets no mark of its own.
  EXPECT_EQ(body, P(T("a") + kBegin + Instr("REF x") + kSeparate + T("r1")) +
                      P(T("r2") + kEnd + T("b")) + P(T("c") + BookmarkStart(0, "bm") + T("m1")) +
                      P(T("m2")) + P(T("m3") + BookmarkEnd(0) + T("d")));

  // A field whose text ends with its paragraph ends there.
  EXPECT_EQ(BodyOf({BuildBlock(
                TaggedBlock({{{WTEXT("a")}, {WTEXT("r"), 1, code}}, {{WTEXT("z")}}}, {field}))}),
            P(T("a") + kBegin + Instr("REF x") + kSeparate + T("r") + kEnd) + P(T("z")));

  // A field whose text goes on in the next block; each block carries its
  // record, and the first block's closing paragraph is not written.
  const std::string blocks =
      BodyOf({BuildBlock(TaggedBlock({{{WTEXT("a")}, {WTEXT("r1"), 1, code}}, {{WTEXT("closing")}}},
                                     {field})),
              BuildBlock(TaggedBlock({{{WTEXT("r2"), 1, code}, {WTEXT("z")}}}, {field}))});
  // The second block's record must not start the field again: its first run continues the field
  // left open by the first block and only adds the end mark. The paragraph "closing" lies between
  // the two in the data but must neither appear nor interrupt the field.
  EXPECT_EQ(blocks,
            P(T("a") + kBegin + Instr("REF x") + kSeparate + T("r1")) + P(T("r2") + kEnd + T("z")));
}

// The begin mark of a form field holding `ff_data`.
std::string FormBegin(const std::string& ff_data) {
  // The form data sits inside the begin mark, so a form field's begin element has content where
  // other fields have an empty one.
  return R("<w:fldChar w:fldCharType=\"begin\"><w:ffData>" + ff_data + "</w:ffData></w:fldChar>");
}

TEST(FormFieldWriter, FragmentsBecomeFfDataInTheSchemaOrder) {
  // The record stores the properties as a list of fragments in an order of its own, and the writer
  // has to sort them. The date case supplies default, format, maxLength and type, and expects
  // type, default, maxLength and format.
  const WideString name = WTEXT("w:name w:val=\"F1\"");
  // The enabled and calcOnExit elements are expected even when the record mentions neither, so
  // these are the values used for missing fragments.
  const std::string common = "<w:name w:val=\"F1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>";
  struct FormCase {
    const char* name;
    // The bar stands in for NUL so that the data can be written as plain literals without counting
    // lengths; an item must therefore not contain a bar itself.
    WideString data;  // the items after the field name, each ended by "|"
    std::string ffData;
  };
  // Values equal to the default may be dropped: the type "regular" and a list default of 0 vanish,
  // while a list default of 2 is written. A check box works the other way round and writes its
  // default even when the record has none. True values become an element without w:val, false ones
  // get w:val="0". A size of 20 is written when sizeAuto is false; without a size the automatic
  // one is used.
  const std::vector<FormCase> cases = {
      {"FORMTEXT date",
       name + WTEXT("|w:default w:val=\"d\"|w:format w:val=\"yyyy\"|") +
           WTEXT("w:maxLength w:val=\"10\"|w:type w:val=\"date\"|"),
       common + "<w:textInput><w:type w:val=\"date\"/><w:default w:val=\"d\"/>"
                "<w:maxLength w:val=\"10\"/><w:format w:val=\"yyyy\"/></w:textInput>"},
      {"FORMTEXT regular", name + WTEXT("|w:type w:val=\"regular\"|"), common + "<w:textInput/>"},
      {"FORMTEXT disabled, calculated on exit, odd name",
       WTEXT("w:name w:val=\"a&quot;b&amp;c\"|w:enabled w:val=\"false\"|w:calcOnExit w:val=\"1\"|"),
       "<w:name w:val=\"a&quot;b&amp;c\"/><w:enabled w:val=\"0\"/><w:calcOnExit/><w:textInput/>"},
      {"FORMCHECKBOX automatic size, unchecked",
       name + WTEXT("|w:checked w:val=\"false\"|w:sizeAuto w:val=\"true\"|"),
       common + "<w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/><w:checked w:val=\"0\"/>"
                "</w:checkBox>"},
      {"FORMCHECKBOX size 20, checked by default",
       name + WTEXT("|w:default w:val=\"true\"|w:checked w:val=\"true\"|w:size w:val=\"20\"|") +
           WTEXT("w:sizeAuto w:val=\"false\"|"),
       common + "<w:checkBox><w:size w:val=\"20\"/><w:default w:val=\"1\"/><w:checked/>"
                "</w:checkBox>"},
      {"FORMCHECKBOX without a result", name + WTEXT("|"),
       common + "<w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>"},
      {"FORMDROPDOWN three entries",
       name + WTEXT("|w:listEntry w:val=\"a\"|") +
           WTEXT("w:listEntry w:val=\"b\"|w:listEntry w:val=\"c\"|") +
           WTEXT("w:default w:val=\"0\"|w:result w:val=\"1\"|"),
       common + "<w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"a\"/>"
                "<w:listEntry w:val=\"b\"/><w:listEntry w:val=\"c\"/></w:ddList>"},
      {"FORMDROPDOWN default 2, no result", name + WTEXT("|w:default w:val=\"2\"|"),
       common + "<w:ddList><w:default w:val=\"2\"/></w:ddList>"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The field name is the first word of the case's label, so a label must begin with the exact
    // name and a space. The label thus decides both the record data and the expected instruction.
    const std::string field = std::string(c.name).substr(0, std::string(c.name).find(' '));
    WideString data(field.begin(), field.end());
    // Name, items and one more bar, which after the replacement below leaves the data ending in
    // two NULs, as in the other field code records.
    data += WTEXT('|') + c.data + WTEXT('|');
    for (WCHAR& unit : data) {
      if (unit == WTEXT('|')) unit = WTEXT('\0');
    }
    // Check boxes and lists are expected without a separator and without the text "res", because
    // their state lives in the form data. A text field keeps its result in the document.
    const std::string end =
        field == "FORMTEXT" ? kSeparate + T("res") + kEnd : kEnd;  // lists skip their result
    EXPECT_EQ(OneField(kHostTagFieldCode, Record(1, kHostTagFieldCode, data)),
              P(T("a") + FormBegin(c.ffData) + Instr(field) + end + T("z")));
  }
}

// A record length that passes its block is refused with the block (1, as
// the block reader refuses every length that lies); one that stays inside
// the block only shifts what the later records are read from, and nothing
// is read outside the block.
TEST(FieldWriter, RecordLengthsThatOverrunTheirBlockEndTheExport) {
  struct Damage {
    const char* name;
    // Written in place of the record's true data size, which is 14 bytes: the seven units of
    // "REF", NUL, "x", NUL, NUL.
    uint32_t dataSize;
    bool paraStyles;  // a section after the records for a shifted record to read
    int code;
  };
  // With a size of 2 the second record is looked for 12 bytes too early, with 8 it is 6 bytes too
  // early. The first ends in a refusal, while the second still parses and the export succeeds.
  const std::vector<Damage> cases = {
      {"all ones", 0xFFFFFFFFu, false, 1},
      {"one past the block", 0x10000u, false, 1},
      {"two bytes short of the next record", 2, false, 1},
      {"shifted into the next section", 8, true, 0},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    // The second record matters: it is what a wrong size in the first one causes to be read from
    // the wrong place.
    TestBlock block = TaggedBlock({{{WTEXT("a")}, {WTEXT("res"), 1, kHostTagFieldCode}}},
                                  {Record(1, kHostTagFieldCode, WideString(WTEXT("REF\0x\0\0"), 7)),
                                   Record(2, kHostTagBookmark, WideString(WTEXT("b\0"), 2))});
    // The size alone is changed and the data bytes stay as they were, so the block's stated size
    // and its content no longer agree.
    block.tagged[0].dataSize = c.dataSize;
    block.paraStyles = c.paraStyles;
    int code = -1;
    // The text is ignored because a shifted record has no meaningful markup; what counts is that
    // the export ends with the expected code.
    BodyOf({BuildBlock(block)}, &code);
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace

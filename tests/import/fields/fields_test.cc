// Fields through the whole import: what complex and simple fields become
// with and without host field support (FieldCode records and the runs that
// carry them, page numbers in headers, symbols, links), and how open fields
// end with their story or cross a block boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fields/field_fixtures.h"
#include "import/fields/field_probe.h"
#include "runtime/text/wide_string.h"
#include "testing.h"
#include "zrdox/zrdox.h"

namespace {

using namespace field_fixtures;

TEST(FieldsTest, DateLeavesItsResultTextWithoutHostFieldSupport) {
  for (const std::string& field :
       {Complex(" DATE \\@ \"d\" ", R("27")), Simple(" DATE ", R("27"))}) {
    const BlockFields block = MainBlock(P(R("a") + field + R("b")), 0);
    EXPECT_EQ(block.text, WTEXT("a27b\n"));
    EXPECT_TRUE(block.records.empty());
    for (const TaggedRun& run : block.runs) EXPECT_EQ(run.tag, 0);
  }
}

TEST(FieldsTest, DateBecomesAFieldCodeRecordCarriedByItsResult) {
  const BlockFields block =
      MainBlock(P(R("a") + Complex(" DATE \\@ \"d\" ", R("27")) + R("b")), kHostFields);
  EXPECT_EQ(block.text, WTEXT("a27b\n"));
  ASSERT_EQ(block.records.size(), 1u);
  EXPECT_EQ(block.records[0].kind, kHostTagFieldCode);
  EXPECT_EQ(block.records[0].data, D(WTEXT("DATE\0\\@ \"d\"\0\0")));
  const uint16_t id = block.records[0].id;
  EXPECT_NE(id, 0);
  EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{0, id, 0}));
  for (const TaggedRun& run : block.runs) {
    if (run.tag != 0) {
      EXPECT_EQ(run.kind, kHostTagFieldCode);
    }
  }

  // An empty result still has a run that carries the record.
  const BlockFields empty = MainBlock(P(R("a") + Complex(" DATE ", "")), kHostFields);
  ASSERT_EQ(empty.records.size(), 1u);
  EXPECT_TRUE(HasEmptyRunTagged(empty, empty.records[0].id, kHostTagFieldCode));
}

// The FieldCode data of an instruction: the field name, then its items.
TEST(FieldsTest, InstructionItems) {
  struct Case {
    std::string instruction;
    WideString data;
  };
  for (const Case& c : std::vector<Case>{
           {"MERGEFIELD Name \\* mergeformat", D(WTEXT("MERGEFIELD\0Name\0\\* MERGEFORMAT\0\0"))},
           {"DATE \\@ &quot;dddd&quot;", D(WTEXT("DATE\0\\@ \"dddd\"\0\0"))},
           {"TOC \\o &quot;1-3&quot; \\h", D(WTEXT("TOC\0\\o \"1-3\"\0\\h\0\0"))},
           {"IF a = b &quot;yes&quot; \\* Upper &quot;no&quot;",
            D(WTEXT("IF\0a\0=\0b\0\"yes\"\0\\* Upper \"no\"\0\0"))},
           // A format switch without a token disappears; the lock switch keeps
           // its word.
           {"NUMPAGES \\*", D(WTEXT("NUMPAGES\0\0"))},
           {"NUMPAGES \\* \\! x", D(WTEXT("NUMPAGES\0\\! x\0\0"))},
           {"QUOTE &quot;&quot;", D(WTEXT("QUOTE\0\"\"\0\0"))},
           // A backslash and a digit: part of the word before a switch,
           // dropped after one.
           {"SEQ \\3a", D(WTEXT("SEQ\0\\3a\0\0"))},
           {"SEQ x \\s \\3a", D(WTEXT("SEQ\0x\0\\s 3a\0\0"))},
           // A tab stays in its word; a blank ends it.
           {"SET a&#9;b c", D(WTEXT("SET\0a\tb\0c\0\0"))},
           // A formula, and an unknown word taken as a bookmark named by REF.
           {"= 2+3", D(WTEXT("=\0") WTEXT("2+3\0\0"))},
           {"Chapter1 \\h", D(WTEXT("REF\0Chapter1\0\\h\0\0"))},
           {"page", D(WTEXT("PAGE\0\0"))},
       }) {
    SCOPED_TRACE(c.instruction);
    const WideString list = D(WTEXT("PAGE\0"));
    // Every field but PAGE is enabled by the default list; PAGE by name.
    for (const WideString* host_list : {static_cast<const WideString*>(nullptr), &list}) {
      if ((host_list == nullptr) == (c.instruction.rfind("page", 0) == 0)) continue;
      const BlockFields block = MainBlock(P(Simple(c.instruction, R("r"))), kHostFields, host_list);
      ASSERT_EQ(block.records.size(), 1u);
      EXPECT_EQ(block.records[0].data, c.data);
    }
  }
}

TEST(FieldsTest, EmptyInstructionsMakeNoRecord) {
  for (const std::string& instruction :
       {std::string("   "), std::string("&quot;x&quot; y"), std::string("\\ ")}) {
    SCOPED_TRACE(instruction);
    const BlockFields block = MainBlock(P(Complex(instruction, R("r"))), kHostFields);
    EXPECT_EQ(block.text, WTEXT("r\n"));
    EXPECT_TRUE(block.records.empty());
  }
}

// PAGE in a header: a PageNumber record on an empty run, its value the
// host format and the first section's start; the result text is dropped.
TEST(FieldsTest, PageInAHeader) {
  struct Case {
    std::string instruction;
    std::string pgNumType;
    uint32_t value;
  };
  for (const Case& c : std::vector<Case>{
           {" PAGE ", "", (3u << 16) | 1},
           {" PAGE ", "<w:pgNumType w:fmt=\"lowerRoman\"/>", (7u << 16) | 1},
           {" PAGE \\* ALPHABETIC ", "", (5u << 16) | 1},
           {" page \\* roman ", "", (7u << 16) | 1},
           {" PAGE \\* MERGEFORMAT \\* roman ", "<w:pgNumType w:fmt=\"upperRoman\"/>",
            (6u << 16) | 1},
           {" PAGE ", "<w:pgNumType w:fmt=\"decimal\" w:start=\"0\"/>", (3u << 16) | 0},
           {" PAGE ", "<w:pgNumType w:fmt=\"upperRoman\" w:start=\"0\"/>", (6u << 16) | 1},
           {" PAGE ", "<w:pgNumType w:start=\"12\"/>", (3u << 16) | 12},
       }) {
    SCOPED_TRACE(c.instruction + c.pgNumType);
    const BlockFields block =
        HeaderBlock(P(R("p") + Complex(c.instruction, R("9")) + R("q")), c.pgNumType, 0);
    EXPECT_EQ(block.text, WTEXT("pq"));
    ASSERT_EQ(block.records.size(), 1u);
    EXPECT_EQ(block.records[0].kind, kHostTagPageNumber);
    EXPECT_EQ(block.records[0].value, c.value);
    EXPECT_TRUE(block.records[0].data.empty());
    EXPECT_TRUE(HasEmptyRunTagged(block, block.records[0].id, kHostTagPageNumber));
  }
}

// The record's run takes the format of the result's first text, and a
// framed paragraph that begins with the field takes the frame's alignment.
TEST(FieldsTest, PageRunFormatAndFrameAlignment) {
  const std::string big = "<w:r><w:rPr><w:sz w:val=\"40\"/></w:rPr><w:t>9</w:t></w:r>";
  const BlockFields block = HeaderBlock(P(R("p") + Complex(" PAGE ", big)), "", 0);
  ASSERT_EQ(block.records.size(), 1u);
  for (const TaggedRun& run : block.runs) {
    if (run.tag == block.records[0].id) {
      EXPECT_EQ(run.height, -400);
    }
  }

  struct Case {
    std::string framePr;
    std::string before;  // content ahead of the field
    uint16_t alignment;
  };
  for (const Case& c : std::vector<Case>{
           {"<w:framePr w:xAlign=\"right\"/>", "", kParaAlignRight},
           {"<w:framePr w:xAlign=\"outside\"/>", "", kParaAlignRight},
           {"<w:framePr w:xAlign=\"center\"/>", "", kParaAlignCentre},
           {"<w:framePr w:xAlign=\"left\"/><w:jc w:val=\"center\"/>", "", kParaAlignCentre},
           {"<w:framePr w:xAlign=\"inside\"/><w:jc w:val=\"center\"/>", "", 0},
           // No w:xAlign, or text ahead of the field: the paragraph's own.
           {"<w:framePr w:w=\"100\"/><w:jc w:val=\"center\"/>", "", kParaAlignCentre},
           {"<w:framePr w:xAlign=\"right\"/>", R("x"), 0},
       }) {
    SCOPED_TRACE(c.framePr + c.before);
    const BlockFields framed = HeaderBlock(
        "<w:p><w:pPr>" + c.framePr + "</w:pPr>" + c.before + Complex(" PAGE ", R("1")) + "</w:p>",
        "", 0);
    ASSERT_FALSE(framed.paragraphFlags.empty());
    EXPECT_EQ(framed.paragraphFlags[0] & kParaAlignJustify, c.alignment);
  }
}

TEST(FieldsTest, PageOutsideHeadersLeavesNothing) {
  const BlockFields block = MainBlock(P(R("p") + Complex(" PAGE ", R("9")) + R("q")), 0);
  EXPECT_EQ(block.text, WTEXT("pq\n"));
  EXPECT_TRUE(block.records.empty());
}

TEST(FieldsTest, AFieldNestedInAPageResultIsSuppressed) {
  const WideString list = D(WTEXT("DATE\0"));
  const BlockFields block =
      HeaderBlock(P(Complex(" PAGE ", R("1") + Complex(" DATE ", R("d")) + Simple("DATE", R("s")))),
                  "", kHostFields, &list);
  EXPECT_EQ(block.text, WTEXT(""));
  ASSERT_EQ(block.records.size(), 1u);
  EXPECT_EQ(block.records[0].kind, kHostTagPageNumber);
}

TEST(FieldsTest, HostListChoosesTheFieldCodes) {
  // Without a list every field but PAGE, SYMBOL, HYPERLINK, EMBED,
  // INCLUDEPICTURE and PRIVATE is a field code.
  const std::string header = P(Complex(" PAGE ", R("1")));
  EXPECT_EQ(HeaderBlock(header, "", kHostFields).records.at(0).kind, kHostTagPageNumber);
  const WideString page = D(WTEXT(" page \0"));
  EXPECT_EQ(HeaderBlock(header, "", kHostFields, &page).records.at(0).kind, kHostTagFieldCode);

  EXPECT_TRUE(MainBlock(P(Simple("EMBED x", R("e"))), kHostFields).records.empty());
  EXPECT_TRUE(MainBlock(P(Simple("SYMBOL 65", "")), kHostFields).records.empty());
  EXPECT_EQ(MainBlock(P(Simple("TIME", R("t"))), kHostFields).records.size(), 1u);
  const WideString never = D(WTEXT("EMBED\0PRIVATE\0\0"));
  EXPECT_TRUE(
      MainBlock(P(Simple("EMBED x", R("e")) + Simple("PRIVATE", R("p")) + Simple("TIME", R("t"))),
                kHostFields, &never)
          .records.empty());
}

TEST(FieldsTest, SymbolFields) {
  struct Case {
    std::string instruction;
    WideString text;
    std::string face;    // of the symbol's run; empty: not checked
    int16_t height = 0;  // 0: not checked
  };
  for (const Case& c : std::vector<Case>{
           {"SYMBOL 183 \\f Symbol \\s 10", WTEXT("\u00B7"), "Symbol", -200},
           {"SYMBOL 0xF0B7", WTEXT("\u00B7"), "", 0},
           {"SYMBOL 0183", WTEXT(""), "", 0},
           {"SYMBOL 0x", WTEXT(""), "", 0},
           {"SYMBOL 66 \\f Wingdings", WTEXT("B"), "Wingdings", 0},
           {"SYMBOL 66 \\f &quot;Wingdings&quot; \\s 10.5", WTEXT("B"), "Wingdings", -210},
           // A size of too many digits is no size.
           {"SYMBOL 66 \\s 1.12345678901234567890", WTEXT("B"), "", -240},
       }) {
    SCOPED_TRACE(c.instruction);
    FieldProbe probe(PackageBuilder::MinimalDocument(P("<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr>"
                                                       "<w:t>a</w:t></w:r>" +
                                                       Simple(c.instruction, ""))),
                     0, nullptr);
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    const BlockFields block = ReadBlockFields(image.mainBlocks.at(0), image.end);
    EXPECT_EQ(block.text, WTEXT("a") + c.text + WTEXT("\n"));
    if (c.text.empty()) continue;
    for (const BlockRun& run : BlockRuns(image.mainBlocks.at(0), image.end)) {
      if (run.text != c.text) continue;
      if (!c.face.empty()) {
        EXPECT_EQ(run.face, c.face);
      }
      if (c.height != 0) {
        EXPECT_EQ(run.height, c.height);
      }
    }
  }
}

TEST(FieldsTest, InstructionTextAndStrayEnds) {
  // w:instrText outside an instruction part is run text.
  EXPECT_EQ(MainBlock(P("<w:r><w:instrText>x</w:instrText></w:r>"), 0).text, WTEXT("x\n"));
  // Text of w:t inside the instruction part is not.
  EXPECT_EQ(MainBlock(P(FieldChar("begin") + R("i") + Instr("DATE") + FieldChar("separate") +
                        R("r") + FieldChar("end")),
                      0)
                .text,
            WTEXT("r\n"));
  // A fldChar end inside a simple field leaves it open: its record stays
  // on the runs after it.
  const BlockFields block =
      MainBlock(P(Simple("TIME", R("a") + FieldChar("end") + R("b")) + R("c")), kHostFields);
  ASSERT_EQ(block.records.size(), 1u);
  const uint16_t id = block.records[0].id;
  EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{id, 0}));
  EXPECT_EQ(block.text, WTEXT("abc\n"));
}

// A complex field left open inside a simple field ends with it: the text
// after the simple field is no field's result.
TEST(FieldsTest, AComplexFieldLeftOpenInsideASimpleFieldEndsWithIt) {
  const BlockFields block = MainBlock(P(Simple("TIME", R("a") + FieldChar("begin") + Instr("DATE") +
                                                           FieldChar("separate") + R("b")) +
                                        R("c") + Complex("DATE", R("d")) + R("e")),
                                      kHostFields);
  ASSERT_EQ(block.records.size(), 2u);
  EXPECT_EQ(block.text, WTEXT("abcde\n"));
  EXPECT_EQ(TextTags(block),
            (std::vector<uint16_t>{block.records[0].id, 0, block.records[1].id, 0}));
}

TEST(FieldsTest, NestedFieldsInsideAFieldCodeAreItsResult) {
  const BlockFields block =
      MainBlock(P(Complex(" IF 1 = 1 ", Complex(" TIME ", R("t")) + R("x")) + R("y")), kHostFields);
  ASSERT_EQ(block.records.size(), 1u);
  EXPECT_EQ(block.records[0].data.substr(0, 3), D(WTEXT("IF\0")));
  EXPECT_EQ(block.text, WTEXT("txy\n"));
  const uint16_t id = block.records[0].id;
  EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{id, 0}));
}

TEST(FieldsTest, AnUnterminatedFieldEndsWithItsStory) {
  const std::string body =
      P(FieldChar("begin") + Instr(" TIME ") + FieldChar("separate") + R("x")) + P(R("y"));
  const BlockFields header = HeaderBlock(P(R("h")), "", kHostFields, nullptr, body);
  EXPECT_TRUE(header.records.empty());
  for (const TaggedRun& run : header.runs) EXPECT_EQ(run.tag, 0);
}

TEST(FieldsTest, HyperlinkFields) {
  struct Case {
    std::string instruction;
    uint32_t flags;
    uint8_t kind;  // 0: no record
    WideString data;
  };
  for (const Case& c : std::vector<Case>{
           {"HYPERLINK &quot;http://h/x&quot; \\l &quot;a b&quot;", kLinks, kHostTagLinkTarget,
            D(WTEXT("http://h/x#a b\0"))},
           {"HYPERLINK \\l &quot;Summary&quot;", kLinks, kHostTagLinkBookmark,
            D(WTEXT("Summary\0"))},
           {"HYPERLINK \\o &quot;tip&quot;", kLinks, 0, WTEXT("")},
           {"HYPERLINK &quot;http://h/&quot;", 0, 0, WTEXT("")},
           // An apostrophe quotes too; a doubled backslash is one.
           {"HYPERLINK 'C:\\\\d\\\\a b.doc' \\l x", kLinks, kHostTagLinkTarget,
            D(WTEXT("C:\\d\\a b.doc#x\0"))},
       }) {
    SCOPED_TRACE(c.instruction);
    const BlockFields block = MainBlock(P(Complex(c.instruction, R("link")) + R("z")), c.flags);
    EXPECT_EQ(block.text, WTEXT("linkz\n"));
    if (c.kind == 0) {
      EXPECT_TRUE(block.records.empty());
      continue;
    }
    ASSERT_EQ(block.records.size(), 1u);
    EXPECT_EQ(block.records[0].kind, c.kind);
    EXPECT_EQ(block.records[0].data, c.data);
    EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{block.records[0].id, 0}));
  }
  // A link with an empty result gets an empty run carrying it, or, after
  // an empty run that carries another record, a blank.
  const std::string empty_link = Complex("HYPERLINK \\l a", "");
  const BlockFields empty = MainBlock(P(R("x") + empty_link + empty_link), kLinks);
  ASSERT_EQ(empty.records.size(), 2u);
  EXPECT_TRUE(HasEmptyRunTagged(empty, empty.records[0].id, kHostTagLinkBookmark));
  EXPECT_EQ(empty.text, WTEXT("x \n"));
  EXPECT_EQ(TextTags(empty), (std::vector<uint16_t>{0, empty.records[1].id}));

  // A host that takes HYPERLINK fields gets a field code.
  const WideString list = D(WTEXT("HYPERLINK\0"));
  const BlockFields code =
      MainBlock(P(Simple("HYPERLINK &quot;http://h/&quot;", R("l"))), kHostFields | kLinks, &list);
  ASSERT_EQ(code.records.size(), 1u);
  EXPECT_EQ(code.records[0].kind, kHostTagFieldCode);
  EXPECT_EQ(code.records[0].data, D(WTEXT("HYPERLINK\0\"http://h/\"\0\0")));
}

// A field whose result is longer than one block holds has its record in
// every block, and the runs of each carry it.
TEST(FieldsTest, AFieldOpenAcrossABlockBoundary) {
  std::string result;
  for (int i = 0; i < 7; ++i) result += "</w:p><w:p>" + R(std::string(10000, 'a'));
  const std::string body = P(FieldChar("begin") + Instr(" TIME ") + FieldChar("separate") + R("r") +
                             result + FieldChar("end") + R("z"));
  const std::vector<BlockFields> blocks = MainBlocks(body, kHostFields);
  ASSERT_GE(blocks.size(), 2u) << blocks.at(0).text.size();
  for (const BlockFields& block : blocks) {
    ASSERT_EQ(block.records.size(), 1u);
    EXPECT_EQ(block.records[0].kind, kHostTagFieldCode);
    EXPECT_EQ(block.records[0].data, D(WTEXT("TIME\0\0")));
    EXPECT_EQ(TextTags(block).front(), block.records[0].id);
  }
}

// Fields with host field support, a symbol and a link: an allocation that
// fails ends the import with 3 and leaves no block behind.
TEST(FieldsTest, EveryAllocationFailureGivesOutOfMemory) {
  const Bytes bytes =
      PackageBuilder::MinimalDocument(
          P(R("a") + Complex(" DATE \\@ &quot;d&quot; ", R("27")) + Simple("SYMBOL 183", "") +
            Complex("HYPERLINK \\l x", R("l")) + Complex(" MERGEFIELD x \\* upper ", "")))
          .Build();
  HGLOBAL package = BytesToGlobal(bytes);
  std::array<uint8_t, filter_params::kSize> params{};
  PutU16(params.data() + filter_params::kHostVersion, 1510);
  PutU32(params.data() + filter_params::kFlags, kHostFields | kLinks);
  std::array<uint8_t, 8> slot{};
  const SIZE_T blocks = ZrTestLiveGlobalBlocks();
  int failures = 0;
  for (long n = 1; n < 4000; ++n) {
    ZrTestFailNthAllocation(n);
    const int16_t code =
        ZR_Import(package, INVALID_HANDLE_VALUE, nullptr, slot.data(), params.data(), 0);
    const bool reached = !ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (!reached) break;
    if (code == 0) {
      // The failed allocation was one the import can do without (the
      // temporary buffer of a stable sort of the tagged records).
      GlobalFree(static_cast<HGLOBAL>(GetPointerField(slot.data(), 0)));
      continue;
    }
    ++failures;
    EXPECT_EQ(code, 3) << "allocation " << n;
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks) << "allocation " << n;
  }
  EXPECT_GT(failures, 10);
  GlobalFree(package);
}

}  // namespace

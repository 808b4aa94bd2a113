// The numbering part of exported images with list paragraphs: one
// w:abstractNum per list, one w:num per entry, the w:lvl children in the
// schema's order, and the paragraphs' w:numPr naming them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "runtime/text/wide_string.h"
#include "support/schema_order.h"

namespace {

// One list paragraph of ListImage.
struct ListParagraph {
  WideString text;
  TestListBytes list;
  // A paragraph left at this default gets a label with w:color auto, as in kLabelRun. A real color
  // keeps red in its low byte, so 0x0000FF comes out as FF0000.
  int32_t color = 0x40000000;
};

// An image of one block whose paragraphs each have a format of their own
// (indents 720 and hanging 360) with `list` as its numbering.
TestImage ListImage(const std::vector<ListParagraph>& paragraphs, TestFont font = TestFont{}) {
  // SimpleBlock fills in the rest of the block. Its own text, paragraphs, formats and runs are
  // cleared because the loop below numbers its entries from 1, and leftovers would shift those
  // numbers.
  TestBlock block = SimpleBlock(WTEXT(""));
  block.text.clear();
  block.paragraphs.clear();
  block.formats.clear();
  block.runs.clear();
  block.fonts = {font};
  block.paraStyles = true;
  block.paraNumbering = true;
  // Positions are 1-based, and a paragraph's last one is the place of its end mark. With "one" and
  // "two", the first paragraph runs from 1 to 4, the '\r' brings the text to 4 characters, and the
  // second runs from 5 to 8.
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    TestParagraph paragraph;
    // Formats count from 1 in the order they are pushed, so paragraph k has to push exactly one
    // format for k + 1 to name its own.
    paragraph.format = static_cast<uint16_t>(k + 1);
    paragraph.first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += paragraphs[k].text;
    paragraph.last = static_cast<uint16_t>(block.text.size() + 1);
    paragraph.style = 1;
    block.paragraphs.push_back(paragraph);
    TestParaFormat format;
    format.leftIndent = 720;
    format.firstLineIndent = -360;
    format.list = paragraphs[k].list;
    block.formats.push_back(format);
    // One run covers the whole paragraph with its end mark: for positions 1 to 4 the length is 4 +
    // 1 - 1 = 4. The label takes its color from this run.
    block.runs.push_back(
        TestRun{.first = paragraph.first,
                .length = static_cast<uint16_t>(paragraph.last + 1 - paragraph.first),
                .color = paragraphs[k].color});
    // The last paragraph gets no '\r', though its range still counts the place after its text.
    if (k + 1 < paragraphs.size()) block.text += WTEXT('\r');
  }
  return StoryImage({BuildBlock(block)});
}

// The code starts at -1 so that an outcome never filled in cannot pass for the 0 of success.
struct Exported {
  int code = -1;
  std::string numbering;
  std::string document;
};

// Nothing is checked here, so a test asserts code 0 before it looks at the two texts. Both go
// through Compact, and the expected texts are written without line breaks or indentation to match.
Exported Export(const TestImage& image) {
  const ExportOutcome outcome = ExportToBlock(BuildImage(image));
  Exported e;
  e.code = outcome.code;
  e.numbering = Compact(EntryText(outcome.package, "word/numbering.xml"));
  e.document = Compact(EntryText(outcome.package, "word/document.xml"));
  return e;
}

// The level counts from 1 here and from 0 in the output: Decimal(1, 1) becomes ilvl 0 with a tab
// after the label and the text "%1.". Flag 0x08 makes the text hierarchical, as in "%1.%2.".
TestListBytes Decimal(uint16_t level, uint16_t number, uint16_t flags = 0) {
  return TestListBytes{.kind = 3,
                       .level = level,
                       .suffix = 9,
                       .flags = flags,
                       .number = number,
                       .suffixChar = WTEXT('.')};
}

// The arguments are the output's numbers, a level from 0 and an entry from 1. An entry's number
// differs from its list's: numId 1 refers to abstractNumId 0.
std::string NumPr(int ilvl, int num_id) {
  return "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
         std::to_string(num_id) + "\"/></w:numPr>";
}

// The search resumes one character after a match, so overlapping matches count too: ".." is found
// twice in "...".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Properties that are off are still spelled out, so the label does not pick them up from its
// paragraph. w:sz counts half-points, so 20 is 10 points.
const std::string kLabelRun =
    "<w:rPr><w:rFonts w:hint=\"default\" w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
    "w:eastAsia=\"Arial\"/><w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>"
    "<w:color w:val=\"auto\"/><w:position w:val=\"0\"/><w:sz w:val=\"20\"/>"
    "<w:u w:val=\"none\"/><w:shd w:val=\"clear\" w:fill=\"auto\"/></w:rPr>";

TEST(WriteNumbering, ASingleLevelListAndItsParagraphs) {
  const Exported e = Export(ListImage(
      {{WTEXT("one"), Decimal(1, 1)}, {WTEXT("two"), Decimal(1, 2)}, {WTEXT("plain"), {}}}));
  ASSERT_EQ(e.code, 0);
  // Comparing the whole part also pins the order of the children inside w:lvl, which the schema
  // fixes.
  EXPECT_EQ(e.numbering,
            std::string(kDeclaration) +
                "<w:numbering "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"
                "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.\"/><w:pPr><w:tabs>"
                "<w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs><w:ind w:left=\"720\" "
                "w:hanging=\"360\"/></w:pPr>" +
                kLabelRun +
                "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>"
                "</w:num></w:numbering>");
  // Two matches for entry 1 and two w:numPr in all: together they show that the third paragraph,
  // with its default list, has none.
  EXPECT_EQ(Count(e.document, NumPr(0, 1)), 2u);
  EXPECT_EQ(Count(e.document, "<w:numPr>"), 2u);
}

TEST(WriteNumbering, AMultilevelListWritesNineLevelsTheUndefinedOnesFromDefaults) {
  const Exported e = Export(ListImage({{WTEXT("one"), Decimal(1, 1, 0x08)},
                                       {WTEXT("one.one"), Decimal(2, 1, 0x08)},
                                       {WTEXT("two"), Decimal(1, 2, 0x08)}}));
  ASSERT_EQ(e.code, 0);
  EXPECT_NE(e.numbering.find("<w:multiLevelType w:val=\"multilevel\"/>"), std::string::npos);
  EXPECT_EQ(Count(e.numbering, "<w:lvl "), 9u);
  // Hierarchical texts: each level shows the numbers of those above it.
  EXPECT_NE(e.numbering.find("<w:lvlText w:val=\"%1.%2.\"/>"), std::string::npos);
  // No paragraph uses level 2, so its indent follows from its depth: 360 * (2 + 1) = 1080, just as
  // level 0 gets 360 in the next test. It has the hierarchical text but closes without w:rPr.
  EXPECT_NE(
      e.numbering.find("<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                       "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.%2.%3.\"/><w:pPr><w:tabs>"
                       "<w:tab w:val=\"num\" w:pos=\"1080\"/></w:tabs><w:ind w:left=\"1080\" "
                       "w:hanging=\"360\"/></w:pPr></w:lvl>"),
      std::string::npos);
  EXPECT_EQ(Count(e.numbering, "<w:rPr>"), 2u);  // the defined levels only
  // The third paragraph returns to level 0 of the same entry, so the deeper level in between did
  // not split the list.
  EXPECT_EQ(Count(e.document, NumPr(0, 1)), 2u);
  EXPECT_EQ(Count(e.document, NumPr(1, 1)), 1u);
}

TEST(WriteNumbering, TheUndefinedLevelsAboveAHierarchicalLevelAreJoinedByItsPrefix) {
  // A first numbered paragraph at level 2 whose label shows level 1's
  // number before its own, separated by ".".
  const Exported e =
      Export(ListImage({{WTEXT("one.one"), TestListBytes{.kind = 3,
                                                         .level = 2,
                                                         .suffix = 9,
                                                         .flags = 0x08,
                                                         .number = 1,
                                                         .prefixChar = WTEXT('.')}}}));
  ASSERT_EQ(e.code, 0);
  // Level 0 is a bare "%1" because the "." belongs to level 1's prefix: "%1" + "." + "%2". A "."
  // from level 0 as well would give "%1..%2", which the count of ".." below would catch.
  EXPECT_NE(
      e.numbering.find("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                       "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1\"/><w:pPr><w:tabs>"
                       "<w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"360\" "
                       "w:hanging=\"360\"/></w:pPr></w:lvl><w:lvl w:ilvl=\"1\">"
                       "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:suff w:val=\"tab\"/>"
                       "<w:lvlText w:val=\"%1.%2\"/>"),
      std::string::npos)
      << e.numbering;
  EXPECT_EQ(Count(e.numbering, ".."), 0u);
  EXPECT_EQ(Count(e.document, NumPr(1, 1)), 1u);
}

TEST(WriteNumbering, ASymbolBulletIsItsPrivateUseCharacterInTheSymbolFont) {
  // Italic and strikeout are on in the host font, yet the bullet's label must come out with both
  // off.
  TestFont italic;
  italic.italic = 1;
  italic.strikeout = 1;
  const Exported e = Export(ListImage(
      {{WTEXT("item"), TestListBytes{.kind = 2, .level = 1, .bulletChar = 0xA7}}}, italic));
  ASSERT_EQ(e.code, 0);
  // The byte 0xA7 moves into the private use area as U+F0A7, whose UTF-8 form is EF 82 A7. No
  // suffix was given, hence w:suff nothing.
  EXPECT_NE(e.numbering.find("<w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
                             "<w:suff w:val=\"nothing\"/><w:lvlText w:val=\"\xEF\x82\xA7\"/>"),
            std::string::npos);
  EXPECT_NE(e.numbering.find("<w:rFonts w:hint=\"default\" w:ascii=\"Symbol\" "
                             "w:hAnsi=\"Symbol\" w:eastAsia=\"Symbol\"/><w:b w:val=\"off\"/>"
                             "<w:i w:val=\"off\"/><w:strike w:val=\"off\"/>"),
            std::string::npos);
}

TEST(WriteNumbering, AnOverrideEntryWritesTheLevelItOverrides) {
  const Exported e = Export(ListImage({{WTEXT("one"), Decimal(1, 1)},
                                       {WTEXT("red"), Decimal(1, 2), 0x0000FF},
                                       {WTEXT("three"), Decimal(1, 3)}}));
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(Count(e.numbering, "<w:abstractNum "), 1u);
  // The red label gets entry 2 on the same list. The overriding level starts at 1, the list
  // level's own start, and not at the red paragraph's number 2.
  EXPECT_NE(
      e.numbering.find("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/>"
                       "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                       "<w:numFmt w:val=\"decimal\"/><w:suff w:val=\"tab\"/>"
                       "<w:lvlText w:val=\"%1.\"/>"),
      std::string::npos);
  EXPECT_NE(e.numbering.find("<w:color w:val=\"FF0000\"/>"), std::string::npos);
  // A paragraph's w:numPr stands before its text, so cutting at "red" leaves the properties of the
  // first two paragraphs on the left and those of the third, back on entry 1, on the right.
  const size_t red = e.document.find("red");
  EXPECT_EQ(Count(e.document.substr(0, red), NumPr(0, 1)), 1u);
  EXPECT_EQ(Count(e.document.substr(0, red), NumPr(0, 2)), 1u);
  EXPECT_EQ(Count(e.document.substr(red), NumPr(0, 1)), 1u);
}

TEST(WriteNumbering, AnImageWithoutListsHasNoNumberingPart) {
  const ExportOutcome outcome = ExportToBlock(BuildImage(ListImage({{WTEXT("plain"), {}}})));
  ASSERT_EQ(outcome.code, 0);
  EXPECT_EQ(PackageEntries(outcome.package).count("word/numbering.xml"), 0u);
  // A relationship left behind would point at a part that the package does not hold.
  EXPECT_EQ(EntryText(outcome.package, "word/_rels/document.xml.rels").find("numbering"),
            std::string::npos);
}

TEST(WriteNumbering, HostileNumberingBytesGiveAWellFormedPart) {
  const std::vector<ListParagraph> paragraphs = {
      {WTEXT("kind and level at their limits"), TestListBytes{.kind = 0xFFFF, .level = 0xFFFF}},
      {WTEXT("texts beyond the name list"),
       TestListBytes{
           .kind = 3, .level = 1, .suffix = 0xFF, .prefixTextId = 500, .suffixTextId = 0xFFFF}},
      {WTEXT("a lone surrogate as its suffix"),
       TestListBytes{.kind = 5, .level = 9, .number = 0xFFFF, .suffixChar = 0xD800}},
      {WTEXT("too deep"), TestListBytes{.kind = 4, .level = 10}},
      {WTEXT("a huge bullet"),
       TestListBytes{.kind = 2, .level = 3, .bulletChar = 0xFF, .bulletSize = 0x7FFF}},
  };
  const Exported e = Export(ListImage(paragraphs));
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(SchemaOrderFaults(e.numbering), std::vector<std::string>{});
  EXPECT_NE(e.numbering.find("<w:lvlText w:val=\"%1\"/>"), std::string::npos);
  // A lone surrogate has no valid UTF-8 form, so U+FFFD (EF BF BD) takes its place after the
  // number of level 9.
  EXPECT_NE(e.numbering.find("<w:lvlText w:val=\"%9\xEF\xBF\xBD\"/>"), std::string::npos);
  // The number 0xFFFF is written unsigned; read as a signed 16-bit value it would be -1.
  EXPECT_NE(e.numbering.find("<w:start w:val=\"65535\"/>"), std::string::npos);
  // Host level 10 is one past the nine that a list can hold. numId 0 stands for no numbering, so
  // the paragraph itself is kept.
  EXPECT_EQ(Count(e.document, NumPr(0, 0)), 1u);  // too deep: no list
}

}  // namespace

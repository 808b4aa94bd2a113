// The list numbering of paragraphs: the host list kind and number of a
// level, and over whole stories the counters, restarts, continuations,
// labels, bullets and the 20 list bytes of each paragraph, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/numbering/numbering_probe.h"
#include "runtime/memory/little_endian.h"
#include "runtime/tables/symbol_font_table.h"
#include "testing.h"
#include "zrdox/zrdox.h"

namespace {

// Composes packages from small XML string builders, imports them, and compares the list bytes read
// back from the resulting image with expected values. Most tests pass the joined numbering
// definitions and body paragraphs to ImportNumbered, which returns the paragraphs of the first
// main-story block for ExpectLists or direct field checks. Tests that need the style sheet, a
// header or later blocks keep the probe and the ReadImage, because those parts can be read only
// after RunImport has filled them. Two tests leave this path: the first calls SetListNumberKind
// directly, and the last calls ZR_Import repeatedly while chosen allocations fail.
struct KindCase {
  NumberFormat format;
  int32_t value;
  bool accepted;
  // The kinds in the table are 3 for decimal, 4 and 5 for lower and upper letters, 6 and 7 for
  // upper and lower roman, and 1 for a paragraph the host does not number.
  uint16_t kind;
  uint16_t number;
};

// A value the host cannot take becomes 1 and the call still succeeds: 0, -3 and 65536 do so for
// decimal, and 4000 for both roman formats, whose last accepted value here is 3999. The same 4000
// stays as it is for letters, so the roman limit must not spread to other formats. Bullet and None
// return false whatever the value.
TEST(ListNumberingTest, SetListNumberKindMapsFormatAndValue) {
  const KindCase cases[] = {
      {NumberFormat::Bullet, 5, false, 1, 0},
      {NumberFormat::None, 5, false, 1, 0},
      {NumberFormat::Decimal, 5, true, 3, 5},
      {NumberFormat::NumberInDash, 5, true, 3, 5},
      {NumberFormat::Unlisted, 5, true, 3, 5},
      {NumberFormat::LowerLetter, 5, true, 4, 5},
      {NumberFormat::UpperLetter, 5, true, 5, 5},
      {NumberFormat::UpperRoman, 5, true, 6, 5},
      {NumberFormat::LowerRoman, 5, true, 7, 5},
      {NumberFormat::Decimal, 0, true, 3, 1},
      {NumberFormat::Decimal, -3, true, 3, 1},
      {NumberFormat::Decimal, 1, true, 3, 1},
      {NumberFormat::Decimal, 65535, true, 3, 65535},
      {NumberFormat::Decimal, 65536, true, 3, 1},
      {NumberFormat::UpperRoman, 3999, true, 6, 3999},
      {NumberFormat::UpperRoman, 4000, true, 6, 1},
      {NumberFormat::LowerRoman, 4000, true, 7, 1},
      {NumberFormat::LowerLetter, 4000, true, 4, 4000},
  };
  for (const KindCase& c : cases) {
    // The values lie between -3 and 65536, so a step of 100000 per format gives each row its own
    // trace number.
    SCOPED_TRACE(static_cast<int>(c.format) * 100000 + c.value);
    NumberingProbe probe(PackageBuilder::MinimalDocument());
    // Starting from default bytes makes the rejected formats meaningful: their expected kind 1 and
    // number 0 describe bytes that were not turned into a number.
    probe.numberingState().paraNumbering = HostListBytes{};
    EXPECT_EQ(probe.SetListNumberKind(c.value, c.format), c.accepted);
    EXPECT_EQ(probe.numberingState().paraNumbering.kind, c.kind);
    EXPECT_EQ(probe.numberingState().paraNumbering.number, c.number);
  }
}

// Document builders.
std::string Lvl(int ilvl, const std::string& text, const std::string& more = "") {
  // The level text is written first and `more` follows it, so a format or suffix passed in `more`
  // is read after the text. Nothing is escaped; the text has to be valid inside an XML attribute.
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:lvlText w:val=\"" + text + "\"/>" +
         more + "</w:lvl>";
}
std::string Abstract(int id, const std::string& levels) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels +
         "</w:abstractNum>";
}
std::string Num(int id, int abstract_id, const std::string& overrides = "") {
  // The abstract id is written without checking that such a list exists, which lets a story point
  // an instance at a missing definition, as Num(2, 7) does.
  return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
         std::to_string(abstract_id) + "\"/>" + overrides + "</w:num>";
}
// A paragraph of list `num_id` at `ilvl` with the text "a".
std::string P(int num_id, int ilvl) {
  // Both numbers go into the XML unchecked, so a story can also ask for an ilvl outside the valid
  // range, such as 9 or -1.
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
         std::to_string(num_id) + "\"/></w:numPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>";
}
std::string Paragraphs(const std::vector<std::pair<int, int>>& list) {
  std::string body;
  for (const auto& [num_id, ilvl] : list) body += P(num_id, ilvl);
  return body;
}

// No level names a format or a start, so the expectations rest on the defaults: decimal (kind 3),
// starting at 1. Each text shows just its own level's number, which is why these lists expect the
// single-level flag and not the hierarchical one.
const std::string kDecimalLevels = Lvl(0, "%1.") + Lvl(1, "%2.") + Lvl(2, "%3.");
// A numbered paragraph that continues, from version 1500.
constexpr uint16_t kCont1510 = kListContinue | kListSingleLevel;

// What a test expects of one paragraph's list bytes.
struct Expected {
  uint16_t kind;
  // One more than the w:ilvl, so ilvl 2 is expected as level 3. It is 0 for a paragraph without
  // host numbering.
  uint16_t level;
  uint16_t flags;
  // The value the current run of numbers starts from, not the paragraph's own count.
  uint16_t number;
};

void ExpectLists(const NumberedBlock& block, const std::vector<Expected>& expected) {
  // A fatal assertion leaves just this helper, and the calling test goes on. Paragraphs beyond the
  // expected ones are not looked at, so a test that indexes the block itself makes its own size
  // check.
  ASSERT_GE(block.paragraphs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const HostListBytes& list = block.paragraphs[i].list;
    EXPECT_EQ(list.kind, expected[i].kind);
    EXPECT_EQ(list.level, expected[i].level);
    EXPECT_EQ(list.flags, expected[i].flags);
    EXPECT_EQ(list.number, expected[i].number);
  }
}

struct StoryCase {
  const char* name;
  std::string numbering;
  std::vector<std::pair<int, int>> paragraphs;  // numId, ilvl
  // One entry per paragraph, in story order.
  std::vector<Expected> expected;
};

// Each row is a whole story, because the flags and number of a paragraph depend on the paragraphs
// before it: which list last used the level, with which kind, and whether a higher level came in
// between.
TEST(ListNumberingTest, StoriesCountRestartAndContinue) {
  const uint16_t kCont = kListContinue | kListSingleLevel;
  // Restart takes the place of the continue flag; no row expects both on one paragraph.
  const uint16_t kRestart = kListRestart | kListSingleLevel;
  // This override changes the start and leaves the level's format alone, so the restarted
  // paragraphs remain decimal (kind 3) with number 5.
  const std::string override5 =
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>";
  // This one replaces the level but sets no start. The second instance therefore takes the next
  // value of the shared count, 2, in roman (kind 6), and the decimal paragraph after it has to
  // restart at 3 because its kind differs from the one before.
  const std::string roman_override =
      "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"upperRoman\"/>"
      "<w:lvlText w:val=\"%1.\"/></w:lvl></w:lvlOverride>";
  // Read the number column as the start of a run. In the first row the paragraphs show 1, 2 and 3,
  // yet each expects number 1 with the continue flag, since the host counts on from there. After
  // the start override, the restarted paragraph and the two continuing ones all carry 5.
  const StoryCase cases[] = {
      {"one list 1, 2, 3",
       Abstract(0, kDecimalLevels) + Num(1, 0),
       {{1, 0}, {1, 0}, {1, 0}},
       {{3, 1, kCont, 1}, {3, 1, kCont, 1}, {3, 1, kCont, 1}}},
      {"another list numbered the level and kind before",
       Abstract(0, kDecimalLevels) + Abstract(1, kDecimalLevels) + Num(1, 0) + Num(2, 1),
       {{1, 0}, {2, 0}, {2, 0}},
       {{3, 1, kCont, 1}, {3, 1, kRestart, 1}, {3, 1, kCont, 1}}},
      {"a second instance of the abstract list continues",
       Abstract(0, kDecimalLevels) + Num(1, 0) + Num(2, 0),
       {{1, 0}, {2, 0}, {1, 0}},
       {{3, 1, kCont, 1}, {3, 1, kCont, 1}, {3, 1, kCont, 1}}},
      {"a start override restarts once per story",
       Abstract(0, kDecimalLevels) + Num(1, 0) + Num(2, 0, override5),
       {{1, 0}, {2, 0}, {2, 0}, {1, 0}},
       {{3, 1, kCont, 1}, {3, 1, kRestart, 5}, {3, 1, kCont, 5}, {3, 1, kCont, 5}}},
      {"a level used before its parent leaves the parent pending",
       Abstract(0, kDecimalLevels) + Num(1, 0),
       {{1, 1}, {1, 0}},
       {{3, 2, kCont, 1}, {3, 1, kCont, 2}}},
      {"a jumped level counts as used and restarts the level below it",
       Abstract(0, kDecimalLevels) + Num(1, 0),
       {{1, 0}, {1, 2}, {1, 1}, {1, 2}},
       {{3, 1, kCont, 1}, {3, 3, kCont, 1}, {3, 2, kCont, 2}, {3, 3, kRestart, 1}}},
      {"the default lvlRestart restarts a level after its parent",
       Abstract(0, kDecimalLevels) + Num(1, 0),
       {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}},
       {{3, 1, kCont, 1},
        {3, 2, kCont, 1},
        {3, 2, kCont, 1},
        {3, 1, kCont, 1},
        {3, 2, kRestart, 1}}},
      {"lvlRestart 0 never restarts",
       Abstract(0, Lvl(0, "%1.") + Lvl(1, "%2.", "<w:lvlRestart w:val=\"0\"/>")) + Num(1, 0),
       {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}},
       {{3, 1, kCont, 1}, {3, 2, kCont, 1}, {3, 2, kCont, 1}, {3, 1, kCont, 1}, {3, 2, kCont, 3}}},
      {"a number that does not follow its sequence restarts",
       Abstract(0, kDecimalLevels) + Num(1, 0) + Num(2, 0, roman_override),
       {{1, 0}, {2, 0}, {1, 0}},
       {{3, 1, kCont, 1}, {6, 1, kCont, 2}, {3, 1, kRestart, 3}}},
      {"formats and legal numbering",
       Abstract(0, Lvl(0, "%1", "<w:numFmt w:val=\"lowerRoman\"/>") +
                       Lvl(1, "%2", "<w:numFmt w:val=\"lowerRoman\"/><w:isLgl/>") +
                       Lvl(2, "%3", "<w:numFmt w:val=\"upperLetter\"/><w:start w:val=\"3\"/>")) +
           Num(1, 0),
       {{1, 0}, {1, 1}, {1, 2}},
       {{7, 1, kCont, 1}, {3, 2, kCont, 1}, {5, 3, kCont, 3}}},
      {"no instance, no list, a bad ilvl: no numbering",
       Abstract(0, kDecimalLevels) + Num(1, 0) + Num(2, 7),
       {{3, 0}, {2, 0}, {1, 9}, {1, -1}},
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
  };
  // The jumped-level row shows how skipped levels count. Going from ilvl 0 to ilvl 2 uses up the
  // first number of ilvl 1, so the next paragraph at ilvl 1 expects 2, and the ilvl 2 paragraph
  // after it restarts at 1. In the same way, starting a story at ilvl 1 makes the later ilvl 0
  // paragraph number 2.
  for (const StoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets its own package and import, so no counter carries over from one story to the
    // next.
    const NumberedBlock block =
        ImportNumbered(NumberedDocument(c.numbering, Paragraphs(c.paragraphs)));
    ExpectLists(block, c.expected);
  }
}

// The three levels differ in their suffix: a space gives 32, no w:suff gives the tab, 9, and
// "nothing" gives 1.
TEST(ListNumberingTest, ListBytesAreWrittenByteForByte) {
  const NumberedBlock block = ImportNumbered(NumberedDocument(
      Abstract(0, Lvl(0, "(%1)", "<w:suff w:val=\"space\"/>") + Lvl(1, "Chapter %2 of") +
                      Lvl(2, "%3", "<w:suff w:val=\"nothing\"/>")) +
          Num(1, 0),
      Paragraphs({{1, 0}, {1, 1}, {1, 2}})));
  ASSERT_TRUE(block.hasParaNumbering);
  ASSERT_GE(block.paragraphs.size(), 3u);
  // (%1): the units around the number, no texts.
  HostListBytes first;
  // The whole record is compared below, so every field not set here, the text ids among them, must
  // have its default value.
  first.kind = 3;
  first.level = 1;
  first.suffix = 32;
  first.flags = kListContinue | kListSingleLevel;
  first.number = 1;
  first.prefixChar = WTEXT('(');
  first.suffixChar = WTEXT(')');
  EXPECT_EQ(block.paragraphs[0].list, first);
  // The label lives in the list bytes alone. If it were also written as text, the paragraph would
  // show it twice.
  EXPECT_EQ(block.paragraphs[0].text, WTEXT("a"));
  // Chapter %2 of: texts of more than one unit replace their units and
  // reach the block's name list.
  const HostListBytes& second = block.paragraphs[1].list;
  EXPECT_EQ(second.suffix, 9);
  EXPECT_EQ(second.prefixChar, 0);
  EXPECT_EQ(second.suffixChar, 0);
  // The id indexes the block's own names, through which ReadNumberedBlockAt resolves the two texts
  // checked next.
  EXPECT_NE(second.prefixTextId, 0);
  EXPECT_EQ(block.paragraphs[1].prefixText, WTEXT("Chapter "));
  EXPECT_EQ(block.paragraphs[1].suffixText, WTEXT(" of"));
  EXPECT_EQ(block.paragraphs[2].list.suffix, 1);
}

TEST(ListNumberingTest, HierarchicalListsAndOldHosts) {
  const PackageBuilder document = NumberedDocument(
      Abstract(0, Lvl(0, "%1.") + Lvl(1, "%1.%2.") + Lvl(2, "%1.%2.%3)")) + Num(1, 0),
      Paragraphs({{1, 0}, {1, 1}, {1, 2}}));
  const NumberedBlock current = ImportNumbered(document, 1510);
  const uint16_t kHierarchy = kListContinue | kListHierarchical;
  // Level 0 shows no other level's number but belongs to a hierarchical list, so it too has the
  // hierarchical flag and not the single-level one.
  ExpectLists(current, {{3, 1, kHierarchy, 1}, {3, 2, kHierarchy, 1}, {3, 3, kHierarchy, 1}});
  // The full stop between the two placeholders of level 1 is already the suffix of level 0's
  // label, so there is nothing left to write as a prefix.
  EXPECT_EQ(current.paragraphs[1].list.prefixChar, 0);
  EXPECT_EQ(current.paragraphs[1].list.prefixTextId, 0);
  EXPECT_EQ(current.paragraphs[2].list.suffixChar, WTEXT(')'));
  // Before version 1500 the host knows neither the hierarchy nor the
  // single-level flag nor the texts.
  const NumberedBlock old = ImportNumbered(
      NumberedDocument(Abstract(0, Lvl(0, "%1.") + Lvl(1, "Part %1.%2 of")) + Num(1, 0),
                       Paragraphs({{1, 0}, {1, 1}})),
      1400);
  // The continue flag stays, and the levels and numbers are the same as for a newer host.
  ExpectLists(old, {{3, 1, kListContinue, 1}, {3, 2, kListContinue, 1}});
  EXPECT_EQ(old.paragraphs[1].list.suffixTextId, 0);
  // Without text ids, the suffix " of" shrinks to the one unit next to the number, its leading
  // space.
  EXPECT_EQ(old.paragraphs[1].list.suffixChar, WTEXT(' '));
}

TEST(ListNumberingTest, TheSeparatorFollowsAParentLabelOfAnotherList) {
  // List 2's level 1 shows "%1.%2"; its prepared separator after its own
  // "%1)" is ".". Under a label "%1." of list 1 the full stop is already
  // shown, so no separator is left.
  const std::string numbering = Abstract(0, Lvl(0, "%1.")) +
                                Abstract(1, Lvl(0, "%1)") + Lvl(1, "%1.%2")) + Num(1, 0) +
                                Num(2, 1);
  const uint16_t kHierarchy = kListContinue | kListHierarchical;
  // List 2 is entered at level 1 without its own level 0 having been used, so the label above it
  // in the story is the one of list 1.
  const NumberedBlock other = ImportNumbered(NumberedDocument(numbering, P(1, 0) + P(2, 1)));
  ExpectLists(other, {{3, 1, kCont1510, 1}, {3, 2, kHierarchy, 1}});
  EXPECT_EQ(other.paragraphs[1].list.prefixChar, 0);
  // Now the label above is list 2's own "%1)", which does not end in the full stop, so the
  // prepared separator stays.
  const NumberedBlock own = ImportNumbered(NumberedDocument(numbering, P(2, 0) + P(2, 1)));
  // Level 0 of a hierarchical list is hierarchical too.
  ExpectLists(own, {{3, 1, kHierarchy, 1}, {3, 2, kHierarchy, 1}});
  EXPECT_EQ(own.paragraphs[1].list.prefixChar, WTEXT('.'));
}

TEST(ListNumberingTest, LabelsAsTextWithoutHostNumbering) {
  // Each paragraph misses host numbering for a different reason: the format is none, the text of
  // ilvl 1 holds %1 but not its own %2, and numId 2 does not exist. What remains of the label has
  // to reach the paragraph's text instead.
  const NumberedBlock block =
      ImportNumbered(NumberedDocument(Abstract(0, Lvl(0, "word %2", "<w:numFmt w:val=\"none\"/>") +
                                                      Lvl(1, "%1.", "<w:suff w:val=\"space\"/>")) +
                                          Num(1, 0),
                                      Paragraphs({{1, 0}, {1, 1}, {2, 0}})));
  // No paragraph is numbered by the host: the block has no ParaNumbering.
  EXPECT_FALSE(block.hasParaNumbering);
  ASSERT_GE(block.paragraphs.size(), 3u);
  // Format none: the text before the first placeholder, then the suffix.
  EXPECT_EQ(block.paragraphs[0].text, WTEXT("word \ta"));
  // A numbered level whose text lacks its own placeholder: only the suffix.
  EXPECT_EQ(block.paragraphs[1].text, WTEXT(" a"));
  // A numId that names no instance: nothing.
  EXPECT_EQ(block.paragraphs[2].text, WTEXT("a"));
}

TEST(ListNumberingTest, BulletsTakeTheirSymbolCodeAndSize) {
  // All four font slots name Symbol, so the choice of font does not depend on which slot the
  // bullet character falls into.
  const std::string symbol =
      "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:eastAsia=\"Symbol\" "
      "w:cs=\"Symbol\"/></w:rPr>";
  const std::string bullet = "<w:numFmt w:val=\"bullet\"/>";
  const NumberedBlock block = ImportNumbered(NumberedDocument(
      Abstract(0, Lvl(0, "\xEF\x82\xB7", bullet + symbol) +
                      Lvl(1, "\xCE\xB1", bullet + "<w:rPr><w:sz w:val=\"28\"/></w:rPr>") +
                      Lvl(2, "", bullet)) +
          Num(1, 0),
      Paragraphs({{1, 0}, {1, 1}, {1, 2}})));
  ASSERT_TRUE(block.hasParaNumbering);
  ASSERT_GE(block.paragraphs.size(), 3u);
  HostListBytes symbol_bullet;
  symbol_bullet.kind = 2;
  symbol_bullet.level = 1;
  symbol_bullet.suffix = 9;
  symbol_bullet.bulletChar = 0xB7;
  // The level sets no size of its own, so the bullet takes this value instead of a measured size.
  // The flags and number are left at their defaults, as a bullet takes part in no count.
  symbol_bullet.bulletSize = kHostBulletSizeOfText;
  EXPECT_EQ(block.paragraphs[0].list, symbol_bullet);
  // Greek alpha in an ordinary font: the Symbol font's code, and the
  // level's size (14 pt) against the text's 10 pt.
  const HostListBytes& alpha = block.paragraphs[1].list;
  EXPECT_EQ(alpha.kind, 2);
  // Guards the next check: without a mapping, both sides could agree on 0 and prove nothing.
  ASSERT_NE(MapToSymbolFont(WTEXT('\u03B1')), 0);
  EXPECT_EQ(alpha.bulletChar, MapToSymbolFont(WTEXT('\u03B1')) & 0xFF);
  // The level's w:sz is in half-points, so 28 is the 14 pt named above.
  EXPECT_EQ(alpha.bulletSize, 280);
  // A bullet level without a character: no host numbering, the tab as text.
  EXPECT_EQ(block.paragraphs[2].list.kind, 1);
  EXPECT_EQ(block.paragraphs[2].text, WTEXT("\ta"));
}

TEST(ListNumberingTest, NumberedStylesGetListBytesAndLeaveTheBodyFresh) {
  // The first paragraph has no w:numPr of its own and gets its list through the style alone; the
  // second names the same instance directly.
  PackageBuilder document = NumberedDocument(
      Abstract(0, Lvl(0, "%1 of")) + Num(1, 0),
      "<w:p><w:pPr><w:pStyle w:val=\"Listed\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>" + P(1, 0));
  document.AddOverride("/word/styles.xml", package_text::kStylesType);
  document.Set("word/styles.xml",
               std::string("<w:styles xmlns:w=\"") + package_text::kWordNamespace +
                   "\"><w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name "
                   "w:val=\"Listed\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                   "</w:style></w:styles>");
  NumberingProbe probe(document);
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  const HostDocumentRecord& record = probe.builderState().documentRecord;
  const SharedBuffer& sheet = record.style_records();
  ASSERT_GE(record.style_count(), 1u);
  // The style's list bytes follow its paragraph format (record offset 212).
  const HostListBytes style_list = HostListBytes::Read(sheet.data + 212);
  EXPECT_EQ(style_list.kind, 3);
  EXPECT_EQ(style_list.flags, kListContinue | kListSingleLevel);
  EXPECT_EQ(style_list.number, 1);
  // The suffix " of" is longer than one unit, so a style too has to carry it through a text id.
  ASSERT_NE(style_list.suffixTextId, 0);
  // The body counts from a fresh state: the styled paragraph (numbered
  // through its style) is 1 and the next continues it.
  const NumberedBlock block = ReadNumberedBlock(image, probe.imageBytes);
  ASSERT_GE(block.paragraphs.size(), 2u);
  const uint16_t kCont = kListContinue | kListSingleLevel;
  // Had numbering the style advanced the shared counter, the first body paragraph would not start
  // the run at 1.
  ExpectLists(block, {{3, 1, kCont, 1}, {3, 1, kCont, 1}});
  EXPECT_EQ(block.paragraphs[1].suffixText, WTEXT(" of"));
}

TEST(ListNumberingTest, ASectionEndingParagraphIsNumberedOnlyWithText) {
  const std::string numbering = Abstract(0, kDecimalLevels) + Num(1, 0);
  // A w:sectPr inside the paragraph properties makes this paragraph the last of its section. The
  // caller's runs decide whether it has any text.
  const auto ending = [](const std::string& runs) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
           "<w:sectPr/></w:pPr>" +
           runs + "</w:p>";
  };
  const NumberedBlock with_text = ImportNumbered(
      NumberedDocument(numbering, ending("<w:r><w:t>a</w:t></w:r>") + P(1, 0) + "<w:sectPr/>"));
  ASSERT_GE(with_text.paragraphs.size(), 2u);
  EXPECT_EQ(with_text.paragraphs[0].list.kind, 3);
  const NumberedBlock empty =
      ImportNumbered(NumberedDocument(numbering, ending("") + P(1, 0) + "<w:sectPr/>"));
  ASSERT_GE(empty.paragraphs.size(), 2u);
  EXPECT_EQ(empty.paragraphs[0].list.kind, 1);
  EXPECT_EQ(empty.paragraphs[0].text, WTEXT(""));
  // The paragraph after the empty section end is numbered as usual; leaving out one label does not
  // switch the list off.
  EXPECT_EQ(empty.paragraphs[1].list.kind, 3);
}

TEST(ListNumberingTest, AHeaderCountsFromAFreshState) {
  // The body numbers level 0 with one list; the header's first paragraph of
  // another list neither restarts nor continues the body's.
  PackageBuilder document = NumberedDocument(
      Abstract(0, kDecimalLevels) + Abstract(1, kDecimalLevels) + Num(1, 0) + Num(2, 1),
      P(1, 0) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/></w:sectPr>");
  // The relationship id "h" must match the r:id of the header reference in the body, or the header
  // part is not found.
  document.Set("word/_rels/document.xml.rels",
               RelationshipsXml({HeaderFooterRelationship("h", true, "header1.xml")}));
  document.Set("word/header1.xml", std::string("<w:hdr xmlns:w=\"") + package_text::kWordNamespace +
                                       "\">" + P(2, 0) + "</w:hdr>");
  NumberingProbe probe(document);
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  ASSERT_EQ(image.sections.size(), 1u);
  // Takes the first slot that holds a block, so the test does not depend on which slot a default
  // header is stored in.
  const uint8_t* header = nullptr;
  for (uint32_t slot = 0; slot < kSectionSlotCount && header == nullptr; ++slot)
    header = image.sections[0].BlockOf(slot);
  ASSERT_NE(header, nullptr);
  // The header block is bounded by the end of its section's record, unlike a main block, which is
  // read against the end of the image.
  const NumberedBlock block = ReadNumberedBlockAt(header, image.sections[0].recordEnd);
  ASSERT_GE(block.paragraphs.size(), 1u);
  // Within one story, a paragraph of list 2 after one of list 1 would carry the restart flag, as
  // the second story row shows. The continue flag here proves that the header did not see the
  // body's state.
  ExpectLists(block, {{3, 1, kListContinue | kListSingleLevel, 1}});
}

// The package does define a list; what decides is whether a paragraph of the block uses it.
TEST(ListNumberingTest, ABlockWithoutNumberedParagraphsHasNoParaNumbering) {
  const NumberedBlock block = ImportNumbered(NumberedDocument(
      Abstract(0, kDecimalLevels) + Num(1, 0), "<w:p><w:r><w:t>plain</w:t></w:r></w:p>"));
  EXPECT_FALSE(block.hasParaNumbering);
}

TEST(ListNumberingTest, OnlyTheBlocksWithNumberedParagraphsHaveParaNumbering) {
  // A story of more than one block whose only numbered paragraph is in the
  // first.
  std::string body = P(1, 0);
  const std::string long_paragraph =
      "<w:p><w:r><w:t>" + std::string(1000, 'x') + "</w:t></w:r></w:p>";
  // Forty paragraphs of 1000 characters push the story past one block. The size check after the
  // import confirms it, since with a single block the loop would test nothing.
  for (int i = 0; i < 40; ++i) body += long_paragraph;
  NumberingProbe probe(NumberedDocument(Abstract(0, kDecimalLevels) + Num(1, 0), body));
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  ASSERT_GE(image.mainBlocks.size(), 2u);
  const uint8_t* limit = probe.imageBytes.data() + probe.imageBytes.size();
  for (size_t b = 0; b < image.mainBlocks.size(); ++b) {
    HostImageView view;
    view.Init();
    view.Parse(HostBlockBytes(image.mainBlocks[b], limit), 0);
    // The section is written per block: present in block 0, which holds the numbered paragraph,
    // and absent from all later ones.
    EXPECT_EQ(view.paraNumbering != nullptr, b == 0) << b;
    view.Reset();
  }
}

// Runs the same import again and again, failing allocation 1, then 2, and so on, until a run
// finishes before the chosen allocation is reached. The long label texts and the start override
// take the import through the name and override paths as well.
TEST(ListNumberingTest, EveryAllocationFailureGivesOutOfMemoryAndLeaksNothing) {
  const PackageBlock package(NumberedDocument(
      Abstract(0, Lvl(0, "Part %1.") + Lvl(1, "%1.%2 of")) + Num(1, 0) +
          Num(2, 0, "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"3\"/></w:lvlOverride>"),
      Paragraphs({{1, 0}, {2, 1}, {1, 1}})));
  std::array<uint8_t, 8> slot{};
  PutU16(slot.data(), 1510);
  // The baseline is taken after the package block exists, so the input's own memory is not counted
  // as a leak.
  const SIZE_T blocks = ZrTestLiveGlobalBlocks();
  int failures = 0;
  for (long n = 1; n < 4000; ++n) {
    ZrTestFailNthAllocation(n);
    const int16_t code =
        ZR_Import(package.handle, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0);
    // Still pending means the import made fewer than n allocations. This must be read before the
    // next line disarms the failure, and the disarming must come before the checks, whose own
    // allocations could otherwise fail.
    const bool reached = !ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (!reached) {
      // The first run without a failure must succeed, and it ends the loop because larger values
      // of n would not be reached either.
      ASSERT_EQ(code, 0);
      break;
    }
    ++failures;
    EXPECT_EQ(code, 3) << "allocation " << n;
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks) << "allocation " << n;
  }
  // Keeps the test from passing without having exercised any failures, for instance if the hook
  // did not take effect.
  EXPECT_GT(failures, 10);
}

}  // namespace

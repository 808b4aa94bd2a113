// The numbering part read into the numbering records: the label geometry
// of each level from its level text, the structure of definitions,
// instances and overrides with their bad indexes, template sharing and the
// separators of hierarchical lists.
#include <gtest/gtest.h>

#include <string>

#include "import/numbering/numbering_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Feeds hand-written numbering parts through ReadDefinitions, which opens the package and reads
// its numbering, and then checks the records left in NumberingState. The builders nest: level
// children go into Lvl, levels into Abstract, and instances with their overrides into Num, all
// joined into one part by NumberedDocument. No story is imported, so counters still hold their
// start values. Texts longer than one unit are held as ids, which the tests resolve through the
// probe's Name.
std::string Lvl(int ilvl, const std::string& children, const std::string& extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"" + extra + ">" + children + "</w:lvl>";
}

// Kept apart from Lvl so that a test can define a level without any level text.
std::string Text(const std::string& text) { return "<w:lvlText w:val=\"" + text + "\"/>"; }

std::string Abstract(int id, const std::string& children) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + children +
         "</w:abstractNum>";
}

std::string Num(int id, int abstract_id, const std::string& children = "") {
  return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
         std::to_string(abstract_id) + "\"/>" + children + "</w:num>";
}

// Widens char by char, so it suits ASCII texts only. An empty string compares equal to the name of
// id 0.
WideString U(const std::string& s) { return WideString(s.begin(), s.end()); }

struct LevelTextCase {
  int ilvl;
  std::string children;
  // One-based position of the level's own "%" in the text as kept, or 0 if there is none. For
  // "Chapter %1" it is 9, after the eight units of "Chapter ".
  int32_t ownPlaceholder;
  // The unit directly before the own placeholder, that is the last one of the prefix: a space for
  // "Chapter %1" and "a" for "%a%1%". The full prefix is kept as a text only when it is longer
  // than one unit, so "(%1)" has none.
  WCHAR prefixChar;
  std::string prefixText;
  // The mirror image of the prefix: the first unit after the placeholder, with the full text kept
  // only when it is longer, as " of ten" is.
  WCHAR suffixChar;
  std::string suffixText;
  // In "%1.%2." at ilvl 1, the %1 before the own placeholder sets the first flag. In "%1.%2" at
  // ilvl 0, the %2 after it sets the second, and the suffix ends before that %2.
  uint32_t geometryFlags;  // kLevelShowsHigher | kLevelNumbersFollow
  std::string levelText;   // as kept
  NumberFormat numFmt;
  int32_t start;
};

TEST(NumberingReaderTest, LevelTextGivesTheLabelGeometry) {
  // The format depends on whether the text had a placeholder at all. "abc" and "x%" have none and
  // become bullets, the latter in spite of its upperRoman. "%3" at ilvl 0 loses its placeholder
  // and ends up empty, yet stays decimal.
  const LevelTextCase cases[] = {
      {0, Text("%1."), 1, 0, "", WTEXT('.'), "", 0, "%1.", NumberFormat::Decimal, 1},
      {1, Text("%1.%2."), 4, 0, "", WTEXT('.'), "", kLevelShowsHigher, "%1.%2.",
       NumberFormat::Decimal, 1},
      {0, Text("Chapter %1"), 9, WTEXT(' '), "Chapter ", 0, "", 0, "Chapter %1",
       NumberFormat::Decimal, 1},
      {0, Text("(%1)"), 2, WTEXT('('), "", WTEXT(')'), "", 0, "(%1)", NumberFormat::Decimal, 1},
      {0, Text("%1 of ten"), 1, 0, "", WTEXT(' '), " of ten", 0, "%1 of ten", NumberFormat::Decimal,
       1},
      {0, Text("%1.%2"), 1, 0, "", WTEXT('.'), "", kLevelNumbersFollow, "%1.%2",
       NumberFormat::Decimal, 1},
      // A deeper level's placeholder before the own one is removed.
      {0, Text("%3"), 0, 0, "", 0, "", 0, "", NumberFormat::Decimal, 1},
      {1, Text("%3%2)"), 1, 0, "", WTEXT(')'), "", 0, "%2)", NumberFormat::Decimal, 1},
      // No placeholder at all: a bullet whose text is the label; isLgl goes.
      {0, Text("abc") + "<w:isLgl/>", 0, 0, "", 0, "", 0, "abc", NumberFormat::Bullet, 1},
      // "%" followed by no digit is text; a "%" at the very end stops the scan.
      {0, Text("%a%1%"), 3, WTEXT('a'), "%a", WTEXT('%'), "", 0, "%a%1%", NumberFormat::Decimal, 1},
      {0, Text("x%") + "<w:numFmt w:val=\"upperRoman\"/>", 0, 0, "", 0, "", 0, "x%",
       NumberFormat::Bullet, 1},
      // Start below 1 becomes 1 unless the level is a bullet.
      {0, Text("%1") + "<w:start w:val=\"0\"/>", 1, 0, "", 0, "", 0, "%1", NumberFormat::Decimal,
       1},
      {0, Text("%1") + "<w:start w:val=\"-4\"/><w:numFmt w:val=\"bullet\"/>", 1, 0, "", 0, "", 0,
       "%1", NumberFormat::Bullet, -4},
      {0, Text("%1") + "<w:numFmt w:val=\"ordinal\"/>", 1, 0, "", 0, "", 0, "%1",
       NumberFormat::Unlisted, 1},
  };
  for (const LevelTextCase& c : cases) {
    SCOPED_TRACE(c.children);
    NumberingProbe probe(NumberedDocument(Abstract(0, Lvl(c.ilvl, c.children))));
    ASSERT_EQ(probe.ReadDefinitions(), 0);
    const NumberingLevel& level =
        probe.numberingState().abstractNums.at(0).levels.at(static_cast<size_t>(c.ilvl));
    EXPECT_EQ(level.ownPlaceholder, c.ownPlaceholder);
    EXPECT_EQ(level.prefixChar, c.prefixChar);
    EXPECT_EQ(probe.Name(level.prefixTextId), U(c.prefixText));
    EXPECT_EQ(level.suffixChar, c.suffixChar);
    EXPECT_EQ(probe.Name(level.suffixTextId), U(c.suffixText));
    // Masked to the two geometry flags, so that other flags of the level do not disturb the
    // comparison.
    EXPECT_EQ(level.flags & (kLevelShowsHigher | kLevelNumbersFollow), c.geometryFlags);
    EXPECT_FALSE(level.Has(kLevelLegal));
    EXPECT_EQ(level.levelText, U(c.levelText));
    EXPECT_EQ(level.numFmt, c.numFmt);
    EXPECT_EQ(level.start, c.start);
    // The counter begins at the corrected start: 1 for a decimal level that asks for 0, but -4 for
    // the bullet that asks for -4.
    EXPECT_EQ(level.counter, c.start);
  }
}

TEST(NumberingReaderTest, LevelChildrenFillTheLevel) {
  NumberingProbe probe(NumberedDocument(Abstract(
      3,
      "<w:multiLevelType w:val=\"hybridMultilevel\"/><w:tmpl w:val=\"0A1B2C3D\"/>" +
          Lvl(2,
              Text("%3") + "<w:isLgl/><w:lvlRestart w:val=\"0\"/><w:suff w:val=\"space\"/>"
                           "<w:pStyle w:val=\"Heading3\"/>"
                           "<w:legacy w:legacy=\"1\" w:legacyIndent=\"360\" w:legacySpace=\"-2\"/>"
                           "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:rPr><w:b/></w:rPr>",
              " w:tentative=\"1\"") +
          Lvl(3, "<w:suff w:val=\"nothing\"/><w:legacy w:legacy=\"off\"/>") +
          Lvl(4, "<w:suff w:val=\"other\"/><w:lvlRestart w:val=\"-1\"/>"))));
  ASSERT_EQ(probe.ReadDefinitions(), 0);
  const AbstractNum& list = probe.numberingState().abstractNums.at(0);
  EXPECT_EQ(list.abstractNumId, 3);
  EXPECT_EQ(list.multiLevelType, MultiLevelType::HybridMultilevel);
  // The template value is read as hexadecimal digits.
  EXPECT_EQ(list.tmpl, 0x0A1B2C3Du);
  const NumberingLevel& level = list.levels.at(2);
  // The mask includes the placeholder flag and the expected value does not: a level that is
  // defined must lose that mark, while level 5 below, which is not defined, keeps it.
  EXPECT_EQ(level.flags & (kLevelTentative | kLevelLegal | kLevelLegacy | kLevelPlaceholder),
            kLevelTentative | kLevelLegal | kLevelLegacy);
  // An explicit 0 is kept and differs from a missing value. A missing or negative one becomes the
  // level's own index, as levels 5 and 4 show below.
  EXPECT_EQ(level.lvlRestart, 0);
  EXPECT_EQ(level.suffixKind, LevelSuffix::Space);
  EXPECT_EQ(level.paragraphStyle, WTEXT("Heading3"));
  EXPECT_EQ(level.legacyIndent, 360);
  EXPECT_EQ(level.legacySpace, -2);
  EXPECT_FALSE(level.paragraphProperties.empty());
  EXPECT_FALSE(level.runProperties.empty());
  EXPECT_EQ(list.levels.at(3).suffixKind, LevelSuffix::Nothing);
  EXPECT_FALSE(list.levels.at(3).Has(kLevelLegacy));
  // An unknown suffix word is treated like "nothing", not like a missing w:suff.
  EXPECT_EQ(list.levels.at(4).suffixKind, LevelSuffix::Nothing);
  EXPECT_EQ(list.levels.at(4).lvlRestart, 4);
  EXPECT_TRUE(list.levels.at(5).Has(kLevelPlaceholder));
  EXPECT_EQ(list.levels.at(5).lvlRestart, 5);
}

TEST(NumberingReaderTest, DuplicatesAndBadIndexesAreIgnored) {
  // The definitions are deliberately out of order. The first one with an id wins and a later
  // duplicate is dropped whole, so the level 1 text of the second list 5 must not turn up in the
  // first.
  NumberingProbe probe(NumberedDocument(
      Abstract(5, Lvl(0, Text("first")) + Lvl(0, Text("second")) + Lvl(9, Text("nine")) +
                      Lvl(-1, Text("minus")) + "<w:tmpl w:val=\"123\"/>") +
      Abstract(5, Lvl(1, Text("dropped"))) + Abstract(2, "") + "<w:abstractNum>" +
      Lvl(0, Text("id zero")) + "</w:abstractNum>" +
      "<w:num><w:abstractNumId w:val=\"5\"/></w:num>" + Num(1, 2) + Num(0, 5) + Num(7, 2147483647) +
      Num(3, -5) +
      Num(2, 5,
          "<w:lvlOverride w:ilvl=\"1\"><w:startOverride "
          "w:val=\"4\"/><w:lvl w:ilvl=\"6\"/></w:lvlOverride>"
          "<w:lvlOverride w:ilvl=\"1\"/>"
          "<w:lvlOverride w:ilvl=\"9\"/>"
          "<w:lvlOverride w:ilvl=\"-1\"/>"
          "<w:lvlOverride w:ilvl=\"0\"/>")));
  ASSERT_EQ(probe.ReadDefinitions(), 0);
  const NumberingState& state = probe.numberingState();
  // The ids 5, 5, 2 and a missing one, which counts as 0, leave three lists sorted as 0, 2 and 5.
  ASSERT_EQ(state.abstractNums.size(), 3u);
  EXPECT_EQ(state.abstractNums[0].abstractNumId, 0);
  EXPECT_EQ(state.abstractNums[1].abstractNumId, 2);
  const AbstractNum& five = state.abstractNums[2];
  EXPECT_EQ(five.abstractNumId, 5);
  EXPECT_EQ(five.levels.at(0).levelText, WTEXT("first"));
  EXPECT_TRUE(five.levels.at(1).Has(kLevelPlaceholder));
  EXPECT_EQ(five.tmpl, 0u);

  // numId: missing gives 1 (a second 1 is a duplicate), 0 is ignored.
  ASSERT_EQ(state.instances.size(), 4u);
  EXPECT_EQ(state.instances[0].numId, 1);
  // The instance without a numId came first and took 1, so it keeps list 5. The later Num(1, 2) is
  // dropped and does not redirect it to list 2.
  EXPECT_EQ(state.instances[0].abstractNumId, 5);
  EXPECT_EQ(state.instances[0].abstract, &five);
  EXPECT_EQ(state.instances[1].numId, 2);
  EXPECT_EQ(state.instances[2].numId, 3);
  // An instance whose abstract list does not exist is kept with a null link, so code that follows
  // the link has to check it.
  EXPECT_EQ(state.instances[2].abstract, nullptr);
  EXPECT_EQ(state.instances[3].numId, 7);
  EXPECT_EQ(state.instances[3].abstract, nullptr);

  // Overrides: 0 to 8, one per level, sorted; the level takes the entry's ilvl.
  const NumInstance& two = state.instances[1];
  // Of the five entries, those for 9 and -1 are out of range and the second one for level 1 is a
  // duplicate, which leaves levels 0 and 1.
  ASSERT_EQ(two.overrides.size(), 2u);
  EXPECT_EQ(two.overrides[0].ilvl, 0);
  // Zero means that the override brings no level of its own. Other values are one-based positions
  // in overrideLevels, so the 1 below refers to its first element.
  EXPECT_EQ(two.overrides[0].levelIndex, 0u);
  EXPECT_EQ(two.overrides[1].ilvl, 1);
  EXPECT_EQ(two.overrides[1].startOverride, 4);
  EXPECT_EQ(two.overrides[1].flags, kOverrideHasStart);
  ASSERT_EQ(two.overrideLevels.size(), 1u);
  EXPECT_EQ(two.overrides[1].levelIndex, 1u);
  EXPECT_EQ(two.overrideLevels[0].ilvl, 1);
  // The restart default follows the corrected ilvl 1, not the 6 written in the nested level.
  EXPECT_EQ(two.overrideLevels[0].lvlRestart, 1);
}

TEST(NumberingReaderTest, ListsWithoutLevelsBorrowByTemplate) {
  const std::string tmpl = "<w:tmpl w:val=\"AABBCCDD\"/>";
  // List 2 is the one with levels. List 1 comes before it and list 3 after it, so borrowing must
  // work in both directions and cannot happen while the lists are still being read one by one.
  NumberingProbe probe(NumberedDocument(
      Abstract(1, tmpl) + Abstract(2, tmpl + Lvl(0, Text("%1)")) + Lvl(1, Text("%1.%2)"))) +
      Abstract(3, tmpl) + Abstract(4, "<w:tmpl w:val=\"00000001\"/>")));
  ASSERT_EQ(probe.ReadDefinitions(), 0);
  const auto& lists = probe.numberingState().abstractNums;
  ASSERT_EQ(lists.size(), 4u);
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(lists[i].levels.at(1).levelText, WTEXT("%1.%2)")) << i;
    EXPECT_TRUE(lists[i].Has(kAbstractHierarchical | kAbstractPrepared)) << i;
    // A borrower shows the levels but is not marked as having its own, which keeps it distinct
    // from the list it borrowed from.
    EXPECT_EQ(lists[i].flags & kAbstractHasLevels, 0u) << i;
  }
  EXPECT_EQ(lists[1].levels.at(1).prefixChar, WTEXT('.'));
  // No other list shares this template, so its levels remain placeholders.
  EXPECT_TRUE(lists[3].levels.at(0).Has(kLevelPlaceholder));
  EXPECT_FALSE(lists[3].Has(kAbstractHierarchical));
}

struct SeparatorCase {
  std::string parentText;
  std::string levelText;
  bool hierarchical;
  WCHAR prefixChar;
  std::string prefixText;
};

// The separator is what stands between the parent's number and the level's own, unless the
// parent's label already ends with it. After "%1.", the full stop of "%1.%2." is dropped; after
// "%1)" it stays. For "%1 - %2" the three units become a text, and the prefix unit is their last,
// a space.
TEST(NumberingReaderTest, HierarchicalLevelsGetTheirSeparator) {
  const SeparatorCase cases[] = {
      {"%1.", "%1.%2.", true, 0, ""},
      {"%1)", "%1.%2)", true, WTEXT('.'), ""},
      {"%1", "%1-%2", true, WTEXT('-'), ""},
      {"%1", "%1 - %2", true, WTEXT(' '), " - "},
      {"%1.", "%2.", false, 0, ""},
      // A bullet parent has no own placeholder: the level is left alone.
      {"o", "%1.%2.", false, 0, ""},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(c.levelText);
    NumberingProbe probe(
        NumberedDocument(Abstract(0, Lvl(0, Text(c.parentText)) + Lvl(1, Text(c.levelText)))));
    ASSERT_EQ(probe.ReadDefinitions(), 0);
    const AbstractNum& list = probe.numberingState().abstractNums.at(0);
    EXPECT_EQ(list.Has(kAbstractHierarchical), c.hierarchical);
    EXPECT_EQ(list.levels.at(1).prefixChar, c.prefixChar);
    EXPECT_EQ(probe.Name(list.levels.at(1).prefixTextId), U(c.prefixText));
  }
}

TEST(NumberingReaderTest, ThreeHierarchicalLevelsKeepNoPrefix) {
  NumberingProbe probe(NumberedDocument(
      Abstract(0, Lvl(0, Text("%1.")) + Lvl(1, Text("%1.%2.")) + Lvl(2, Text("%1.%2.%3.")))));
  ASSERT_EQ(probe.ReadDefinitions(), 0);
  const AbstractNum& list = probe.numberingState().abstractNums.at(0);
  EXPECT_TRUE(list.Has(kAbstractHierarchical));
  // The rule applies at each step: level 1 ends in the full stop that level 2 would need as its
  // separator, just as level 0 does for level 1.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(list.levels.at(i).prefixChar, 0) << i;
    EXPECT_EQ(list.levels.at(i).prefixTextId, 0u) << i;
  }
}

TEST(NumberingReaderTest, RequestedWhileAnotherPartIsReadGivesInternal) {
  NumberingProbe probe(NumberedDocument(Abstract(0, "")));
  // The two steps are called separately, unlike in ReadDefinitions, so that the phase can be
  // changed between them. ReadNumbering then finds the parser busy with another part and raises
  // the error whose code CodeOf returns.
  probe.OpenDocument();
  probe.xmlState().partPhase = PartPhase::Styles;
  EXPECT_EQ(CodeOf([&] { probe.ReadNumbering(); }), 9);
}

TEST(NumberingReaderTest, APackageWithoutNumberingHasNoDefinitions) {
  NumberingProbe probe(PackageBuilder::MinimalDocument());
  // A missing numbering part is no error: the read succeeds and leaves both collections empty.
  ASSERT_EQ(probe.ReadDefinitions(), 0);
  EXPECT_TRUE(probe.numberingState().abstractNums.empty());
  EXPECT_TRUE(probe.numberingState().instances.empty());
}

}  // namespace

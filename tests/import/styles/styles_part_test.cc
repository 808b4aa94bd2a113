// The styles part: the style list, base resolution across the part, cycle
// cutting, the merge of bold along a chain, table-style conditions, the
// document defaults and the lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "import/styles/styles_probe.h"
#include "runtime/tables/value_tables.h"
#include "support/zip_fixture.h"

namespace {

// Builds one style definition; neither argument is escaped or checked. Tests join these in
// sequence, and a record's index is the 1-based place of its definition in the part, so the bare
// numbers expected below are counted from the order of the calls.
std::string Style(const std::string& attributes, const std::string& children = "") {
  return "<w:style " + attributes + ">" + children + "</w:style>";
}

// Tests the merged result, not the markup: a style without a w:b of its own can be bold through
// its base.
bool IsBold(const RunProperties& run) { return (run.flags & kRunBold) != 0; }

// The built-in table names the host numbers 0 to 157 and 178 to 266, each
// once.
TEST(StylesPartTest, BuiltinTableCoversEachHostNumberOnce) {
  std::vector<int32_t> ids;
  for (const BuiltinStyleRecord& record : kBuiltinStyles) ids.push_back(record.builtinId);
  // Sorting makes the check independent of the table's order. Duplicates stay in the list, so a
  // repeated number fails the comparison just as a missing one does; 158 and 89 numbers make 247
  // records.
  std::sort(ids.begin(), ids.end());
  std::vector<int32_t> expected;
  for (int32_t id = 0; id <= 157; ++id) expected.push_back(id);
  for (int32_t id = 178; id <= 266; ++id) expected.push_back(id);
  EXPECT_EQ(ids, expected);
}

TEST(StylesPartTest, TypesAndBuiltinIds) {
  // No definition here has a w:default, and one has the styleId Normal. The differing
  // w:customStyle values and the lower-case heading3 each probe one way in which an id may or may
  // not get its built-in number.
  const std::string styles =
      StylesXml(Style("w:styleId=\"Heading1\"") +
                Style("w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Heading2\"") +
                Style("w:type=\"paragraph\" w:styleId=\"heading3\"") +
                Style("w:type=\"list\" w:styleId=\"Odd\"") +
                Style("w:type=\"character\" w:customStyle=\"maybe\" w:styleId=\"Strong\"") +
                Style("w:type=\"character\" w:styleId=\"DefaultParagraphFont\"") +
                Style("w:type=\"paragraph\" w:customStyle=\"off\" w:styleId=\"Normal\"") +
                Style("w:type=\"table\" w:styleId=\"TableGrid\""));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  // Eight definitions give eight records, so no default paragraph style is added here, unlike in
  // LongChainOfForwardReferences, where the part has no Normal.
  ASSERT_EQ(p.styleState().styles.size(), 8u);
  struct Case {
    const char* id;
    StyleType type;
    int32_t builtinId;
    bool handed;
  };
  // A builtinId of -1 means that no built-in number was given. Normal keeps its 0 because "off" is
  // read as not custom, while "maybe" on Strong is read as custom and costs it the number.
  const Case cases[] = {
      {"Heading1", StyleType::Paragraph, 1, true},   // no w:type: a paragraph style
      {"Heading2", StyleType::Paragraph, -1, true},  // custom
      {"heading3", StyleType::Paragraph, -1, true},  // case differs from the table
      {"Odd", StyleType::Other, 250, false},         // unknown w:type
      {"Strong", StyleType::Character, -1, true},    // a non-word counts as on
      {"DefaultParagraphFont", StyleType::Character, 65, false},
      {"Normal", StyleType::Paragraph, 0, true},
      {"TableGrid", StyleType::Table, 154, false},
  };
  for (const Case& c : cases) {
    const StyleRecord& style = p.StyleById(c.id);
    EXPECT_EQ(style.type, c.type) << c.id;
    // A style of an unknown type is checked for its type and its hand-over alone, so the 250 in
    // the Odd row is never compared.
    if (c.type != StyleType::Other) {
      EXPECT_EQ(style.builtinId, c.builtinId) << c.id;
    }
    EXPECT_EQ(style.handedToHost, c.handed) << c.id;
  }
  // Both are 1-based indexes: DefaultParagraphFont is the sixth definition above and Normal the
  // seventh.
  EXPECT_EQ(p.styleState().defaultParagraphFont, 6u);
  EXPECT_EQ(p.styleState().normalStyle, 7u);
}

TEST(StylesPartTest, BasesFollowTheTypeRuleAndForwardReferences) {
  // The order matters: Char is the fifth definition and Later the seventh. Fwd and OnChar name a
  // base that comes after them, so a base can be judged only once the whole list is known.
  const std::string styles = StylesXml(
      Style("w:type=\"paragraph\" w:styleId=\"Fwd\"", "<w:basedOn w:val=\"Later\"/>") +
      Style("w:type=\"paragraph\" w:styleId=\"OnChar\"", "<w:basedOn w:val=\"Char\"/>") +
      Style("w:type=\"paragraph\" w:styleId=\"Self\"", "<w:basedOn w:val=\"Self\"/>") +
      Style("w:type=\"paragraph\" w:styleId=\"Missing\"", "<w:basedOn w:val=\"Nowhere\"/>") +
      Style("w:type=\"character\" w:styleId=\"Char\"") +
      Style("w:type=\"numbering\" w:styleId=\"Num\"", "<w:basedOn w:val=\"Later\"/>") +
      Style("w:type=\"paragraph\" w:styleId=\"Later\"") +
      Style("w:type=\"character\" w:styleId=\"CharOnChar\"", "<w:basedOn w:val=\"Char\"/>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  struct Case {
    const char* id;
    uint32_t base;
    const WCHAR* basedOn;
  };
  // A base of 0 stands for none. OnChar and Num lose theirs because the named style has another
  // type, Self because it names itself, and Missing because the id does not exist; CharOnChar
  // keeps 5, a base of its own type.
  const Case cases[] = {
      {"Fwd", 7, WTEXT("Later")},       {"OnChar", 0, WTEXT("")}, {"Self", 0, WTEXT("")},
      {"Missing", 0, WTEXT("")},        {"Num", 0, WTEXT("")},    {"Later", 0, WTEXT("")},
      {"CharOnChar", 5, WTEXT("Char")},
  };
  for (const Case& c : cases) {
    const StyleRecord& style = p.StyleById(c.id);
    EXPECT_EQ(style.base, c.base) << c.id;
    // The name follows the index: where the base is dropped, basedOn is emptied too, so the two
    // never disagree in these cases.
    EXPECT_EQ(style.basedOn, c.basedOn) << c.id;
  }
}

TEST(StylesPartTest, CycleIsCutAndBothStylesCompile) {
  // Two separate cycles, one of two styles and one of three. The indexes are A 1, B 2, C 3, C2 4
  // and C3 5.
  const std::string styles =
      StylesXml(Style("w:styleId=\"A\"", "<w:basedOn w:val=\"B\"/><w:rPr><w:i/></w:rPr>") +
                Style("w:styleId=\"B\"", "<w:basedOn w:val=\"A\"/><w:rPr><w:b/></w:rPr>") +
                Style("w:styleId=\"C\"", "<w:basedOn w:val=\"C2\"/>") +
                Style("w:styleId=\"C2\"", "<w:basedOn w:val=\"C3\"/>") +
                Style("w:styleId=\"C3\"", "<w:basedOn w:val=\"C\"/>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  // A is reached first: B's base, which closes the cycle, is dropped.
  EXPECT_EQ(p.StyleById("A").base, 2u);
  // Only the link that closes the cycle goes, together with its name. A keeps B as its base, which
  // is why A below is bold without a w:b of its own.
  EXPECT_EQ(p.StyleById("B").base, 0u);
  EXPECT_TRUE(p.StyleById("B").basedOn.empty());
  EXPECT_TRUE(IsBold(p.StyleById("A").runProperties));
  // B's own bold counts once. Were A still merged into B, the toggle could turn it off again.
  EXPECT_TRUE(IsBold(p.StyleById("B").runProperties));
  EXPECT_NE(p.StyleById("A").runProperties.flags & kRunItalic, 0u);
  // The walk runs C, C2, C3 and would return to C, so C3 loses its base while the two links before
  // it stay.
  EXPECT_EQ(p.StyleById("C3").base, 0u);
  EXPECT_EQ(p.StyleById("C2").base, 5u);
  EXPECT_EQ(p.StyleById("C").base, 4u);
  // No record may keep its mark after the read, whether or not its chain held a cycle.
  for (const StyleRecord& style : p.styleState().styles) EXPECT_FALSE(style.chainMark);
}

// Three styles, Third on Second on First, First bold and Second bold or
// not, in every order of the part: bold toggles along the chain.
TEST(StylesPartTest, BoldChainInEveryPartOrder) {
  // With only First bold, the other two inherit it. With Second bold as well, the two settings
  // cancel: Second is not bold, and Third, which sets nothing, takes over that result.
  for (const bool second_bold : {false, true}) {
    std::array<std::string, 3> defs = {
        Style("w:styleId=\"First\"", "<w:rPr><w:b/></w:rPr>"),
        Style("w:styleId=\"Second\"", std::string("<w:basedOn w:val=\"First\"/>") +
                                          (second_bold ? "<w:rPr><w:b/></w:rPr>" : "")),
        Style("w:styleId=\"Third\"", "<w:basedOn w:val=\"Second\"/>"),
    };
    // The indexes must start in ascending order, since std::next_permutation stops after the last
    // ordering; from here the loop sees all six.
    std::array<int, 3> order = {0, 1, 2};
    do {
      const std::string styles = StylesXml(defs[order[0]] + defs[order[1]] + defs[order[2]]);
      StylesRead read(&styles);
      ASSERT_EQ(read.code, 0);
      const std::string label = std::to_string(order[0]) + std::to_string(order[1]) +
                                std::to_string(order[2]) + (second_bold ? " bold" : "");
      EXPECT_TRUE(IsBold(read.probe.StyleById("First").runProperties)) << label;
      EXPECT_EQ(IsBold(read.probe.StyleById("Second").runProperties), !second_bold) << label;
      EXPECT_EQ(IsBold(read.probe.StyleById("Third").runProperties), !second_bold) << label;
      // The mask tells that bold was set somewhere along the chain, not that it is on. It holds
      // the bold bit in both variants, even where the two settings cancel, and no other bit.
      EXPECT_EQ(read.probe.StyleById("Third").runDefinedMask, DefinedBit(DefinedRunProperty::Bold))
          << label;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// 10,000 styles, each based on the one after it in the part: every base is
// a forward reference, and the chain is merged without recursion.
TEST(StylesPartTest, LongChainOfForwardReferences) {
  // Large enough to make a merge that recursed once per link use a deep stack.
  constexpr int kCount = 10000;
  std::string content;
  for (int i = 0; i < kCount; ++i) {
    std::string children;
    if (i + 1 < kCount) children = "<w:basedOn w:val=\"S" + std::to_string(i + 1) + "\"/>";
    // Only the last style sets bold and only the last has no base. Nothing on the way toggles it,
    // so bold on the first style must have come through all 9,999 links.
    if (i + 1 == kCount) children = "<w:rPr><w:b/></w:rPr>";
    content += Style("w:styleId=\"S" + std::to_string(i) + "\"", children);
  }
  const std::string styles = StylesXml(content);
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  // The styles and the added default paragraph style.
  ASSERT_EQ(p.styleState().styles.size(), static_cast<size_t>(kCount) + 1);
  // Index 1 is S0 and index 2 is S1; S9999 has the index kCount.
  EXPECT_EQ(p.Style(1).base, 2u);
  EXPECT_TRUE(IsBold(p.Style(1).runProperties));
  EXPECT_TRUE(IsBold(p.Style(kCount / 2).runProperties));
  // S0 has no run properties of its own, so its list must equal that of the style at the end of
  // the chain.
  EXPECT_EQ(p.Style(1).rPrList, p.Style(kCount).rPrList);
}

TEST(StylesPartTest, TableStyleConditions) {
  // Three conditions: firstRow has an empty w:tcPr and a bold run, lastCol has a cell width, and
  // the third names no known condition, so its width must leave no trace in the masks below.
  const std::string styles = StylesXml(
      Style("w:type=\"table\" w:styleId=\"Grid\"",
            "<w:tblPr><w:tblInd w:w=\"100\" w:type=\"dxa\"/></w:tblPr>"
            "<w:tblStylePr w:type=\"firstRow\"><w:tcPr/><w:rPr><w:b/></w:rPr></w:tblStylePr>"
            "<w:tblStylePr w:type=\"lastCol\"><w:tcPr><w:tcW w:w=\"5\" w:type=\"dxa\"/></w:tcPr>"
            "</w:tblStylePr>"
            "<w:tblStylePr w:type=\"bogus\"><w:tcPr><w:tcW w:w=\"5\" w:type=\"dxa\"/></w:tcPr>"
            "</w:tblStylePr>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StyleRecord& grid = read.probe.StyleById("Grid");
  EXPECT_FALSE(grid.tblPrList.empty());
  // An empty w:tcPr yields an empty list, so the first row contributes run properties alone.
  EXPECT_TRUE(grid.ConditionalList(StylePropertyKind::TcPr, TableCondition::FirstRow).empty());
  EXPECT_FALSE(grid.ConditionalList(StylePropertyKind::RPr, TableCondition::FirstRow).empty());
  EXPECT_FALSE(grid.ConditionalList(StylePropertyKind::TcPr, TableCondition::LastCol).empty());
  // Each kind of property has its own mask. The 0x100 comes from the lastCol cell width and the
  // 0x800 from the firstRow bold; unionMask holds the first but not the second.
  EXPECT_EQ(grid.tcPrMask, 0x100u);
  EXPECT_EQ(grid.rPrMask, 0x800u);
  EXPECT_EQ(grid.unionMask, 0x100u);
  EXPECT_EQ(grid.tblPrMask | grid.trPrMask | grid.pPrMask, 0u);
  // -1 means that no condition is open once the part has been read.
  EXPECT_EQ(grid.currentCondition, -1);
}

TEST(StylesPartTest, LaterDefaultParagraphStyleWins) {
  // Two paragraph styles claim to be the default, with a character default between them that must
  // not affect the paragraph choice. Both "1" and "true" are accepted as on.
  const std::string styles =
      StylesXml(Style("w:type=\"paragraph\" w:default=\"1\" w:styleId=\"One\"") +
                Style("w:type=\"character\" w:default=\"1\" w:styleId=\"Chars\"") +
                Style("w:type=\"paragraph\" w:default=\"true\" w:styleId=\"Two\""));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(read.probe.styleState().defaultParagraphStyle, 3u);
  // Losing the role also clears the flag on the earlier record, so the flag and the index name the
  // same style.
  EXPECT_FALSE(read.probe.StyleById("One").defaultStyle);
  EXPECT_TRUE(read.probe.StyleById("Two").defaultStyle);
}

TEST(StylesPartTest, DocumentDefaultsReachStylesAndCurrentProperties) {
  // The defaults set a size, a theme font and an indent, while the style P overrides the size
  // alone. That shows which values are replaced and which pass through.
  const std::string styles = StylesXml(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"28\"/>"
      "<w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:ind w:left=\"360\"/></w:pPr></w:pPrDefault></w:docDefaults>" +
      Style("w:styleId=\"P\"", "<w:rPr><w:sz w:val=\"40\"/></w:rPr>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  const FormattingState& formatting = p.formattingState();
  EXPECT_EQ(formatting.runDefaults.size, 28);
  // The theme reference is resolved while the defaults are read: the font index is copied from the
  // theme slot and the reference is reset. StylesRead therefore reads the theme before the styles.
  EXPECT_EQ(formatting.runDefaults.themeFonts[kSlotAscii], kNoThemeFont);
  EXPECT_EQ(formatting.runDefaults.fonts[kSlotAscii], p.styleState().themeFonts[kThemeMinorHAnsi]);
  EXPECT_EQ(formatting.paragraphDefaults.leftIndent, 360);
  // P's own 40 replaces the default 28, while the indent of 360, which P does not mention, comes
  // from the defaults.
  EXPECT_EQ(p.StyleById("P").runProperties.size, 40);
  EXPECT_EQ(p.StyleById("P").paragraphProperties.leftIndent, 360);
  EXPECT_EQ(formatting.currentRun.size, 28);
  // Both flags belong to the time of reading and must be down again when ReadStyles returns.
  EXPECT_FALSE(p.styleState().styleSheetActive);
  EXPECT_FALSE(p.styleState().readingStyle);
}

TEST(StylesPartTest, LoadStylePropertiesTakesParagraphAndTableStylesOnly) {
  const std::string styles = StylesXml(
      Style("w:styleId=\"P\"", "<w:pPr><w:ind w:left=\"720\"/></w:pPr>") +
      Style("w:type=\"character\" w:styleId=\"C\"", "<w:rPr><w:sz w:val=\"50\"/></w:rPr>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  StylesProbe& p = read.probe;
  // The refused calls come first so that the check after them can show that the current paragraph
  // was left alone. Index 2 is a character style; 0 and one past the list name no style.
  EXPECT_FALSE(p.LoadStyleProperties(2));
  EXPECT_FALSE(p.LoadStyleProperties(0));
  EXPECT_FALSE(p.LoadStyleProperties(static_cast<uint32_t>(p.styleState().styles.size() + 1)));
  EXPECT_EQ(p.formattingState().currentParagraph.leftIndent, 0);
  EXPECT_TRUE(p.LoadStyleProperties(1));
  EXPECT_EQ(p.formattingState().currentParagraph.leftIndent, 720);
  // A failed lookup returns 0, which is never a valid index because styles count from 1.
  EXPECT_EQ(p.FindStyleByName(WTEXT("missing")), 0u);
  EXPECT_EQ(p.FindStyleByStyleId(WTEXT("C")), 2u);
}

// Without styles the host blocks carry no style sections; a styles part
// that cannot be extracted is skipped without an error.
TEST(StylesPartTest, NoStylesDropTheStyleSectionFlags) {
  // Both bits belong to the style sections: the cases without usable styles need both clear, and
  // the last case needs both set.
  constexpr uint16_t kStyleSections = 0x8 | 0x10;
  const std::string styles = StylesXml(Style("w:styleId=\"P\""));
  {
    StylesRead read(nullptr);
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.probe.builderState().blockFlags & kStyleSections, 0);
    EXPECT_EQ(read.probe.builderState().documentRecord.style_count(), 0);
  }
  {
    // The part is in the archive, but no content type override declares it, so it is not taken as
    // the styles part.
    StylesRead read(&styles, 1510, /*declared=*/false);
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.probe.builderState().blockFlags & kStyleSections, 0);
  }
  {
    ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument()
                                  .AddOverride("/word/styles.xml", package_text::kStylesType)
                                  .Set("word/styles.xml", styles)
                                  .Recipe();
    // Damages the bytes of this one entry, so the package still opens and still declares the part,
    // and only its extraction fails. StylesRead builds its own package and cannot do this, hence
    // the reading steps by hand.
    for (ZipEntryRecipe& entry : recipe.entries) {
      if (entry.name == "word/styles.xml") entry.data = Bytes{0xFF, 0xFF, 0xFF, 0xFF};
    }
    const Bytes bytes = BuildZip(recipe);
    HGLOBAL block = BytesToGlobal(bytes);
    {
      // The probe lives in an inner scope so that it is destroyed before the block it was given is
      // freed.
      StylesProbe probe(block);
      EXPECT_EQ(CodeOf([&] {
                  probe.OpenDocument();
                  probe.ReadFontTable();
                  probe.ReadStyles();
                }),
                0);
      EXPECT_TRUE(probe.styleState().styles.empty());
      EXPECT_EQ(probe.builderState().blockFlags & kStyleSections, 0);
    }
    GlobalFree(block);
  }
  {
    // The counterpart with a readable, declared part: it proves that the flags checked above can
    // be set at all.
    StylesRead read(&styles);
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.probe.builderState().blockFlags & kStyleSections, kStyleSections);
  }
}

TEST(StylesPartTest, MalformedStylesPartEndsWith2) {
  // Neither w:style nor the root is closed, so the text ends inside an element; a part that is
  // found but malformed is an error, unlike one that cannot be extracted.
  const std::string styles = "<w:styles xmlns:w=\"x\"><w:style>";
  StylesRead read(&styles);
  EXPECT_EQ(read.code, 2);
}

}  // namespace

/*
 * Checks the static name tables that turn words into numbers: that they are sorted strictly by
 * UTF-16 unit, that the searches find exactly the listed words, and that sampled records hold the
 * right values. In plain name tables the search result is the position of the word, so an inserted
 * name shifts the numbers after it; record tables carry values beside the name. Names kept in
 * another order are reached through an array of positions. The tests only read the tables and do
 * not depend on one another.
 */
#include "runtime/tables/value_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// The names of a table in table order, through a projection.
template <typename Records, typename Projection = RecordName>
std::vector<const WCHAR*> NamesOf(const Records& records, Projection name_of = {}) {
  // Holds the tables' own pointers rather than copies, so the records must outlive the result.
  std::vector<const WCHAR*> names;
  for (const auto& record : records) names.push_back(name_of(record));
  return names;
}

// Brings tables that are bare arrays of names into the same vector form as NamesOf, so that one
// loop can check both sorts.
std::vector<const WCHAR*> Plain(std::span<const WCHAR* const> names) {
  return std::vector<const WCHAR*>(names.begin(), names.end());
}

// One searched table with its expected count beside it, so that an entry added or lost by accident
// shows up.
struct TableCase {
  const char* what;
  std::vector<const WCHAR*> names;  // in search order
  size_t count;
};

// Every searched table: its number of entries, none empty, in strictly
// ascending UTF-16 code-unit order (WCHAR compares unsigned).
TEST(SortedTables, EveryTableHasItsCountAndStrictOrder) {
  // kTextInputKindNames is stored by kind number, not by name, so its names are gathered here
  // through kTextInputKindOrder before their order is checked.
  std::vector<const WCHAR*> text_input_kinds;
  for (int32_t position : kTextInputKindOrder) {
    ASSERT_GE(position, 0);
    ASSERT_LT(position, static_cast<int32_t>(kTextInputKindCount));
    text_input_kinds.push_back(kTextInputKindNames[position]);
  }
  // The content types contribute only their first kContentTypeCount names. Counts given as plain
  // numbers must be changed along with their table.
  const TableCase tables[] = {
      {"elements", Plain(kElementNames), kElementNameCount},
      {"attributes", Plain(kAttributeNames), kAttributeNameCount},
      {"namespaces", NamesOf(kNamespaceTable), kNamespaceCount},
      {"namespace prefixes", Plain(kNamespacePrefixes), kNamespacePrefixCount},
      {"content types", Plain(std::span(kContentTypeNames).first<kContentTypeCount>()),
       kContentTypeCount},
      {"relationship types", Plain(kRelationshipTypeNames), kRelationshipTypeCount},
      {"on/off", Plain(kOnOffNames), 6},
      {"VML true/false", Plain(kVmlTrueFalseNames), 4},
      {"justification", Plain(kJustificationNames), 10},
      {"line-spacing rule", Plain(kLineSpacingRuleNames), 3},
      {"row height rule", Plain(kRowHeightRuleNames), 3},
      {"tab stop kind", Plain(kTabStopKindNames), 7},
      {"font hint", Plain(kFontHintNames), 3},
      {"theme font", Plain(kThemeFontNames), 8},
      {"theme colour", Plain(kThemeColorNames), 17},
      {"colour scheme mapping", Plain(kColorSchemeMappingNames), 12},
      {"underline", Plain(kUnderlineNames), 18},
      {"vertical text position", Plain(kVerticalTextPositionNames), 3},
      {"shading pattern", Plain(kShadingPatternNames), 38},
      {"border style", Plain(kBorderStyleNames), 191},
      {"break kind", Plain(kBreakKindNames), 3},
      {"field character kind", Plain(kFieldCharKindNames), 3},
      {"help text kind", Plain(kHelpTextKindNames), 2},
      {"font family", Plain(kFontFamilyNames), 6},
      {"font pitch", Plain(kFontPitchNames), 3},
      {"frame anchor", Plain(kFrameAnchorNames), 3},
      {"frame horizontal alignment", Plain(kFrameHorizontalAlignmentNames), 5},
      {"header and footer kind", Plain(kHeaderFooterKindNames), 3},
      {"section start", Plain(kSectionStartNames), 5},
      {"page orientation", Plain(kPageOrientationNames), 2},
      {"number format", Plain(kNumberFormatNames), 8},
      {"level suffix", Plain(kLevelSuffixNames), 3},
      {"list kind", Plain(kListKindNames), 3},
      {"style kind", Plain(kStyleKindNames), 4},
      {"table style condition", Plain(kTableStyleConditionNames), 13},
      {"table layout", Plain(kTableLayoutNames), 2},
      {"width unit", Plain(kWidthUnitNames), 4},
      {"cell merge", Plain(kCellMergeNames), 2},
      {"cell vertical alignment", Plain(kCellVerticalAlignmentNames), 4},
      {"target mode", Plain(kTargetModeNames), 2},
      {"drawing horizontal alignment", Plain(kDrawingHorizontalAlignmentNames), 5},
      {"drawing vertical alignment", Plain(kDrawingVerticalAlignmentNames), 5},
      {"drawing horizontal base", Plain(kDrawingHorizontalBaseNames), 8},
      {"drawing vertical base", Plain(kDrawingVerticalBaseNames), 8},
      {"wrap text side", Plain(kWrapTextSideNames), 4},
      {"length unit", Plain(kLengthUnitNames), 9},
      {"VML style property", Plain(kVmlStylePropertyNames), 20},
      {"VML style value", Plain(kVmlStyleValueNames), 21},
      {"VML border type", Plain(kVmlBorderTypeNames), 27},
      {"VML wrap type", Plain(kVmlWrapTypeNames), 5},
      {"VML group edit", Plain(kVmlGroupEditNames), 7},
      {"VML inset mode", Plain(kVmlInsetModeNames), 2},
      {"object draw aspect", Plain(kObjectDrawAspectNames), 2},
      {"object kind", Plain(kObjectKindNames), 2},
      {"highlight colours", NamesOf(kHighlightColors), 17},
      {"preset colours", NamesOf(kPresetColors), 140},
      {"system colours", NamesOf(kSystemColors), 30},
      {"built-in styles", NamesOf(kBuiltinStyles), 247},
      {"XML entities", NamesOf(kXmlEntities), 6},
      {"picture extensions", NamesOf(kPictureExtensions), 9},
      {"page-number format words", NamesOf(kPageNumberFormatNames), 15},
      {"format switch aliases", NamesOf(kFormatSwitchAliases), 31},
      {"text-input kinds (through the order)", text_input_kinds, 6},
  };
  for (const TableCase& table : tables) {
    SCOPED_TRACE(table.what);
    // A failed ASSERT leaves the whole test, so the tables after this one go unchecked in that
    // run.
    ASSERT_EQ(table.names.size(), table.count);
    for (size_t i = 0; i < table.names.size(); ++i) {
      // Null is ruled out before the next line reads the first unit.
      ASSERT_NE(table.names[i], nullptr) << i;
      ASSERT_NE(table.names[i][0], 0) << i;
      if (i > 0) {
        // Less-than, rather than less-or-equal, also rules out duplicates, of which a search could
        // return only one.
        EXPECT_LT(WideStringView(table.names[i - 1]), WideStringView(table.names[i]))
            << "entry " << i;
      }
    }
    // Each entry is found at its own position, and only the exact key finds it.
    for (size_t i = 0; i < table.names.size(); ++i) {
      // An owned copy, because the second lookup appends a unit to it.
      const WideString key(table.names[i]);
      EXPECT_EQ(FindName(key.c_str(), table.names), static_cast<int32_t>(i)) << i;
      // U+0001 is the smallest unit after NUL, so the longer key sorts directly behind its entry.
      // A search that compared only as far as the stored name reaches would wrongly return i.
      EXPECT_EQ(FindName((key + WTEXT("\x01")).c_str(), table.names), -1) << i;
    }
  }
}

// --- Spot checks of values --------------------------------------------------

struct ValueCase {
  const char* what;
  // The search has already run when the case is built; -1 stands for a word not found.
  int32_t found;
  int32_t expected;
};

// Searches `records` and reads one value of the hit. `field` gets only the position and looks into
// the global table itself, so it has to name the same table as `records`. A plain function pointer
// is enough because the lambdas passed in capture nothing.
template <typename Records>
int32_t Value(const WCHAR* key, const Records& records, int32_t (*field)(int32_t)) {
  const int32_t at = FindNameStrided(key, records);
  // A miss must not reach `field`, which would index its table with -1.
  return at < 0 ? -1 : field(at);
}

TEST(ValueTables, SpotChecks) {
  // Positions follow UTF-16 order, not numeric order: "pct5" is 16, behind "pct45" at 15, because
  // '5' is greater than '4'. Where the last name of a table is sampled, the number is the count
  // less one, as with "zigZagStitch" at 190 of 191. For text-input kinds the result is the kind
  // number and not the sorted place: "calculated" sorts before "currentTime" but gives 5 against
  // 4. Differently cased words such as "Both" give -1.
  const ValueCase cases[] = {
      {"thaiDistribute", FindName(WTEXT("thaiDistribute"), kJustificationNames), 9},
      {"both", FindName(WTEXT("both"), kJustificationNames), 0},
      {"Both", FindName(WTEXT("Both"), kJustificationNames), -1},
      {"border nil", FindName(WTEXT("nil"), kBorderStyleNames), 106},
      {"border none", FindName(WTEXT("none"), kBorderStyleNames), 107},
      {"border single", FindName(WTEXT("single"), kBorderStyleNames), 139},
      {"border apples", FindName(WTEXT("apples"), kBorderStyleNames), 0},
      {"border zigZagStitch", FindName(WTEXT("zigZagStitch"), kBorderStyleNames), 190},
      {"pct10", FindName(WTEXT("pct10"), kShadingPatternNames), 6},
      {"pct12", FindName(WTEXT("pct12"), kShadingPatternNames), 7},
      {"pct15", FindName(WTEXT("pct15"), kShadingPatternNames), 8},
      {"pct45", FindName(WTEXT("pct45"), kShadingPatternNames), 15},
      {"pct5", FindName(WTEXT("pct5"), kShadingPatternNames), 16},
      {"on/off true", FindName(WTEXT("true"), kOnOffNames), 5},
      {"length unit px", FindName(WTEXT("px"), kLengthUnitNames), 8},
      {"length unit %", FindName(WTEXT("%"), kLengthUnitNames), 0},
      {"header kind first", FindName(WTEXT("first"), kHeaderFooterKindNames), 2},
      {"nbsp",
       Value(WTEXT("nbsp"), kXmlEntities, [](int32_t i) { return int32_t{kXmlEntities[i].value}; }),
       160},
      {"amp",
       Value(WTEXT("amp"), kXmlEntities, [](int32_t i) { return int32_t{kXmlEntities[i].value}; }),
       38},
      {"NBSP", FindNameStrided(WTEXT("NBSP"), kXmlEntities), -1},
      {"jpeg content type",
       Value(WTEXT("jpeg"), kPictureExtensions,
             [](int32_t i) { return kPictureExtensions[i].contentType; }),
       38},
      {"JPEG", FindNameStrided(WTEXT("JPEG"), kPictureExtensions), -1},
      {"currentTime",
       FindNameIndexed(WTEXT("currentTime"), kTextInputKindNames, kTextInputKindOrder), 4},
      {"calculated", FindNameIndexed(WTEXT("calculated"), kTextInputKindNames, kTextInputKindOrder),
       5},
      {"regular", FindNameIndexed(WTEXT("regular"), kTextInputKindNames, kTextInputKindOrder), 0},
      {"unknown kind", FindNameIndexed(WTEXT("unknown"), kTextInputKindNames, kTextInputKindOrder),
       -1},
      {"Normal",
       Value(WTEXT("Normal"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       0},
      {"DefaultParagraphFont",
       Value(WTEXT("DefaultParagraphFont"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       65},
      {"NoSpacing",
       Value(WTEXT("NoSpacing"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       157},
      {"Revision",
       Value(WTEXT("Revision"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       178},
      {"LightShading-Accent2",
       Value(WTEXT("LightShading-Accent2"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       190},
      {"ColorfulGrid-Accent6",
       Value(WTEXT("ColorfulGrid-Accent6"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       259},
      {"TOCHeading",
       Value(WTEXT("TOCHeading"), kBuiltinStyles,
             [](int32_t i) { return kBuiltinStyles[i].builtinId; }),
       266},
      {"heading1", FindNameStrided(WTEXT("heading1"), kBuiltinStyles), -1},
      {"windowText",
       Value(WTEXT("windowText"), kSystemColors,
             [](int32_t i) { return kSystemColors[i].systemIndex; }),
       8},
      {"3dDkShadow",
       Value(WTEXT("3dDkShadow"), kSystemColors,
             [](int32_t i) { return kSystemColors[i].systemIndex; }),
       21},
      {"römisch",
       Value(WTEXT("römisch"), kPageNumberFormatNames,
             [](int32_t i) { return kPageNumberFormatNames[i].format; }),
       2},
      {"aLPHABETISCH",
       Value(WTEXT("aLPHABETISCH"), kPageNumberFormatNames,
             [](int32_t i) { return kPageNumberFormatNames[i].format; }),
       4},
      {"ROMISCH", FindNameStrided(WTEXT("ROMISCH"), kPageNumberFormatNames), -1},
      {"arabic", FindNameStrided(WTEXT("arabic"), kPageNumberFormatNames), -1},
      {"GROßSCHRIFT",
       Value(WTEXT("GROßSCHRIFT"), kFormatSwitchAliases,
             [](int32_t i) { return kFormatSwitchAliases[i].formatSwitch; }),
       47},
      {"MINÚS",
       Value(WTEXT("MINÚS"), kFormatSwitchAliases,
             [](int32_t i) { return kFormatSwitchAliases[i].formatSwitch; }),
       38},
      {"WÄHRUNGSTEXT",
       Value(WTEXT("WÄHRUNGSTEXT"), kFormatSwitchAliases,
             [](int32_t i) { return kFormatSwitchAliases[i].formatSwitch; }),
       20},
      {"GROSSSCHRIFT", FindNameStrided(WTEXT("GROSSSCHRIFT"), kFormatSwitchAliases), -1},
  };
  // EXPECT rather than ASSERT, so one run lists every wrong value.
  for (const ValueCase& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

// The non-ASCII words are stored as single UTF-16 units.
TEST(ValueTables, NonAsciiWordsAreUtf16) {
  // The escape spells the letter without relying on the encoding of the source file.
  const int32_t at = FindNameStrided(WTEXT("R\u00D6MISCH"), kPageNumberFormatNames);
  ASSERT_EQ(at, 8);
  // Seven letters, seven units; as UTF-8 bytes the word would take eight.
  EXPECT_EQ(WideStringView(kPageNumberFormatNames[at].name).size(), 7u);
  // The sharp s is a single unit too. The spelling that writes it as SS is a different key, which
  // the spot checks expect not to be found.
  EXPECT_EQ(FindNameStrided(WTEXT("GRO\u00DFSCHRIFT"), kFormatSwitchAliases), 14);
}

TEST(ValueTables, ColorValues) {
  struct Case {
    // A span lets cases from two arrays of different length share one type.
    std::span<const ColorRecord> table;
    const WCHAR* name;
    // Blue is the high byte and red the low one, 0xBBGGRR: red is 0x0000FF and blue 0xFF0000.
    uint32_t color;
  };
  // The "none" highlight differs from black only in its top byte, 0xFF against 0x00, so that byte
  // has to take part in the comparison. aliceBlue, with red 0xF0, green 0xF8 and blue 0xFF, reads
  // 0xFFF8F0.
  const Case cases[] = {
      {kHighlightColors, WTEXT("none"), 0xFF000000},
      {kHighlightColors, WTEXT("red"), 0x0000FF},
      {kHighlightColors, WTEXT("blue"), 0xFF0000},
      {kHighlightColors, WTEXT("darkYellow"), 0x008080},
      // The 16 basic colours that VML colours accept, and a few others.
      {kPresetColors, WTEXT("aqua"), 0xFFFF00},
      {kPresetColors, WTEXT("black"), 0x000000},
      {kPresetColors, WTEXT("blue"), 0xFF0000},
      {kPresetColors, WTEXT("fuchsia"), 0xFF00FF},
      {kPresetColors, WTEXT("gray"), 0x808080},
      {kPresetColors, WTEXT("green"), 0x008000},
      {kPresetColors, WTEXT("lime"), 0x00FF00},
      {kPresetColors, WTEXT("maroon"), 0x000080},
      {kPresetColors, WTEXT("navy"), 0x800000},
      {kPresetColors, WTEXT("olive"), 0x008080},
      {kPresetColors, WTEXT("purple"), 0x800080},
      {kPresetColors, WTEXT("red"), 0x0000FF},
      {kPresetColors, WTEXT("silver"), 0xC0C0C0},
      {kPresetColors, WTEXT("teal"), 0x808000},
      {kPresetColors, WTEXT("white"), 0xFFFFFF},
      {kPresetColors, WTEXT("yellow"), 0x00FFFF},
      {kPresetColors, WTEXT("aliceBlue"), 0xFFF8F0},
      {kPresetColors, WTEXT("dkBlue"), 0x8B0000},
      {kPresetColors, WTEXT("ltGray"), 0xD3D3D3},
      {kPresetColors, WTEXT("medOrchid"), 0xD355BA},
      {kPresetColors, WTEXT("yellowGreen"), 0x32CD9A},
  };
  for (const Case& c : cases) {
    const int32_t at = FindNameStrided(c.name, c.table);
    ASSERT_GE(at, 0) << WideStringView(c.name).size();
    EXPECT_EQ(c.table[at].color, c.color) << at;
  }
  // The table lists the short form "dkBlue", and the long one is no alias for it. Likewise "gray"
  // is found but "grey" is not.
  EXPECT_EQ(FindNameStrided(WTEXT("darkBlue"), kPresetColors), -1);
  EXPECT_EQ(FindNameStrided(WTEXT("grey"), kPresetColors), -1);
  EXPECT_EQ(kPresetColors[0].color, 0xFFF8F0u);
}

// The built-in style numbers are 0 to 157 and 178 to 266, each once.
TEST(ValueTables, BuiltinStyleNumbersEachOnce) {
  std::set<int32_t> ids;
  for (const BuiltinStyleRecord& style : kBuiltinStyles) {
    // insert reports false for a number already present, which catches a duplicate that the set
    // comparison at the end would swallow.
    EXPECT_TRUE(ids.insert(style.builtinId).second) << style.builtinId;
  }
  // The 158 numbers from 0 to 157 and the 89 from 178 to 266 make 247, the count expected of the
  // built-in styles table.
  std::set<int32_t> expected;
  for (int32_t id = 0; id <= 157; ++id) expected.insert(id);
  for (int32_t id = 178; id <= 266; ++id) expected.insert(id);
  // Comparing whole sets catches a missing number as well as one in the gap from 158 to 177.
  EXPECT_EQ(ids, expected);
}

// The colour-scheme mapping words are the theme colour names without
// "background1", "background2", "none", "text1" and "text2": mapping 0 to 5
// are theme colours 0 to 5, mapping 6 to 11 theme colours 8 to 13.
TEST(ValueTables, ColorSchemeMappingWordsAreThemeColors) {
  for (size_t i = 0; i < kColorSchemeMappingNameCount; ++i) {
    // Steps over the two background names at positions 6 and 7: i = 5 stays 5, i = 6 becomes 8 and
    // i = 11 becomes 13, so "none" and the two text names behind 13 are not reached.
    const size_t theme = i < 6 ? i : i + 2;
    EXPECT_EQ(WideStringView(kColorSchemeMappingNames[i]), kThemeColorNames[theme]) << i;
  }
}

TEST(ValueTables, PictureExtensions) {
  // The content type is given as text, though the record stores a position in kContentTypeNames. A
  // null replacement means that the record names no other extension.
  struct Case {
    const WCHAR* extension;
    const WCHAR* replacement;
    const WCHAR* contentType;
  };
  // The nine cases cover the whole table. "jpeg" and "tiff" are the two with a replacement, and
  // each shares its content type with the extension that replaces it.
  const Case cases[] = {
      {WTEXT("bmp"), nullptr, WTEXT("image/x-bmp")},
      {WTEXT("emf"), nullptr, WTEXT("image/x-emf")},
      {WTEXT("gif"), nullptr, WTEXT("image/gif")},
      {WTEXT("jpeg"), WTEXT("jpg"), WTEXT("image/jpeg")},
      {WTEXT("jpg"), nullptr, WTEXT("image/jpeg")},
      {WTEXT("png"), nullptr, WTEXT("image/png")},
      {WTEXT("tif"), nullptr, WTEXT("image/tiff")},
      {WTEXT("tiff"), WTEXT("tif"), WTEXT("image/tiff")},
      {WTEXT("wmf"), nullptr, WTEXT("image/x-wmf")},
  };
  for (const Case& c : cases) {
    const int32_t at = FindNameStrided(c.extension, kPictureExtensions);
    ASSERT_GE(at, 0);
    const PictureExtensionRecord& record = kPictureExtensions[at];
    // Null is handled apart, because a string view cannot be built from a null pointer.
    if (c.replacement == nullptr) {
      EXPECT_EQ(record.replacement, nullptr) << at;
    } else {
      ASSERT_NE(record.replacement, nullptr) << at;
      EXPECT_EQ(WideStringView(record.replacement), c.replacement) << at;
    }
    // The position is checked against both ends before it indexes the type names.
    ASSERT_GE(record.contentType, 0);
    ASSERT_LT(record.contentType, static_cast<ContentTypeId>(kContentTypeCount));
    EXPECT_EQ(WideStringView(kContentTypeNames[record.contentType]), c.contentType) << at;
  }
}

}  // namespace

// Property token capture: the token vectors that captured w:pPr, w:rPr,
// w:tblPr, w:trPr and w:tcPr elements leave, number for number (keys are
// the positions in the element and attribute name tables).
#include "import/formatting/property_tokens.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"

namespace {

// Starts with a space because Capture joins it directly to the name of the root. Without the
// declaration the w prefix would be undefined in the test text.
const std::string kW = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

class CaptureProbe : public ImportProbe {
 public:
  // Done in the constructor, so the capture objects exist before Capture can parse anything.
  CaptureProbe() { CreateCaptureObjects(); }

  // The root element is the captured one; its name picks the handler.
  void OnRoot() {
    ElementHandler child = nullptr;
    switch (m_xmlState.context->elementId) {
      case kElementPPr:
        child = &CaptureProbe::OnCapturedPPrChild;
        break;
      case kElementRPr:
        child = &CaptureProbe::OnCapturedRPrChild;
        break;
      case kElementTblPr:
        child = &CaptureProbe::OnCapturedTblPrChild;
        break;
      case kElementTrPr:
        child = &CaptureProbe::OnCapturedTrPrChild;
        break;
      case kElementTcPr:
        child = &CaptureProbe::OnCapturedTcPrChild;
        break;
      default:
        return;
    }
    // The two handlers drive a capture: `child` is called for the elements inside the root, and
    // OnEnd when the root ends. A root without a case above returns first, so no capture starts
    // for it.
    BeginPropertyCapture(child, AsHandler(&CaptureProbe::OnEnd));
  }
  // Copied at the end of the captured element, because the next capture starts the shared vector
  // from empty again.
  void OnEnd() { captured = m_formattingState.capturedTokens; }

  // Captures `children` inside the element `root`.
  PropertyTokenStream Capture(const std::string& root, const std::string& children) {
    // A mark that no capture leaves: if OnEnd does not run, the test sees -99 and not an empty
    // vector, which is the correct result of several cases.
    captured = {-99};
    ParseText("<w:" + root + kW + ">" + children + "</w:" + root + ">",
              AsHandler(&CaptureProbe::OnRoot));
    return captured;
  }

  PropertyTokenStream captured;
};

// Expected numbers for border styles and shading patterns are looked up in the name tables, so
// those cases need no hard-coded position.
int32_t Index(const WCHAR* word, std::span<const WCHAR* const> names) {
  return FindName(word, names);
}

// 0xFF000000 is too large for an int32, and tokens are int32, so the automatic colour stands in a
// stream as the negative number -16777216.
constexpr int32_t kAuto = static_cast<int32_t>(0xFF000000u);

struct CaptureCase {
  // The lambda at the end of the case list makes this the suffix of the test name, so it has to be
  // unique and may hold no spaces or punctuation.
  const char* name;
  const char* root;
  std::string children;
  PropertyTokenStream expected;
};

class PropertyCaptureTest : public testing::TestWithParam<CaptureCase> {};

// Each case gets a new probe, so no tokens or fonts of another case can reach its result.
TEST_P(PropertyCaptureTest, LeavesTheTokenVector) {
  CaptureProbe probe;
  EXPECT_EQ(probe.Capture(GetParam().root, GetParam().children), GetParam().expected);
}

const int32_t kSingle = Index(WTEXT("single"), kBorderStyleNames);
const int32_t kDouble = Index(WTEXT("double"), kBorderStyleNames);

// A simple element leaves key and value, a group leaves its key, pairs in attribute order and -1.
// In the colour group 65 opens w:color, 232 is w:val with FF0000 turned to 0x0000FF (red is the
// low byte), 214 is the theme colour with index 1, 219 the tint with -1 for the unreadable 9x, 218
// the shade 0xBF, and the last -1 closes. Border space is read in points and stored in twips, so 1
// becomes 20, and 200000000 is held at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyCaptureTest,
    testing::Values(
        // Run properties.
        CaptureCase{"SizeZeroOrWithoutValLeavesNothing",
                    "rPr",
                    "<w:sz w:val=\"0\"/><w:sz/><w:szCs w:val=\"0\"/>",
                    {}},
        CaptureCase{"SizeIsAPlainInt",
                    "rPr",
                    "<w:sz w:val=\"24\"/><w:szCs w:val=\"99999999999\"/>",
                    {284, 24, 285, -1}},
        CaptureCase{"PositionWithoutValIsZero",
                    "rPr",
                    "<w:position/><w:position w:val=\"-6\"/>",
                    {228, 0, 228, -6}},
        CaptureCase{"LangLeavesNothing", "rPr", "<w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>", {}},
        CaptureCase{"OnOffWordsAndNonWords",
                    "rPr",
                    "<w:b/><w:b w:val=\"0\"/><w:i w:val=\"none\"/><w:vanish w:val=\"false\"/>"
                    "<w:caps w:val=\"on\"/>",
                    {29, 1, 29, 0, 149, 1, 327, 0, 55, 1}},
        CaptureCase{"ColourGroupInAttributeOrder",
                    "rPr",
                    "<w:color w:val=\"FF0000\" w:themeColor=\"accent2\" w:themeTint=\"9x\""
                    " w:themeShade=\"BF\"/>",
                    {65, 232, 0x0000FF, 214, 1, 219, -1, 218, 0xBF, -1}},
        CaptureCase{"ColourAutoAndUnreadable",
                    "rPr",
                    "<w:color w:val=\"auto\"/><w:color w:val=\"xyz\"/><w:color/>",
                    {65, 232, kAuto, -1, 65, 232, kAuto, -1, 65, -1}},
        CaptureCase{"Highlight",
                    "rPr",
                    "<w:highlight w:val=\"yellow\"/><w:highlight/><w:highlight w:val=\"x\"/>"
                    "<w:highlight w:val=\"none\"/>",
                    {141, 0x00FFFF, 141, kAuto, 141, kAuto, 141, kAuto}},
        CaptureCase{"UnderlineKeepsOnlyVal",
                    "rPr",
                    "<w:u w:val=\"double\" w:color=\"FF0000\"/><w:u w:val=\"squiggle\"/><w:u/>",
                    {324, 10, 324, -1, 324, -1}},
        CaptureCase{"VertAlignOnlyWithVal",
                    "rPr",
                    "<w:vertAlign/><w:vertAlign w:val=\"superscript\"/>",
                    {328, 2}},
        CaptureCase{"ShadingWithUnlistedAttributesOnlyLeavesNothing",
                    "rPr",
                    "<w:b/><w:shd w:w=\"1\" w:space=\"2\"/>",
                    {29, 1}},
        CaptureCase{"ShadingGroup",
                    "rPr",
                    "<w:shd w:val=\"pct50\" w:color=\"auto\" w:fill=\"00FF00\""
                    " w:themeFill=\"bogus\" w:themeFillShade=\"80\"/>",
                    {259, 232, Index(WTEXT("pct50"), kShadingPatternNames), 65, kAuto, 106,
                     0x00FF00, 215, -1, 216, 0x80, -1}},
        CaptureCase{"FontHintOnlyWhenKnownThemesAsIndexes",
                    "rPr",
                    "<w:rFonts w:hint=\"bogus\" w:cstheme=\"minorBidi\" w:eastAsiaTheme=\"x\""
                    "/><w:rFonts w:hint=\"eastAsia\"/>",
                    {236, 77, 5, 97, -1, -1, 236, 132, 2, -1}},
        // Paragraph properties.
        CaptureCase{
            "BorderGroupWithTopAndBottom",
            "pPr",
            "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"1\"/>"
            "<w:start w:val=\"single\"/>"
            "<w:bottom w:sz=\"6\" w:val=\"double\"><w:x/></w:bottom></w:pBdr>",
            {211, 317, 232, kSingle, 204, 4, 194, 20, -1, 48, 204, 6, 232, kDouble, -1, -1}},
        CaptureCase{"BorderSpaceIsClampedTwips",
                    "pPr",
                    "<w:pBdr><w:bar w:space=\"200000000\" w:val=\"bogus\"/>"
                    "<w:between w:space=\"-200000000\"/></w:pBdr>",
                    {211, 32, 194, INT_MAX, 232, -1, -1, 34, 194, INT_MIN, -1, -1}},
        CaptureCase{
            "PartialNumPr", "pPr", "<w:numPr><w:ilvl w:val=\"2\"/><w:numId/></w:numPr>", {151, 2}},
        CaptureCase{"TwoTabsInDocumentOrder",
                    "pPr",
                    "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/>"
                    "<w:tab w:pos=\"1440\" w:val=\"bogus\"/><w:x/></w:tabs>",
                    {287, 232, 4, 176, 720, -1, 287, 176, 1440, 232, -1, -1}},
        CaptureCase{"IndentationGroup",
                    "pPr",
                    "<w:ind w:left=\"720\" w:start=\"5\" w:hanging=\"360\""
                    " w:firstLine=\"99999999999\" w:right=\"99999999999\"/>",
                    {154, 151, 720, 129, 360, 109, -1, 187, INT_MAX, -1}},
        CaptureCase{"SpacingGroup",
                    "pPr",
                    "<w:spacing w:before=\"10\" w:beforeAutospacing=\"off\""
                    " w:afterAutospacing=\"maybe\" w:lineRule=\"exact\" w:line=\"99999999999\""
                    " w:afterLines=\"50\" w:after=\"x\"/>",
                    {268, 38, 10, 39, 0, 26, 1, 156, 2, 155, INT_MAX, 27, 50, 25, 0, -1}},
        CaptureCase{"FlagsAndJustification",
                    "pPr",
                    "<w:jc/><w:jc w:val=\"center\"/><w:jc w:val=\"start\"/><w:keepNext/>"
                    "<w:widowControl w:val=\"0\"/><w:contextualSpacing/><w:pStyle w:val=\"a\"/>",
                    {163, 1, 163, -1, 165, 1, 331, 0, 71, 1}},
        // Table, row and cell properties.
        CaptureCase{"TableProperties",
                    "tblPr",
                    "<w:tblLook w:val=\"04A0\"/><w:tblLook w:val=\"4A\"/><w:tblLook/>"
                    "<w:tblStyleRowBandSize w:val=\"0\"/><w:tblStyleColBandSize w:val=\"2\"/>"
                    "<w:tblLayout w:type=\"fixed\"/><w:tblLayout/>"
                    "<w:tblW w:w=\"5000\" w:type=\"pct\"/>",
                    {295, 0x04A0, 295, 0, 299, 2, 294, 1, 302, 233, 5000, 223, 3, -1}},
        CaptureCase{"TableCellMarginsSkipOtherSides",
                    "tblPr",
                    "<w:tblCellMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:start w:w=\"1\"/>"
                    "<w:insideH w:w=\"1\"/></w:tblCellMar>",
                    {291, 317, 233, 10, 223, 1, -1, -1}},
        CaptureCase{"RowHeight",
                    "trPr",
                    "<w:trHeight w:hRule=\"exact\" w:val=\"300\"/><w:gridBefore w:val=\"1\"/>"
                    "<w:cantSplit/>",
                    {320, 128, 2, 232, 300, -1, 133, 1, 54, 1}},
        CaptureCase{"CellWidthIsGroup307",
                    "tcPr",
                    "<w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:vMerge/><w:vMerge w:val=\"restart\"/>"
                    "<w:gridSpan w:val=\"3\"/>",
                    {307, 233, 2000, 223, 1, -1, 326, 1, 135, 3}},
        CaptureCase{"CellBordersTakeInsideSides",
                    "tcPr",
                    "<w:tcBorders><w:insideV w:val=\"nil\"/></w:tcBorders>",
                    {304, 158, 232, 106, -1, -1}}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST(PropertyCaptureTest, FontFacesBecomeRegistryIndexes) {
  CaptureProbe probe;
  const PropertyTokenStream tokens = probe.Capture(
      "rPr", "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:ascii=\"Arial\" w:cs=\"Arial\"/>");
  // Asked after the capture, so this finds the entry the capture made. The vector expects the same
  // index for both attributes: a face named twice gets one entry.
  const int32_t arial = probe.FindOrAddFont(WTEXT("Arial"));
  EXPECT_EQ(tokens, (PropertyTokenStream{236, 35, 3, 34, arial, 74, arial, -1}));
}

TEST(PropertyCaptureTest, EachCaptureStartsEmptyAndIgnoresOtherNamespaces) {
  CaptureProbe probe;
  // The result is dropped on purpose. This capture leaves bold tokens behind, and the next one
  // must not begin with them.
  probe.Capture("rPr", "<w:b/>");
  // w14:b has the same local name as w:b, so a lookup that left out the namespace would put 29, 1
  // in front of the italic pair.
  EXPECT_EQ(probe.Capture("rPr",
                          "<w14:b xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/"
                          "wordml\"/><w:i/>"),
            (PropertyTokenStream{149, 1}));
}

// While a style is read, captured elements can also set bits in two masks. A bit records that a
// property is defined and not what its value is: w:strike with 0 still marks 0x20. An element that
// leaves no tokens marks nothing, as w:sz with 0 shows.
TEST(PropertyCaptureTest, RunPropertiesOfAStyleMarkWhatItDefines) {
  struct Case {
    const char* children;
    // The rows use 0x1 for a theme font, 0x2 size, 0x4 bold, 0x8 italic, 0x10 underline, 0x20
    // strike or double strike, 0x40 position or vertical alignment, 0x80 colour and 0x100 shading
    // or highlight. A plain font face marks nothing, so the row with hAnsi expects 0.
    uint32_t run;
    // The complex-script mask has the same layout for its own properties: bCs 0x4, szCs 0x2 and
    // cstheme 0x1 make up the second row.
    uint32_t complex;
  };
  for (const Case& c : {
           Case{"<w:b/><w:i w:val=\"0\"/>", 0x4 | 0x8, 0},
           Case{"<w:bCs/><w:szCs w:val=\"20\"/><w:rFonts w:cstheme=\"minorBidi\"/>", 0,
                0x4 | 0x2 | 0x1},
           Case{"<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hint=\"cs\"/>", 0x1, 0},
           Case{"<w:rFonts w:hAnsi=\"Arial\"/><w:caps/><w:vanish/><w:lang w:val=\"x\"/>", 0, 0},
           Case{"<w:sz w:val=\"0\"/><w:sz/>", 0, 0},
           Case{"<w:sz w:val=\"24\"/>", 0x2, 0},
           Case{"<w:u/><w:strike w:val=\"0\"/>", 0x10 | 0x20, 0},
           Case{"<w:dstrike/>", 0x20, 0},
           Case{"<w:position/>", 0x40, 0},
           Case{"<w:vertAlign/>", 0, 0},
           Case{"<w:vertAlign w:val=\"subscript\"/>", 0x40, 0},
           Case{"<w:color w:w=\"1\"/>", 0, 0},
           Case{"<w:color w:themeTint=\"99\"/>", 0x80, 0},
           Case{"<w:shd w:w=\"1\"/>", 0, 0},
           Case{"<w:shd w:fill=\"FF0000\"/>", 0x100, 0},
           Case{"<w:highlight/>", 0x100, 0},
       }) {
    CaptureProbe probe;
    probe.styleState().styles.emplace_back();
    // Index 1 is element 0 of the list. The index alone is not enough for marking: the check after
    // the loop sets it without readingStyle and expects a mask of 0.
    probe.styleState().currentStyle = 1;
    probe.styleState().readingStyle = true;
    probe.Capture("rPr", c.children);
    EXPECT_EQ(probe.styleState().styles[0].runDefinedMask, c.run) << c.children;
    EXPECT_EQ(probe.styleState().styles[0].complexDefinedMask, c.complex) << c.children;
  }
  // Outside a style (a numbering level) nothing is marked.
  CaptureProbe probe;
  probe.styleState().styles.emplace_back();
  probe.styleState().currentStyle = 1;
  probe.Capture("rPr", "<w:b/><w:sz w:val=\"24\"/>");
  EXPECT_EQ(probe.styleState().styles[0].runDefinedMask, 0u);
}

}  // namespace

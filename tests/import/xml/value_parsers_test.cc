#include "import/xml/value_parsers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "testing_user_gdi.h"
#include "user.h"

#include "runtime/text/wide_string.h"

namespace {

// What an output holds before a parser runs; a failed parse must leave it.
constexpr uint8_t kUnsetByte = 7;
constexpr int32_t kUnsetInt = 0x5A5A5A5A;
constexpr uint32_t kUnsetColor = 0xDEADBEEF;

std::string Narrow(const WCHAR* text) {
  if (text == nullptr) return "(null)";
  std::string narrow;
  for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}

// ---- On/off words ----------------------------------------------------------

TEST(ParseOnOff, ReadsTheSixWordsAndLeavesTheOutputForOthers) {
  const struct {
    const WCHAR* text;
    bool recognised;
    uint8_t value;
  } cases[] = {
      {WTEXT("1"), true, 1},
      {WTEXT("on"), true, 1},
      {WTEXT("true"), true, 1},
      {WTEXT("0"), true, 0},
      {WTEXT("off"), true, 0},
      {WTEXT("false"), true, 0},
      {WTEXT("yes"), false, kUnsetByte},
      {WTEXT("True"), false, kUnsetByte},
      {WTEXT("ON"), false, kUnsetByte},
      {WTEXT(" 1"), false, kUnsetByte},
      {WTEXT("1 "), false, kUnsetByte},
      {WTEXT(""), false, kUnsetByte},
      {nullptr, false, kUnsetByte},
  };
  for (const auto& c : cases) {
    uint8_t out = kUnsetByte;
    EXPECT_EQ(ParseOnOff(c.text, &out), c.recognised) << Narrow(c.text);
    EXPECT_EQ(out, c.value) << Narrow(c.text);
  }
}

TEST(ParseBooleanStrict, AcceptsOnlyDigitsAndTrueFalse) {
  const struct {
    const WCHAR* text;
    bool recognised;
    uint8_t value;
  } cases[] = {
      {WTEXT("1"), true, 1},
      {WTEXT("true"), true, 1},
      {WTEXT("0"), true, 0},
      {WTEXT("false"), true, 0},
      {WTEXT("on"), false, kUnsetByte},
      {WTEXT("off"), false, kUnsetByte},
      {WTEXT("t"), false, kUnsetByte},
      {WTEXT(""), false, kUnsetByte},
      {nullptr, false, kUnsetByte},
  };
  for (const auto& c : cases) {
    uint8_t out = kUnsetByte;
    EXPECT_EQ(ParseBooleanStrict(c.text, &out), c.recognised) << Narrow(c.text);
    EXPECT_EQ(out, c.value) << Narrow(c.text);
  }
}

// ---- Hexadecimal digits ----------------------------------------------------

TEST(ParseHexDigits, ReadsExactlyTheFirstCountDigits) {
  const struct {
    const WCHAR* text;
    int32_t count;
    bool recognised;
    int32_t value;
  } cases[] = {
      {WTEXT("04A0"), 4, true, 0x04A0},     {WTEXT("abCD"), 4, true, 0xABCD},
      {WTEXT("12345"), 2, true, 0x12},  // units after the count are ignored
      {WTEXT("12zz"), 2, true, 0x12},       {WTEXT("FFFFFFFF"), 8, true, -1},
      {WTEXT("123"), 4, false, kUnsetInt},  // too short
      {WTEXT("12G4"), 4, false, kUnsetInt}, {WTEXT(" 123"), 4, false, kUnsetInt},
      {WTEXT("1234"), 0, false, kUnsetInt}, {WTEXT("1234"), -1, false, kUnsetInt},
      {WTEXT(""), 1, false, kUnsetInt},     {nullptr, 1, false, kUnsetInt},
  };
  for (const auto& c : cases) {
    int32_t out = kUnsetInt;
    EXPECT_EQ(ParseHexDigits(c.text, &out, c.count), c.recognised)
        << Narrow(c.text) << " " << c.count;
    EXPECT_EQ(out, c.value) << Narrow(c.text) << " " << c.count;
  }
}

// ---- Colours ---------------------------------------------------------------

struct ColorCase {
  const WCHAR* text;
  bool recognised;
  uint32_t value;
};

template <typename Parser>
void ExpectColors(Parser parse, std::initializer_list<ColorCase> cases) {
  for (const auto& c : cases) {
    uint32_t out = kUnsetColor;
    EXPECT_EQ(parse(c.text, &out), c.recognised) << Narrow(c.text);
    EXPECT_EQ(out, c.value) << std::hex << Narrow(c.text);
  }
}

TEST(ParseHighlightColor, NamesGiveTheirColorrefAndNoneIsAutomatic) {
  ExpectColors(ParseHighlightColor, {
                                        {WTEXT("black"), true, 0x000000},
                                        {WTEXT("darkBlue"), true, 0x800000},
                                        {WTEXT("darkYellow"), true, 0x008080},
                                        {WTEXT("red"), true, 0x0000FF},
                                        {WTEXT("yellow"), true, 0x00FFFF},
                                        {WTEXT("none"), true, kAutomaticColor},
                                        {WTEXT("Red"), false, kUnsetColor},
                                        {WTEXT("auto"), false, kUnsetColor},
                                        {WTEXT("dkBlue"), false, kUnsetColor},
                                        {WTEXT(""), false, kUnsetColor},
                                        {nullptr, false, kUnsetColor},
                                    });
}

TEST(ParsePresetColor, NamesGiveTheStandardValueInColorrefOrder) {
  ExpectColors(ParsePresetColor, {
                                     {WTEXT("aliceBlue"), true, 0xFFF8F0},    // F0F8FF
                                     {WTEXT("dkBlue"), true, 0x8B0000},       // 00008B
                                     {WTEXT("medOrchid"), true, 0xD355BA},    // BA55D3
                                     {WTEXT("yellowGreen"), true, 0x32CD9A},  // 9ACD32
                                     {WTEXT("darkBlue"), false, kUnsetColor},
                                     {WTEXT("AliceBlue"), false, kUnsetColor},
                                     {WTEXT(""), false, kUnsetColor},
                                     {nullptr, false, kUnsetColor},
                                 });
}

TEST(ParseHexColor, ReadsSixOrThreeDigitsWithAnOptionalHash) {
  ExpectColors(ParseHexColor, {
                                  {WTEXT("#FF0000"), true, 0x0000FF},
                                  {WTEXT("FF0000"), true, 0x0000FF},
                                  {WTEXT("00FF00"), true, 0x00FF00},
                                  {WTEXT("0000ff"), true, 0xFF0000},
                                  {WTEXT("abcdef"), true, 0xEFCDAB},
                                  {WTEXT("FF000080"), true, 0x0000FF},  // digits after six ignored
                                  {WTEXT("#FFF"), true, 0xFFFFFF},
                                  {WTEXT("F0A"), true, 0xAA00FF},    // each digit d is 17 x d
                                  {WTEXT("12345"), true, 0x332211},  // five units: three digits
                                  {WTEXT("#1234"), true, 0x332211},
                                  {WTEXT("123G5"), true, 0x332211},
                                  {WTEXT("#"), false, kUnsetColor},
                                  {WTEXT("#12"), false, kUnsetColor},
                                  {WTEXT("12"), false, kUnsetColor},
                                  {WTEXT("F"), false, kUnsetColor},
                                  {WTEXT("GGG"), false, kUnsetColor},
                                  {WTEXT("12G45"), false, kUnsetColor},
                                  {WTEXT("12G456"), false, kUnsetColor},
                                  {WTEXT("#FF 000"), false, kUnsetColor},
                                  {WTEXT(""), false, kUnsetColor},
                                  {nullptr, false, kUnsetColor},
                              });
}

TEST(ParseColorOrAuto, OnlyExactAutoIsAutomatic) {
  ExpectColors(ParseColorOrAuto, {
                                     {WTEXT("auto"), true, kAutomaticColor},
                                     {WTEXT("FF0000"), true, 0x0000FF},
                                     {WTEXT("Auto"), false, kUnsetColor},
                                     {WTEXT("autox"), false, kUnsetColor},
                                     {WTEXT("aut"), false, kUnsetColor},
                                     {WTEXT(""), false, kUnsetColor},
                                     {nullptr, false, kUnsetColor},
                                 });
}

// The system colours are the process's; each test restores the fixed scheme.
class SystemColorTest : public ::testing::Test {
 protected:
  void TearDown() override { ZrTestResetSystemColors(); }
};

TEST_F(SystemColorTest, NamesGiveTheCurrentSystemColour) {
  ExpectColors(ParseSystemColor, {
                                     {WTEXT("window"), true, 0xFFFFFF},
                                     {WTEXT("windowText"), true, 0x000000},  // black, but supported
                                     {WTEXT("btnFace"), true, GetSysColor(COLOR_BTNFACE)},
                                     {WTEXT("3dDkShadow"), true, GetSysColor(COLOR_3DDKSHADOW)},
                                     {WTEXT("menuBar"), true, GetSysColor(COLOR_MENUBAR)},
                                     {WTEXT("desktop"), false, kUnsetColor},
                                     {WTEXT("WindowText"), false, kUnsetColor},
                                     {WTEXT(""), false, kUnsetColor},
                                     {nullptr, false, kUnsetColor},
                                 });
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0x00123456, TRUE);
  ExpectColors(ParseSystemColor, {{WTEXT("windowText"), true, 0x00123456}});
}

TEST_F(SystemColorTest, EveryListedNameIsSupportedByTheFixedScheme) {
  const WCHAR* const names[] = {
      WTEXT("3dDkShadow"),
      WTEXT("3dLight"),
      WTEXT("activeBorder"),
      WTEXT("activeCaption"),
      WTEXT("appWorkspace"),
      WTEXT("background"),
      WTEXT("btnFace"),
      WTEXT("btnHighlight"),
      WTEXT("btnShadow"),
      WTEXT("btnText"),
      WTEXT("captionText"),
      WTEXT("gradientActiveCaption"),
      WTEXT("gradientInactiveCaption"),
      WTEXT("grayText"),
      WTEXT("highlight"),
      WTEXT("highlightText"),
      WTEXT("hotLight"),
      WTEXT("inactiveBorder"),
      WTEXT("inactiveCaption"),
      WTEXT("inactiveCaptionText"),
      WTEXT("infoBk"),
      WTEXT("infoText"),
      WTEXT("menu"),
      WTEXT("menuBar"),
      WTEXT("menuHighlight"),
      WTEXT("menuText"),
      WTEXT("scrollBar"),
      WTEXT("window"),
      WTEXT("windowFrame"),
      WTEXT("windowText"),
  };
  for (const WCHAR* name : names) {
    uint32_t out = kUnsetColor;
    EXPECT_TRUE(ParseSystemColor(name, &out)) << Narrow(name);
    EXPECT_NE(out, kUnsetColor) << Narrow(name);
  }
}

TEST_F(SystemColorTest, BlackWithoutABrushIsUnsupported) {
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0, FALSE);
  ExpectColors(ParseSystemColor, {{WTEXT("windowText"), false, kUnsetColor}});
  ExpectColors(ParseVmlColor, {{WTEXT("windowText"), false, kUnsetColor}});
  // A colour that is not black counts even without a brush.
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0x00010203, FALSE);
  ExpectColors(ParseSystemColor, {{WTEXT("windowText"), true, 0x00010203}});
}

TEST_F(SystemColorTest, VmlColoursAreHexBasicNamesOrSystemNames) {
  ExpectColors(ParseVmlColor, {
                                  {WTEXT("red [10]"), true, 0x0000FF},
                                  {WTEXT("red[10]"), true, 0x0000FF},
                                  {WTEXT("  navy  [3]"), true, 0x800000},
                                  {WTEXT("#00FF00 [5]"), true, 0x00FF00},
                                  {WTEXT("red"), true, 0x0000FF},
                                  {WTEXT("green"), true, 0x008000},  // the preset green, not lime
                                  {WTEXT("aqua"), true, 0xFFFF00},
                                  {WTEXT("silver"), true, 0xC0C0C0},
                                  {WTEXT("#FF0000"), true, 0x0000FF},
                                  {WTEXT("#F00"), true, 0x0000FF},
                                  {WTEXT("window"), true, 0xFFFFFF},
                                  {WTEXT("windowText"), true, GetSysColor(COLOR_WINDOWTEXT)},
                                  {WTEXT("btnFace [15]"), true, GetSysColor(COLOR_BTNFACE)},
                                  {WTEXT("aliceBlue"), false, kUnsetColor},  // a preset, not basic
                                  {WTEXT("dkBlue"), false, kUnsetColor},
                                  {WTEXT("Red"), false, kUnsetColor},
                                  {WTEXT("red "), false, kUnsetColor},  // trimmed only before "["
                                  {WTEXT(" [1]"), false, kUnsetColor},
                                  {WTEXT("[1]"), false, kUnsetColor},
                                  {WTEXT("#"), false, kUnsetColor},
                                  {WTEXT("#12"), false, kUnsetColor},
                                  {WTEXT(""), false, kUnsetColor},
                                  {nullptr, false, kUnsetColor},
                              });
}

// ---- Language identifiers --------------------------------------------------

TEST(ParseLanguageId, HexFirstThenDecimalThenNoLanguage) {
  const struct {
    const WCHAR* text;
    int32_t value;
  } cases[] = {
      {WTEXT("0409"), 0x0409},      {WTEXT("1033"), 0x1033},   {WTEXT("12ab"), 0x12AB},
      {WTEXT("0409-x"), 0x0409},    {WTEXT("123"), 123},       {WTEXT("040"), 40},
      {WTEXT("12x"), 12},           {WTEXT("0"), kNoLanguage}, {WTEXT("en-US"), kNoLanguage},
      {WTEXT("x409"), kNoLanguage}, {WTEXT(""), kNoLanguage},  {nullptr, kNoLanguage},
  };
  for (const auto& c : cases) {
    int32_t out = kUnsetInt;
    EXPECT_TRUE(ParseLanguageId(c.text, &out)) << Narrow(c.text);
    EXPECT_EQ(out, c.value) << Narrow(c.text);
  }
}

// ---- Lengths ---------------------------------------------------------------

struct MeasureCase {
  const WCHAR* text;
  uint32_t resolution;
  uint32_t reference;
  int32_t defaultUnit;
  int32_t twips;
};

void ExpectMeasures(std::initializer_list<MeasureCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMeasure(c.text, c.resolution, c.reference, c.defaultUnit), c.twips)
        << Narrow(c.text) << " dpi " << c.resolution << " ref " << c.reference << " default "
        << c.defaultUnit;
  }
}

constexpr int32_t kPoint = 7;

TEST(ParseMeasure, ConvertsEachUnitToTwips) {
  ExpectMeasures({
      {WTEXT("1in"), 0, 0, -1, 1440},    {WTEXT("1.5in"), 0, 0, -1, 2160},
      {WTEXT("-1cm"), 0, 0, -1, -567},   {WTEXT("1.5cm"), 0, 0, -1, 850},  // 850.39 + 0.5
      {WTEXT("1mm"), 0, 0, -1, 57},      {WTEXT("1.5mm"), 0, 0, -1, 85},
      {WTEXT("1pc"), 0, 0, -1, 240},     {WTEXT("0.5pc"), 0, 0, -1, 120},
      {WTEXT("2.5pt"), 0, 0, -1, 50},    {WTEXT("0.33pt"), 0, 0, -1, 6},  // 6.6 truncated
      {WTEXT("10px"), 96, 0, -1, 150},   {WTEXT("0.5px"), 96, 0, -1, 8},
      {WTEXT("10px"), 0, 0, -1, 0},      {WTEXT("0.5px"), 0, 0, -1, 0},
      {WTEXT("2em"), 0, 1000, -1, 20},   {WTEXT("10ex"), 0, 1000, -1, 100},
      {WTEXT("50%"), 0, 2000, -1, 1000}, {WTEXT("50%"), 0, 0, -1, 0},
      {WTEXT("2.5%"), 0, 1000, -1, 25},  {WTEXT("635"), 0, 0, -3, 1},
      {WTEXT("317"), 0, 0, -3, 0},       {WTEXT("318"), 0, 0, -3, 1},
      {WTEXT("952500"), 0, 0, -3, 1500}, {WTEXT("12700.5"), 0, 0, -3, 20},
      {WTEXT("2.4"), 0, 0, -2, 2},       {WTEXT("2.5"), 0, 0, -2, 3},
      {WTEXT("+1in"), 0, 0, -1, 1440},   {WTEXT(".5in"), 0, 0, -1, 720},
      {WTEXT("-.5in"), 0, 0, -1, -720},  {WTEXT("1.pt"), 0, 0, -1, 20},
  });
}

TEST(ParseMeasure, UnitInTheTextReplacesTheDefault) {
  ExpectMeasures({
      {WTEXT("12"), 0, 0, -1, 0},
      {WTEXT("12"), 0, 0, -2, 12},
      {WTEXT("12"), 0, 0, kPoint, 240},
      {WTEXT("12pt"), 0, 0, -2, 12},  // a plain number ignores the unit
      {WTEXT("12pt"), 0, 0, -3, 240},
      {WTEXT("12 pt"), 0, 0, -1, 0},  // a blank makes it no unit
      {WTEXT("12 pt"), 0, 0, -3, 0},
      {WTEXT("12 pt"), 0, 0, kPoint, 0},
      {WTEXT("12 pt"), 0, 0, -2, 12},
      {WTEXT("1ptx"), 0, 0, kPoint, 0},
      {WTEXT("1x"), 0, 0, kPoint, 0},
      {WTEXT("1.5"), 0, 0, -1, 0},
      {WTEXT("12"), 0, 0, 9, 0},  // not a unit
      {WTEXT("12"), 0, 0, -4, 0},
      {WTEXT("12pt"), 0, 0, 42, 240},
  });
}

TEST(ParseMeasure, ZeroAndTextThatIsNoNumber) {
  ExpectMeasures({
      {WTEXT("0pt"), 96, 1000, kPoint, 0},
      {WTEXT("pt"), 96, 1000, kPoint, 0},
      {WTEXT("-"), 96, 1000, -2, 0},
      {WTEXT("."), 96, 1000, -2, 0},
      {WTEXT(""), 96, 1000, -2, 0},
      {nullptr, 96, 1000, -2, 0},
      {WTEXT("0e5pt"), 96, 1000, kPoint, 0},
  });
}

TEST(ParseMeasure, ExponentOnlyBeforeDigits) {
  ExpectMeasures({
      {WTEXT("1e1pt"), 0, 0, -1, 200},
      {WTEXT("1E1pt"), 0, 0, -1, 200},
      {WTEXT("1e+1pt"), 0, 0, -1, 200},
      {WTEXT("1e-1in"), 0, 0, -1, 144},
      {WTEXT("2.5e2"), 0, 0, -2, 250},
      {WTEXT("1e0pt"), 0, 0, -1, 20},
      {WTEXT("2em"), 0, 1000, kPoint, 20},  // "e" before a letter begins the unit
      {WTEXT("1e"), 0, 0, kPoint, 0},
      {WTEXT("1e-pt"), 0, 0, kPoint, 0},
      {WTEXT("1e+"), 0, 0, -2, 1},
  });
}

TEST(ParseMeasure, HugeExponentsAndNumbersClampToTheIntRange) {
  ExpectMeasures({
      {WTEXT("107374182pt"), 0, 0, -1, 2147483640},
      {WTEXT("107374183pt"), 0, 0, -1, INT32_MAX},
      {WTEXT("-107374183pt"), 0, 0, -1, INT32_MIN},
      {WTEXT("2147483647"), 0, 0, -2, INT32_MAX},
      {WTEXT("2147483648"), 0, 0, -2, INT32_MAX},
      {WTEXT("-2147483648"), 0, 0, -2, INT32_MIN},
      {WTEXT("-2147483647"), 0, 0, -2, -2147483647},
      {WTEXT("99999999999999999999999999pt"), 0, 0, -1, INT32_MAX},
      {WTEXT("-99999999999999999999999999pt"), 0, 0, -1, INT32_MIN},
      {WTEXT("18446744073709551616"), 0, 0, -3, INT32_MAX},  // 2^64 does not wrap to 0
      {WTEXT("1e9pt"), 0, 0, -1, INT32_MAX},
      {WTEXT("1e400pt"), 0, 0, -1, INT32_MAX},
      {WTEXT("-1e400pt"), 0, 0, -1, INT32_MIN},
      {WTEXT("1e99999999999999999999pt"), 0, 0, -1, INT32_MAX},
      {WTEXT("1e-400pt"), 0, 0, -1, 0},
      {WTEXT("1.5e308in"), 0, 0, -1, INT32_MAX},
      {WTEXT("1000000000000px"), 1, 0, -1, INT32_MAX},
      {WTEXT("100%"), 0, UINT32_MAX, -1, INT32_MAX},
      {WTEXT("1px"), UINT32_MAX, 0, -1, 0},
  });
}

TEST(ParseMeasure, NotANumberGivesZero) {
  // 0 x infinity: the scale of a huge exponent over a zero fraction.
  ExpectMeasures({
      {WTEXT("0.0e400pt"), 0, 0, -1, 0},
      {WTEXT("-0.0e999in"), 0, 0, -1, 0},
      {WTEXT("0.0e400"), 0, 0, -2, 0},
  });
}

TEST(ParseMeasure, LongFractionsStayExact) {
  const WideString zeros(500, WTEXT('0'));
  const WideString tiny = WTEXT("1.") + zeros + WTEXT("1pt");
  const WideString half = WTEXT("0.5") + zeros + WTEXT("1in");
  ExpectMeasures({
      {tiny.c_str(), 0, 0, -1, 20},
      {half.c_str(), 0, 0, -1, 720},
      {WTEXT("0.1234567890123456789012345in"), 0, 0, -1, 177},
  });
}

}  // namespace

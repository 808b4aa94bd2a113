#include "import/xml/value_parsers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "testing_user_gdi.h"
#include "user.h"

namespace {

// What an output holds before a parser runs; a failed parse must leave it.
constexpr uint8_t kUnsetByte = 7;
constexpr int32_t kUnsetInt = 0x5A5A5A5A;
constexpr uint32_t kUnsetColor = 0xDEADBEEF;

std::string Narrow(const char16_t* text) {
  if (text == nullptr) return "(null)";
  std::string narrow;
  for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}

// ---- On/off words ----------------------------------------------------------

TEST(ParseOnOff, ReadsTheSixWordsAndLeavesTheOutputForOthers) {
  const struct {
    const char16_t* text;
    bool recognised;
    uint8_t value;
  } cases[] = {
      {u"1", true, 1},
      {u"on", true, 1},
      {u"true", true, 1},
      {u"0", true, 0},
      {u"off", true, 0},
      {u"false", true, 0},
      {u"yes", false, kUnsetByte},
      {u"True", false, kUnsetByte},
      {u"ON", false, kUnsetByte},
      {u" 1", false, kUnsetByte},
      {u"1 ", false, kUnsetByte},
      {u"", false, kUnsetByte},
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
    const char16_t* text;
    bool recognised;
    uint8_t value;
  } cases[] = {
      {u"1", true, 1},           {u"true", true, 1},         {u"0", true, 0},
      {u"false", true, 0},       {u"on", false, kUnsetByte}, {u"off", false, kUnsetByte},
      {u"t", false, kUnsetByte}, {u"", false, kUnsetByte},   {nullptr, false, kUnsetByte},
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
    const char16_t* text;
    int32_t count;
    bool recognised;
    int32_t value;
  } cases[] = {
      {u"04A0", 4, true, 0x04A0},     {u"abCD", 4, true, 0xABCD},
      {u"12345", 2, true, 0x12},  // units after the count are ignored
      {u"12zz", 2, true, 0x12},       {u"FFFFFFFF", 8, true, -1},
      {u"123", 4, false, kUnsetInt},  // too short
      {u"12G4", 4, false, kUnsetInt}, {u" 123", 4, false, kUnsetInt},
      {u"1234", 0, false, kUnsetInt}, {u"1234", -1, false, kUnsetInt},
      {u"", 1, false, kUnsetInt},     {nullptr, 1, false, kUnsetInt},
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
  const char16_t* text;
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
                                        {u"black", true, 0x000000},
                                        {u"darkBlue", true, 0x800000},
                                        {u"darkYellow", true, 0x008080},
                                        {u"red", true, 0x0000FF},
                                        {u"yellow", true, 0x00FFFF},
                                        {u"none", true, kAutomaticColor},
                                        {u"Red", false, kUnsetColor},
                                        {u"auto", false, kUnsetColor},
                                        {u"dkBlue", false, kUnsetColor},
                                        {u"", false, kUnsetColor},
                                        {nullptr, false, kUnsetColor},
                                    });
}

TEST(ParsePresetColor, NamesGiveTheStandardValueInColorrefOrder) {
  ExpectColors(ParsePresetColor, {
                                     {u"aliceBlue", true, 0xFFF8F0},    // F0F8FF
                                     {u"dkBlue", true, 0x8B0000},       // 00008B
                                     {u"medOrchid", true, 0xD355BA},    // BA55D3
                                     {u"yellowGreen", true, 0x32CD9A},  // 9ACD32
                                     {u"darkBlue", false, kUnsetColor},
                                     {u"AliceBlue", false, kUnsetColor},
                                     {u"", false, kUnsetColor},
                                     {nullptr, false, kUnsetColor},
                                 });
}

TEST(ParseHexColor, ReadsSixOrThreeDigitsWithAnOptionalHash) {
  ExpectColors(ParseHexColor, {
                                  {u"#FF0000", true, 0x0000FF},
                                  {u"FF0000", true, 0x0000FF},
                                  {u"00FF00", true, 0x00FF00},
                                  {u"0000ff", true, 0xFF0000},
                                  {u"abcdef", true, 0xEFCDAB},
                                  {u"FF000080", true, 0x0000FF},  // digits after six ignored
                                  {u"#FFF", true, 0xFFFFFF},
                                  {u"F0A", true, 0xAA00FF},    // each digit d is 17 x d
                                  {u"12345", true, 0x332211},  // five units: three digits
                                  {u"#1234", true, 0x332211},
                                  {u"123G5", true, 0x332211},
                                  {u"#", false, kUnsetColor},
                                  {u"#12", false, kUnsetColor},
                                  {u"12", false, kUnsetColor},
                                  {u"F", false, kUnsetColor},
                                  {u"GGG", false, kUnsetColor},
                                  {u"12G45", false, kUnsetColor},
                                  {u"12G456", false, kUnsetColor},
                                  {u"#FF 000", false, kUnsetColor},
                                  {u"", false, kUnsetColor},
                                  {nullptr, false, kUnsetColor},
                              });
}

TEST(ParseColorOrAuto, OnlyExactAutoIsAutomatic) {
  ExpectColors(ParseColorOrAuto, {
                                     {u"auto", true, kAutomaticColor},
                                     {u"FF0000", true, 0x0000FF},
                                     {u"Auto", false, kUnsetColor},
                                     {u"autox", false, kUnsetColor},
                                     {u"aut", false, kUnsetColor},
                                     {u"", false, kUnsetColor},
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
                                     {u"window", true, 0xFFFFFF},
                                     {u"windowText", true, 0x000000},  // black, but supported
                                     {u"btnFace", true, GetSysColor(COLOR_BTNFACE)},
                                     {u"3dDkShadow", true, GetSysColor(COLOR_3DDKSHADOW)},
                                     {u"menuBar", true, GetSysColor(COLOR_MENUBAR)},
                                     {u"desktop", false, kUnsetColor},
                                     {u"WindowText", false, kUnsetColor},
                                     {u"", false, kUnsetColor},
                                     {nullptr, false, kUnsetColor},
                                 });
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0x00123456, TRUE);
  ExpectColors(ParseSystemColor, {{u"windowText", true, 0x00123456}});
}

TEST_F(SystemColorTest, EveryListedNameIsSupportedByTheFixedScheme) {
  const char16_t* const names[] = {
      u"3dDkShadow",
      u"3dLight",
      u"activeBorder",
      u"activeCaption",
      u"appWorkspace",
      u"background",
      u"btnFace",
      u"btnHighlight",
      u"btnShadow",
      u"btnText",
      u"captionText",
      u"gradientActiveCaption",
      u"gradientInactiveCaption",
      u"grayText",
      u"highlight",
      u"highlightText",
      u"hotLight",
      u"inactiveBorder",
      u"inactiveCaption",
      u"inactiveCaptionText",
      u"infoBk",
      u"infoText",
      u"menu",
      u"menuBar",
      u"menuHighlight",
      u"menuText",
      u"scrollBar",
      u"window",
      u"windowFrame",
      u"windowText",
  };
  for (const char16_t* name : names) {
    uint32_t out = kUnsetColor;
    EXPECT_TRUE(ParseSystemColor(name, &out)) << Narrow(name);
    EXPECT_NE(out, kUnsetColor) << Narrow(name);
  }
}

TEST_F(SystemColorTest, BlackWithoutABrushIsUnsupported) {
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0, FALSE);
  ExpectColors(ParseSystemColor, {{u"windowText", false, kUnsetColor}});
  ExpectColors(ParseVmlColor, {{u"windowText", false, kUnsetColor}});
  // A colour that is not black counts even without a brush.
  ZrTestSetSystemColor(COLOR_WINDOWTEXT, 0x00010203, FALSE);
  ExpectColors(ParseSystemColor, {{u"windowText", true, 0x00010203}});
}

TEST_F(SystemColorTest, VmlColoursAreHexBasicNamesOrSystemNames) {
  ExpectColors(ParseVmlColor, {
                                  {u"red [10]", true, 0x0000FF},
                                  {u"red[10]", true, 0x0000FF},
                                  {u"  navy  [3]", true, 0x800000},
                                  {u"#00FF00 [5]", true, 0x00FF00},
                                  {u"red", true, 0x0000FF},
                                  {u"green", true, 0x008000},  // the preset green, not lime
                                  {u"aqua", true, 0xFFFF00},
                                  {u"silver", true, 0xC0C0C0},
                                  {u"#FF0000", true, 0x0000FF},
                                  {u"#F00", true, 0x0000FF},
                                  {u"window", true, 0xFFFFFF},
                                  {u"windowText", true, GetSysColor(COLOR_WINDOWTEXT)},
                                  {u"btnFace [15]", true, GetSysColor(COLOR_BTNFACE)},
                                  {u"aliceBlue", false, kUnsetColor},  // a preset, not basic
                                  {u"dkBlue", false, kUnsetColor},
                                  {u"Red", false, kUnsetColor},
                                  {u"red ", false, kUnsetColor},  // trimmed only before "["
                                  {u" [1]", false, kUnsetColor},
                                  {u"[1]", false, kUnsetColor},
                                  {u"#", false, kUnsetColor},
                                  {u"#12", false, kUnsetColor},
                                  {u"", false, kUnsetColor},
                                  {nullptr, false, kUnsetColor},
                              });
}

// ---- Language identifiers --------------------------------------------------

TEST(ParseLanguageId, HexFirstThenDecimalThenNoLanguage) {
  const struct {
    const char16_t* text;
    int32_t value;
  } cases[] = {
      {u"0409", 0x0409},       {u"1033", 0x1033},      {u"12ab", 0x12AB},  {u"0409-x", 0x0409},
      {u"123", 123},           {u"040", 40},           {u"12x", 12},       {u"0", kNoLanguage},
      {u"en-US", kNoLanguage}, {u"x409", kNoLanguage}, {u"", kNoLanguage}, {nullptr, kNoLanguage},
  };
  for (const auto& c : cases) {
    int32_t out = kUnsetInt;
    EXPECT_TRUE(ParseLanguageId(c.text, &out)) << Narrow(c.text);
    EXPECT_EQ(out, c.value) << Narrow(c.text);
  }
}

// ---- Lengths ---------------------------------------------------------------

struct MeasureCase {
  const char16_t* text;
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
      {u"1in", 0, 0, -1, 1440},    {u"1.5in", 0, 0, -1, 2160},
      {u"-1cm", 0, 0, -1, -567},   {u"1.5cm", 0, 0, -1, 850},  // 850.39 + 0.5
      {u"1mm", 0, 0, -1, 57},      {u"1.5mm", 0, 0, -1, 85},
      {u"1pc", 0, 0, -1, 240},     {u"0.5pc", 0, 0, -1, 120},
      {u"2.5pt", 0, 0, -1, 50},    {u"0.33pt", 0, 0, -1, 6},  // 6.6 truncated
      {u"10px", 96, 0, -1, 150},   {u"0.5px", 96, 0, -1, 8},
      {u"10px", 0, 0, -1, 0},      {u"0.5px", 0, 0, -1, 0},
      {u"2em", 0, 1000, -1, 20},   {u"10ex", 0, 1000, -1, 100},
      {u"50%", 0, 2000, -1, 1000}, {u"50%", 0, 0, -1, 0},
      {u"2.5%", 0, 1000, -1, 25},  {u"635", 0, 0, -3, 1},
      {u"317", 0, 0, -3, 0},       {u"318", 0, 0, -3, 1},
      {u"952500", 0, 0, -3, 1500}, {u"12700.5", 0, 0, -3, 20},
      {u"2.4", 0, 0, -2, 2},       {u"2.5", 0, 0, -2, 3},
      {u"+1in", 0, 0, -1, 1440},   {u".5in", 0, 0, -1, 720},
      {u"-.5in", 0, 0, -1, -720},  {u"1.pt", 0, 0, -1, 20},
  });
}

TEST(ParseMeasure, UnitInTheTextReplacesTheDefault) {
  ExpectMeasures({
      {u"12", 0, 0, -1, 0},
      {u"12", 0, 0, -2, 12},
      {u"12", 0, 0, kPoint, 240},
      {u"12pt", 0, 0, -2, 12},  // a plain number ignores the unit
      {u"12pt", 0, 0, -3, 240},
      {u"12 pt", 0, 0, -1, 0},  // a blank makes it no unit
      {u"12 pt", 0, 0, -3, 0},
      {u"12 pt", 0, 0, kPoint, 0},
      {u"12 pt", 0, 0, -2, 12},
      {u"1ptx", 0, 0, kPoint, 0},
      {u"1x", 0, 0, kPoint, 0},
      {u"1.5", 0, 0, -1, 0},
      {u"12", 0, 0, 9, 0},  // not a unit
      {u"12", 0, 0, -4, 0},
      {u"12pt", 0, 0, 42, 240},
  });
}

TEST(ParseMeasure, ZeroAndTextThatIsNoNumber) {
  ExpectMeasures({
      {u"0pt", 96, 1000, kPoint, 0},
      {u"pt", 96, 1000, kPoint, 0},
      {u"-", 96, 1000, -2, 0},
      {u".", 96, 1000, -2, 0},
      {u"", 96, 1000, -2, 0},
      {nullptr, 96, 1000, -2, 0},
      {u"0e5pt", 96, 1000, kPoint, 0},
  });
}

TEST(ParseMeasure, ExponentOnlyBeforeDigits) {
  ExpectMeasures({
      {u"1e1pt", 0, 0, -1, 200},
      {u"1E1pt", 0, 0, -1, 200},
      {u"1e+1pt", 0, 0, -1, 200},
      {u"1e-1in", 0, 0, -1, 144},
      {u"2.5e2", 0, 0, -2, 250},
      {u"1e0pt", 0, 0, -1, 20},
      {u"2em", 0, 1000, kPoint, 20},  // "e" before a letter begins the unit
      {u"1e", 0, 0, kPoint, 0},
      {u"1e-pt", 0, 0, kPoint, 0},
      {u"1e+", 0, 0, -2, 1},
  });
}

TEST(ParseMeasure, HugeExponentsAndNumbersClampToTheIntRange) {
  ExpectMeasures({
      {u"107374182pt", 0, 0, -1, 2147483640},
      {u"107374183pt", 0, 0, -1, INT32_MAX},
      {u"-107374183pt", 0, 0, -1, INT32_MIN},
      {u"2147483647", 0, 0, -2, INT32_MAX},
      {u"2147483648", 0, 0, -2, INT32_MAX},
      {u"-2147483648", 0, 0, -2, INT32_MIN},
      {u"-2147483647", 0, 0, -2, -2147483647},
      {u"99999999999999999999999999pt", 0, 0, -1, INT32_MAX},
      {u"-99999999999999999999999999pt", 0, 0, -1, INT32_MIN},
      {u"18446744073709551616", 0, 0, -3, INT32_MAX},  // 2^64 does not wrap to 0
      {u"1e9pt", 0, 0, -1, INT32_MAX},
      {u"1e400pt", 0, 0, -1, INT32_MAX},
      {u"-1e400pt", 0, 0, -1, INT32_MIN},
      {u"1e99999999999999999999pt", 0, 0, -1, INT32_MAX},
      {u"1e-400pt", 0, 0, -1, 0},
      {u"1.5e308in", 0, 0, -1, INT32_MAX},
      {u"1000000000000px", 1, 0, -1, INT32_MAX},
      {u"100%", 0, UINT32_MAX, -1, INT32_MAX},
      {u"1px", UINT32_MAX, 0, -1, 0},
  });
}

TEST(ParseMeasure, NotANumberGivesZero) {
  // 0 x infinity: the scale of a huge exponent over a zero fraction.
  ExpectMeasures({
      {u"0.0e400pt", 0, 0, -1, 0},
      {u"-0.0e999in", 0, 0, -1, 0},
      {u"0.0e400", 0, 0, -2, 0},
  });
}

TEST(ParseMeasure, LongFractionsStayExact) {
  const std::u16string zeros(500, u'0');
  const std::u16string tiny = u"1." + zeros + u"1pt";
  const std::u16string half = u"0.5" + zeros + u"1in";
  ExpectMeasures({
      {tiny.c_str(), 0, 0, -1, 20},
      {half.c_str(), 0, 0, -1, 720},
      {u"0.1234567890123456789012345in", 0, 0, -1, 177},
  });
}

}  // namespace

// The per-character font choice: slot classes, code pages of character sets
// and the code page chosen for characters of ANSI fonts with a signature.
#include <gtest/gtest.h>

#include <vector>

#include "import/fonts/code_page_masks.h"
#include "import/fonts/font_probe.h"
#include "runtime/text/wide_string.h"

namespace {

TEST(FontSlotClassTest, RangeBoundaries) {
  const std::vector<std::pair<WCHAR, FontSlotClass>> cases = {
      {0x0000, kSlotAscii},    {0x007F, kSlotAscii},    {0x0080, kSlotHAnsi},
      {0x058F, kSlotHAnsi},    {0x0590, kSlotAscii},    {0x07BF, kSlotAscii},
      {0x07C0, kSlotHAnsi},    {0x10FF, kSlotHAnsi},    {0x1100, kSlotEastAsia},
      {0x11FF, kSlotEastAsia}, {0x1200, kSlotHAnsi},    {0x2E7F, kSlotHAnsi},
      {0x2E80, kSlotEastAsia}, {0x2FDF, kSlotEastAsia}, {0x2FE0, kSlotHAnsi},
      {0x2FEF, kSlotHAnsi},    {0x2FF0, kSlotEastAsia}, {0x319F, kSlotEastAsia},
      {0x31A0, kSlotHAnsi},    {0x31FF, kSlotHAnsi},    {0x3200, kSlotEastAsia},
      {0x4DBF, kSlotEastAsia}, {0x4DC0, kSlotHAnsi},    {0x4DFF, kSlotHAnsi},
      {0x4E00, kSlotEastAsia}, {0x9FAF, kSlotEastAsia}, {0x9FB0, kSlotHAnsi},
      {0x9FFF, kSlotHAnsi},    {0xA000, kSlotEastAsia}, {0xA4CF, kSlotEastAsia},
      {0xA4D0, kSlotHAnsi},    {0xABFF, kSlotHAnsi},    {0xAC00, kSlotEastAsia},
      {0xD7AF, kSlotEastAsia}, {0xD7B0, kSlotHAnsi},    {0xF8FF, kSlotHAnsi},
      {0xF900, kSlotEastAsia}, {0xFAFF, kSlotEastAsia}, {0xFB00, kSlotHAnsi},
      {0xFB1C, kSlotHAnsi},    {0xFB1D, kSlotAscii},    {0xFDFF, kSlotAscii},
      {0xFE00, kSlotHAnsi},    {0xFE2F, kSlotHAnsi},    {0xFE30, kSlotEastAsia},
      {0xFE6F, kSlotEastAsia}, {0xFE70, kSlotAscii},    {0xFEFE, kSlotAscii},
      {0xFEFF, kSlotHAnsi},    {0xFF00, kSlotEastAsia}, {0xFFEF, kSlotEastAsia},
      {0xFFF0, kSlotHAnsi},    {0xFFFF, kSlotHAnsi},
  };
  for (const auto& [character, slot] : cases) {
    EXPECT_EQ(FontSlotClassOf(character), slot) << std::hex << int{character};
  }
}

// A probe with four fonts: 0 "Ascii" and 1 "HAnsi" (charset 0), 2 "Greek"
// (charset 161) and 3 "Complex" (charset 0); the run uses them in its
// ascii, hAnsi, eastAsia (Greek) and cs slots.
class FontChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [face, charset] :
         std::vector<std::pair<WideString, uint8_t>>{{WTEXT("Ascii"), 0},
                                                     {WTEXT("HAnsi"), 0},
                                                     {WTEXT("Greek"), 161},
                                                     {WTEXT("Complex"), 0}}) {
      FontTableEntry entry;
      entry.SetFaceName(face);
      entry.charset = charset;
      m_probe.fontState().fonts.push_back(entry);
    }
    m_probe.formattingState().currentRun.fonts = {0, 2, 1, 3};
    m_probe.ClearFontChoice();
  }

  // Gives font `index` a signature with the code-page word `csb0`.
  void Sign(size_t index, uint32_t csb0) {
    m_probe.fontState().fonts[index].signature = FONTSIGNATURE{{1, 0, 0, 0}, {csb0, 0}};
    m_probe.fontState().fonts[index].hasSignature = 1;
  }

  FontProbe m_probe;
};

TEST_F(FontChoiceTest, SlotsChooseFontsAndComplexScriptTakesEveryCharacter) {
  m_probe.SelectFontForChar(WTEXT('a'));
  EXPECT_EQ(m_probe.fontState().fontChoice.slotClass, kSlotAscii);
  EXPECT_EQ(m_probe.fontState().fontChoice.font, 0);
  EXPECT_EQ(m_probe.fontState().fontChoice.codePage, 1252u);
  EXPECT_EQ(m_probe.fontState().fontChoice.charset, 0);
  // Hebrew uses the ascii font without w:cs.
  m_probe.SelectFontForChar(0x05D0);
  EXPECT_EQ(m_probe.fontState().fontChoice.font, 0);
  m_probe.SelectFontForChar(0x4E00);
  EXPECT_EQ(m_probe.fontState().fontChoice.font, 2);
  EXPECT_EQ(m_probe.fontState().fontChoice.charset, 161);
  m_probe.formattingState().currentRun.flags |= kRunComplexScript;
  for (const WCHAR c : {WTEXT('a'), WTEXT('\u00E9'), WTEXT('\u05D0'), WTEXT('\u4E00')}) {
    m_probe.SelectFontForChar(c);
    EXPECT_EQ(m_probe.fontState().fontChoice.slotClass, kSlotComplexScript);
    EXPECT_EQ(m_probe.fontState().fontChoice.font, 3);
  }
}

TEST_F(FontChoiceTest, AlternatingAsciiAndHAnsiCharactersChangeTheFont) {
  std::vector<int32_t> fonts;
  for (const WCHAR c : WideString(WTEXT("a\u00E9b\u00E9"))) {
    m_probe.SelectFontForChar(c);
    fonts.push_back(m_probe.fontState().fontChoice.font);
  }
  EXPECT_EQ(fonts, (std::vector<int32_t>{0, 1, 0, 1}));
}

TEST_F(FontChoiceTest, ThemeSelectionWinsOverTheExplicitFont) {
  m_probe.styleState().themeFonts.fill(1);
  m_probe.styleState().themeFonts[kThemeMinorAscii] = 3;
  m_probe.formattingState().currentRun.themeFonts[kSlotAscii] = kThemeMinorAscii;
  m_probe.SelectFontForChar(WTEXT('a'));
  EXPECT_EQ(m_probe.fontState().fontChoice.font, 3);
  m_probe.formattingState().currentRun.themeFonts[kSlotAscii] = 8;
  EXPECT_EQ(CodeOf([&] { m_probe.SelectFontForChar(WTEXT('a')); }), 9);
  m_probe.formattingState().currentRun.themeFonts[kSlotAscii] = kNoThemeFont;
  m_probe.formattingState().currentRun.fonts[kSlotAscii] = 4;
  EXPECT_EQ(CodeOf([&] { m_probe.SelectFontForChar(WTEXT('a')); }), 9);
}

TEST_F(FontChoiceTest, AnsiFontWithSignatureTakesTheCodePageOfTheCharacter) {
  // Code pages 1252, 1250, 1251 and 932 installed; the system's is 1252.
  m_probe.fontState().installedCodePages = 0x1 | 0x2 | 0x4 | 0x20000;
  m_probe.fontState().systemCodePageBit = 0x1;
  m_probe.formattingState().currentRun.fonts = {1, 1, 1, 1};
  Sign(1, 0x1 | 0x2 | 0x4 | 0x20000);
  struct Step {
    WCHAR character;
    UINT codePage;
    uint8_t charset;
  };
  const std::vector<Step> steps = {
      {WTEXT('a'), 1252, 0},   {0x00E9, 1252, 0},  // 1252 has it
      {0x0416, 1251, 204},                         // Cyrillic Zhe: 1251 only
      {0x00A0, 1251, 204},      // 1251 has the blank too: the current page goes on
      {WTEXT('a'), 1251, 204},  // below U+00A0, same font: kept
      {0x2116, 1251, 204},      // numero sign: 1251 and 932, the current one
      {0x0141, 1250, 238},      // L with stroke: 1250
      {0x4E00, 1252, 0},        // no mask: 1252
      {0x2116, 1251, 204},      // the first row of 1251 and 932
  };
  for (const Step& step : steps) {
    m_probe.SelectFontForChar(step.character);
    EXPECT_EQ(m_probe.fontState().fontChoice.codePage, step.codePage)
        << std::hex << int{step.character};
    EXPECT_EQ(m_probe.fontState().fontChoice.charset, step.charset)
        << std::hex << int{step.character};
  }
  // The system code page is preferred among several: 932 as the system's.
  m_probe.fontState().systemCodePageBit = 0x20000;
  m_probe.ClearFontChoice();
  m_probe.SelectFontForChar(0x2116);
  EXPECT_EQ(m_probe.fontState().fontChoice.codePage, 932u);
  EXPECT_EQ(m_probe.fontState().fontChoice.charset, 128);
}

TEST_F(FontChoiceTest, WithoutSignatureAnAnsiFontAlwaysUses1252) {
  m_probe.fontState().installedCodePages = 0x1 | 0x4;
  m_probe.formattingState().currentRun.fonts = {1, 1, 1, 1};
  for (const WCHAR c : {WTEXT('a'), WTEXT('\u0416'), WTEXT('\u00A0')}) {
    m_probe.SelectFontForChar(c);
    EXPECT_EQ(m_probe.fontState().fontChoice.codePage, 1252u);
    EXPECT_EQ(m_probe.fontState().fontChoice.charset, 0);
  }
}

TEST_F(FontChoiceTest, CharsetCodePagesAreCachedAndFallBackToTheSystemPage) {
  struct Case {
    uint8_t charset;
    UINT codePage;
    uint32_t bit;
  };
  // Greek gets its own page; a character set the system cannot translate
  // falls back to the system's page; Macintosh gets 10000 with bit -1.
  const std::vector<Case> cases = {
      {2, 1252, 0x1}, {161, 1253, 0x8}, {77, 10000, 0xFFFFFFFFu}, {99, 1252, 0x1}};
  for (const Case& c : cases) {
    FontChoice choice;
    choice.charset = c.charset;
    m_probe.ChooseCodePageForCharset(choice);
    EXPECT_EQ(choice.codePage, c.codePage) << int{c.charset};
    EXPECT_EQ(choice.codePageBit, c.bit) << int{c.charset};
  }
  ASSERT_EQ(m_probe.fontState().charsetCache.size(), 4u);
  EXPECT_EQ(m_probe.fontState().charsetCache.front().charset, 2);  // symbol at the front
  EXPECT_EQ(m_probe.fontState().charsetCache.back().charset, 99);
  EXPECT_EQ(m_probe.fontState().macCodePage, 10000u);
  // A cached entry answers without asking again.
  m_probe.fontState().charsetCache[1].codePage = 1250;
  FontChoice choice;
  choice.charset = 161;
  m_probe.ChooseCodePageForCharset(choice);
  EXPECT_EQ(choice.codePage, 1250u);
  EXPECT_EQ(m_probe.fontState().charsetCache.size(), 4u);
}

TEST(CodePagesTest, InstalledPagesOfTheSystem) {
  FontProbe probe;
  EXPECT_EQ(probe.fontState().ansiCodePage, 1252u);
  EXPECT_EQ(probe.fontState().systemCodePageBit, 0x1u);
  EXPECT_EQ(probe.fontState().installedCodePages & 0x1u, 0x1u);
}

}  // namespace

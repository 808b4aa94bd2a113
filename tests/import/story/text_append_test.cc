// The text road's bulk append: runs of characters that keep the font choice
// go into the builder at once, and the builder ends up exactly as it does
// when every character takes its own font choice and append.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "hostimage/host_text_units.h"
#include "import/import_probe.h"
#include "runtime/text/wide_string.h"

namespace {

class TextProbe : public ImportProbe {
 public:
  using CFImport::AppendText;
  using CFImport::m_builder;

  // The text road one character at a time: the reference for AppendText.
  void AppendTextPerCharacter(const WideString& text) {
    for (const WCHAR c : text) {
      if (c == host_unit::kStoryEnd || c == host_unit::kObjectAnchor ||
          c == host_unit::kParagraphMark)
        continue;
      SelectFontForChar(c);
      m_builder->AppendChar(c);
    }
    EmitCharFormat(false);
  }
};

// Fonts 0 "Plain" (character set 0, no signature), 1 "Signed" (character
// set 0 with a signature for 1252, 1250, 1251 and 1253), 2 "Symbol" (2),
// 3 "EastAsia" (128) and 4 "Hebrew" (177); code pages 1252, 1250, 1251 and
// 1253 installed; theme slot minor ascii names font 0.
void SetUpFonts(TextProbe& probe, bool cleared) {
  const std::vector<std::pair<WideString, uint8_t>> fonts = {{WTEXT("Plain"), 0},
                                                             {WTEXT("Signed"), 0},
                                                             {WTEXT("Symbol"), 2},
                                                             {WTEXT("EastAsia"), 128},
                                                             {WTEXT("Hebrew"), 177}};
  for (const auto& [face, charset] : fonts) {
    FontTableEntry entry;
    entry.SetFaceName(face);
    entry.charset = charset;
    probe.fontState().fonts.push_back(entry);
  }
  probe.fontState().fonts[1].signature = FONTSIGNATURE{{1, 0, 0, 0}, {0x1 | 0x2 | 0x4 | 0x8, 0}};
  probe.fontState().fonts[1].hasSignature = 1;
  probe.fontState().installedCodePages = 0x1 | 0x2 | 0x4 | 0x8;
  probe.styleState().themeFonts.fill(1);
  probe.styleState().themeFonts[kThemeMinorAscii] = 0;
  if (cleared) probe.ClearFontChoice();
}

constexpr std::array<int32_t, 4> kNoThemes = {kNoThemeFont, kNoThemeFont, kNoThemeFont,
                                              kNoThemeFont};

// One run: its fonts and theme fonts (ascii, eastAsia, hAnsi, cs), w:cs,
// and its text, handed over in pieces as a SAX reader may split it.
struct TextRun {
  std::array<int32_t, 4> fonts;
  bool complexScript = false;
  std::array<int32_t, 4> themes = kNoThemes;
  std::vector<WideString> pieces;
};

// What the builder and the font choice hold after a case: the text, each
// character run (start, length, font) and font record, the final choice.
struct Outcome {
  int32_t code = 0;
  WideString text;
  std::vector<std::tuple<int32_t, int32_t, uint16_t>> runs;
  std::vector<FontRecord> fonts;
  std::tuple<int32_t, int32_t, UINT, uint32_t, uint8_t, uint8_t> choice;
};

Outcome Import(const std::vector<TextRun>& runs, bool cleared, bool per_character) {
  TextProbe probe;
  SetUpFonts(probe, cleared);
  Outcome outcome;
  outcome.code = CodeOf([&] {
    for (const TextRun& run : runs) {
      RunProperties& current = probe.formattingState().currentRun;
      current.fonts = run.fonts;
      current.flags = run.complexScript ? current.flags | kRunComplexScript
                                        : current.flags & ~uint32_t{kRunComplexScript};
      current.themeFonts = run.themes;
      for (const WideString& piece : run.pieces) {
        if (per_character) {
          probe.AppendTextPerCharacter(piece);
        } else {
          probe.AppendText(piece.data(), static_cast<int>(piece.size()));
        }
      }
    }
  });
  outcome.text = probe.m_builder->m_text;
  for (const CharFormatRun& run : probe.m_builder->m_charFormats)
    outcome.runs.emplace_back(run.start, run.length, run.font);
  outcome.fonts = probe.m_builder->m_fonts;
  const FontChoice& choice = probe.fontState().fontChoice;
  outcome.choice = {choice.slotClass,   choice.font,    choice.codePage,
                    choice.codePageBit, choice.charset, choice.fontCharset};
  return outcome;
}

TEST(TextAppendTest, BulkAppendGivesThePerCharacterResult) {
  const WideString ascii = WTEXT("Plain text, 0-9 and ~\u007F.");
  const WideString latin1 = WTEXT("caf\u00E9 \u00A0na\u00EFve \u00A1\u00BF\u00A9\u0080\u009F");
  const WideString cyrillic = WTEXT("\u0416\u0443\u043A \u00A0\u2116 b\u0416");
  const WideString greek = WTEXT("\u03B1\u03B2 \u2122 a\u0141");
  const WideString east_asian = WTEXT("\u4E2D\u6587a\u3042\uAC00\uFF21b");
  const WideString hebrew = WTEXT("\u05E9\u05DC\u05D5\u05DD x \u0627");
  // The story end, object anchor and paragraph mark are left out.
  const WideString reserved = WideString(WTEXT("a")) + WTEXT('\0') +
                              WTEXT("b\u0001c\nd\refghijkl\nmnop") + WTEXT('\0') +
                              WTEXT("qrstuvw\u0001xyz");
  // A Latin-1 character amid ASCII that needs 1252 again after 1251.
  const WideString back_to_1252 = WTEXT("\u0416abc\u00A1defgh");
  const WideString mixed =
      ascii + latin1 + cyrillic + back_to_1252 + greek + east_asian + hebrew + reserved;
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    size_t runCount;  // character runs in the builder
  };
  const std::vector<Case> cases = {
      {"signed font in ascii and hAnsi", {{{1, 3, 1, 4}, false, kNoThemes, {mixed}}}, 9},
      {"hAnsi in another font", {{{1, 3, 0, 4}, false, kNoThemes, {mixed}}}, 24},
      {"complex script", {{{1, 3, 0, 4}, true, kNoThemes, {mixed}}}, 1},
      {"complex script in a signed font", {{{1, 3, 0, 1}, true, kNoThemes, {mixed}}}, 6},
      {"plain font", {{{0, 3, 0, 4}, false, kNoThemes, {latin1 + ascii + cyrillic}}}, 1},
      {"symbol font", {{{2, 2, 2, 2}, false, kNoThemes, {mixed}}}, 1},
      {"theme font", {{{1, 3, 0, 4}, false, {kThemeMinorAscii, -1, -1, -1}, {mixed}}}, 5},
      {"pieces and runs",
       {{{1, 3, 1, 4}, false, kNoThemes, {ascii, latin1, WTEXT(""), cyrillic}},
        {{2, 2, 2, 2}, false, kNoThemes, {ascii, greek}},
        {{1, 3, 1, 4}, false, kNoThemes, {WTEXT("\u00E9"), east_asian, reserved}},
        {{0, 0, 0, 0}, true, kNoThemes, {hebrew, ascii}}},
       9},
      {"only reserved units", {{{1, 3, 1, 4}, false, kNoThemes, {reserved.substr(1, 2)}}}, 1},
  };
  for (const bool cleared : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (cleared ? ", cleared choice" : ", zeroed choice"));
      const Outcome bulk = Import(c.runs, cleared, false);
      const Outcome reference = Import(c.runs, cleared, true);
      ASSERT_EQ(bulk.code, 0);
      EXPECT_EQ(bulk.text, reference.text);
      EXPECT_EQ(bulk.runs, reference.runs);
      EXPECT_EQ(bulk.fonts, reference.fonts);
      EXPECT_EQ(bulk.choice, reference.choice);
      if (cleared) {
        EXPECT_EQ(bulk.runs.size(), c.runCount);
      }
    }
  }
}

// A theme selection that names no theme slot fails in both paths alike,
// and only once a character of that slot comes.
TEST(TextAppendTest, BadThemeSelectionFailsAtItsFirstCharacter) {
  constexpr int32_t kBadTheme = static_cast<int32_t>(kThemeFontSlotCount);
  for (const WideString& text : {WideString(WTEXT("ab")), WideString(WTEXT("ab\u00E9c"))}) {
    const std::vector<TextRun> runs = {{{1, 3, 1, 4}, false, {-1, -1, kBadTheme, -1}, {text}}};
    const Outcome bulk = Import(runs, true, false);
    const Outcome reference = Import(runs, true, true);
    EXPECT_EQ(bulk.code, text.size() == 2 ? 0 : 9);
    EXPECT_EQ(bulk.code, reference.code);
    EXPECT_EQ(bulk.text, reference.text);
    EXPECT_EQ(bulk.runs, reference.runs);
  }
}

}  // namespace

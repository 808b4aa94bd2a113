// The property records: replay of token streams in direct and toggle mode,
// the end of a replay at an unlisted key, truncated streams, the sorted tab
// list, and the paragraph life cycle that sets the current records up.
#include "import/formatting/property_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "import/import_probe.h"
#include "support/cf_error_code.h"

namespace {

namespace key = property_key;
// The end marker counts only where a key is due. The capture tests close groups with -1, yet the
// colour group in ValuesAndGroups holds a theme colour of -1 and goes on after it.
constexpr int32_t kEnd = kPropertyGroupEnd;
// A key no replay lists.
constexpr int32_t kUnlisted = kElementDocument;

// Each case compares the whole flag word, so a bit the stream does not name must come out
// unchanged. In toggle mode a non-zero value inverts the bit already there; in direct mode it sets
// it. A zero clears the bit in both modes, so toggle mode is not a plain exclusive-or with the
// value.
TEST(RunReplayTest, ToggleAndDirectMode) {
  struct Case {
    std::string name;
    PropertyTokenStream stream;
    bool toggle;
    uint32_t before;
    uint32_t after;
  };
  // The long toggle row starts with seven toggles and double strike set: the seven are inverted to
  // 0, and double strike, which the stream leaves out, is what remains. In the last row bold goes
  // 0, 1, 0, as each token works on the result of the one before.
  const std::vector<Case> cases = {
      {"style bold over bold text is plain", {key::kBold, 1}, true, kRunBold, 0},
      {"style bold over plain text is bold", {key::kBold, 1}, true, 0, kRunBold},
      {"direct bold over bold stays bold", {key::kBold, 1}, false, kRunBold, kRunBold},
      {"bold 0 clears in toggle mode", {key::kBold, 0}, true, kRunBold, 0},
      {"bold 0 clears in direct mode", {key::kBold, 0}, false, kRunBold, 0},
      {"any non-zero value inverts", {key::kItalic, 7}, true, kRunItalic, 0},
      {"every toggle inverts",
       {key::kBold, 1, key::kBoldComplex, 1, key::kCaps, 1, key::kItalic, 1, key::kItalicComplex, 1,
        key::kStrike, 1, key::kVanish, 1},
       true,
       kRunBold | kRunBoldComplex | kRunCaps | kRunItalic | kRunItalicComplex | kRunStrike |
           kRunVanish | kRunDoubleStrike,
       kRunDoubleStrike},
      {"cs, dstrike and specVanish are set, never inverted",
       {key::kComplexScript, 1, key::kDoubleStrike, 1, key::kSpecVanish, 1},
       true,
       kRunComplexScript | kRunDoubleStrike | kRunSpecVanish,
       kRunComplexScript | kRunDoubleStrike | kRunSpecVanish},
      {"the same toggle twice cancels", {key::kBold, 1, key::kBold, 1}, true, 0, 0},
  };
  for (const Case& c : cases) {
    RunProperties run;
    run.flags = c.before;
    run.ApplyTokens(c.stream, c.toggle);
    EXPECT_EQ(run.flags, c.after) << c.name;
  }
}

TEST(RunReplayTest, ValuesAndGroups) {
  RunProperties run;
  // A simple key is followed by one value, a group key by pairs up to the end marker. The meaning
  // of a key can depend on its group: kVal is the colour in the colour group and the pattern in
  // the shading group.
  run.ApplyTokens({key::kSize,
                   48,
                   key::kComplexSize,
                   30,
                   key::kPosition,
                   -6,
                   key::kHighlight,
                   0x00FFFF,
                   key::kUnderline,
                   17,
                   key::kVerticalAlignment,
                   2,
                   key::kColorGroup,
                   key::kThemeColor,
                   -1,
                   key::kThemeShade,
                   0x80,
                   key::kVal,
                   0x0000FF,
                   kEnd,
                   key::kFonts,
                   key::kAsciiFont,
                   3,
                   key::kEastAsiaTheme,
                   2,
                   key::kComplexFont,
                   4,
                   key::kHAnsiTheme,
                   7,
                   key::kFontHint,
                   2,
                   kEnd,
                   key::kShading,
                   key::kVal,
                   17,
                   key::kFill,
                   0x00FF00,
                   key::kThemeFill,
                   -1,
                   key::kThemeFillTint,
                   0x40,
                   kEnd},
                  false);
  EXPECT_EQ(run.size, 48);
  EXPECT_EQ(run.complexSize, 30);
  EXPECT_EQ(run.position, -6);
  EXPECT_EQ(run.highlight, 0x00FFFFu);
  EXPECT_EQ(run.underline, kUnderlineWords);
  EXPECT_EQ(run.verticalAlignment, kVerticalSuperscript);
  EXPECT_EQ(run.themeColor, kThemeColorNone);
  EXPECT_EQ(run.themeShade, 0x80);
  EXPECT_EQ(run.color, 0x0000FFu);
  // The slots run ASCII, East Asian, HAnsi, complex script. ASCII font 3 lands in slot 0 and
  // complex font 4 in slot 3; the two slots the stream leaves out stay 0.
  EXPECT_EQ(run.fonts, (std::array<int32_t, 4>{3, 0, 0, 4}));
  EXPECT_EQ(run.themeFonts, (std::array<int32_t, 4>{kNoThemeFont, 2, 7, kNoThemeFont}));
  EXPECT_EQ(run.fontHint, kFontHintEastAsia);
  EXPECT_EQ(run.shading.pattern, 17);
  EXPECT_EQ(run.shading.fill, 0x00FF00u);
  EXPECT_EQ(run.shading.themeFill, kThemeColorNone);
  EXPECT_EQ(run.shading.themeFillTint, 0x40);
  EXPECT_EQ(run.shading.color, kAutomaticColor);

  // Values outside their tables fall back.
  run.ApplyTokens({key::kUnderline, 18, key::kVerticalAlignment, 3, key::kFonts, key::kFontHint, 3,
                   kEnd, key::kShading, key::kVal, 38, kEnd},
                  false);
  // This replay ran on the same record, so a bad value is seen to overwrite the earlier good one
  // and not to be skipped: underline 18 turns words into single.
  EXPECT_EQ(run.underline, kUnderlineSingle);
  EXPECT_EQ(run.verticalAlignment, kVerticalBaseline);
  EXPECT_EQ(run.fontHint, kFontHintDefault);
  EXPECT_EQ(run.shading.pattern, kShadingNoPattern);
}

// An unlisted key is a normal end and not a failure. What was applied before it stays, and the
// replay does not resume at a later key that it would know.
TEST(RunReplayTest, AnUnlistedKeyEndsTheReplay) {
  RunProperties run;
  run.ApplyTokens({key::kBold, 1, kUnlisted, 1, key::kItalic, 1}, false);
  EXPECT_EQ(run.flags, kRunBold);
  // Inside a group as well: the rest of the group and the stream are left.
  run.ApplyTokens({key::kColorGroup, key::kVal, 0x0000FF, kAttributeW, 5, kEnd, key::kItalic, 1},
                  false);
  // The colour was stored before kAttributeW stopped the replay. The end marker is not searched
  // for, so kItalic is not reached and the flags still show the bold of the first replay.
  EXPECT_EQ(run.color, 0x0000FFu);
  EXPECT_EQ(run.flags, kRunBold);
}

// A stream that stops where a value, a key or an end marker is due fails with code 9, unlike an
// unlisted key, which ends the replay quietly.
TEST(ReplayTest, TruncatedStreamsAreInternalFailures) {
  const std::vector<PropertyTokenStream> run_streams = {
      {key::kBold},
      {key::kColorGroup, key::kVal, 5},
      {key::kFonts, key::kAsciiFont},
      {key::kShading, key::kVal, 3},
  };
  for (const PropertyTokenStream& stream : run_streams) {
    RunProperties run;
    EXPECT_EQ(CodeOf([&] { run.ApplyTokens(stream, true); }), 9) << stream.size();
  }
  // Borders nest two levels, and each level needs its own end marker: the third stream closes the
  // top side but leaves the border group open. kSpacing alone breaks off where the first key of
  // its group is due.
  const std::vector<PropertyTokenStream> paragraph_streams = {
      {key::kJustification},
      {key::kIndentation, key::kLeft, 720},
      {key::kParagraphBorders, key::kSideTop, key::kBorderSize, 4, kEnd},
      {key::kParagraphBorders, key::kSideTop},
      {key::kTab, key::kTabPosition, 720},
      {key::kSpacing},
  };
  for (const PropertyTokenStream& stream : paragraph_streams) {
    ParagraphProperties paragraph;
    EXPECT_EQ(CodeOf([&] { paragraph.ApplyTokens(stream); }), 9) << stream.size();
  }
}

TEST(ParagraphReplayTest, SimpleKeysAndGroups) {
  ParagraphProperties p;
  p.ApplyTokens({key::kKeepNext,
                 1,
                 key::kWidowControl,
                 0,
                 key::kContextualSpacing,
                 1,
                 key::kJustification,
                 kJustifyBoth,
                 key::kListId,
                 3,
                 key::kListLevel,
                 1,
                 key::kIndentation,
                 key::kLeft,
                 720,
                 key::kHanging,
                 360,
                 key::kRight,
                 -10,
                 kEnd,
                 key::kSpacing,
                 key::kBefore,
                 120,
                 key::kAfterLines,
                 50,
                 key::kLine,
                 360,
                 key::kLineRule,
                 kLineExact,
                 key::kBeforeAutospacing,
                 1,
                 kEnd,
                 key::kTab,
                 key::kTabPosition,
                 1440,
                 key::kVal,
                 kTabDecimal,
                 kEnd,
                 key::kShading,
                 key::kVal,
                 kShadingSolid,
                 key::kColor,
                 0x112233,
                 kEnd});
  // Widow control was given 0 and is missing here. Autospacing comes from inside the spacing group
  // but ends up in the same flag word as the simple keys.
  EXPECT_EQ(p.flags,
            kParagraphKeepNext | kParagraphContextualSpacing | kParagraphBeforeAutospacing);
  EXPECT_EQ(p.justification, kJustifyBoth);
  EXPECT_EQ(p.numId, 3);
  EXPECT_EQ(p.ilvl, 1);
  EXPECT_EQ(p.leftIndent, 720);
  // Hanging and first-line indent share one signed field, so hanging 360 is stored as -360.
  EXPECT_EQ(p.firstLineIndent, -360);
  EXPECT_EQ(p.rightIndent, -10);
  EXPECT_EQ(p.spaceBefore, 120);
  EXPECT_EQ(p.afterLines, 50);
  EXPECT_EQ(p.line, 360);
  EXPECT_EQ(p.lineRule, kLineExact);
  EXPECT_EQ(p.tabs, (std::vector<TabStop>{{kTabDecimal, 1440}}));
  EXPECT_EQ(p.shading.pattern, kShadingSolid);
  EXPECT_EQ(p.shading.color, 0x112233u);

  // Out-of-table values fall back; autospacing 0 clears; a hanging indent of
  // INT_MIN negates within int32.
  p.ApplyTokens({key::kJustification, kJustificationCount, key::kSpacing, key::kLineRule, 3,
                 key::kBeforeAutospacing, 0, kEnd, key::kIndentation, key::kHanging, INT_MIN,
                 kEnd});
  EXPECT_EQ(p.justification, kJustifyLeft);
  EXPECT_EQ(p.lineRule, kLineAuto);
  // Masked, because this replay does not name keep-next or contextual spacing and their flags
  // remain from the first one.
  EXPECT_EQ(p.flags & kParagraphBeforeAutospacing, 0u);
  // Negating INT_MIN would give 2147483648, one more than an int32 holds, so the result is held at
  // INT_MAX.
  EXPECT_EQ(p.firstLineIndent, INT_MAX);
}

TEST(ParagraphReplayTest, ABorderGroupReplacesOnlyTheSidesItNames) {
  ParagraphProperties p;
  // Every side starts out as a double border, so a side that is kept can be told from one that is
  // rebuilt.
  for (BorderSpec& border : p.borders) border = BorderSpec{kBorderDouble, 4, 20};
  p.ApplyTokens({key::kParagraphBorders, key::kSideTop, key::kBorderStyle, kBorderThick,
                 key::kBorderSize, 12, kEnd, key::kSideBar, key::kBorderSpace, 40, kEnd, kEnd});
  // The space is 0 and not the earlier 20: a named side is replaced as a whole, and what its group
  // leaves out goes to the default.
  EXPECT_EQ(p.borders[kSideTop], (BorderSpec{kBorderThick, 12, 0}));
  // A side group starts from none.
  EXPECT_EQ(p.borders[kSideBar], (BorderSpec{kBorderNone, 0, 40}));
  for (const BorderSide side : {kSideLeft, kSideBottom, kSideRight, kSideBetween}) {
    EXPECT_EQ(p.borders[side], (BorderSpec{kBorderDouble, 4, 20})) << side;
  }
  // A style beyond the table is none; insideH ends the walk.
  p.ApplyTokens({key::kParagraphBorders, key::kSideLeft, key::kBorderStyle, kBorderStyleCount, kEnd,
                 key::kSideInsideH, kEnd, kEnd, key::kKeepLines, 1});
  EXPECT_EQ(p.borders[kSideLeft].style, kBorderNone);
  // Keep-lines stands behind the border group, but insideH is no side of a paragraph border and
  // ends the whole replay, not just the group.
  EXPECT_EQ(p.flags & kParagraphKeepLines, 0u);
}

// SetTabStop keeps the list sorted by position with one stop at a position. A stop at a taken
// position replaces the old one, and a clear stop removes what is there without being stored
// itself.
TEST(TabStopTest, Sequences) {
  struct Case {
    std::string name;
    std::vector<TabStop> initial;
    std::vector<TabStop> stops;
    std::vector<TabStop> expected;
  };
  const std::vector<Case> cases = {
      {"right over left at the same position",
       {},
       {{kTabLeft, 720}, {kTabRight, 720}},
       {{kTabRight, 720}}},
      {"clear with no stop there", {{kTabLeft, 720}}, {{kTabClear, 1440}}, {{kTabLeft, 720}}},
      {"clear removes the stop at its position",
       {{kTabLeft, 720}, {kTabCenter, 1440}},
       {{kTabClear, 720}},
       {{kTabCenter, 1440}}},
      {"bar, no kind and position 0 are ignored",
       {},
       {{kTabBar, 720}, {kTabNone, 720}, {kTabLeft, 0}, {kTabLeft, -5}},
       {}},
      {"inserted in position order",
       {},
       {{kTabLeft, 2000}, {kTabCenter, 500}, {kTabNum, 1000}, {kTabDecimal, 3000}},
       {{kTabCenter, 500}, {kTabNum, 1000}, {kTabLeft, 2000}, {kTabDecimal, 3000}}},
  };
  for (const Case& c : cases) {
    ParagraphProperties p;
    p.tabs = c.initial;
    for (const TabStop& stop : c.stops) p.SetTabStop(stop);
    EXPECT_EQ(p.tabs, c.expected) << c.name;
  }
}

TEST(PropertySettersTest, UnlistedWordsFallBack) {
  ParagraphProperties p;
  p.SetJc(WTEXT("center"));
  EXPECT_EQ(p.justification, kJustifyCenter);
  // Centre is already set, so this shows that an unlisted word stores the default and does not
  // leave the old value.
  p.SetJc(WTEXT("middle"));
  EXPECT_EQ(p.justification, kJustifyLeft);
  p.SetLineRule(WTEXT("exact"));
  EXPECT_EQ(p.lineRule, kLineExact);
  p.SetLineRule(WTEXT("tight"));
  EXPECT_EQ(p.lineRule, kLineAuto);
  p.SetBeforeLines(WTEXT("99999999999"));
  EXPECT_EQ(p.beforeLines, INT_MAX);

  RunProperties run;
  run.SetThemeColor(WTEXT("accent2"));
  EXPECT_EQ(run.themeColor, 1);
  run.SetThemeColor(WTEXT("purple"));
  EXPECT_EQ(run.themeColor, kThemeColorNone);
  run.SetFontHint(WTEXT("eastAsia"));
  EXPECT_EQ(run.fontHint, kFontHintEastAsia);
  run.SetFontHint(WTEXT("other"));
  EXPECT_EQ(run.fontHint, kFontHintDefault);
  run.SetCsTheme(WTEXT("minorBidi"));
  EXPECT_EQ(run.themeFonts[kSlotComplexScript], kThemeMinorBidi);
  run.SetCsTheme(WTEXT("bidi"));
  EXPECT_EQ(run.themeFonts[kSlotComplexScript], kNoThemeFont);
}

}  // namespace

// ---- The paragraph life cycle -----------------------------------------------

class LifeCycleProbe : public ImportProbe {
 public:
  using CFImport::AddParagraphToBuilder;
  using CFImport::BeginParagraph;
  using CFImport::EmitCharFormat;
  using CFImport::FinishParagraphFormat;
  using CFImport::GetParagraphStyleIndex;
  using CFImport::m_builder;
};

class ParagraphLifeCycleTest : public testing::Test {
 protected:
  void SetUp() override {
    FontTableEntry entry;
    entry.SetFaceName(WTEXT("Arial"));
    m_probe.fontState().fonts.push_back(entry);
    m_probe.SetDefaultTabInterval(720);
    // 1: paragraph style "Centred" (bold, host number 3); 2: character
    // style (host number 4); 3: the default paragraph font (host number 5).
    StyleRecord centred;
    centred.type = StyleType::Paragraph;
    centred.paragraphProperties.justification = kJustifyCenter;
    centred.runProperties.flags = kRunBold;
    centred.hostStyleNumber = 3;
    StyleRecord character;
    character.type = StyleType::Character;
    character.hostStyleNumber = 4;
    StyleRecord paragraph_font = character;
    paragraph_font.hostStyleNumber = 5;
    // Style indexes count from 1, with 0 for no style, so index 1 is element 0 of this list. The
    // host numbers 3, 4 and 5 differ from the indexes 1, 2 and 3, so a mix-up of the two shows.
    m_probe.styleState().styles = {centred, character, paragraph_font};
    m_probe.styleState().defaultParagraphFont = 3;
    // The 99 here and the run size 30 are marks: a record that holds them was filled from the
    // document defaults.
    m_probe.formattingState().paragraphDefaults.rightIndent = 99;
    m_probe.formattingState().runDefaults.size = 30;
  }

  LifeCycleProbe m_probe;
};

TEST_F(ParagraphLifeCycleTest, AParagraphStartsFromTheDefaultStyleOrTheDocumentDefaults) {
  FormattingState& state = m_probe.formattingState();
  // Both flags start as the opposite of what BeginParagraph has to leave, so the checks cannot
  // pass on old values.
  state.styleListsApplied = false;
  state.paragraphFormatted = true;
  m_probe.BeginParagraph();
  EXPECT_EQ(state.currentParagraph, state.paragraphDefaults);
  EXPECT_EQ(state.currentRun, state.runDefaults);
  EXPECT_EQ(state.savedRun, state.runDefaults);
  EXPECT_TRUE(state.styleListsApplied);
  EXPECT_FALSE(state.paragraphFormatted);
  EXPECT_EQ(m_probe.GetParagraphStyleIndex(), 0u);

  m_probe.styleState().defaultParagraphStyle = 1;
  m_probe.BeginParagraph();
  EXPECT_EQ(state.currentParagraph.justification, kJustifyCenter);
  // 0 and not 99: the record of the default style takes the place of the document defaults and is
  // not merged with them.
  EXPECT_EQ(state.currentParagraph.rightIndent, 0);
  EXPECT_EQ(state.currentParagraph.style, 1u);
  EXPECT_EQ(state.currentRun.style, 1u);
  EXPECT_EQ(state.currentRun.flags, kRunBold);
  EXPECT_EQ(state.savedRun, state.currentRun);
}

TEST_F(ParagraphLifeCycleTest, FinishingTakesTheParagraphShadingForAnAutomaticRun) {
  FormattingState& state = m_probe.formattingState();
  const Shading paragraph_shading{kShadingSolid, 0x0000FF, 0x00FF00};
  struct Case {
    Shading run;
    Shading expected;
  };
  // An untouched run shading is replaced by the paragraph's as a whole. The second row sets one of
  // the two colours and the third row the other, and in both the run keeps its own shading.
  const std::vector<Case> cases = {
      {Shading{}, paragraph_shading},
      {Shading{kShadingClear, kAutomaticColor, 0x123456},
       Shading{kShadingClear, kAutomaticColor, 0x123456}},
      {Shading{kShadingSolid, 0x654321, kAutomaticColor},
       Shading{kShadingSolid, 0x654321, kAutomaticColor}},
  };
  for (const Case& c : cases) {
    // BeginParagraph refills the current records, so the shading and justification have to be set
    // after it and before FinishParagraphFormat, which works from them.
    m_probe.BeginParagraph();
    state.currentParagraph.shading = paragraph_shading;
    state.currentParagraph.justification = kJustifyRight;
    state.currentRun.shading = c.run;
    m_probe.FinishParagraphFormat();
    EXPECT_EQ(state.currentRun.shading, c.expected);
    EXPECT_EQ(state.savedRun, state.currentRun);
    EXPECT_EQ(state.hostParagraphFormat.format.flags & kParaAlignJustify, kParaAlignRight);
  }
}

TEST_F(ParagraphLifeCycleTest, HostStyleNumbersOfParagraphsAndRuns) {
  FormattingState& state = m_probe.formattingState();
  struct Case {
    uint32_t defaultStyle, paragraphStyle, runStyle;
    uint16_t paragraphNumber, runNumber;
  };
  // A paragraph without a style takes the default paragraph style. A run takes the number of its
  // own style unless it has none or has the default paragraph font; then it takes the paragraph's.
  // In the fourth row run style 3 has host number 5, but the result is 3, the paragraph's number.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},  // no style at all
      {1, 0, 0, 3, 3},  // the default paragraph style
      {0, 1, 2, 3, 4},  // a character style
      {0, 1, 3, 3, 3},  // the default paragraph font is the paragraph's style
      {0, 0, 2, 0, 4},
  };
  for (const Case& c : cases) {
    m_probe.styleState().defaultParagraphStyle = c.defaultStyle;
    state.currentParagraph.style = c.paragraphStyle;
    state.currentRun.style = c.runStyle;
    // One builder serves the whole loop. Each case adds a character, its format, the line feed
    // that ends the paragraph and then the paragraph itself, and the checks read the last entry of
    // each list.
    m_probe.m_builder->AppendChar(WTEXT('x'));
    m_probe.EmitCharFormat(false);
    m_probe.m_builder->AppendChar(10);
    m_probe.AddParagraphToBuilder();
    EXPECT_EQ(m_probe.m_builder->m_charFormats.back().style, c.runNumber) << c.runStyle;
    EXPECT_EQ(m_probe.m_builder->m_paragraphs.back().style, c.paragraphNumber) << c.paragraphStyle;
  }
  // A style index beyond the list is an internal failure.
  state.currentParagraph.style = 4;
  m_probe.m_builder->AppendChar(10);
  EXPECT_EQ(CodeOf([&] { m_probe.AddParagraphToBuilder(); }), 9);
  // The paragraph index goes back to 0 so that the failure below comes from run style 7 alone.
  state.currentParagraph.style = 0;
  state.currentRun.style = 7;
  m_probe.m_builder->AppendChar(WTEXT('x'));
  EXPECT_EQ(CodeOf([&] { m_probe.EmitCharFormat(false); }), 9);
}

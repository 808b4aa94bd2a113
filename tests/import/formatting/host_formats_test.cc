// The host formats: the paragraph format (alignment, line spacing, indents,
// borders, tab slots), the font record and character format of a run, the
// shading colour, and the width and border conversions.
#include "import/formatting/host_formats.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "import/import_probe.h"
#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Checks the conversion of document formatting into the host's paragraph, font and character
// formats. The paragraph and character fixtures put properties into the probe's formatting state,
// call the build or emit method, and read the result from that state or from the builder. Because
// the state lives on between calls, switches such as the frame alignment, the list label or the
// tab interval must be set before each build that depends on them. Plain function tests cover
// shading, widths and border widths. The last part runs a whole import and reads the formats back
// from the block bytes, which shows that the converted values arrive there.
class HostFormatProbe : public ImportProbe {
 public:
  using CFImport::BuildHostParagraphFormat;
  using CFImport::EmitCharFormat;
  using CFImport::m_builder;
  using CFImport::ShadingToColour;
};

// Colours keep red in the lowest byte and blue in the third, the reverse of the document's RRGGBB
// text: "FF0000" in a document is 0x0000FF here.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0x00FFFF;
// Its three bytes differ, so a result that really came from the window text colour cannot be
// mistaken for black or another test colour.
constexpr uint32_t kWindowText = 0x123456;
constexpr HostTabStop kFiller{};

// Tab slots: the given stops, then filler.
std::array<HostTabStop, 14> Slots(const std::vector<HostTabStop>& stops) {
  // Slots beyond the given stops stay default-constructed, which is the filler. Stops past the
  // fourteenth are ignored, as the host format has no room for them.
  std::array<HostTabStop, 14> slots{};
  for (size_t i = 0; i < stops.size() && i < slots.size(); ++i) slots[i] = stops[i];
  return slots;
}

// Stops of `kind` 1 at first, first + step, ... (count of them).
std::vector<HostTabStop> Every(uint16_t first, uint16_t step, size_t count) {
  std::vector<HostTabStop> stops;
  // For example Every(1440, 720, 12) runs from 1440 to 9360. The sum is cut to 16 bits, so callers
  // have to keep the last position within that range.
  for (size_t i = 0; i < count; ++i) stops.push_back({1, static_cast<uint16_t>(first + i * step)});
  return stops;
}

std::vector<HostTabStop> Join(std::vector<HostTabStop> a, const std::vector<HostTabStop>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HostParagraphFormatTest : public testing::Test {
 protected:
  // Gives tests that set no interval of their own a known one; its fourteenth default stop is at
  // 10080.
  void SetUp() override { m_probe.SetDefaultTabInterval(720); }

  // Returns a reference into the probe's state, so the next call overwrites what an earlier result
  // refers to. Only the paragraph is replaced here; other state set by a test remains in force.
  const HostParagraphFormat& Build(const ParagraphProperties& p) {
    m_probe.formattingState().currentParagraph = p;
    m_probe.BuildHostParagraphFormat();
    return m_probe.formattingState().hostParagraphFormat.format;
  }

  HostFormatProbe m_probe;
};

TEST_F(HostParagraphFormatTest, AlignmentAndFlags) {
  struct Case {
    int32_t justification;
    bool frame;
    int32_t frameAlignment;
    uint16_t flags;
  };
  // The two top bits hold the alignment: 0x8000 centre, 0x4000 right, both together justified,
  // neither left. Distributed kinds fall back to left. Of the frame alignments, inside forces left
  // and outside forces right, whereas left and none leave the paragraph's own justification in
  // place, so a centred paragraph with frame alignment left stays 0x8000.
  const std::vector<Case> cases = {
      {kJustifyBoth, false, kFrameAlignNone, 0xC000},
      {kJustifyCenter, false, kFrameAlignNone, 0x8000},
      {kJustifyRight, false, kFrameAlignNone, 0x4000},
      {kJustifyLeft, false, kFrameAlignNone, 0},
      {kJustifyDistribute, false, kFrameAlignNone, 0},
      {kJustifyThaiDistribute, false, kFrameAlignNone, 0},
      // The frame alignment overrides the justification while it applies.
      {kJustifyRight, true, kFrameAlignCenter, 0x8000},
      {kJustifyCenter, true, kFrameAlignInside, 0},
      {kJustifyLeft, true, kFrameAlignOutside, 0x4000},
      {kJustifyLeft, true, kFrameAlignRight, 0x4000},
      {kJustifyCenter, true, kFrameAlignLeft, 0x8000},
      {kJustifyBoth, true, kFrameAlignNone, 0xC000},
      {kJustifyRight, false, kFrameAlignCenter, 0x4000},
  };
  for (const Case& c : cases) {
    ParagraphProperties p;
    // Cleared so that the comparison sees nothing but the alignment bits.
    p.flags = 0;
    p.justification = c.justification;
    p.frameAlignment = c.frameAlignment;
    // The switch is in the shared state, not in the paragraph. With it off, a frame alignment
    // stored in the paragraph has no effect.
    m_probe.formattingState().frameAlignment = c.frame;
    EXPECT_EQ(Build(p).flags, c.flags) << c.justification << " " << c.frameAlignment;
  }
  m_probe.formattingState().frameAlignment = false;
  ParagraphProperties p;
  // Six flags go in and four bits come out: contextual spacing and frame have no bit in the host's
  // flags.
  p.flags = kParagraphKeepLines | kParagraphKeepNext | kParagraphPageBreakBefore |
            kParagraphWidowControl | kParagraphContextualSpacing | kParagraphFrame;
  EXPECT_EQ(Build(p).flags, 0x1 | 0x8 | 0x10 | 0x20);
}

TEST_F(HostParagraphFormatTest, LineSpacingIndentsAndSpacing) {
  struct Case {
    int32_t line;
    int32_t rule;
    uint16_t word;
    bool exact;
  };
  // The word is a percentage unless bit 0x8000 marks it as twips. Automatic spacing counts 240 per
  // line, so 360 gives 360 * 100 / 240 = 150. A negative value means an exact height of its
  // magnitude whatever the rule, and zero or an unknown rule gives 100. Results are limited to
  // 0x7FFF before the bit is added: 40000 exact becomes 0xFFFF, and a huge percentage stops at
  // 0x7FFF so that it is not taken for twips.
  const std::vector<Case> cases = {
      {360, kLineAuto, 150, false},
      {240, kLineAuto, 100, false},
      {-240, kLineAuto, 0x8000 | 240, true},
      {-240, kLineAtLeast, 0x8000 | 240, true},
      {0, kLineAtLeast, 100, false},
      {300, kLineAtLeast, 0x8000 | 300, false},
      {240, kLineExact, 0x8000 | 240, true},
      {240, 7, 100, false},
      // Values that would reach the twips bit stay below it.
      {INT_MAX, kLineAuto, 0x7FFF, false},
      {40000, kLineExact, 0xFFFF, true},
      {INT_MIN, kLineAuto, 0xFFFF, true},
      {70000, kLineAtLeast, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    ParagraphProperties p;
    p.line = c.line;
    p.lineRule = c.rule;
    const HostParagraphFormat& f = Build(p);
    EXPECT_EQ(f.lineSpacing, c.word) << c.line << " " << c.rule;
    // "At least" and "exact" share the twips form of the word, so this flag is what tells them
    // apart.
    EXPECT_EQ((f.flags & kParaExactSpacing) != 0, c.exact) << c.line << " " << c.rule;
  }

  struct Indents {
    int32_t left, firstLine, right;
    uint16_t hostLeft;
    int16_t hostFirstLine;
    uint16_t hostRight;
  };
  // The host's left indent is never smaller than the hang, since the first line would otherwise
  // start left of zero: left 0 with first line -360 becomes 360, and 720 with -1000 becomes 1000.
  // Negative left and right indents become 0. Large values are cut to 16 bits, not limited, so
  // 70000 gives 4464.
  const std::vector<Indents> indents = {
      {0, -360, 0, 360, -360, 0},      {720, -360, 0, 720, -360, 0},
      {720, -1000, 0, 1000, -1000, 0}, {-100, 200, -5, 0, 200, 0},
      {-100, -50, 30, 50, -50, 30},    {70000, 0, 0, static_cast<uint16_t>(70000 & 0xFFFF), 0, 0},
  };
  for (const Indents& c : indents) {
    ParagraphProperties p;
    p.leftIndent = c.left;
    p.firstLineIndent = c.firstLine;
    p.rightIndent = c.right;
    const HostParagraphFormat& f = Build(p);
    EXPECT_EQ(f.leftIndent, c.hostLeft) << c.left << " " << c.firstLine;
    EXPECT_EQ(f.firstLineIndent, c.hostFirstLine) << c.left << " " << c.firstLine;
    EXPECT_EQ(f.rightIndent, c.hostRight) << c.right;
  }

  ParagraphProperties p;
  // Spacing is cut to its low 16 bits as well: 0x12345 loses its top digit and -1 turns into
  // 0xFFFF.
  p.spaceBefore = 0x12345;
  p.spaceAfter = -1;
  const HostParagraphFormat& f = Build(p);
  EXPECT_EQ(f.spaceBefore, 0x2345);
  EXPECT_EQ(f.spaceAfter, 0xFFFF);
}

TEST_F(HostParagraphFormatTest, Borders) {
  struct Case {
    std::string name;
    std::vector<std::pair<BorderSide, BorderSpec>> sides;
    uint16_t flags, width, distance;
  };
  // Bits 0x1, 0x2, 0x4 and 0x8 stand for left, right, top and bottom, 0x20 for a single and 0x40
  // for a double line, and 0x80 is set when something is drawn and no between border is given.
  // Sizes are eighths of a point, 2.5 twips each, so size 6 gives 15. Thick doubles that to 30,
  // but double and triple lines keep the single width here, unlike in BorderWidthToHost. The
  // distance is copied.
  const std::vector<Case> cases = {
      {"bottom double", {{kSideBottom, {kBorderDouble, 6, 24}}}, 0x8 | 0x40 | 0x80, 15, 24},
      {"top thick", {{kSideTop, {kBorderThick, 6, 0}}}, 0x4 | 0x20 | 0x80, 30, 0},
      {"triple counts as double", {{kSideRight, {kBorderTriple, 4, 0}}}, 0x2 | 0x40 | 0x80, 10, 0},
      {"the first drawn side gives kind, width and space",
       {{kSideLeft, {139, 4, 80}}, {kSideBottom, {kBorderDouble, 12, 40}}},
       0x1 | 0x8 | 0x20 | 0x80,
       10,
       80},
      {"nil and none are passed over",
       {{kSideTop, {kBorderNil, 8, 20}}, {kSideLeft, {kBorderNone, 8, 20}}},
       0,
       0,
       0},
      {"a between border keeps 0x80 off",
       {{kSideTop, {139, 8, 0}}, {kSideBetween, {139, 8, 0}}},
       0x4 | 0x20,
       20,
       0},
      {"a nil between border is not none",
       {{kSideTop, {139, 8, 0}}, {kSideBetween, {kBorderNil, 0, 0}}},
       0x4 | 0x20,
       20,
       0},
  };
  for (const Case& c : cases) {
    // A fresh object per case keeps the sides of the previous case from drawing again.
    ParagraphProperties p;
    for (const auto& [side, border] : c.sides) p.borders[side] = border;
    const HostParagraphFormat& f = Build(p);
    EXPECT_EQ(f.borderFlags, c.flags) << c.name;
    EXPECT_EQ(f.borderWidth, c.width) << c.name;
    EXPECT_EQ(f.borderDistance, c.distance) << c.name;
  }
}

TEST_F(HostParagraphFormatTest, TabSlots) {
  struct Case {
    std::string name;
    int32_t left, firstLine, right;
    std::vector<TabStop> stops;
    bool hangingIndentTab, listLabel;
    int32_t interval;
    std::vector<HostTabStop> expected;
  };
  // Host kinds are 1 for left and num, 2 for right, 3 for centre and 4 for decimal. Default stops
  // continue at the first multiple of the interval after the last own stop: after 2000 with
  // interval 720 that is 2160. With a hang of 360 at left indent 1440 the default at 720 is left
  // out and the slots begin at 1440, whereas a hang of 28 twips is too small to count and the list
  // is copied from 720 on.
  const std::vector<Case> cases = {
      {"no stops: the default slots", 0, 0, 0, {}, true, false, 720, Every(720, 720, 14)},
      {"hanging, implicit stop at the left indent",
       720,
       -360,
       0,
       {},
       true,
       false,
       1000,
       Join({{1, 720}}, Every(1000, 1000, 13))},
      {"hanging without the implicit stop: defaults copied",
       720,
       -360,
       0,
       {},
       false,
       false,
       1000,
       Every(1000, 1000, 14)},
      {"hanging past the first interval",
       1440,
       -360,
       0,
       {},
       false,
       false,
       720,
       Every(1440, 720, 14)},
      {"a hang below 29 twips copies the defaults",
       1440,
       -28,
       0,
       {},
       false,
       false,
       720,
       Every(720, 720, 14)},
      {"a list label drops stops before the left indent",
       720,
       0,
       0,
       {{kTabLeft, 360}, {kTabLeft, 719}, {kTabCenter, 720}, {kTabDecimal, 1000}},
       true,
       true,
       720,
       Join({{3, 720}, {4, 1000}}, Every(1440, 720, 12))},
      {"kinds, then default stops after the last",
       0,
       0,
       0,
       {{kTabCenter, 100}, {kTabNum, 200}, {kTabRight, 300}, {kTabDecimal, 2000}},
       true,
       false,
       720,
       Join({{3, 100}, {1, 200}, {2, 300}, {4, 2000}}, Every(2160, 720, 10))},
      {"no default interval: no default stops",
       0,
       0,
       0,
       {{kTabLeft, 500}},
       true,
       false,
       0,
       {{1, 500}}},
  };
  for (const Case& c : cases) {
    // Must come before Build, because a paragraph without stops copies the default slots that this
    // call computes.
    m_probe.SetDefaultTabInterval(c.interval);
    // Both switches are written for each case, since the probe is shared by the whole loop and
    // would otherwise carry them over.
    m_probe.formattingState().hangingIndentTab = c.hangingIndentTab;
    m_probe.formattingState().listLabelApplied = c.listLabel;
    ParagraphProperties p;
    p.leftIndent = c.left;
    p.firstLineIndent = c.firstLine;
    p.rightIndent = c.right;
    p.tabs = c.stops;
    EXPECT_EQ(Build(p).tabs, Slots(c.expected)) << c.name;
  }
}

TEST_F(HostParagraphFormatTest, FifteenStopsKeepFourteenAndNoDefaults) {
  ParagraphProperties p;
  for (int32_t i = 1; i <= 15; ++i) p.tabs.push_back({kTabLeft, i * 100});
  // The stop at 1500 is dropped, and with the slots full no default stop is added.
  EXPECT_EQ(Build(p).tabs, Slots(Every(100, 100, 14)));
}

TEST_F(HostParagraphFormatTest, RightStopsAtTheTextEdge) {
  m_probe.storyState().textWidth = 9360;
  ParagraphProperties p;
  p.tabs = {{kTabCenter, 4680}, {kTabRight, 9356}, {kTabLeft, 9500}};
  // One column: a right stop within 4 twips of the edge is an edge stop at
  // position 0 and ends the slots.
  EXPECT_EQ(Build(p).tabs, Slots({{3, 4680}, {5, 0}}));
  p.tabs[1].position = 9355;
  // At a distance of 5 the stop is an ordinary right stop, so 9500 follows it and the defaults go
  // on at 10080, the next multiple of 720.
  EXPECT_EQ(Build(p).tabs, Slots(Join({{3, 4680}, {2, 9355}, {1, 9500}}, Every(10080, 720, 11))));
  // In a table, or with two columns, there is no edge stop.
  p.tabs[1].position = 9360;
  p.flags |= kParagraphInTable;
  EXPECT_EQ(Build(p).tabs[1], (HostTabStop{2, 9360}));
  // The table flag is removed again so that the two columns alone have to prevent the edge stop in
  // the last check.
  p.flags &= ~kParagraphInTable;
  SectionRecord section;
  section.columnCount = 2;
  m_probe.sectionState().sections.push_back(section);
  // The cursor selects the record just added; the column count is taken from the section it points
  // to.
  m_probe.sectionState().sectionCursor = 0;
  EXPECT_EQ(Build(p).tabs[1], (HostTabStop{2, 9360}));
}

TEST_F(HostParagraphFormatTest, HeaderStopsAreClampedToTheTextWidth) {
  m_probe.storyState().storyMode = StoryMode::kHeaderFooter;
  m_probe.storyState().textWidth = 9000;
  ParagraphProperties p;
  p.rightIndent = 200;
  p.tabs = {{kTabCenter, 4000}, {kTabCenter, 8800}, {kTabCenter, 9500}};
  // The first stop at or beyond width - right indent moves just before it;
  // later ones stay.
  EXPECT_EQ(Build(p).tabs, Slots(Join({{3, 4000}, {3, 8799}, {3, 9500}}, Every(10080, 720, 11))));
  // With a left indent only stops right of it are clamped (the implicit
  // stop at the left indent follows the smaller positions).
  p.leftIndent = 9000;
  p.tabs = {{kTabCenter, 8900}, {kTabCenter, 9100}};
  const HostParagraphFormat& f = Build(p);
  // 8900 is over the limit of 8800 but not right of the left indent, so it is kept. 9100 is the
  // first stop that is, and it becomes 8799 in its old place: the slots are not sorted again and
  // positions may go down.
  EXPECT_EQ(f.tabs[0], (HostTabStop{3, 8900}));
  EXPECT_EQ(f.tabs[1], (HostTabStop{3, 8799}));
  EXPECT_EQ(f.tabs[2], (HostTabStop{1, 9000}));
}

TEST_F(HostParagraphFormatTest, TheStyleSheetGetsItsOwnStopsOnly) {
  m_probe.styleState().styleSheetActive = true;
  m_probe.storyState().textWidth = 9360;
  ParagraphProperties p;
  p.leftIndent = 720;
  // While the style sheet is being read, neither the default slots nor the implicit stop at the
  // left indent are written. They depend on the paragraph that will use the style.
  EXPECT_EQ(Build(p).tabs, Slots({}));
  p.tabs = {{kTabRight, 9360}};
  // The stop lies exactly at the text edge and would become an edge stop in a paragraph, but in a
  // style it keeps its kind and position.
  EXPECT_EQ(Build(p).tabs, Slots({{2, 9360}}));
}

class CharFormatTest : public testing::Test {
 protected:
  // Entry 0 is an ANSI font and entry 1 a Macintosh one (charset 77) that inherits 0x22 from the
  // reused local. The choice set here is what the emitted run takes its font and character set
  // from; tests change it to switch entries.
  void SetUp() override {
    FontTableEntry entry;
    entry.SetFaceName(WTEXT("Arial"));
    entry.pitchAndFamily = 0x22;
    m_probe.fontState().fonts.push_back(entry);
    entry.SetFaceName(WTEXT("Mac"));
    entry.charset = 77;
    m_probe.fontState().fonts.push_back(entry);
    m_probe.fontState().fontChoice.font = 0;
    m_probe.fontState().fontChoice.charset = 0;
    m_probe.styleState().windowTextColor = kWindowText;
  }

  // Appends one character and emits the run's format; the format's fields.
  const CharFormatRun& Emit(const RunProperties& run) {
    m_probe.formattingState().currentRun = run;
    // New text is needed because an unforced emit without any adds no run.
    m_probe.m_builder->AppendChar(WTEXT('x'));
    m_probe.EmitCharFormat(false);
    // The result refers to the builder's last run. Read it before the next Emit, which may append
    // another one; if the format equals the previous run's, it is that run, lengthened.
    return m_probe.m_builder->m_charFormats.back();
  }
  const FontRecord& FontOf(const CharFormatRun& format) {
    // Font numbers in runs start at 1, with 0 for no font. For 0 the subtraction wraps to a huge
    // index, and at() rejects it instead of returning a wrong record.
    return m_probe.m_builder->m_fonts.at(format.font - 1u);
  }

  HostFormatProbe m_probe;
};

TEST_F(CharFormatTest, FontAttributes) {
  RunProperties run;
  const CharFormatRun& plain = Emit(run);
  const FontRecord& font = FontOf(plain);
  // Sizes are half points and heights are negative twips, ten per half point: the default size of
  // 20 gives -200.
  EXPECT_EQ(font.attributes.height, -200);
  EXPECT_EQ(font.attributes.weight, 400);
  EXPECT_EQ(font.attributes.italic, 0);
  EXPECT_EQ(font.attributes.quality, 2);
  EXPECT_EQ(font.attributes.pitchAndFamily, 0x22);
  EXPECT_EQ(WideString(font.face.data()), WTEXT("Arial"));
  EXPECT_EQ(plain.color, kHostAutomaticColor);
  EXPECT_EQ(plain.background, kHostNoBackground);
  EXPECT_EQ(plain.baseline, 0);

  struct Case {
    std::string name;
    uint32_t flags;
    int32_t size, complexSize, underline;
    int16_t height, weight;
    uint8_t italic, hostUnderline, strikeout;
  };
  // In a complex-script run the ordinary bold flag and size are ignored: kRunBold leaves the
  // weight at 400, italic comes from kRunItalicComplex, and size 30 gives -300 instead of the -240
  // of size 24. Underlines without a host counterpart are dropped or reduced to single, and both
  // kinds of strike give the same flag. Sizes whose product with ten does not fit are limited to
  // the 16-bit range, not wrapped, so the sign survives.
  const std::vector<Case> cases = {
      {"bold italic", kRunBold | kRunItalic, 24, 20, kUnderlineNone, -240, 700, 1, 0, 0},
      {"complex script takes bCs, iCs and szCs", kRunComplexScript | kRunBold | kRunItalicComplex,
       24, 30, kUnderlineNone, -300, 400, 1, 0, 0},
      {"double underline", 0, 20, 20, kUnderlineDouble, -200, 400, 0, 2, 0},
      {"single underline", 0, 20, 20, kUnderlineSingle, -200, 400, 0, 1, 0},
      {"thick underline", 0, 20, 20, kUnderlineThick, -200, 400, 0, 1, 0},
      {"words underline", 0, 20, 20, kUnderlineWords, -200, 400, 0, 5, 0},
      {"dotted underline is none", 0, 20, 20, 8, -200, 400, 0, 0, 0},
      {"strike", kRunStrike, 20, 20, kUnderlineNone, -200, 400, 0, 0, 1},
      {"double strike", kRunDoubleStrike, 20, 20, kUnderlineNone, -200, 400, 0, 0, 1},
      {"a huge size clamps the height", 0, INT_MAX, 20, kUnderlineNone, INT16_MIN, 400, 0, 0, 0},
      {"a negative size", 0, -INT_MAX, 20, kUnderlineNone, INT16_MAX, 400, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts from defaults again, so a field that a case does not set cannot keep an earlier
    // value.
    run = RunProperties{};
    run.flags = c.flags;
    run.size = c.size;
    run.complexSize = c.complexSize;
    run.underline = c.underline;
    const HostFontAttributes& a = FontOf(Emit(run)).attributes;
    EXPECT_EQ(a.height, c.height) << c.name;
    EXPECT_EQ(a.weight, c.weight) << c.name;
    EXPECT_EQ(a.italic, c.italic) << c.name;
    EXPECT_EQ(a.underline, c.hostUnderline) << c.name;
    EXPECT_EQ(a.strikeout, c.strikeout) << c.name;
  }
}

TEST_F(CharFormatTest, CharacterSets) {
  // An ANSI entry takes the chosen character set; the Macintosh one is 0.
  m_probe.fontState().fontChoice.charset = 161;
  EXPECT_EQ(FontOf(Emit(RunProperties{})).attributes.charset, 161);
  // 255 is a placeholder and no real character set, so the font record gets 0 in its place.
  m_probe.fontState().fontChoice.charset = 255;
  EXPECT_EQ(FontOf(Emit(RunProperties{})).attributes.charset, 0);
  m_probe.fontState().fontChoice.font = 1;
  m_probe.fontState().fontChoice.charset = 77;
  EXPECT_EQ(FontOf(Emit(RunProperties{})).attributes.charset, 0);
}

TEST_F(CharFormatTest, BaselineColourAndBackground) {
  struct Case {
    std::string name;
    int32_t position, verticalAlignment, size;
    int16_t baseline;
  };
  // A position in half points counts ten twips each, so 3 gives 30, and the result is limited to
  // 960 either way: 200 would be 2000. Without a position, superscript and subscript shift by a
  // quarter of the font height, 240 / 4 = 60 for 12 points. A position takes precedence over the
  // vertical alignment, which is why INT_MAX with subscript is raised and not lowered.
  const std::vector<Case> baselines = {
      {"superscript of 12 points", 0, kVerticalSuperscript, 24, 60},
      {"subscript of 12 points", 0, kVerticalSubscript, 24, -60},
      {"raised by 200 half points", 200, kVerticalSuperscript, 24, 960},
      {"lowered by 200 half points", -200, kVerticalBaseline, 24, -960},
      {"a saturated position", INT_MAX, kVerticalSubscript, INT_MAX, 960},
      {"position 3", 3, kVerticalBaseline, 20, 30},
  };
  for (const Case& c : baselines) {
    RunProperties run;
    run.position = c.position;
    run.verticalAlignment = c.verticalAlignment;
    run.size = c.size;
    EXPECT_EQ(Emit(run).baseline, c.baseline) << c.name;
  }

  RunProperties run;
  run.color = kRed;
  run.highlight = kYellow;
  run.shading = Shading{kShadingSolid, kGreen, kAutomaticColor};
  const CharFormatRun& highlighted = Emit(run);
  EXPECT_EQ(highlighted.color, static_cast<int32_t>(kRed));
  // Highlight and shading compete for the single background field, and the highlight wins over the
  // solid green.
  EXPECT_EQ(highlighted.background, static_cast<int32_t>(kYellow));
  run = RunProperties{};
  run.shading = Shading{17 /* pct50 */, kBlack, kAutomaticColor};
  // An automatic fill is mixed as white: half of 255 is 127, or 0x7F, in each channel.
  EXPECT_EQ(Emit(run).background, 0x7F7F7F);
}

TEST_F(CharFormatTest, RunsAndFontsAreSharedWhenEqual) {
  RunProperties run;
  Emit(run);
  Emit(run);
  run.flags = kRunBold;
  Emit(run);
  run.flags = 0;
  Emit(run);
  // Plain, plain, bold, plain gives three runs. Just neighbouring runs with the same format are
  // joined, so the last plain run does not return to the first one.
  ASSERT_EQ(m_probe.m_builder->m_charFormats.size(), 3u);
  EXPECT_EQ(m_probe.m_builder->m_charFormats[0].length, 2);
  EXPECT_EQ(m_probe.m_builder->m_fonts.size(), 2u);
  // Fonts are searched across the whole list, so the last run reuses the first run's font number
  // and the list stays at two.
  EXPECT_EQ(m_probe.m_builder->m_charFormats[2].font, m_probe.m_builder->m_charFormats[0].font);
}

TEST_F(CharFormatTest, EmitsWithoutNewText) {
  // An empty builder gets a run when forced.
  m_probe.EmitCharFormat(false);
  EXPECT_TRUE(m_probe.m_builder->m_charFormats.empty());
  m_probe.EmitCharFormat(true);
  ASSERT_EQ(m_probe.m_builder->m_charFormats.size(), 1u);
  // The forced run covers no characters; it gives an empty story a format.
  EXPECT_EQ(m_probe.m_builder->m_charFormats[0].length, 0);
  // After text, a forced emit with nothing new and no tagged record adds
  // nothing.
  m_probe.formattingState().currentRun.flags = kRunBold;
  Emit(m_probe.formattingState().currentRun);
  const size_t runs = m_probe.m_builder->m_charFormats.size();
  // The format now differs from the last run's. That alone is not enough to add a run, even when
  // forced, as no characters are waiting for it.
  m_probe.formattingState().currentRun.flags = 0;
  m_probe.EmitCharFormat(true);
  EXPECT_EQ(m_probe.m_builder->m_charFormats.size(), runs);
  // Nothing once the story has ended.
  m_probe.m_builder->AppendChar(WTEXT('y'));
  // This time a character is waiting and the emit is forced, and the ended story still prevents
  // the run.
  m_probe.storyState().storyEnded = true;
  m_probe.EmitCharFormat(true);
  EXPECT_EQ(m_probe.m_builder->m_charFormats.size(), runs);
}

TEST_F(CharFormatTest, TheStyleSheetBuildsFormatsWithoutAddingThem) {
  RunProperties bold;
  bold.flags = kRunBold;
  // Emitted before the style sheet becomes active, so the builder knows exactly one font, the bold
  // one, as number 1.
  Emit(bold);
  const size_t runs = m_probe.m_builder->m_charFormats.size();
  m_probe.styleState().styleSheetActive = true;
  FormattingState& state = m_probe.formattingState();
  // A known font gets its index, a new one none; nothing is added.
  state.currentRun = bold;
  // The results are now read from the formatting state, since in this mode the builder's lists are
  // searched but not extended.
  m_probe.m_builder->AppendChar(WTEXT('x'));
  m_probe.EmitCharFormat(true);
  EXPECT_EQ(state.hostCharFormat.font, 1);
  state.currentRun = RunProperties{};
  state.currentRun.color = kRed;
  m_probe.m_builder->AppendChar(WTEXT('x'));
  m_probe.EmitCharFormat(true);
  // The plain font was never emitted, so there is no number for it and 0 is stored. The record
  // itself is still built in hostFont, where its weight can be read.
  EXPECT_EQ(state.hostCharFormat.font, 0);
  EXPECT_EQ(state.hostCharFormat.color, static_cast<int32_t>(kRed));
  EXPECT_EQ(state.hostFont.attributes.weight, 400);
  EXPECT_EQ(m_probe.m_builder->m_fonts.size(), 1u);
  EXPECT_EQ(m_probe.m_builder->m_charFormats.size(), runs);
}

TEST(ShadingToColourTest, Reductions) {
  HostFormatProbe probe;
  probe.styleState().windowTextColor = kWindowText;
  // Has bits above the three colour bytes, so it cannot be the result of any mixture and shows
  // clearly that the default was returned.
  constexpr uint32_t kDefault = 0x50000000;
  struct Case {
    std::string name;
    Shading shading;
    uint32_t colour;
  };
  // A percentage pattern mixes its colour with the fill channel by channel and drops fractions.
  // For 25 percent red on green, red is 255 * 25 / 100 = 63 (0x3F) and green 255 * 75 / 100 = 191
  // (0xBF), together 0x00BF3F. Five percent black on automatic leaves 242 (0xF2) of white. In a
  // mixture an automatic fill counts as white, but where the fill alone decides, as with nil, it
  // gives the default passed in.
  const std::vector<Case> cases = {
      {"no pattern", {kShadingNoPattern, kRed, kGreen}, kDefault},
      {"solid", {kShadingSolid, kRed, kGreen}, kRed},
      {"solid automatic is the window text colour",
       {kShadingSolid, kAutomaticColor, kGreen},
       kWindowText},
      {"pct50 black on automatic", {17, kBlack, kAutomaticColor}, 0x7F7F7F},
      {"pct25 red on green", {10, kRed, kGreen}, 0x00BF3F},
      {"pct5", {16, kBlack, kAutomaticColor}, 0xF2F2F2},
      {"clear gives the fill", {kShadingClear, kRed, kGreen}, kGreen},
      {"nil on automatic is the default", {kShadingNil, kRed, kAutomaticColor}, kDefault},
      {"a stripe gives the fill", {4, kRed, kGreen}, kGreen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probe.ShadingToColour(c.shading, kDefault), c.colour) << c.name;
  }
}

TEST(ResolveWidthTest, Units) {
  struct Case {
    WidthSpec width;
    int32_t reference;
    int32_t twips;
  };
  // Percentages are in fiftieths of a percent, so 5000 is the whole reference and 2500 of 10000
  // gives 5000. Halves round upwards: 1 of 2500 is 0.5 and gives 1, while -2500 of 10001 is
  // -5000.5 and gives -5000. An unknown type such as 7 is treated as a percentage. Products beyond
  // the 32-bit range end at INT_MAX or INT_MIN, which requires a wider intermediate value.
  const std::vector<Case> cases = {
      {{kWidthDxa, 500}, 9000, 500},
      {{kWidthDxa, -500}, 9000, -500},
      {{kWidthAuto, 500}, 9000, 0},
      {{kWidthNil, 500}, 9000, 0},
      {{kWidthPct, 2500}, 10000, 5000},
      {{kWidthPct, 1}, 2500, 1},
      {{kWidthPct, -2500}, 10001, -5000},
      {{kWidthPct, 0}, 10000, 0},
      {{kWidthPct, 2500}, 0, 0},
      {{7, 5000}, 100, 100},
      {{kWidthPct, INT_MAX}, INT_MAX, INT_MAX},
      {{kWidthPct, INT_MIN}, INT_MAX, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveWidth(c.width, c.reference), c.twips)
        << c.width.type << " " << c.width.value << " of " << c.reference;
  }
}

TEST(BorderWidthToHostTest, Styles) {
  struct Case {
    BorderSpec border;
    uint32_t twips;
  };
  // The size times 2.5 gives the width of one line, and size 0 stands for 15 twips. Double lines
  // count it twice and triple ones three times: size 4 is 10, 20 and 30. A thick line doubles a
  // given size, 6 to 30, but keeps the plain 15 for size 0. Unset, nil and none give 0 even with a
  // size present.
  const std::vector<Case> cases = {
      {{kBorderUnset, 8, 0}, 0},   {{-1, 8, 0}, 0},
      {{kBorderNil, 8, 0}, 0},     {{kBorderNone, 8, 0}, 0},
      {{kBorderDouble, 0, 0}, 30}, {{kBorderDouble, 4, 0}, 20},
      {{kBorderThick, 0, 0}, 15},  {{kBorderThick, 6, 0}, 30},
      {{kBorderTriple, 0, 0}, 45}, {{kBorderTriple, 4, 0}, 30},
      {{139, 0, 0}, 15},           {{139, 6, 0}, 15},
      {{139, 24, 0}, 60},          {{139, -1, 0}, UINT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BorderWidthToHost(c.border), c.twips) << c.border.style << " " << c.border.size;
  }
}

}  // namespace

namespace {

// The paragraph formats of paragraphs and the fonts and colours of runs of
// the first block of an imported document.
struct BlockFormats {
  std::vector<HostParagraphFormat> paragraphs;  // by paragraph
  // Runs the same length as runFonts, with equal positions belonging together.
  std::vector<HostCharFormat> runs;
  std::vector<HostFontRecord> runFonts;  // by run
};

// Imports a minimal document with this body and decodes the first main block of the resulting
// image. Counts come from the parsed view, and the records are found by multiplying their fixed
// size by an index.
BlockFormats FormatsOf(const std::string& body) {
  StoryProbe probe(PackageBuilder::MinimalDocument(body));
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  BlockFormats formats;
  // Without a block the lists stay empty, and the callers' size assertions stop the test before
  // anything is indexed.
  if (image.mainBlocks.empty()) return formats;
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(image.mainBlocks[0], image.end), 0);
  for (uint32_t i = 0; i < view.counts.paragraphCount; ++i) {
    const HostParaRecord paragraph =
        HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    // A paragraph stores the number of its format, starting at 1, so several paragraphs may share
    // a format record. The lookup here puts the result back into paragraph order.
    formats.paragraphs.push_back(HostParagraphFormat::Read(
        view.paragraphFormats + HostParagraphFormat::kSize * (paragraph.format - 1u)));
  }
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    const HostCharFormat run = HostCharFormat::Read(view.charFormats + HostCharFormat::kSize * i);
    formats.runs.push_back(run);
    formats.runFonts.push_back(
        HostFontRecord::Read(view.fonts + HostFontRecord::kSize * (run.font - 1u)));
  }
  // Comes after the loops because the view's pointers are needed there; what is returned consists
  // of records already read out of it.
  view.Reset();
  return formats;
}

TEST(TextRoadFormatsTest, DirectFormattingReachesTheImage) {
  const BlockFormats formats = FormatsOf(
      "<w:p><w:pPr><w:jc w:val=\"center\"/><w:ind w:left=\"720\" w:hanging=\"360\"/>"
      "<w:spacing w:line=\"360\"/></w:pPr>"
      "<w:r><w:t>plain</w:t></w:r>"
      "<w:r><w:rPr><w:b/><w:sz w:val=\"48\"/><w:color w:val=\"FF0000\"/></w:rPr>"
      "<w:t>big</w:t></w:r>"
      "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/><w:highlight w:val=\"yellow\"/></w:rPr>"
      "<w:t>up</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
  // Lower bounds, not exact counts, so further paragraphs in the block do not matter; the checks
  // concern the first two.
  ASSERT_GE(formats.paragraphs.size(), 2u);
  const HostParagraphFormat& first = formats.paragraphs[0];
  EXPECT_EQ(first.flags, kParaAlignCentre | kParaWidowControl);
  EXPECT_EQ(first.leftIndent, 720);
  EXPECT_EQ(first.firstLineIndent, -360);
  // 360 without a line rule is automatic spacing, one and a half lines. The second paragraph sets
  // none and gets 100.
  EXPECT_EQ(first.lineSpacing, 150);
  EXPECT_EQ(formats.paragraphs[1].flags, kParaWidowControl);
  EXPECT_EQ(formats.paragraphs[1].lineSpacing, 100);

  ASSERT_GE(formats.runs.size(), 3u);
  EXPECT_EQ(formats.runs[0].length, 5);
  EXPECT_EQ(formats.runFonts[0].attributes.weight, 400);
  EXPECT_EQ(formats.runFonts[0].attributes.height, -200);
  EXPECT_EQ(formats.runs[1].length, 3);
  EXPECT_EQ(formats.runFonts[1].attributes.weight, 700);
  // The document's size 48 is in half points, 24 points or 480 twips.
  EXPECT_EQ(formats.runFonts[1].attributes.height, -480);
  EXPECT_EQ(formats.runs[1].color, static_cast<int32_t>(kRed));
  // The run has the default size of 20 half points, 200 twips, and a superscript is raised by a
  // quarter of that.
  EXPECT_EQ(formats.runs[2].baseline, 50);
  EXPECT_EQ(formats.runs[2].background, static_cast<int32_t>(kYellow));
  // The highlight sets the background alone. The red of the run before must not carry over, so the
  // text colour is automatic again.
  EXPECT_EQ(formats.runs[2].color, kHostAutomaticColor);
}

}  // namespace

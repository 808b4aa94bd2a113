// Direct formatting: what the children of w:pPr, w:rPr and w:background do
// to the current paragraph and run properties and the document background.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "import/import_probe.h"
#include "import/story/story_probe.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Starts with a space because Read puts it straight after the element name. It binds the w prefix
// on the root, so the children in each fragment can use w: names without declaring it again.
const std::string kW = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// What a colour field holds for "auto" and for an unreadable colour. The top byte is set, so it
// can't equal a colour read from six hex digits, which uses the low 24 bits.
constexpr uint32_t kAuto = 0xFF000000u;

// Feeds one property element at a time to the import handlers and exposes the state they write.
// That state lasts as long as the probe, so a second Read builds on the result of the first; tests
// that need a fresh start make a new probe.
class HandlerProbe : public ImportProbe {
 public:
  HandlerProbe() {
    CreateCaptureObjects();
    // The paragraph style's streams count as applied.
    m_formattingState.styleListsApplied = true;
  }

  using CFImport::ShadingToColour;

  // The root element is the property element; its name picks the handler.
  void OnRoot() {
    // For w:pPr and w:rPr the root only pushes a handler, which then receives each child. For
    // w:background the root itself carries the data in its attributes, so its start is handled at
    // once. Any other root is ignored and leaves the state untouched.
    switch (m_xmlState.context->elementId) {
      case kElementPPr:
        PushStartHandler(&HandlerProbe::OnPPrChild);
        return;
      case kElementRPr:
        PushStartHandler(&HandlerProbe::OnRPrChild);
        return;
      case kElementBackground:
        OnBackgroundStart();
        return;
      default:
        return;
    }
  }

  // Reads `children` inside the element `root`.
  void Read(const std::string& root, const std::string& children,
            const std::string& attributes = "") {
    // The attributes follow the namespace text directly, so a non-empty value must begin with a
    // space: " w:color=\"auto\"" gives a root that ends in w:color="auto">.
    ParseText("<w:" + root + kW + attributes + ">" + children + "</w:" + root + ">",
              AsHandler(&HandlerProbe::OnRoot));
  }

  // Adds a style of `type` with the run stream `run_tokens` and the
  // compiled paragraph properties `compiled`; returns its index.
  uint32_t AddStyle(const WideString& id, StyleType type, PropertyTokenStream run_tokens,
                    const ParagraphProperties& compiled = {}) {
    StyleRecord style;
    style.styleId = id;
    style.type = type;
    style.rPrList = std::move(run_tokens);
    style.paragraphProperties = compiled;
    m_styleState.styles.push_back(style);
    // Taken after the push, so indices count from 1: the first style added gets 1. That leaves 0
    // free to mean no style, which the w:rStyle test relies on.
    const uint32_t index = static_cast<uint32_t>(m_styleState.styles.size());
    m_styleState.styleIds.emplace(id, index);
    return index;
  }

  // This and run() return the live state, so a test can seed values before Read and inspect them
  // afterwards through the same reference.
  ParagraphProperties& paragraph() { return m_formattingState.currentParagraph; }
  RunProperties& run() { return m_formattingState.currentRun; }
  int32_t background() const { return m_builderState.documentRecord.background; }
};

bool HasFlag(uint32_t flags, uint32_t flag) { return (flags & flag) != 0; }

TEST(PropertyHandlersTest, OnOffChildrenSetAndClearWithoutToggling) {
  struct Case {
    const char* element;
    bool bold;
  };
  // Only real off words clear the flag: "0" and "off" do, while "none" counts as on, like a
  // missing w:val. The doubled w:b stays bold because a direct child sets the flag; toggling would
  // have ended at plain.
  for (const Case& c : {Case{"<w:b/>", true}, Case{"<w:b w:val=\"0\"/>", false},
                        Case{"<w:b w:val=\"none\"/>", true}, Case{"<w:b w:val=\"off\"/>", false},
                        Case{"<w:b/><w:b/>", true}}) {
    HandlerProbe probe;
    probe.Read("rPr", c.element);
    EXPECT_EQ(HasFlag(probe.run().flags, kRunBold), c.bold) << c.element;
  }
  HandlerProbe probe;
  // The later w:i switches off only its own flag; caps, vanish and specVanish set before it must
  // survive.
  probe.Read("rPr", "<w:i/><w:caps/><w:vanish/><w:specVanish/><w:i w:val=\"false\"/>");
  EXPECT_FALSE(HasFlag(probe.run().flags, kRunItalic));
  EXPECT_TRUE(HasFlag(probe.run().flags, kRunCaps));
  EXPECT_TRUE(HasFlag(probe.run().flags, kRunVanish));
  EXPECT_TRUE(HasFlag(probe.run().flags, kRunSpecVanish));
}

TEST(PropertyHandlersTest, RunValuesAndTheirFallbacks) {
  HandlerProbe probe;
  // Mixes good values with missing and unlisted ones, since each property has its own fallback.
  // Without w:val, w:szCs becomes 20 half-points and w:position 0. An unlisted underline becomes
  // single, not none, and an unlisted vertAlign becomes 0. Languages are read as hex, so "0409" is
  // 0x0409, and the unreadable "x" gives 0x0400.
  probe.Read("rPr",
             "<w:sz w:val=\"28\"/><w:szCs/><w:u w:val=\"squiggle\"/><w:vertAlign w:val=\"x\"/>"
             "<w:position/><w:highlight w:val=\"red\"/><w:color w:val=\"00FF00\""
             " w:themeColor=\"bogus\" w:themeShade=\"BF\"/><w:lang w:val=\"0409\" w:bidi=\"x\"/>");
  EXPECT_EQ(probe.run().size, 28);
  EXPECT_EQ(probe.run().complexSize, 20);
  EXPECT_EQ(probe.run().underline, FindName(WTEXT("single"), kUnderlineNames));
  EXPECT_EQ(probe.run().verticalAlignment, 0);
  EXPECT_EQ(probe.run().position, 0);
  // Colours are stored with red in the lowest byte, so red is 0x0000FF here although the document
  // would spell it FF0000.
  EXPECT_EQ(probe.run().highlight, 0x0000FFu);
  EXPECT_EQ(probe.run().color, 0x00FF00u);
  EXPECT_EQ(probe.run().themeColor, FindName(WTEXT("none"), kThemeColorNames));
  EXPECT_EQ(probe.run().themeShade, 0xBF);
  EXPECT_EQ(probe.run().language, 0x0409);
  EXPECT_EQ(probe.run().bidiLanguage, 0x0400);

  // Read on the same probe, so the unlisted highlight has to replace the red from before with
  // auto; keeping the old value would fail.
  probe.Read("rPr",
             "<w:highlight w:val=\"bogus\"/><w:color w:val=\"auto\"/>"
             "<w:vertAlign w:val=\"superscript\"/><w:u w:val=\"double\" w:color=\"FF0000\"/>");
  EXPECT_EQ(probe.run().highlight, kAuto);
  EXPECT_EQ(probe.run().color, kAuto);
  EXPECT_EQ(probe.run().verticalAlignment, 2);
  EXPECT_EQ(probe.run().underline, FindName(WTEXT("double"), kUnderlineNames));
}

TEST(PropertyHandlersTest, RFontsAttributeOrderDecidesTheThemeFont) {
  HandlerProbe probe;
  // Attributes act in document order. For ascii the plain name comes last and resets the theme
  // font to -1. For hAnsi the theme name comes last and is kept, next to the plain font index
  // already stored.
  probe.Read("rPr",
             "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\""
             " w:hAnsi=\"Arial\" w:hAnsiTheme=\"majorHAnsi\" w:hint=\"eastAsia\"/>");
  const int32_t arial = probe.FindOrAddFont(WTEXT("Arial"));
  EXPECT_EQ(probe.run().fonts[kSlotAscii], arial);
  EXPECT_EQ(probe.run().themeFonts[kSlotAscii], -1);
  EXPECT_EQ(probe.run().fonts[kSlotHAnsi], arial);
  EXPECT_EQ(probe.run().themeFonts[kSlotHAnsi], FindName(WTEXT("majorHAnsi"), kThemeFontNames));
  EXPECT_EQ(probe.run().fontHint, 2);
  // An unlisted theme name gives -1, the same value as no theme font. An unlisted hint falls back
  // to 1 and so overwrites the 2 left by eastAsia.
  probe.Read("rPr", "<w:rFonts w:cstheme=\"bogus\" w:hint=\"bogus\"/>");
  EXPECT_EQ(probe.run().themeFonts[kSlotComplexScript], -1);
  EXPECT_EQ(probe.run().fontHint, 1);
}

TEST(PropertyHandlersTest, ShadingChangesOnlyTheGivenFields) {
  HandlerProbe probe;
  probe.Read("pPr", "<w:shd w:fill=\"FFFF00\"/>");
  const Shading& shading = probe.paragraph().shading;
  EXPECT_EQ(shading.pattern, FindName(WTEXT("nil"), kShadingPatternNames));
  // "FFFF00" has red and green full; with red in the low byte that is 0x00FFFF. With pattern nil,
  // ShadingToColour below still returns this fill and not its second argument.
  EXPECT_EQ(shading.fill, 0x00FFFFu);
  EXPECT_EQ(shading.color, kAuto);
  EXPECT_EQ(probe.ShadingToColour(shading, 0x50000000u), 0x00FFFFu);

  // An unlisted pattern is stored as -1, unlike the missing w:val above, which ends as nil. A tint
  // that isn't hex also gives -1, while an unreadable colour gives auto.
  probe.Read("rPr", "<w:shd w:val=\"bogus\" w:themeFill=\"x\" w:themeTint=\"zz\" w:color=\"q\"/>");
  EXPECT_EQ(probe.run().shading.pattern, -1);
  EXPECT_EQ(probe.run().shading.themeFill, FindName(WTEXT("none"), kThemeColorNames));
  EXPECT_EQ(probe.run().shading.themeTint, -1);
  EXPECT_EQ(probe.run().shading.color, kAuto);
}

TEST(PropertyHandlersTest, ParagraphBordersReplaceAllSixSides) {
  HandlerProbe probe;
  const int32_t single = FindName(WTEXT("single"), kBorderStyleNames);
  // Every side starts with a visible border, so a side can only end as none if w:pBdr resets it,
  // even where the element doesn't mention that side.
  for (BorderSpec& border : probe.paragraph().borders) border = BorderSpec{single, 4, 20};
  probe.Read("pPr",
             "<w:pBdr><w:bottom w:val=\"double\" w:sz=\"6\" w:space=\"200000000\"/>"
             "<w:insideV w:val=\"bogus\"/><w:start w:val=\"single\"/></w:pBdr>");
  const auto& borders = probe.paragraph().borders;
  const BorderSpec none{};
  EXPECT_EQ(borders[kSideTop], none);
  // w:start is given as single, yet the left side stays empty: that name doesn't set it.
  EXPECT_EQ(borders[kSideLeft], none);
  EXPECT_EQ(borders[kSideRight], none);
  EXPECT_EQ(borders[kSideBetween], none);
  // insideV is the sixth side; an unlisted style is none.
  EXPECT_EQ(borders[kSideBar], none);
  // The size is stored as written, but the space is scaled up first. 200000000 would fit an int by
  // itself, so INT_MAX shows that the scaled result is clamped and doesn't wrap.
  const BorderSpec bottom{FindName(WTEXT("double"), kBorderStyleNames), 6, INT_MAX};
  EXPECT_EQ(borders[kSideBottom], bottom);
}

TEST(PropertyHandlersTest, ParagraphValues) {
  HandlerProbe probe;
  probe.Read("pPr",
             "<w:ind w:left=\"720\" w:hanging=\"-2147483648\" w:right=\"99999999999\"/>"
             "<w:jc w:val=\"bogus\"/><w:spacing w:before=\"120\" w:afterLines=\"50\""
             " w:line=\"360\" w:lineRule=\"bogus\" w:beforeAutospacing=\"maybe\""
             " w:afterAutospacing=\"0\"/><w:keepNext/><w:widowControl w:val=\"0\"/>"
             "<w:numPr><w:ilvl w:val=\"1\"/><w:numId/></w:numPr>"
             "<w:framePr w:x=\"100\" w:xAlign=\"right\"/>");
  const ParagraphProperties& p = probe.paragraph();
  EXPECT_EQ(p.leftIndent, 720);
  // A hanging indent is stored as a negative first-line indent. The negative of -2147483648 is one
  // more than an int can hold, so it is clamped to INT_MAX. The right indent is clamped too,
  // because 99999999999 is already out of range.
  EXPECT_EQ(p.firstLineIndent, INT_MAX);
  EXPECT_EQ(p.rightIndent, INT_MAX);
  EXPECT_EQ(p.justification, FindName(WTEXT("left"), kJustificationNames));
  EXPECT_EQ(p.spaceBefore, 120);
  EXPECT_EQ(p.afterLines, 50);
  EXPECT_EQ(p.line, 360);
  // An unlisted line rule becomes 1 and leaves the line value of 360 in place.
  EXPECT_EQ(p.lineRule, 1);
  // "maybe" isn't an off word, so it switches the flag on, by the same rule as w:b with "none".
  EXPECT_TRUE(HasFlag(p.flags, kParagraphBeforeAutospacing));
  EXPECT_FALSE(HasFlag(p.flags, kParagraphAfterAutospacing));
  EXPECT_TRUE(HasFlag(p.flags, kParagraphKeepNext));
  EXPECT_FALSE(HasFlag(p.flags, kParagraphWidowControl));
  EXPECT_EQ(p.ilvl, 1);
  EXPECT_EQ(p.numId, 0);
  EXPECT_TRUE(HasFlag(p.flags, kParagraphFrame));
  // No anchor was given, so it ends as page. The presence of w:framePr alone is enough to set the
  // frame flag.
  EXPECT_EQ(p.frameAnchor, FindName(WTEXT("page"), kFrameAnchorNames));
  EXPECT_EQ(p.frameX, 100);
  EXPECT_EQ(p.frameAlignment, FindName(WTEXT("right"), kFrameHorizontalAlignmentNames));
}

TEST(PropertyHandlersTest, TabsIgnoreBarAndClearAStyleTab) {
  HandlerProbe probe;
  const int32_t left = FindName(WTEXT("left"), kTabStopKindNames);
  probe.paragraph().SetTabStop(TabStop{left, 720});
  probe.paragraph().SetTabStop(TabStop{left, 1440});
  // Starting from left tabs at 720 and 1440, clear removes the one at 720 and right adds 2000. The
  // bar tab and the tab at 500 without w:val add nothing, which leaves 1440 and 2000.
  probe.Read("pPr",
             "<w:tabs><w:tab w:val=\"clear\" w:pos=\"720\"/><w:tab w:val=\"bar\" w:pos=\"300\"/>"
             "<w:tab w:val=\"right\" w:pos=\"2000\"/><w:tab w:pos=\"500\"/></w:tabs>");
  const int32_t right = FindName(WTEXT("right"), kTabStopKindNames);
  EXPECT_EQ(probe.paragraph().tabs, (std::vector<TabStop>{{left, 1440}, {right, 2000}}));
}

TEST(PropertyHandlersTest, ParagraphMarkRunPropertiesComeFromRPrInPPr) {
  HandlerProbe probe;
  probe.Read("pPr", "<w:rPr><w:b/></w:rPr>");
  EXPECT_TRUE(probe.formattingState().paragraphMarkProperties);
  EXPECT_TRUE(HasFlag(probe.formattingState().paragraphMarkRun.flags, kRunBold));
  // The mark has its own run properties. If w:b landed in the current run instead, the text of the
  // paragraph would turn bold.
  EXPECT_FALSE(HasFlag(probe.run().flags, kRunBold));
}

TEST(PropertyHandlersTest, SectPrInPPrMarksABoundaryOnlyBeforeTheLastSectionOfTheMainStory) {
  struct Case {
    StoryMode mode;
    size_t index;
    bool boundary;
  };
  // With two sections, index 0 still has one after it, so its w:sectPr ends a section. Index 1 is
  // the last, and a header or footer has no section breaks, so neither marks a boundary.
  for (const Case& c : {Case{StoryMode::kMain, 0, true}, Case{StoryMode::kMain, 1, false},
                        Case{StoryMode::kHeaderFooter, 0, false}}) {
    HandlerProbe probe;
    probe.storyState().storyMode = c.mode;
    probe.sectionState().sectionCount = 2;
    probe.sectionState().sectionIndex = c.index;
    probe.Read("pPr", "<w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>");
    EXPECT_EQ(probe.sectionState().sectionBoundary, c.boundary) << c.index;
  }
}

TEST(PropertyHandlersTest, RStyleTogglesTheStyleRunStreamOverDirectFormatting) {
  struct Case {
    const char* children;
    bool bold;
  };
  // A bold style over bold text gives plain text; order decides.
  for (const Case& c :
       {Case{"<w:b/><w:rStyle w:val=\"Strong\"/>", false},
        Case{"<w:rStyle w:val=\"Strong\"/>", true},
        Case{"<w:rStyle w:val=\"Strong\"/><w:b/>", true},
        Case{"<w:b/><w:rStyle w:val=\"Missing\"/>", true}, Case{"<w:b/><w:rStyle/>", true}}) {
    HandlerProbe probe;
    // The stream is a flat list of an element id followed by its value, here bold with 1.
    const uint32_t strong = probe.AddStyle(WTEXT("Strong"), StyleType::Character, {kElementB, 1});
    probe.Read("rPr", c.children);
    EXPECT_EQ(HasFlag(probe.run().flags, kRunBold), c.bold) << c.children;
    // The style index is recorded even when the toggle leaves the text plain. A missing or
    // unlisted name leaves it at 0.
    EXPECT_EQ(probe.run().style,
              std::string(c.children).find("Strong") != std::string::npos ? strong : 0u)
        << c.children;
  }
}

TEST(PropertyHandlersTest, PStyleLoadsAListedStyleOutsideTables) {
  HandlerProbe probe;
  ParagraphProperties compiled;
  compiled.leftIndent = 360;
  const uint32_t heading = probe.AddStyle(WTEXT("Heading1"), StyleType::Paragraph, {}, compiled);
  // The style loads its left indent of 360 first, then w:ind sets only the right one, so both must
  // be present. The run also takes the paragraph style's index.
  probe.Read("pPr", "<w:pStyle w:val=\"Heading1\"/><w:ind w:right=\"10\"/>");
  EXPECT_EQ(probe.paragraph().style, heading);
  EXPECT_EQ(probe.run().style, heading);
  EXPECT_EQ(probe.paragraph().leftIndent, 360);
  EXPECT_EQ(probe.paragraph().rightIndent, 10);

  // An unlisted style, or one that cannot be loaded (a character style),
  // changes nothing.
  probe.AddStyle(WTEXT("Char"), StyleType::Character, {});
  probe.Read("pPr", "<w:pStyle w:val=\"Missing\"/><w:pStyle w:val=\"Char\"/>");
  EXPECT_EQ(probe.paragraph().style, heading);
}

TEST(PropertyHandlersTest, AFirstDirectPropertyAppliesTheStyleListsOnce) {
  HandlerProbe probe;
  // The probe's constructor marks the lists as applied, so the flag is cleared here to let the
  // handler set it. Even a w:pStyle naming an unlisted style does so.
  probe.formattingState().styleListsApplied = false;
  probe.Read("pPr", "<w:pStyle w:val=\"Missing\"/>");
  EXPECT_TRUE(probe.formattingState().styleListsApplied);
  probe.formattingState().styleListsApplied = false;
  probe.Read("pPr", "<w:jc w:val=\"center\"/>");
  EXPECT_TRUE(probe.formattingState().styleListsApplied);
  // Not while the style sheet is read (w:pPrDefault).
  probe.formattingState().styleListsApplied = false;
  probe.styleState().styleSheetActive = true;
  probe.Read("pPr", "<w:jc w:val=\"center\"/>");
  EXPECT_FALSE(probe.formattingState().styleListsApplied);
}

TEST(PropertyHandlersTest, BackgroundColour) {
  struct Case {
    const char* attributes;
    const char* children;
    int32_t pattern;
    uint32_t color;
    int32_t background;
  };
  // The mark for no background, the bit pattern 0x80000000. The shading field is unsigned and the
  // document record signed, so the same bits are compared as two types.
  constexpr int32_t kNone = static_cast<int32_t>(0x80000000u);
  for (const Case& c : {
           // The construction defaults: solid, no colour.
           Case{"", "", kShadingSolid, 0x80000000u, kNone},
           Case{" w:color=\"FF0000\" w:themeColor=\"accent1\"", "", kShadingSolid, 0x0000FFu,
                0x0000FF},
           // "auto" is no background, not the window text colour.
           Case{" w:color=\"auto\"", "", kShadingSolid, kAuto, kNone},
           // A fill child leaves no plain colour.
           Case{" w:color=\"FF0000\"", "<v:fill xmlns:v=\"urn:schemas-microsoft-com:vml\"/>",
                kShadingNoPattern, 0x0000FFu, kNone},
       }) {
    HandlerProbe probe;
    probe.Read("background", c.children, c.attributes);
    EXPECT_EQ(probe.formattingState().documentBackground.pattern, c.pattern) << c.attributes;
    EXPECT_EQ(probe.formattingState().documentBackground.color, c.color) << c.attributes;
    // The record can differ from the shading: "auto" stays in the shading colour, and a fill child
    // leaves 0x0000FF there, yet both give no background.
    EXPECT_EQ(probe.background(), c.background) << c.attributes << c.children;
  }
}

// The text road reads run properties and w:background through these
// handlers: capitals are upper-cased, hidden runs dropped, the paragraph
// mark's w:rPr reaches no run, and a second w:pPr formats nothing.
TEST(PropertyHandlersTest, TheTextRoadAppliesThem) {
  // Each run probes one leak: "ab" becomes "AB" from its own caps, "x" is hidden, "c" must take
  // neither the mark's caps nor the previous run's vanish, and "d" must stay visible after the
  // second w:pPr.
  const std::string body =
      "<w:p><w:pPr><w:rPr><w:caps/></w:rPr></w:pPr><w:r><w:rPr><w:caps/></w:rPr>"
      "<w:t>ab</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>x</w:t></w:r><w:r><w:t>c</w:t>"
      "</w:r><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr><w:r><w:t>d</w:t></w:r></w:p>";
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.Set("word/document.xml", "<w:document" + kW + "><w:background w:color=\"00FF00\"/>" +
                                       "<w:body>" + body + "</w:body></w:document>");
  StoryProbe probe(builder);
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  WideString text;
  for (const WideString& block : image.mainTexts) text += block;
  // The text ends with 10 for the paragraph and a closing 0. It is spelled out as a list because
  // the 0 counts as a character in the comparison.
  EXPECT_EQ(text, (WideString{WTEXT('A'), WTEXT('B'), WTEXT('c'), WTEXT('d'), 10, 0}));
  EXPECT_EQ(probe.builderState().documentRecord.background, 0x00FF00);
}

}  // namespace

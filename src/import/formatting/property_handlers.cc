// Direct formatting: the children of w:pPr and w:rPr applied at once to the
// current paragraph and run properties (also for the document defaults),
// with the readers of shading, border sides and frames, and the document
// background.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// Colours from this value on are no plain RGB colour.
constexpr uint32_t kFirstNonRgbColor = 0x1000000u;

// Which of the two readers a value gets is fixed per attribute: left and right indents, line
// heights, tab positions and the frame's x take the saturating one, the other numbers the plain
// one.
int32_t PlainInt(const WideString& text) { return ParseInt32(text.c_str(), false); }
int32_t SaturatingInt(const WideString& text) { return ParseInt32(text.c_str(), true); }

// The value negated, clamped to the int32 range.
int32_t Negated(int32_t value) {
  // The negated INT32_MIN does not fit in int32_t, so the sum runs in 64 bits and 2147483648 is
  // cut to 2147483647.
  return static_cast<int32_t>(
      std::min<int64_t>(-int64_t{value}, std::numeric_limits<int32_t>::max()));
}

// The position of a theme colour name; "none" when unlisted.
int32_t ThemeColorIndex(const WideString& text) {
  const int32_t index = FindName(text.c_str(), kThemeColorNames);
  return index < 0 ? kThemeColorNone : index;
}

// The position of a w:pBdr side child in the six-side border set; -1 for any
// other element.
int32_t BorderSideIndex(ElementId element) {
  switch (element) {
    case kElementTop:
      return kSideTop;
    case kElementLeft:
      return kSideLeft;
    case kElementBottom:
      return kSideBottom;
    case kElementRight:
      return kSideRight;
    // Names for the inner lines share slots: insideH goes with between, insideV with bar.
    case kElementBetween:
    case kElementInsideH:
      return kSideBetween;
    case kElementBar:
    case kElementInsideV:
      return kSideBar;
    default:
      return -1;
  }
}

}  // namespace

// Off clears the bit instead of leaving it alone, so that direct formatting can cancel a flag the
// style has set.
void CFImport::SetParagraphFlag(ParagraphFlags flag, bool on) {
  uint32_t& flags = m_formattingState.currentParagraph.flags;
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

// Acts on currentRun, which during w:pPr/w:rPr holds the paragraph mark's properties until
// OnPPrRPrEnd moves them out.
void CFImport::SetRunFlag(RunFlags flag, bool on) {
  uint32_t& flags = m_formattingState.currentRun.flags;
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

// Simple children are read on the spot from their attributes; w:numPr, w:pBdr, w:tabs and w:rPr
// push handlers for their own children. Values go over what the style supplied, and for indents,
// spacing and justification a missing attribute leaves the style's value in force.
void CFImport::OnPPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  // The style's token streams must go in before the first direct property, or they could write
  // over it. w:pStyle is exempt because OnPStyle applies the named style itself. Outside tables
  // BeginParagraph has already set the flag, so this matters for paragraphs in table cells.
  if (element != kElementPStyle && !m_formattingState.styleListsApplied &&
      !m_styleState.styleSheetActive)
    ApplyParagraphStyleLists();
  ParagraphProperties& paragraph = m_formattingState.currentParagraph;
  switch (element) {
    case kElementContextualSpacing:
      SetParagraphFlag(kParagraphContextualSpacing, ReadValOnOff());
      return;
    case kElementKeepLines:
      SetParagraphFlag(kParagraphKeepLines, ReadValOnOff());
      return;
    case kElementKeepNext:
      SetParagraphFlag(kParagraphKeepNext, ReadValOnOff());
      return;
    case kElementPageBreakBefore:
      SetParagraphFlag(kParagraphPageBreakBefore, ReadValOnOff());
      return;
    case kElementWidowControl:
      SetParagraphFlag(kParagraphWidowControl, ReadValOnOff());
      return;
    case kElementFramePr:
      ReadFramePr();
      return;
    case kElementInd:
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        switch (m_xmlState.attributes.attributeId) {
          case kAttributeFirstLine:
            paragraph.firstLineIndent = PlainInt(value);
            break;
          // Shares firstLineIndent with the first-line attribute, a hanging indent being the
          // negative case: 360 is stored as -360. If both are present, the one read last stands.
          case kAttributeHanging:
            paragraph.firstLineIndent = Negated(PlainInt(value));
            break;
          case kAttributeLeft:
            paragraph.leftIndent = SaturatingInt(value);
            break;
          case kAttributeRight:
            paragraph.rightIndent = SaturatingInt(value);
            break;
          default:
            break;
        }
      }
      return;
    case kElementJc:
      if (FindAttribute(kAttributeVal)) paragraph.SetJc(m_xmlState.attributes.value.c_str());
      return;
    case kElementNumPr:
      PushStartHandler(&CFImport::OnNumPrChild);
      return;
    case kElementPBdr:
      // Sides from an earlier w:pBdr must be gone, because OnPBdrEnd copies each side that carries
      // a style.
      m_formattingState.scratchBorders.fill(BorderSpec{});
      PushHandlers(&CFImport::OnPBdrChild, &CFImport::OnPBdrEnd);
      return;
    case kElementPStyle:
      OnPStyle();
      return;
    case kElementRPr:
      // OnRPrChild writes to currentRun, so the paragraph's own run properties are put aside here
      // and OnPPrRPrEnd brings them back.
      m_formattingState.savedRun = m_formattingState.currentRun;
      PushHandlers(&CFImport::OnRPrChild, &CFImport::OnPPrRPrEnd);
      return;
    case kElementSectPr:
      OnPPrSectPr();
      return;
    case kElementShd:
      ReadShd(paragraph.shading);
      return;
    case kElementSpacing:
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        switch (m_xmlState.attributes.attributeId) {
          case kAttributeAfter:
            paragraph.spaceAfter = PlainInt(value);
            break;
          case kAttributeBefore:
            paragraph.spaceBefore = PlainInt(value);
            break;
          case kAttributeAfterLines:
            paragraph.SetAfterLines(value.c_str());
            break;
          case kAttributeBeforeLines:
            paragraph.SetBeforeLines(value.c_str());
            break;
          case kAttributeLine:
            paragraph.line = SaturatingInt(value);
            break;
          case kAttributeLineRule:
            paragraph.SetLineRule(value.c_str());
            break;
          // One branch serves both attributes, which differ just in the flag they set. The preset
          // 1 stands unless ParseOnOff writes another value.
          case kAttributeAfterAutospacing:
          case kAttributeBeforeAutospacing: {
            uint8_t on = 1;
            ParseOnOff(value.c_str(), &on);
            SetParagraphFlag(m_xmlState.attributes.attributeId == kAttributeAfterAutospacing
                                 ? kParagraphAfterAutospacing
                                 : kParagraphBeforeAutospacing,
                             on != 0);
            break;
          }
          default:
            break;
        }
      }
      return;
    case kElementTabs:
      PushStartHandler(&CFImport::OnTabsChild);
      return;
    default:
      return;
  }
}

void CFImport::OnLatePPrChild() {
  // Formatting children are passed over here; a section end is the one thing still taken in.
  if (CurrentElementKey() == WordElementKey(kElementSectPr)) OnPPrSectPr();
}

void CFImport::OnPPrSectPr() {
  // The body's own w:sectPr describes the last section.
  if (m_storyState.storyMode != StoryMode::kMain) return;
  // With three sections, indexes 0 and 1 mark a boundary and index 2 does not.
  // FinishParagraphFormat reads the mark when it decides whether the paragraph is numbered.
  if (m_sectionState.sectionIndex + 1 < m_sectionState.sectionCount)
    m_sectionState.sectionBoundary = true;
}

// In a table the style's tokens are laid over the properties already there, such as those of the
// table style; elsewhere LoadStyleProperties supplies the style's properties. Without w:val
// nothing changes, and the next child still triggers the pending streams.
void CFImport::OnPStyle() {
  if (!FindAttribute(kAttributeVal)) return;
  const uint32_t index = FindStyleByStyleId(m_xmlState.attributes.value);
  // An unknown style id falls back to the style BeginParagraph entered, whose streams may still be
  // pending in a table.
  if (index == 0) {
    if (!m_formattingState.styleListsApplied) ApplyParagraphStyleLists();
    return;
  }
  // Once this is set, the next child does not apply the paragraph's streams a second time.
  m_formattingState.styleListsApplied = true;
  if (InsideTable()) {
    const StyleRecord& style = StyleAt(index);
    m_formattingState.currentParagraph.ApplyTokens(style.pPrList);
    m_formattingState.currentRun.ApplyTokens(style.rPrList, true);
  } else if (!LoadStyleProperties(index)) {
    // When loading fails, the paragraph and the run keep the style index they had.
    return;
  }
  // The run carries the paragraph's style as well, until w:rStyle replaces it; CharacterHostStyle
  // turns the index into the host's number.
  m_formattingState.currentParagraph.style = index;
  m_formattingState.currentRun.style = index;
}

void CFImport::OnPPrRPrEnd() {
  // The order counts: the mark's properties are taken from currentRun before savedRun overwrites
  // it. Text runs then do not see the mark's formatting, and UseParagraphMarkProperties can bring
  // it back.
  m_formattingState.paragraphMarkRun = m_formattingState.currentRun;
  m_formattingState.currentRun = m_formattingState.savedRun;
  m_formattingState.paragraphMarkProperties = true;
}

void CFImport::UseParagraphMarkProperties() {
  // Without a w:rPr of its own, the paragraph mark is formatted from the same properties each run
  // starts with.
  m_formattingState.currentRun = m_formattingState.paragraphMarkProperties
                                     ? m_formattingState.paragraphMarkRun
                                     : m_formattingState.savedRun;
}

// Each child is written to currentRun as it arrives, so document order decides where two of them
// touch the same property. Code that pushes this handler must save and restore currentRun if the
// changes are to stay local, as the w:rPr case of OnPPrChild does.
void CFImport::OnRPrChild() {
  if (!CurrentElementIsWord()) return;
  RunProperties& run = m_formattingState.currentRun;
  switch (m_xmlState.context->elementId) {
    case kElementB:
      SetRunFlag(kRunBold, ReadValOnOff());
      return;
    case kElementI:
      SetRunFlag(kRunItalic, ReadValOnOff());
      return;
    // Switches EmitCharFormat from w:b, w:i and w:sz to w:bCs, w:iCs and w:szCs. Both sets are
    // kept side by side, so this element may come before or after them.
    case kElementCs:
      SetRunFlag(kRunComplexScript, ReadValOnOff());
      return;
    case kElementBCs:
      SetRunFlag(kRunBoldComplex, ReadValOnOff());
      return;
    case kElementICs:
      SetRunFlag(kRunItalicComplex, ReadValOnOff());
      return;
    case kElementCaps:
      SetRunFlag(kRunCaps, ReadValOnOff());
      return;
    case kElementStrike:
      SetRunFlag(kRunStrike, ReadValOnOff());
      return;
    // Stored apart from w:strike, although EmitCharFormat turns either one into the same
    // strikeout.
    case kElementDstrike:
      SetRunFlag(kRunDoubleStrike, ReadValOnOff());
      return;
    case kElementVanish:
      SetRunFlag(kRunVanish, ReadValOnOff());
      return;
    case kElementSpecVanish:
      SetRunFlag(kRunSpecVanish, ReadValOnOff());
      return;
    case kElementColor:
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        switch (m_xmlState.attributes.attributeId) {
          case kAttributeThemeColor:
            run.SetThemeColor(value.c_str());
            break;
          case kAttributeThemeShade:
            // The old shade is dropped first, so that a value from the style does not survive
            // where the parser writes nothing. The tint and the colour below follow the same
            // pattern.
            run.themeShade = -1;
            ParseHexDigits(value.c_str(), &run.themeShade, 2);
            break;
          case kAttributeThemeTint:
            run.themeTint = -1;
            ParseHexDigits(value.c_str(), &run.themeTint, 2);
            break;
          case kAttributeVal:
            run.color = kAutomaticColor;
            ParseColorOrAuto(value.c_str(), &run.color);
            break;
          default:
            break;
        }
      }
      return;
    case kElementHighlight:
      // Cleared even when w:val is missing. With an automatic highlight EmitCharFormat takes the
      // background from the run's shading.
      run.highlight = kAutomaticColor;
      if (FindAttribute(kAttributeVal))
        ParseHighlightColor(m_xmlState.attributes.value.c_str(), &run.highlight);
      return;
    case kElementLang:
      while (NextAttribute()) {
        int32_t* language = nullptr;
        switch (m_xmlState.attributes.attributeId) {
          case kAttributeVal:
            language = &run.language;
            break;
          case kAttributeBidi:
            language = &run.bidiLanguage;
            break;
          case kAttributeEastAsia:
            language = &run.eastAsianLanguage;
            break;
          default:
            // This goes on with the next attribute of the loop, not merely out of the switch:
            // language is still null here and is written through below.
            continue;
        }
        *language = kNoLanguage;
        ParseLanguageId(m_xmlState.attributes.value.c_str(), language);
      }
      return;
    case kElementPosition:
      // Without a readable value the offset returns to 0 instead of keeping the style's. A value
      // of 6 half-points becomes 60 twips in EmitCharFormat.
      run.position = ReadValInt() ? m_xmlState.attributes.integerValue : 0;
      return;
    case kElementRFonts:
      ReadRFonts();
      return;
    case kElementRStyle: {
      if (!FindAttribute(kAttributeVal)) return;
      const uint32_t index = FindStyleByStyleId(m_xmlState.attributes.value);
      // An unknown character style leaves the run untouched, its style index included.
      if (index == 0) return;
      // The tokens go over the current run, and direct properties that follow in the same w:rPr
      // are then written over them.
      run.ApplyTokens(StyleAt(index).rPrList, true);
      run.style = index;
      return;
    }
    case kElementShd:
      ReadShd(run.shading);
      return;
    case kElementSz:
      if (FindAttribute(kAttributeVal)) run.size = PlainInt(m_xmlState.attributes.value);
      return;
    case kElementSzCs:
      if (FindAttribute(kAttributeVal)) run.complexSize = PlainInt(m_xmlState.attributes.value);
      return;
    case kElementU:
      if (FindAttribute(kAttributeVal)) {
        const int32_t underline = FindName(m_xmlState.attributes.value.c_str(), kUnderlineNames);
        // An unlisted name still asks for an underline, so it becomes single. A listed style
        // without a case in EmitCharFormat is kept here and comes out there as not underlined.
        run.underline = underline < 0 ? kUnderlineSingle : underline;
      }
      return;
    case kElementVertAlign:
      if (FindAttribute(kAttributeVal)) {
        const int32_t position =
            FindName(m_xmlState.attributes.value.c_str(), kVerticalTextPositionNames);
        // An unlisted name means the baseline, which also cancels a raised or lowered position
        // from the style.
        run.verticalAlignment = position < 0 ? kVerticalBaseline : position;
      }
      return;
    default:
      return;
  }
}

// Each font slot is set on its own: a slot whose attributes are absent stays as the style left it.
// A font name also resets the slot's theme font, so that an inherited theme font does not compete
// with the name just given.
void CFImport::ReadRFonts() {
  RunProperties& run = m_formattingState.currentRun;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeAscii:
        run.fonts[kSlotAscii] = FindOrAddFont(value);
        run.themeFonts[kSlotAscii] = kNoThemeFont;
        break;
      case kAttributeEastAsia:
        run.fonts[kSlotEastAsia] = FindOrAddFont(value);
        run.themeFonts[kSlotEastAsia] = kNoThemeFont;
        break;
      case kAttributeHAnsi:
        run.fonts[kSlotHAnsi] = FindOrAddFont(value);
        run.themeFonts[kSlotHAnsi] = kNoThemeFont;
        break;
      case kAttributeCs:
        run.fonts[kSlotComplexScript] = FindOrAddFont(value);
        run.themeFonts[kSlotComplexScript] = kNoThemeFont;
        break;
      case kAttributeAsciiTheme:
        run.SetAsciiTheme(value.c_str());
        break;
      case kAttributeEastAsiaTheme:
        run.SetEastAsiaTheme(value.c_str());
        break;
      case kAttributeHAnsiTheme:
        run.SetHAnsiTheme(value.c_str());
        break;
      case kAttributeCstheme:
        run.SetCsTheme(value.c_str());
        break;
      case kAttributeHint:
        run.SetFontHint(value.c_str());
        break;
      default:
        break;
    }
  }
}

void CFImport::OnNumPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  if (element != kElementIlvl && element != kElementNumId) return;
  // Without a readable number the inherited level or list id stays.
  if (!ReadValInt()) return;
  if (element == kElementIlvl) {
    m_formattingState.currentParagraph.ilvl = m_xmlState.attributes.integerValue;
  } else {
    // An id of 0 is stored like any other and makes FinishParagraphFormat skip the numbering, so a
    // paragraph can leave its style's list this way.
    m_formattingState.currentParagraph.numId = m_xmlState.attributes.integerValue;
  }
}

void CFImport::OnTabsChild() {
  if (CurrentElementKey() != WordElementKey(kElementTab)) return;
  TabStop stop;
  while (NextAttribute()) {
    // The ids below are compared without their namespace, so attributes from other namespaces are
    // sorted out first.
    if (m_xmlState.attributes.namespaceId != kNsWordprocessingMain) continue;
    const WideString& value = m_xmlState.attributes.value;
    if (m_xmlState.attributes.attributeId == kAttributePos) {
      stop.position = SaturatingInt(value);
    } else if (m_xmlState.attributes.attributeId == kAttributeVal) {
      stop.kind = FindName(value.c_str(), kTabStopKindNames);
    }
  }
  // The stop is handed over once all attributes are read, because position and kind may come in
  // either order.
  m_formattingState.currentParagraph.SetTabStop(stop);
}

// Sides go to the scratch set rather than straight to the paragraph, so that OnPBdrEnd can tell
// which ones were given. Other elements have no side and are ignored.
void CFImport::OnPBdrChild() {
  if (!CurrentElementIsWord()) return;
  const int32_t side = BorderSideIndex(m_xmlState.context->elementId);
  if (side < 0) return;
  ReadBorder(m_formattingState.scratchBorders.at(static_cast<size_t>(side)));
}

void CFImport::OnPBdrEnd() {
  const auto& scratch = m_formattingState.scratchBorders;
  auto& borders = m_formattingState.currentParagraph.borders;
  for (size_t side = 0; side < scratch.size(); ++side) {
    // Sides not given keep the style's border. An explicit none counts as given and so switches
    // the style's line off.
    if (scratch[side].style != kBorderUnset) borders.at(side) = scratch[side];
  }
}

// Serves paragraph and run shading alike. Nothing is reset as a whole: a w:shd with a fill alone
// changes the fill and leaves the style's pattern and colour in place.
void CFImport::ReadShd(Shading& shading) {
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeColor:
        // Automatic replaces the old colour before parsing, so the style's colour does not linger
        // where the parser writes nothing.
        shading.color = kAutomaticColor;
        ParseColorOrAuto(value.c_str(), &shading.color);
        break;
      case kAttributeFill:
        shading.fill = kAutomaticColor;
        ParseColorOrAuto(value.c_str(), &shading.fill);
        break;
      case kAttributeThemeColor:
        shading.themeColor = ThemeColorIndex(value);
        break;
      case kAttributeThemeFill:
        shading.themeFill = ThemeColorIndex(value);
        break;
      case kAttributeThemeFillShade:
        shading.themeFillShade = -1;
        ParseHexDigits(value.c_str(), &shading.themeFillShade, 2);
        break;
      case kAttributeThemeFillTint:
        shading.themeFillTint = -1;
        ParseHexDigits(value.c_str(), &shading.themeFillTint, 2);
        break;
      case kAttributeThemeShade:
        shading.themeShade = -1;
        ParseHexDigits(value.c_str(), &shading.themeShade, 2);
        break;
      case kAttributeThemeTint:
        shading.themeTint = -1;
        ParseHexDigits(value.c_str(), &shading.themeTint, 2);
        break;
      case kAttributeVal:
        shading.pattern = FindName(value.c_str(), kShadingPatternNames);
        break;
      default:
        break;
    }
  }
}

void CFImport::ReadBorder(BorderSpec& border) {
  // Unlike ReadShd, this starts from a fresh record: a border element replaces the whole side, and
  // attributes it leaves out are not inherited.
  border = BorderSpec{};
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeSpace:
        border.space = BorderSpaceTwips(PlainInt(value));
        break;
      case kAttributeSz:
        // Eighths of a point: 4 is half a point, which makes 10 twips for a single line.
        border.size = PlainInt(value);
        break;
      case kAttributeVal: {
        const int32_t style = FindName(value.c_str(), kBorderStyleNames);
        // An unlisted line name counts as none, not as unset, so OnPBdrEnd removes the style's
        // border instead of keeping it.
        border.style = style < 0 ? kBorderNone : style;
        break;
      }
      default:
        break;
    }
  }
}

void CFImport::ReadFramePr() {
  ParagraphProperties& paragraph = m_formattingState.currentParagraph;
  SetParagraphFlag(kParagraphFrame, true);
  // The position starts from fixed values, so that nothing of a style's frame mixes with the
  // attributes given here.
  paragraph.frameAnchor = kFrameAnchorPage;
  paragraph.frameX = 0;
  paragraph.frameAlignment = kFrameAlignNone;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeHAnchor:
        paragraph.frameAnchor = FindName(value.c_str(), kFrameAnchorNames);
        break;
      case kAttributeX:
        paragraph.frameX = SaturatingInt(value);
        break;
      case kAttributeXAlign:
        // Takes effect in BuildHostParagraphFormat, and there just while the formatting state's
        // frameAlignment bit is set.
        paragraph.frameAlignment = FindName(value.c_str(), kFrameHorizontalAlignmentNames);
        break;
      default:
        break;
    }
  }
}

void CFImport::OnBackgroundStart() {
  // The record starts out solid in kNoBackgroundColor, so without a colour attribute the result
  // stays none.
  Shading& background = m_formattingState.documentBackground;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeColor:
        background.color = kAutomaticColor;
        ParseColorOrAuto(value.c_str(), &background.color);
        break;
      case kAttributeThemeColor:
        background.themeColor = ThemeColorIndex(value);
        break;
      case kAttributeThemeShade:
        background.themeShade = -1;
        ParseHexDigits(value.c_str(), &background.themeShade, 2);
        break;
      case kAttributeThemeTint:
        background.themeTint = -1;
        ParseHexDigits(value.c_str(), &background.themeTint, 2);
        break;
      default:
        break;
    }
  }
  // The colour is settled at the end of the element, since a child can still overrule it.
  PushHandlers(&CFImport::OnBackgroundChild, &CFImport::OnBackgroundEnd);
}

void CFImport::OnBackgroundChild() {
  // A child of whatever kind puts the colour out of play: for this pattern ShadingToColour returns
  // the default it is given, which in OnBackgroundEnd is kNoBackgroundColor.
  m_formattingState.documentBackground.pattern = kShadingNoPattern;
}

void CFImport::OnBackgroundEnd() {
  const Shading& background = m_formattingState.documentBackground;
  // An automatic colour would paint the page in the text colour.
  uint32_t color = kNoBackgroundColor;
  if (background.pattern == kShadingNoPattern || background.color != kAutomaticColor)
    color = ShadingToColour(background, kNoBackgroundColor);
  // The largest value accepted as a colour is 0xFFFFFF; anything above it is stored as no
  // background.
  if (color >= kFirstNonRgbColor) color = kNoBackgroundColor;
  m_builderState.documentRecord.background = static_cast<int32_t>(color);
}

// Property token capture: the w:pPr, w:rPr, w:tblPr, w:trPr and w:tcPr of
// styles, table-style conditions and numbering levels written into the
// capture buffer as a PropertyTokenStream (property_tokens.h).
#include "import/formatting/property_tokens.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

namespace key = property_key;

// Two hexadecimal digits, -1 when the text does not begin with two.
int32_t HexPair(const WideString& text) {
  // The result of ParseHexDigits is not checked, so the starting value is what a failed parse
  // leaves. This -1 equals kPropertyGroupEnd as a number; a reader tells them apart only by
  // position, value slot or key slot.
  int32_t value = -1;
  ParseHexDigits(text.c_str(), &value, 2);
  return value;
}

// A colour, kAutomaticColor for "auto" and for text that is no colour.
int32_t ColorValue(const WideString& text) {
  // The automatic colour is set first because the parse result is ignored. The cast keeps the
  // bits, so a reader must cast the token back to uint32_t before using it as a colour.
  uint32_t color = kAutomaticColor;
  ParseColorOrAuto(text.c_str(), &color);
  return static_cast<int32_t>(color);
}

// 1 unless the text is one of the off words "0", "false", "off".
int32_t OnOffValue(const WideString& text) {
  uint8_t on = 1;
  // Text that ParseOnOff rejects counts as on: "off" gives 0, while an unknown word gives 1.
  if (!ParseOnOff(text.c_str(), &on)) return 1;
  return on != 0 ? 1 : 0;
}

// The flag passed to ParseInt32 selects saturation. Which of the two helpers a property uses is
// part of the stream's contract, as property_key lists it per key.
int32_t PlainInt(const WideString& text) { return ParseInt32(text.c_str(), false); }
int32_t SaturatingInt(const WideString& text) { return ParseInt32(text.c_str(), true); }

// The side key of a border-group child; -1 for any other element.
int32_t BorderSideKey(ElementId element) {
  // The ElementId itself is returned because it doubles as the side token in the stream; callers
  // test for a negative result to skip other children.
  switch (element) {
    case kElementTop:
    case kElementLeft:
    case kElementBottom:
    case kElementRight:
    case kElementBetween:
    case kElementBar:
    case kElementInsideH:
    case kElementInsideV:
      return element;
    default:
      return -1;
  }
}

// The side key of a margin-group child; -1 for any other element.
int32_t MarginSideKey(ElementId element) {
  // Narrower than the border list: between, bar and the inside edges are refused, so a margin
  // group holds at most the four outer sides.
  switch (element) {
    case kElementTop:
    case kElementLeft:
    case kElementBottom:
    case kElementRight:
      return element;
    default:
      return -1;
  }
}

}  // namespace

// There is one buffer for all captures, and starting a new one empties it. The end handler
// therefore has to take the tokens before another capture begins.
void CFImport::BeginPropertyCapture(ElementHandler child_start, ElementHandler end) {
  m_formattingState.capturedTokens.clear();
  PushHandlers(child_start, end);
}

// Used for tokens that stand alone: group openers, side keys and kPropertyGroupEnd. Each opener
// written here needs its closing token later, or a reader takes the following top-level keys for
// group members.
void CFImport::AppendPropertyToken(int32_t token) {
  m_formattingState.capturedTokens.push_back(token);
}

// Key and value are pushed together so that the alternation the grammar relies on cannot break. A
// property without a usable value must append neither of them.
void CFImport::AppendPropertyPair(int32_t property, int32_t value) {
  PropertyTokenStream& tokens = m_formattingState.capturedTokens;
  tokens.push_back(property);
  tokens.push_back(value);
}

// The child handlers switch on elementId alone, so they call this first to keep elements of other
// namespaces out of the stream.
bool CFImport::CurrentElementIsWord() const {
  return m_xmlState.context->namespaceId == kNsWordprocessingMain;
}

// The pair is written for off as well as on, so an explicit off stays distinct from a property
// that was not given at all.
void CFImport::AppendOnOffProperty(int32_t property) {
  AppendPropertyPair(property, ReadValOnOff() ? 1 : 0);
}

// Without w:val nothing is written. With it, the FindName result is stored unchecked, so a reader
// has to verify the index before using it on the name table.
void CFImport::AppendValIndexProperty(int32_t property, std::span<const WCHAR* const> names) {
  if (FindAttribute(kAttributeVal))
    AppendPropertyPair(property, FindName(m_xmlState.attributes.value.c_str(), names));
}

void CFImport::AppendValIntProperty(int32_t property) {
  // integerValue is read only after ReadValInt succeeds; otherwise it could not be relied on to
  // belong to this element, and no pair is written.
  if (ReadValInt()) AppendPropertyPair(property, m_xmlState.attributes.integerValue);
}

// Zero and negative numbers are dropped like missing ones: 2 is recorded, 0 leaves the stream as
// it was.
void CFImport::AppendPositiveValIntProperty(int32_t property) {
  if (ReadValInt() && m_xmlState.attributes.integerValue > 0)
    AppendPropertyPair(property, m_xmlState.attributes.integerValue);
}

bool CFImport::CaptureShd() {
  AppendPropertyToken(key::kShading);
  // Taken after the opener is pushed, so an unchanged size later means that no known attribute was
  // found.
  const size_t start = m_formattingState.capturedTokens.size();
  while (NextAttribute()) {
    // This refers to the shared attribute state, which NextAttribute moves on, so it is bound anew
    // in each round and must not be kept beyond it.
    const WideString& value = m_xmlState.attributes.value;
    const AttributeId attribute = m_xmlState.attributes.attributeId;
    switch (attribute) {
      case kAttributeColor:
      case kAttributeFill:
        // The AttributeId is written as the member key, which lets one case serve several
        // attributes without a mapping.
        AppendPropertyPair(attribute, ColorValue(value));
        break;
      case kAttributeThemeColor:
      case kAttributeThemeFill:
        AppendPropertyPair(attribute, FindName(value.c_str(), kThemeColorNames));
        break;
      case kAttributeThemeFillShade:
      case kAttributeThemeFillTint:
      case kAttributeThemeShade:
      case kAttributeThemeTint:
        AppendPropertyPair(attribute, HexPair(value));
        break;
      case kAttributeVal:
        AppendPropertyPair(attribute, FindName(value.c_str(), kShadingPatternNames));
        break;
      default:
        break;
    }
  }
  // An empty group is removed together with its opener. With 4 tokens before the call, start is 5;
  // if it is still 5 here, the buffer shrinks back to 4. The false result lets the run handler
  // leave the background unmarked.
  if (m_formattingState.capturedTokens.size() == start) {
    m_formattingState.capturedTokens.resize(start - 1);
    return false;
  }
  AppendPropertyToken(kPropertyGroupEnd);
  return true;
}

// The property may be an element key or a margin side, so this serves table, row and cell widths
// as well as the sides of margin groups. A width of 1440 with a type becomes property, kWidthType,
// index, kWidth, 1440, kPropertyGroupEnd. Unlike shading, a group without members is kept.
void CFImport::CaptureWidth(int32_t property) {
  AppendPropertyToken(property);
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    if (m_xmlState.attributes.attributeId == kAttributeLowerType) {
      AppendPropertyPair(key::kWidthType, FindName(value.c_str(), kWidthUnitNames));
    } else if (m_xmlState.attributes.attributeId == kAttributeW) {
      AppendPropertyPair(key::kWidth, SaturatingInt(value));
    }
  }
  AppendPropertyToken(kPropertyGroupEnd);
}

// Only the opener is written now. The sides follow from child elements, and the end handler closes
// the group, so a single top border reads: property, kSideTop, its pairs, kPropertyGroupEnd,
// kPropertyGroupEnd.
void CFImport::CaptureBorderGroup(int32_t property) {
  AppendPropertyToken(property);
  PushHandlers(&CFImport::OnCapturedBorderSide, &CFImport::OnCapturedGroupEnd);
}

void CFImport::CaptureMarginGroup(int32_t property) {
  AppendPropertyToken(property);
  PushHandlers(&CFImport::OnCapturedMarginSide, &CFImport::OnCapturedGroupEnd);
}

void CFImport::OnCapturedBorderSide() {
  if (!CurrentElementIsWord()) return;
  const int32_t side = BorderSideKey(m_xmlState.context->elementId);
  // Returning before any token is written keeps unknown children from leaving a half-open side
  // inside the border group.
  if (side < 0) return;
  AppendPropertyToken(side);
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeSpace:
        // The only member converted during capture: a space of 4 points is stored as 80 twips, so
        // a reader must not scale it again.
        AppendPropertyPair(key::kBorderSpace, BorderSpaceTwips(PlainInt(value)));
        break;
      case kAttributeSz:
        AppendPropertyPair(key::kBorderSize, PlainInt(value));
        break;
      case kAttributeVal:
        AppendPropertyPair(key::kBorderStyle, FindName(value.c_str(), kBorderStyleNames));
        break;
      default:
        break;
    }
  }
  AppendPropertyToken(kPropertyGroupEnd);
}

void CFImport::OnCapturedMarginSide() {
  if (!CurrentElementIsWord()) return;
  const int32_t side = MarginSideKey(m_xmlState.context->elementId);
  if (side < 0) return;
  // The side key takes the place of the property, and CaptureWidth writes the closing token of the
  // side; the margin group itself stays open for further sides.
  CaptureWidth(side);
}

// Closes the outer border or margin group. The sides have already closed themselves, so exactly
// one token is due here.
void CFImport::OnCapturedGroupEnd() { AppendPropertyToken(kPropertyGroupEnd); }

// These pairs go straight to the top level of the stream, with no group around them. Level and
// list id can each appear without the other, and in either order.
void CFImport::OnCapturedNumPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  if (element == kElementIlvl) {
    AppendValIntProperty(key::kListLevel);
  } else if (element == kElementNumId) {
    AppendValIntProperty(key::kListId);
  }
}

void CFImport::OnCapturedTabsChild() {
  // Compares namespace and element in one key, in place of the separate namespace test of the
  // other handlers.
  if (CurrentElementKey() != WordElementKey(kElementTab)) return;
  AppendPropertyToken(key::kTab);
  while (NextAttribute()) {
    // Tab attributes must be in the main namespace; the attribute loops of the other captures test
    // the attribute id alone.
    if (m_xmlState.attributes.namespaceId != kNsWordprocessingMain) continue;
    const WideString& value = m_xmlState.attributes.value;
    if (m_xmlState.attributes.attributeId == kAttributePos) {
      AppendPropertyPair(key::kTabPosition, SaturatingInt(value));
    } else if (m_xmlState.attributes.attributeId == kAttributeVal) {
      AppendPropertyPair(key::kVal, FindName(value.c_str(), kTabStopKindNames));
    }
  }
  AppendPropertyToken(kPropertyGroupEnd);
}

void CFImport::OnCapturedPPrChild() {
  if (!CurrentElementIsWord()) return;
  switch (m_xmlState.context->elementId) {
    case kElementContextualSpacing:
    case kElementKeepLines:
    case kElementKeepNext:
    case kElementPageBreakBefore:
    case kElementWidowControl:
      AppendOnOffProperty(m_xmlState.context->elementId);
      return;
    case kElementInd:
      // The group is written even when no known attribute follows, so a reader must accept an
      // opener directly followed by kPropertyGroupEnd.
      AppendPropertyToken(key::kIndentation);
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        switch (m_xmlState.attributes.attributeId) {
          case kAttributeFirstLine:
            // First-line and hanging indents are both recorded if both are given; choosing between
            // them is left to the reader.
            AppendPropertyPair(key::kFirstLine, PlainInt(value));
            break;
          case kAttributeHanging:
            AppendPropertyPair(key::kHanging, PlainInt(value));
            break;
          case kAttributeLeft:
            AppendPropertyPair(key::kLeft, SaturatingInt(value));
            break;
          case kAttributeRight:
            AppendPropertyPair(key::kRight, SaturatingInt(value));
            break;
          default:
            break;
        }
      }
      AppendPropertyToken(kPropertyGroupEnd);
      return;
    case kElementJc:
      AppendValIndexProperty(key::kJustification, kJustificationNames);
      return;
    case kElementNumPr:
      // No opener is written and no end handler is needed, because the children append complete
      // top-level pairs.
      PushStartHandler(&CFImport::OnCapturedNumPrChild);
      return;
    case kElementPBdr:
      CaptureBorderGroup(key::kParagraphBorders);
      return;
    case kElementShd:
      // The result is ignored here: the defined masks cover run properties, and paragraph shading
      // marks nothing.
      CaptureShd();
      return;
    case kElementSpacing:
      AppendPropertyToken(key::kSpacing);
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        const AttributeId attribute = m_xmlState.attributes.attributeId;
        switch (attribute) {
          case kAttributeAfter:
          case kAttributeBefore:
            AppendPropertyPair(attribute, PlainInt(value));
            break;
          case kAttributeAfterAutospacing:
          case kAttributeBeforeAutospacing:
            AppendPropertyPair(attribute, OnOffValue(value));
            break;
          case kAttributeAfterLines:
          case kAttributeBeforeLines:
          case kAttributeLine:
            AppendPropertyPair(attribute, SaturatingInt(value));
            break;
          case kAttributeLineRule:
            // Pairs keep attribute order, so the rule can come before or after kLine. A reader
            // needs the whole group before it can interpret the line value.
            AppendPropertyPair(attribute, FindName(value.c_str(), kLineSpacingRuleNames));
            break;
          default:
            break;
        }
      }
      AppendPropertyToken(kPropertyGroupEnd);
      return;
    case kElementTabs:
      // As with w:numPr, the container leaves no token; each tab writes a top-level group of its
      // own.
      PushStartHandler(&CFImport::OnCapturedTabsChild);
      return;
    default:
      return;
  }
}

// Besides capturing tokens, this notes in the current style which character attributes it sets.
// The marks record presence, not value: bold switched off still marks Bold.
void CFImport::OnCapturedRPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  switch (element) {
    case kElementB:
      AppendOnOffProperty(element);
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Bold), 0);
      return;
    case kElementBCs:
      AppendOnOffProperty(element);
      // The second argument is the complex-script mask, so this bit stays apart from the one w:b
      // sets in the run mask.
      MarkStyleDefined(0, DefinedBit(DefinedRunProperty::Bold));
      return;
    case kElementI:
      AppendOnOffProperty(element);
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Italic), 0);
      return;
    case kElementDstrike:
    case kElementStrike:
      // The two strike elements keep separate keys in the stream but share one defined bit.
      AppendOnOffProperty(element);
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Strikeout), 0);
      return;
    case kElementCaps:
    case kElementCs:
    case kElementICs:
    case kElementSpecVanish:
    case kElementVanish:
      AppendOnOffProperty(element);
      return;
    case kElementColor:
      AppendPropertyToken(key::kColorGroup);
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        const AttributeId attribute = m_xmlState.attributes.attributeId;
        if (attribute == kAttributeThemeColor) {
          AppendPropertyPair(attribute, FindName(value.c_str(), kThemeColorNames));
        } else if (attribute == kAttributeThemeShade || attribute == kAttributeThemeTint) {
          AppendPropertyPair(attribute, HexPair(value));
        } else if (attribute == kAttributeVal) {
          AppendPropertyPair(attribute, ColorValue(value));
        } else {
          // Skips the mark below, so a colour element with only unknown attributes writes an empty
          // group yet does not count as defining the colour.
          continue;
        }
        MarkStyleDefined(DefinedBit(DefinedRunProperty::Color), 0);
      }
      AppendPropertyToken(kPropertyGroupEnd);
      return;
    case kElementHighlight: {
      // The starting value stands when w:val is missing, and the pair and the mark are written
      // regardless.
      uint32_t color = kAutomaticColor;
      if (FindAttribute(kAttributeVal))
        ParseHighlightColor(m_xmlState.attributes.value.c_str(), &color);
      AppendPropertyPair(key::kHighlight, static_cast<int32_t>(color));
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Background), 0);
      return;
    }
    case kElementPosition:
      // An unreadable position is recorded as 0 rather than left out, unlike in
      // AppendValIntProperty, and still marks the baseline offset.
      AppendPropertyPair(key::kPosition, ReadValInt() ? m_xmlState.attributes.integerValue : 0);
      MarkStyleDefined(DefinedBit(DefinedRunProperty::BaselineOffset), 0);
      return;
    case kElementRFonts:
      CaptureRFonts();
      return;
    case kElementShd:
      // Background is marked only if the shading group was kept, so the mask and the stream agree.
      if (CaptureShd()) MarkStyleDefined(DefinedBit(DefinedRunProperty::Background), 0);
      return;
    case kElementSz:
    case kElementSzCs: {
      if (!FindAttribute(kAttributeVal)) return;
      const int32_t size = PlainInt(m_xmlState.attributes.value);
      // Zero is treated as no size: neither pair nor mark is written, which upholds the rule that
      // a size token is never 0.
      if (size == 0) return;
      AppendPropertyPair(element, size);
      if (element == kElementSz) {
        MarkStyleDefined(DefinedBit(DefinedRunProperty::Size), 0);
      } else {
        MarkStyleDefined(0, DefinedBit(DefinedRunProperty::Size));
      }
      return;
    }
    case kElementU: {
      // An underline element without w:val is still recorded, with -1 as its index, and still
      // marks Underline.
      int32_t underline = -1;
      if (FindAttribute(kAttributeVal))
        underline = FindName(m_xmlState.attributes.value.c_str(), kUnderlineNames);
      AppendPropertyPair(key::kUnderline, underline);
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Underline), 0);
      return;
    }
    case kElementVertAlign:
      // A missing w:val ends the case before anything is written or marked, in contrast to
      // underline above.
      if (!FindAttribute(kAttributeVal)) return;
      AppendPropertyPair(key::kVerticalAlignment,
                         FindName(m_xmlState.attributes.value.c_str(), kVerticalTextPositionNames));
      // Shares its bit with w:position, so the mask alone cannot tell which of the two elements
      // set it.
      MarkStyleDefined(DefinedBit(DefinedRunProperty::BaselineOffset), 0);
      return;
    default:
      return;
  }
}

void CFImport::CaptureRFonts() {
  AppendPropertyToken(key::kFonts);
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    const AttributeId attribute = m_xmlState.attributes.attributeId;
    switch (attribute) {
      case kAttributeAscii:
      case kAttributeCs:
      case kAttributeEastAsia:
      case kAttributeHAnsi:
        // The name is resolved to a registry index during capture, since the stream can hold only
        // integers. Capturing can therefore add fonts to the registry.
        AppendPropertyPair(attribute, FindOrAddFont(value));
        break;
      case kAttributeAsciiTheme:
      case kAttributeCstheme:
      case kAttributeEastAsiaTheme:
      case kAttributeHAnsiTheme:
        AppendPropertyPair(attribute, FindName(value.c_str(), kThemeFontNames));
        break;
      case kAttributeHint: {
        const int32_t hint = FindName(value.c_str(), kFontHintNames);
        // An unknown hint is dropped, whereas an unknown theme font name above is stored with
        // whatever FindName returns.
        if (hint >= 0) AppendPropertyPair(attribute, hint);
        break;
      }
      default:
        break;
    }
    // Only the ascii pair marks the run font and only the cs pair the complex font. East Asian and
    // hAnsi fonts are recorded without a mark.
    if (attribute == kAttributeAscii || attribute == kAttributeAsciiTheme) {
      MarkStyleDefined(DefinedBit(DefinedRunProperty::Font), 0);
    } else if (attribute == kAttributeCs || attribute == kAttributeCstheme) {
      MarkStyleDefined(0, DefinedBit(DefinedRunProperty::Font));
    }
  }
  AppendPropertyToken(kPropertyGroupEnd);
}

void CFImport::OnCapturedTblPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  switch (element) {
    case kElementBidiVisual:
      AppendOnOffProperty(element);
      return;
    case kElementJc:
      AppendValIndexProperty(key::kJustification, kJustificationNames);
      return;
    case kElementShd:
      CaptureShd();
      return;
    case kElementTblBorders:
      CaptureBorderGroup(key::kTableBorders);
      return;
    case kElementTblCellMar:
      CaptureMarginGroup(key::kTableCellMargins);
      return;
    case kElementTblInd:
    case kElementTblW:
      // The element id is passed on as the group key, so indent and width share one group layout
      // and differ only in the opener.
      CaptureWidth(element);
      return;
    case kElementTblLayout:
      // The layout name is in the type attribute, not in w:val, so AppendValIndexProperty cannot
      // be used here.
      if (FindAttribute(kAttributeLowerType))
        AppendPropertyPair(key::kTableLayout,
                           FindName(m_xmlState.attributes.value.c_str(), kTableLayoutNames));
      return;
    case kElementTblLook: {
      uint32_t look = 0;
      // The bits are stored only when ReadTableLook reports success; the cast leaves them
      // unchanged.
      if (ReadTableLook(&look)) AppendPropertyPair(key::kTableLook, static_cast<int32_t>(look));
      return;
    }
    case kElementTblStyleColBandSize:
    case kElementTblStyleRowBandSize:
      AppendPositiveValIntProperty(element);
      return;
    default:
      return;
  }
}

void CFImport::OnCapturedTrPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  switch (element) {
    case kElementCantSplit:
      AppendOnOffProperty(element);
      return;
    case kElementGridAfter:
    case kElementGridBefore:
      AppendValIntProperty(element);
      return;
    case kElementJc:
      AppendValIndexProperty(key::kJustification, kJustificationNames);
      return;
    case kElementTrHeight:
      AppendPropertyToken(key::kRowHeight);
      while (NextAttribute()) {
        const WideString& value = m_xmlState.attributes.value;
        // Rule and height are separate pairs in attribute order, and either may be absent, so the
        // height cannot be judged until the group has ended.
        if (m_xmlState.attributes.attributeId == kAttributeHRule) {
          AppendPropertyPair(key::kHeightRule, FindName(value.c_str(), kRowHeightRuleNames));
        } else if (m_xmlState.attributes.attributeId == kAttributeVal) {
          AppendPropertyPair(key::kVal, PlainInt(value));
        }
      }
      AppendPropertyToken(kPropertyGroupEnd);
      return;
    case kElementWAfter:
    case kElementWBefore:
      CaptureWidth(element);
      return;
    default:
      return;
  }
}

void CFImport::OnCapturedTcPrChild() {
  if (!CurrentElementIsWord()) return;
  const ElementId element = m_xmlState.context->elementId;
  switch (element) {
    case kElementGridSpan:
      AppendValIntProperty(element);
      return;
    case kElementHMerge:
    case kElementVMerge:
      AppendValIndexProperty(element, kCellMergeNames);
      return;
    case kElementShd:
      CaptureShd();
      return;
    case kElementTcBorders:
      // The children of the cell borders go through the same side handlers as paragraph and table
      // borders; only the opener tells the three apart.
      CaptureBorderGroup(key::kCellBorders);
      return;
    case kElementTcMar:
      CaptureMarginGroup(key::kCellMargins);
      return;
    case kElementTcW:
      CaptureWidth(key::kCellWidth);
      return;
    case kElementVAlign:
      AppendValIndexProperty(key::kCellVerticalAlignment, kCellVerticalAlignmentNames);
      return;
    default:
      return;
  }
}

// The run handler also captures properties outside a style, such as those of numbering levels.
// Without the two early returns those would be marked on a wrong or null record.
void CFImport::MarkStyleDefined(uint32_t run_bits, uint32_t complex_bits) {
  if (!m_styleState.readingStyle) return;
  StyleRecord* style = m_styleState.CurrentStyle();
  if (style == nullptr) return;
  // Bits are added and not cleared, so the marks of successive elements add up: Bold (0x4)
  // followed by Color (0x80) gives 0x84.
  style->runDefinedMask |= run_bits;
  style->complexDefinedMask |= complex_bits;
}

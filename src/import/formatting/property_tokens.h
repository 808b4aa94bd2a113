// PropertyTokenStream: the w:pPr, w:rPr, w:tblPr, w:trPr or w:tcPr of a
// style, a table-style condition or a numbering level, captured as a flat
// list of integers that is replayed onto the property records when the
// formatting applies.
//
// Grammar:
//   stream   := item*
//   item     := key value | key member* kPropertyGroupEnd
//   member   := attribute value
//             | side (attribute value)* kPropertyGroupEnd   (border and margin groups)
// Keys and sides are ElementIds, group members AttributeIds (name_tables.h);
// property_key names the ones the capture writes. A number's meaning
// follows from its position: the same number is an element at top level and
// an attribute inside a group. Pairs stand in the order of the element's
// attributes; a property given twice is recorded twice.
#ifndef ZR_IMPORT_FORMATTING_PROPERTY_TOKENS_H_
#define ZR_IMPORT_FORMATTING_PROPERTY_TOKENS_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"

using PropertyTokenStream = std::vector<int32_t>;

// Closes the innermost open group; never a key or an attribute.
inline constexpr int32_t kPropertyGroupEnd = -1;

// Reads a stream front to back; a read past the end is an internal failure
// (streams written by the capture always hold a value after each key and
// close every group).
class TokenReader {
 public:
  explicit TokenReader(const PropertyTokenStream& stream) : m_stream(stream) {}
  bool AtEnd() const { return m_next >= m_stream.size(); }
  int32_t Next() {
    if (AtEnd()) ThrowCFError(FilterError::Internal);
    return m_stream[m_next++];
  }

 private:
  const PropertyTokenStream& m_stream;
  size_t m_next = 0;
};

namespace property_key {

// Paragraph properties. Simple: on/off (0 or 1) unless noted.
inline constexpr int32_t kContextualSpacing = kElementContextualSpacing;
inline constexpr int32_t kKeepLines = kElementKeepLines;
inline constexpr int32_t kKeepNext = kElementKeepNext;
inline constexpr int32_t kPageBreakBefore = kElementPageBreakBefore;
inline constexpr int32_t kWidowControl = kElementWidowControl;
// Index of kJustificationNames (also of tables and rows).
inline constexpr int32_t kJustification = kElementJc;
// From w:numPr: w:ilvl and w:numId, saturating ints.
inline constexpr int32_t kListLevel = kElementIlvl;
inline constexpr int32_t kListId = kElementNumId;
// Group: kFirstLine, kHanging (plain ints), kLeft, kRight (saturating).
inline constexpr int32_t kIndentation = kElementInd;
// Border group of side groups (kSide*): kBorderSpace (w:space x 20),
// kBorderSize, kBorderStyle (index of kBorderStyleNames).
inline constexpr int32_t kParagraphBorders = kElementPBdr;
// Shading group: kColor, kFill (COLORREF), kThemeColor, kThemeFill (index of
// kThemeColorNames), kThemeFillShade, kThemeFillTint, kThemeShade,
// kThemeTint (two hex digits, -1), kVal (index of kShadingPatternNames).
inline constexpr int32_t kShading = kElementShd;
// Group: kAfter, kBefore (plain ints), kAfterAutospacing,
// kBeforeAutospacing (0 or 1), kAfterLines, kBeforeLines, kLine
// (saturating), kLineRule (index of kLineSpacingRuleNames).
inline constexpr int32_t kSpacing = kElementSpacing;
// One group per w:tab: kTabPosition (saturating), kVal (index of
// kTabStopKindNames).
inline constexpr int32_t kTab = kElementTab;

// Run properties. Simple: on/off unless noted.
inline constexpr int32_t kBold = kElementB;
inline constexpr int32_t kBoldComplex = kElementBCs;
inline constexpr int32_t kCaps = kElementCaps;
inline constexpr int32_t kComplexScript = kElementCs;
inline constexpr int32_t kDoubleStrike = kElementDstrike;
inline constexpr int32_t kItalic = kElementI;
inline constexpr int32_t kItalicComplex = kElementICs;
inline constexpr int32_t kSpecVanish = kElementSpecVanish;
inline constexpr int32_t kStrike = kElementStrike;
inline constexpr int32_t kVanish = kElementVanish;
// COLORREF; kAutomaticColor for none.
inline constexpr int32_t kHighlight = kElementHighlight;
// Saturating int, half points.
inline constexpr int32_t kPosition = kElementPosition;
// Plain ints, half points, never 0.
inline constexpr int32_t kSize = kElementSz;
inline constexpr int32_t kComplexSize = kElementSzCs;
// Index of kUnderlineNames.
inline constexpr int32_t kUnderline = kElementU;
// Index of kVerticalTextPositionNames.
inline constexpr int32_t kVerticalAlignment = kElementVertAlign;
// Group: kThemeColor, kThemeShade, kThemeTint, kVal (COLORREF).
inline constexpr int32_t kColorGroup = kElementColor;
// Group: kAsciiFont, kEastAsiaFont, kHAnsiFont, kComplexFont (0-based font
// registry indexes), their *Theme members (index of kThemeFontNames) and
// kFontHint (index of kFontHintNames).
inline constexpr int32_t kFonts = kElementRFonts;

// Table properties.
inline constexpr int32_t kBidiVisual = kElementBidiVisual;
inline constexpr int32_t kTableBorders = kElementTblBorders;
// Margin group of side groups (kSideTop, kSideLeft, kSideBottom,
// kSideRight): kWidthType, kWidth.
inline constexpr int32_t kTableCellMargins = kElementTblCellMar;
// Width groups: kWidthType (index of kWidthUnitNames), kWidth (saturating).
inline constexpr int32_t kTableIndent = kElementTblInd;
inline constexpr int32_t kTableWidth = kElementTblW;
// Index of kTableLayoutNames.
inline constexpr int32_t kTableLayout = kElementTblLayout;
// The table-look bits: four hexadecimal digits, 0 when not four.
inline constexpr int32_t kTableLook = kElementTblLook;
// Saturating ints above 0.
inline constexpr int32_t kColumnBandSize = kElementTblStyleColBandSize;
inline constexpr int32_t kRowBandSize = kElementTblStyleRowBandSize;

// Row properties.
inline constexpr int32_t kCantSplit = kElementCantSplit;
inline constexpr int32_t kGridAfter = kElementGridAfter;
inline constexpr int32_t kGridBefore = kElementGridBefore;
// Group: kHeightRule (index of kRowHeightRuleNames), kVal (plain int).
inline constexpr int32_t kRowHeight = kElementTrHeight;
inline constexpr int32_t kWidthAfter = kElementWAfter;
inline constexpr int32_t kWidthBefore = kElementWBefore;

// Cell properties.
inline constexpr int32_t kGridSpan = kElementGridSpan;
// Index of kCellMergeNames.
inline constexpr int32_t kHorizontalMerge = kElementHMerge;
inline constexpr int32_t kVerticalMerge = kElementVMerge;
inline constexpr int32_t kCellBorders = kElementTcBorders;
inline constexpr int32_t kCellMargins = kElementTcMar;
inline constexpr int32_t kCellWidth = kElementTcW;
// Index of kCellVerticalAlignmentNames.
inline constexpr int32_t kCellVerticalAlignment = kElementVAlign;

// Side keys of border and margin groups.
inline constexpr int32_t kSideTop = kElementTop;
inline constexpr int32_t kSideLeft = kElementLeft;
inline constexpr int32_t kSideBottom = kElementBottom;
inline constexpr int32_t kSideRight = kElementRight;
inline constexpr int32_t kSideBetween = kElementBetween;
inline constexpr int32_t kSideBar = kElementBar;
inline constexpr int32_t kSideInsideH = kElementInsideH;
inline constexpr int32_t kSideInsideV = kElementInsideV;

// Group members.
inline constexpr int32_t kFirstLine = kAttributeFirstLine;
inline constexpr int32_t kHanging = kAttributeHanging;
inline constexpr int32_t kLeft = kAttributeLeft;
inline constexpr int32_t kRight = kAttributeRight;
inline constexpr int32_t kBorderSpace = kAttributeSpace;
inline constexpr int32_t kBorderSize = kAttributeSz;
inline constexpr int32_t kVal = kAttributeVal;
inline constexpr int32_t kBorderStyle = kAttributeVal;
inline constexpr int32_t kColor = kAttributeColor;
inline constexpr int32_t kFill = kAttributeFill;
inline constexpr int32_t kThemeColor = kAttributeThemeColor;
inline constexpr int32_t kThemeFill = kAttributeThemeFill;
inline constexpr int32_t kThemeFillShade = kAttributeThemeFillShade;
inline constexpr int32_t kThemeFillTint = kAttributeThemeFillTint;
inline constexpr int32_t kThemeShade = kAttributeThemeShade;
inline constexpr int32_t kThemeTint = kAttributeThemeTint;
inline constexpr int32_t kAfter = kAttributeAfter;
inline constexpr int32_t kAfterAutospacing = kAttributeAfterAutospacing;
inline constexpr int32_t kAfterLines = kAttributeAfterLines;
inline constexpr int32_t kBefore = kAttributeBefore;
inline constexpr int32_t kBeforeAutospacing = kAttributeBeforeAutospacing;
inline constexpr int32_t kBeforeLines = kAttributeBeforeLines;
inline constexpr int32_t kLine = kAttributeLine;
inline constexpr int32_t kLineRule = kAttributeLineRule;
inline constexpr int32_t kTabPosition = kAttributePos;
inline constexpr int32_t kAsciiFont = kAttributeAscii;
inline constexpr int32_t kAsciiTheme = kAttributeAsciiTheme;
inline constexpr int32_t kComplexFont = kAttributeCs;
inline constexpr int32_t kComplexTheme = kAttributeCstheme;
inline constexpr int32_t kEastAsiaFont = kAttributeEastAsia;
inline constexpr int32_t kEastAsiaTheme = kAttributeEastAsiaTheme;
inline constexpr int32_t kHAnsiFont = kAttributeHAnsi;
inline constexpr int32_t kHAnsiTheme = kAttributeHAnsiTheme;
inline constexpr int32_t kFontHint = kAttributeHint;
inline constexpr int32_t kWidthType = kAttributeLowerType;
inline constexpr int32_t kWidth = kAttributeW;
inline constexpr int32_t kHeightRule = kAttributeHRule;

}  // namespace property_key

// A border's w:space (points) in twips, clamped to the int32 range.
constexpr int32_t BorderSpaceTwips(int32_t points) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{points} * 20,
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Bits of a style's run-property and complex-script defined masks: the
// character attributes the style's own w:rPr sets.
enum class DefinedRunProperty : uint32_t {
  Font = 0x1,
  Size = 0x2,
  Bold = 0x4,
  Italic = 0x8,
  Underline = 0x10,
  Strikeout = 0x20,
  BaselineOffset = 0x40,
  Color = 0x80,
  Background = 0x100,
};

constexpr uint32_t DefinedBit(DefinedRunProperty property) {
  return static_cast<uint32_t>(property);
}

#endif  // ZR_IMPORT_FORMATTING_PROPERTY_TOKENS_H_

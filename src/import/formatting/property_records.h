// The paragraph and run formatting in force while a story is read, in the
// form WordprocessingML states it (positions in the value tables of
// value_tables.h, twips, half points, COLORREF values): BorderSpec, Shading,
// TabStop, ParagraphProperties and RunProperties, the replay of property
// token streams onto them and the sorted tab list.
#ifndef ZR_IMPORT_FORMATTING_PROPERTY_RECORDS_H_
#define ZR_IMPORT_FORMATTING_PROPERTY_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/fonts/font_choice.h"
#include "import/formatting/property_tokens.h"
#include "import/xml/value_parsers.h"
#include "win32.h"

// Justifications: positions in kJustificationNames.
enum Justification : int32_t {
  kJustifyBoth = 0,
  kJustifyCenter = 1,
  kJustifyDistribute = 2,
  kJustifyLeft = 4,
  kJustifyRight = 8,
  kJustifyThaiDistribute = 9,
};
inline constexpr int32_t kJustificationCount = 10;

// Line-spacing rules: positions in kLineSpacingRuleNames.
enum LineRule : int32_t {
  kLineAtLeast = 0,
  kLineAuto = 1,
  kLineExact = 2,
};

// Tab stop kinds: positions in kTabStopKindNames; kTabNone for a w:tab
// without a listed w:val.
enum TabKind : int32_t {
  kTabNone = -1,
  kTabBar = 0,
  kTabCenter = 1,
  kTabClear = 2,
  kTabDecimal = 3,
  kTabLeft = 4,
  kTabNum = 5,
  kTabRight = 6,
};

// Border styles: positions in kBorderStyleNames (191 of them), and
// kBorderUnset for a side a border element did not give (scratch sets only).
enum BorderStyle : int32_t {
  kBorderUnset = -2,
  kBorderDouble = 60,
  kBorderNil = 106,
  kBorderNone = 107,
  kBorderThick = 152,
  kBorderTriple = 175,
};
inline constexpr int32_t kBorderStyleCount = 191;

// Sides of a paragraph's border set, in this order.
enum BorderSide : int32_t {
  kSideTop = 0,
  kSideLeft = 1,
  kSideBottom = 2,
  kSideRight = 3,
  kSideBetween = 4,
  kSideBar = 5,
};
inline constexpr size_t kBorderSideCount = 6;

// Shading patterns: positions in kShadingPatternNames (38 of them), and
// kShadingNoPattern for none.
enum ShadingPattern : int32_t {
  kShadingNoPattern = -1,
  kShadingClear = 0,
  kShadingNil = 5,
  kShadingSolid = 30,
};
inline constexpr int32_t kShadingPatternCount = 38;

// The theme colour "none": its position in kThemeColorNames.
inline constexpr int32_t kThemeColorNone = 14;
// A theme shade or tint that is not given.
inline constexpr int32_t kNoThemeShade = -1;

// Underlines: positions in kUnderlineNames (18 of them).
enum Underline : int32_t {
  kUnderlineDouble = 10,
  kUnderlineNone = 11,
  kUnderlineSingle = 12,
  kUnderlineThick = 13,
  kUnderlineWords = 17,
};
inline constexpr int32_t kUnderlineCount = 18;

// Vertical alignments: positions in kVerticalTextPositionNames.
enum VerticalAlignment : int32_t {
  kVerticalBaseline = 0,
  kVerticalSubscript = 1,
  kVerticalSuperscript = 2,
};

// Font hints: positions in kFontHintNames.
enum FontHint : int32_t {
  kFontHintCs = 0,
  kFontHintDefault = 1,
  kFontHintEastAsia = 2,
};

// Frame anchors and horizontal frame alignments: positions in
// kFrameAnchorNames and kFrameHorizontalAlignmentNames.
enum FrameAnchor : int32_t {
  kFrameAnchorMargin = 0,
  kFrameAnchorPage = 1,
  kFrameAnchorText = 2,
};
enum FrameAlignment : int32_t {
  kFrameAlignNone = -1,
  kFrameAlignCenter = 0,
  kFrameAlignInside = 1,
  kFrameAlignLeft = 2,
  kFrameAlignOutside = 3,
  kFrameAlignRight = 4,
};

// Flags of ParagraphProperties.
enum ParagraphFlags : uint32_t {
  kParagraphKeepLines = 0x1,
  kParagraphKeepNext = 0x2,
  kParagraphPageBreakBefore = 0x4,
  kParagraphWidowControl = 0x8,
  kParagraphBeforeAutospacing = 0x10,
  kParagraphAfterAutospacing = 0x20,
  kParagraphContextualSpacing = 0x40,
  kParagraphFrame = 0x80,  // w:framePr given
  kParagraphInTable = 0x100,
};

// Flags of RunProperties.
enum RunFlags : uint32_t {
  kRunBold = 0x1,
  kRunItalic = 0x2,
  kRunComplexScript = 0x4,
  kRunBoldComplex = 0x8,
  kRunItalicComplex = 0x10,
  kRunCaps = 0x20,
  kRunStrike = 0x40,
  kRunDoubleStrike = 0x80,
  kRunVanish = 0x100,
  kRunSpecVanish = 0x200,
};

// One border line.
struct BorderSpec {
  int32_t style = kBorderNone;  // BorderStyle
  int32_t size = 0;             // w:sz, eighths of a point
  int32_t space = 0;            // w:space x 20, twips

  friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

// A shading (w:shd): a pattern in a colour over a fill.
struct Shading {
  int32_t pattern = kShadingNil;  // ShadingPattern
  uint32_t color = kAutomaticColor;
  uint32_t fill = kAutomaticColor;
  int32_t themeColor = kThemeColorNone;
  int32_t themeShade = kNoThemeShade;
  int32_t themeTint = kNoThemeShade;
  int32_t themeFill = kThemeColorNone;
  int32_t themeFillShade = kNoThemeShade;
  int32_t themeFillTint = kNoThemeShade;

  friend bool operator==(const Shading&, const Shading&) = default;
};

// The members of a shading group up to its kPropertyGroupEnd into
// `shading`; false when an unlisted member ends the replay.
bool ReadShadingGroup(TokenReader& reader, Shading& shading);

// The position in a border set (BorderSide order) of a border group's side
// key: the four outer sides, then `fifth` and `sixth` (a paragraph's between
// and bar keys, a table's insideH and insideV); -1 for any other key.
int32_t BorderSidePosition(int32_t side, int32_t fifth, int32_t sixth);

// The members of one side of a border group up to its kPropertyGroupEnd
// into `border` (a style outside the styles gives none); false when an
// unlisted member ends the replay.
bool ReadBorderSpec(TokenReader& reader, BorderSpec& border);

// One tab stop of a paragraph.
struct TabStop {
  int32_t kind = kTabNone;  // TabKind
  int32_t position = 0;     // twips

  friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct ParagraphProperties {
  uint32_t style = 0;  // 1-based paragraph-style index, 0 none
  int32_t leftIndent = 0;
  int32_t firstLineIndent = 0;  // negative for a hanging indent
  int32_t rightIndent = 0;
  int32_t justification = kJustifyLeft;  // Justification
  int32_t numId = 0;                     // 0 no list
  int32_t ilvl = 0;
  std::array<BorderSpec, kBorderSideCount> borders{};  // by BorderSide
  Shading shading;
  int32_t spaceBefore = 0;  // twips
  int32_t beforeLines = 0;  // hundredths of a line
  int32_t spaceAfter = 0;
  int32_t afterLines = 0;
  int32_t line = 240;
  int32_t lineRule = kLineAuto;  // LineRule
  // Ascending position, positions unique, kinds center to right but clear.
  std::vector<TabStop> tabs;
  int32_t frameAnchor = kFrameAnchorMargin;    // FrameAnchor
  int32_t frameX = 0;                          // twips
  int32_t frameAlignment = kFrameAlignCenter;  // FrameAlignment
  uint32_t flags = kParagraphWidowControl;     // ParagraphFlags

  // Every field to its default, no tab stops.
  void Reset() { *this = ParagraphProperties{}; }

  // Replays `stream` (paragraph keys of property_key) onto the record; an
  // unlisted key or group member ends the replay, keeping what was applied.
  // Throws CFError 9 for a key without its value or an unclosed group.
  void ApplyTokens(const PropertyTokenStream& stream);

  // Inserts, replaces or clears (kind kTabClear) a stop, keeping the list
  // ascending and unique; positions below 1 and kinds outside center to
  // right (bar, none) are ignored.
  void SetTabStop(const TabStop& stop);

  // Setters from a w:val text: the justification word (unlisted gives
  // left), the saturated number of lines, the line rule (unlisted auto).
  void SetJc(const WCHAR* value);
  void SetBeforeLines(const WCHAR* value);
  void SetAfterLines(const WCHAR* value);
  void SetLineRule(const WCHAR* value);

  friend bool operator==(const ParagraphProperties&, const ParagraphProperties&) = default;
};

struct RunProperties {
  uint32_t style = 0;                    // 1-based style index, 0 none
  int32_t size = 20;                     // w:sz, half points
  int32_t complexSize = 20;              // w:szCs
  uint32_t highlight = kAutomaticColor;  // kAutomaticColor none
  uint32_t color = kAutomaticColor;
  int32_t themeColor = kThemeColorNone;
  int32_t themeShade = kNoThemeShade;
  int32_t themeTint = kNoThemeShade;
  int32_t language = kNoLanguage;
  int32_t bidiLanguage = kNoLanguage;
  int32_t eastAsianLanguage = kNoLanguage;
  int32_t position = 0;  // half points
  // 0-based font registry indexes by FontSlotClass (ascii, East Asian,
  // hAnsi, complex script): the order of the record's font fields.
  std::array<int32_t, kFontSlotCount> fonts{};
  int32_t fontHint = kFontHintDefault;  // FontHint
  // ThemeFontSlot by FontSlotClass, kNoThemeFont none.
  std::array<int32_t, kFontSlotCount> themeFonts{kNoThemeFont, kNoThemeFont, kNoThemeFont,
                                                 kNoThemeFont};
  Shading shading;
  int32_t underline = kUnderlineNone;             // Underline
  int32_t verticalAlignment = kVerticalBaseline;  // VerticalAlignment
  uint32_t flags = 0;                             // RunFlags

  void Reset() { *this = RunProperties{}; }
  bool Has(RunFlags flag) const { return (flags & flag) != 0; }
  // The font choice takes the complex-script slot for every character.
  bool ComplexScript() const { return Has(kRunComplexScript); }

  // Replays `stream` (run keys of property_key) onto the record. In direct
  // mode an on/off key sets its flag to value != 0; in toggle mode the
  // toggles (b, bCs, caps, i, iCs, strike, vanish) are inverted by a value
  // not 0 and cleared by 0. An unlisted key or group member ends the
  // replay, keeping what was applied. Throws CFError 9 for a key without its
  // value or an unclosed group.
  void ApplyTokens(const PropertyTokenStream& stream, bool toggle);

  // Setters from an attribute text: the theme colour (unlisted none), the
  // font hint (unlisted default) and the theme font of one slot (unlisted
  // kNoThemeFont).
  void SetThemeColor(const WCHAR* value);
  void SetFontHint(const WCHAR* value);
  void SetAsciiTheme(const WCHAR* value);
  void SetEastAsiaTheme(const WCHAR* value);
  void SetHAnsiTheme(const WCHAR* value);
  void SetCsTheme(const WCHAR* value);

  friend bool operator==(const RunProperties&, const RunProperties&) = default;
};

#endif  // ZR_IMPORT_FORMATTING_PROPERTY_RECORDS_H_

// The closed vocabularies of attribute values: constant tables, each sorted
// in UTF-16 code-unit order and searched with the FindName family
// (name_search.h). A value's number is its position in its table; a word not
// in the table is not known (-1). What each number means belongs to the
// reader of the attribute.
#ifndef ZR_RUNTIME_TABLES_VALUE_TABLES_H_
#define ZR_RUNTIME_TABLES_VALUE_TABLES_H_

#include <cstddef>
#include <cstdint>

#include "runtime/names/name_tables.h"
#include "win32.h"

// ---------------------------------------------------------------------------
// Tables of names, searched with FindName.

// On/off words (ST_OnOff).
inline constexpr size_t kOnOffNameCount = 6;
extern const WCHAR* const kOnOffNames[kOnOffNameCount];

// VML true/false words.
inline constexpr size_t kVmlTrueFalseNameCount = 4;
extern const WCHAR* const kVmlTrueFalseNames[kVmlTrueFalseNameCount];

// Paragraph and table justification, w:jc.
inline constexpr size_t kJustificationNameCount = 10;
extern const WCHAR* const kJustificationNames[kJustificationNameCount];

// Line-spacing rule, w:spacing w:lineRule.
inline constexpr size_t kLineSpacingRuleNameCount = 3;
extern const WCHAR* const kLineSpacingRuleNames[kLineSpacingRuleNameCount];

// Row height rule, w:trHeight w:hRule.
inline constexpr size_t kRowHeightRuleNameCount = 3;
extern const WCHAR* const kRowHeightRuleNames[kRowHeightRuleNameCount];

// Tab stop kind, w:tab w:val.
inline constexpr size_t kTabStopKindNameCount = 7;
extern const WCHAR* const kTabStopKindNames[kTabStopKindNameCount];

// Font hint, w:rFonts w:hint.
inline constexpr size_t kFontHintNameCount = 3;
extern const WCHAR* const kFontHintNames[kFontHintNameCount];

// Theme font, w:asciiTheme and the other theme font attributes.
inline constexpr size_t kThemeFontNameCount = 8;
extern const WCHAR* const kThemeFontNames[kThemeFontNameCount];

// Theme colour, w:themeColor, w:themeFill and the like.
inline constexpr size_t kThemeColorNameCount = 17;
extern const WCHAR* const kThemeColorNames[kThemeColorNameCount];

// Colour scheme mapping values, w:clrSchemeMapping.
inline constexpr size_t kColorSchemeMappingNameCount = 12;
extern const WCHAR* const kColorSchemeMappingNames[kColorSchemeMappingNameCount];

// Underline, w:u w:val.
inline constexpr size_t kUnderlineNameCount = 18;
extern const WCHAR* const kUnderlineNames[kUnderlineNameCount];

// Vertical text position, w:vertAlign.
inline constexpr size_t kVerticalTextPositionNameCount = 3;
extern const WCHAR* const kVerticalTextPositionNames[kVerticalTextPositionNameCount];

// Shading pattern, w:shd w:val.
inline constexpr size_t kShadingPatternNameCount = 38;
extern const WCHAR* const kShadingPatternNames[kShadingPatternNameCount];

// Border style, w:val of border elements (line styles and art borders).
inline constexpr size_t kBorderStyleNameCount = 191;
extern const WCHAR* const kBorderStyleNames[kBorderStyleNameCount];

// Break kind, w:br w:type.
inline constexpr size_t kBreakKindNameCount = 3;
extern const WCHAR* const kBreakKindNames[kBreakKindNameCount];

// Field character kind, w:fldCharType.
inline constexpr size_t kFieldCharKindNameCount = 3;
extern const WCHAR* const kFieldCharKindNames[kFieldCharKindNameCount];

// Help and status text kind, w:type of w:helpText and w:statusText.
inline constexpr size_t kHelpTextKindNameCount = 2;
extern const WCHAR* const kHelpTextKindNames[kHelpTextKindNameCount];

// Font family, w:family.
inline constexpr size_t kFontFamilyNameCount = 6;
extern const WCHAR* const kFontFamilyNames[kFontFamilyNameCount];

// Font pitch, w:pitch.
inline constexpr size_t kFontPitchNameCount = 3;
extern const WCHAR* const kFontPitchNames[kFontPitchNameCount];

// Frame anchor, w:framePr w:hAnchor.
inline constexpr size_t kFrameAnchorNameCount = 3;
extern const WCHAR* const kFrameAnchorNames[kFrameAnchorNameCount];

// Frame horizontal alignment, w:framePr w:xAlign.
inline constexpr size_t kFrameHorizontalAlignmentNameCount = 5;
extern const WCHAR* const kFrameHorizontalAlignmentNames[kFrameHorizontalAlignmentNameCount];

// Header and footer reference kind, w:type.
inline constexpr size_t kHeaderFooterKindNameCount = 3;
extern const WCHAR* const kHeaderFooterKindNames[kHeaderFooterKindNameCount];

// Section start, w:type of w:sectPr.
inline constexpr size_t kSectionStartNameCount = 5;
extern const WCHAR* const kSectionStartNames[kSectionStartNameCount];

// Page orientation, w:pgSz w:orient.
inline constexpr size_t kPageOrientationNameCount = 2;
extern const WCHAR* const kPageOrientationNames[kPageOrientationNameCount];

// Number format, w:numFmt and w:pgNumType w:fmt.
inline constexpr size_t kNumberFormatNameCount = 8;
extern const WCHAR* const kNumberFormatNames[kNumberFormatNameCount];

// Level suffix, w:suff.
inline constexpr size_t kLevelSuffixNameCount = 3;
extern const WCHAR* const kLevelSuffixNames[kLevelSuffixNameCount];

// List kind, w:multiLevelType.
inline constexpr size_t kListKindNameCount = 3;
extern const WCHAR* const kListKindNames[kListKindNameCount];

// Style kind, w:style w:type.
inline constexpr size_t kStyleKindNameCount = 4;
extern const WCHAR* const kStyleKindNames[kStyleKindNameCount];

// Table style condition, w:tblStylePr w:type.
inline constexpr size_t kTableStyleConditionNameCount = 13;
extern const WCHAR* const kTableStyleConditionNames[kTableStyleConditionNameCount];

// Table layout, w:tblLayout w:type.
inline constexpr size_t kTableLayoutNameCount = 2;
extern const WCHAR* const kTableLayoutNames[kTableLayoutNameCount];

// Width unit, w:type of table and cell widths.
inline constexpr size_t kWidthUnitNameCount = 4;
extern const WCHAR* const kWidthUnitNames[kWidthUnitNameCount];

// Cell merge, w:vMerge and w:hMerge w:val.
inline constexpr size_t kCellMergeNameCount = 2;
extern const WCHAR* const kCellMergeNames[kCellMergeNameCount];

// Cell vertical alignment, w:vAlign.
inline constexpr size_t kCellVerticalAlignmentNameCount = 4;
extern const WCHAR* const kCellVerticalAlignmentNames[kCellVerticalAlignmentNameCount];

// Relationship target mode, TargetMode.
inline constexpr size_t kTargetModeNameCount = 2;
extern const WCHAR* const kTargetModeNames[kTargetModeNameCount];

// Horizontal alignment of a drawing, wp:align in wp:positionH.
inline constexpr size_t kDrawingHorizontalAlignmentNameCount = 5;
extern const WCHAR* const kDrawingHorizontalAlignmentNames[kDrawingHorizontalAlignmentNameCount];

// Vertical alignment of a drawing, wp:align in wp:positionV.
inline constexpr size_t kDrawingVerticalAlignmentNameCount = 5;
extern const WCHAR* const kDrawingVerticalAlignmentNames[kDrawingVerticalAlignmentNameCount];

// Horizontal position base of a drawing, relativeFrom of wp:positionH.
inline constexpr size_t kDrawingHorizontalBaseNameCount = 8;
extern const WCHAR* const kDrawingHorizontalBaseNames[kDrawingHorizontalBaseNameCount];

// Vertical position base of a drawing, relativeFrom of wp:positionV.
inline constexpr size_t kDrawingVerticalBaseNameCount = 8;
extern const WCHAR* const kDrawingVerticalBaseNames[kDrawingVerticalBaseNameCount];

// Text wrapping side, wrapText.
inline constexpr size_t kWrapTextSideNameCount = 4;
extern const WCHAR* const kWrapTextSideNames[kWrapTextSideNameCount];

// Length units of VML and CSS lengths.
inline constexpr size_t kLengthUnitNameCount = 9;
extern const WCHAR* const kLengthUnitNames[kLengthUnitNameCount];

// VML style properties (names in a shape's style attribute).
inline constexpr size_t kVmlStylePropertyNameCount = 20;
extern const WCHAR* const kVmlStylePropertyNames[kVmlStylePropertyNameCount];

// VML style property values.
inline constexpr size_t kVmlStyleValueNameCount = 21;
extern const WCHAR* const kVmlStyleValueNames[kVmlStyleValueNameCount];

// VML border type, type of w10:bordertop and the other border elements.
inline constexpr size_t kVmlBorderTypeNameCount = 27;
extern const WCHAR* const kVmlBorderTypeNames[kVmlBorderTypeNameCount];

// VML wrapping type, w10:wrap type.
inline constexpr size_t kVmlWrapTypeNameCount = 5;
extern const WCHAR* const kVmlWrapTypeNames[kVmlWrapTypeNameCount];

// VML group editing kind, editas.
inline constexpr size_t kVmlGroupEditNameCount = 7;
extern const WCHAR* const kVmlGroupEditNames[kVmlGroupEditNameCount];

// VML text box inset mode, o:insetmode.
inline constexpr size_t kVmlInsetModeNameCount = 2;
extern const WCHAR* const kVmlInsetModeNames[kVmlInsetModeNameCount];

// Embedded object aspect, o:OLEObject DrawAspect.
inline constexpr size_t kObjectDrawAspectNameCount = 2;
extern const WCHAR* const kObjectDrawAspectNames[kObjectDrawAspectNameCount];

// Embedded object kind, o:OLEObject Type.
inline constexpr size_t kObjectKindNameCount = 2;
extern const WCHAR* const kObjectKindNames[kObjectKindNameCount];

// ---------------------------------------------------------------------------
// Tables of records, searched with FindNameStrided; each record's first
// member is its name.

// A colour name and its COLORREF (red in the low byte).
struct ColorRecord {
  const WCHAR* name;
  uint32_t color;
};

// Highlight colours, w:highlight; "none" is 0xFF000000 (automatic).
inline constexpr size_t kHighlightColorCount = 17;
extern const ColorRecord kHighlightColors[kHighlightColorCount];

// DrawingML preset colours with the RGB value the standard gives each name.
inline constexpr size_t kPresetColorCount = 140;
extern const ColorRecord kPresetColors[kPresetColorCount];

// A system colour name and its Windows system colour index (GetSysColor).
struct SystemColorRecord {
  const WCHAR* name;
  int32_t systemIndex;
};

inline constexpr size_t kSystemColorCount = 30;
extern const SystemColorRecord kSystemColors[kSystemColorCount];

// A built-in style's w:styleId and the host's built-in style number.
struct BuiltinStyleRecord {
  const WCHAR* name;
  int32_t builtinId;
};

inline constexpr size_t kBuiltinStyleCount = 247;
extern const BuiltinStyleRecord kBuiltinStyles[kBuiltinStyleCount];

// An XML entity name (without "&" and ";") and the UTF-16 unit it stands for.
struct XmlEntityRecord {
  const WCHAR* name;
  WCHAR value;
};

inline constexpr size_t kXmlEntityCount = 6;
extern const XmlEntityRecord kXmlEntities[kXmlEntityCount];

// A picture file extension the export writes: the extension to write instead
// (null to keep it) and the content type of the part.
struct PictureExtensionRecord {
  const WCHAR* name;
  const WCHAR* replacement;
  ContentTypeId contentType;
};

inline constexpr size_t kPictureExtensionCount = 9;
extern const PictureExtensionRecord kPictureExtensions[kPictureExtensionCount];

// A number-format word of a field's "\*" switch and its page-number format:
// 0 arabic, 1 upper-case roman, 2 lower-case roman, 3 upper-case letters,
// 4 lower-case letters.
struct PageNumberFormatRecord {
  const WCHAR* name;
  int32_t format;
};

inline constexpr size_t kPageNumberFormatNameCount = 15;
extern const PageNumberFormatRecord kPageNumberFormatNames[kPageNumberFormatNameCount];

// An alias word of a field's "\*" switch and the position, in the table of
// field format switches, of the switch it stands for.
struct FormatSwitchAliasRecord {
  const WCHAR* name;
  int32_t formatSwitch;
};

inline constexpr size_t kFormatSwitchAliasCount = 31;
extern const FormatSwitchAliasRecord kFormatSwitchAliases[kFormatSwitchAliasCount];

// ---------------------------------------------------------------------------
// An unsorted table, searched with FindNameIndexed through its order array.

// Text-input kinds of form fields; the position in kTextInputKindNames is the
// kind. kTextInputKindOrder lists those positions in name order.
inline constexpr size_t kTextInputKindCount = 6;
extern const WCHAR* const kTextInputKindNames[kTextInputKindCount];
extern const int32_t kTextInputKindOrder[kTextInputKindCount];

#endif  // ZR_RUNTIME_TABLES_VALUE_TABLES_H_

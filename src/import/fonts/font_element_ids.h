// Positions in the element and attribute name tables of the names the font
// table, theme and symbol readers look for.
#ifndef ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_
#define ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_

#include "runtime/names/name_tables.h"

inline constexpr ElementId kElementAccent1 = 14;
inline constexpr ElementId kElementAccent6 = 19;
inline constexpr ElementId kElementCharset = 58;
inline constexpr ElementId kElementClrScheme = 61;
inline constexpr ElementId kElementCs = 74;
inline constexpr ElementId kElementDk1 = 91;
inline constexpr ElementId kElementDk2 = 92;
inline constexpr ElementId kElementEa = 99;
inline constexpr ElementId kElementFamily = 108;
inline constexpr ElementId kElementFolHlink = 115;
inline constexpr ElementId kElementFontScheme = 117;
inline constexpr ElementId kElementHlink = 142;
inline constexpr ElementId kElementLatin = 168;
inline constexpr ElementId kElementLt1 = 176;
inline constexpr ElementId kElementLt2 = 177;
inline constexpr ElementId kElementMajorFont = 186;
inline constexpr ElementId kElementMinorFont = 188;
inline constexpr ElementId kElementPitch = 225;
inline constexpr ElementId kElementSig = 260;
inline constexpr ElementId kElementSym = 282;
inline constexpr ElementId kElementTheme = 310;
inline constexpr ElementId kElementThemeElements = 311;

inline constexpr AttributeId kAttributeChar = 57;
inline constexpr AttributeId kAttributeCharset = 58;
inline constexpr AttributeId kAttributeCsb0 = 75;
inline constexpr AttributeId kAttributeCsb1 = 76;
inline constexpr AttributeId kAttributeFont = 114;
inline constexpr AttributeId kAttributePitchFamily = 175;
inline constexpr AttributeId kAttributeTypeface = 224;
inline constexpr AttributeId kAttributeUsb0 = 226;
inline constexpr AttributeId kAttributeUsb3 = 229;

// The theme part's entry in the content-type table.
inline constexpr ContentTypeId kContentTypeTheme = 15;

#endif  // ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_

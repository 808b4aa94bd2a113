// Parsers of attribute values: UTF-16 text of WordprocessingML, DrawingML and
// VML attributes turned into the numbers the import works with (on/off
// words, hexadecimal digits, colours, language identifiers, lengths).
//
// Text arguments are NUL-terminated; a null text counts as empty. No parser
// allocates or throws, and a parser that answers false leaves its output as
// the caller set it, so callers store their default first.
#ifndef ZR_IMPORT_XML_VALUE_PARSERS_H_
#define ZR_IMPORT_XML_VALUE_PARSERS_H_

#include <cstddef>
#include <cstdint>

#include "win32.h"

// The automatic colour: w:val "auto", and the highlight "none".
inline constexpr uint32_t kAutomaticColor = 0xFF000000u;

// The language identifier that means no language.
inline constexpr int32_t kNoLanguage = 0x0400;

// Default units of ParseMeasure besides the length units 0 to 8 (positions
// in kLengthUnitNames: "%", "cm", "em", "ex", "in", "mm", "pc", "pt", "px").
inline constexpr int32_t kMeasureEmu = -3;          // the number is in EMU
inline constexpr int32_t kMeasurePlainNumber = -2;  // rounded number, unit text ignored
inline constexpr int32_t kMeasureNoDefault = -1;    // a number without a unit gives 0

// An on/off word: "1", "on", "true" set *out to 1 and "0", "off", "false"
// to 0, answering true; any other text answers false.
bool ParseOnOff(const WCHAR* text, uint8_t* out);

// Only "1" and "true" (*out := 1) and "0" and "false" (*out := 0) answer
// true; "on", "off" and any other text answer false.
bool ParseBooleanStrict(const WCHAR* text, uint8_t* out);

// The first `count` units of the text as hexadecimal digits (either case):
// true with *out := their value when `count` is above 0 and the text has
// that many units, all of them digits; units after them are ignored. More
// than 8 digits keep the low 32 bits.
bool ParseHexDigits(const WCHAR* text, int32_t* out, int32_t count);

// A highlight colour name: its COLORREF ("none" gives kAutomaticColor).
bool ParseHighlightColor(const WCHAR* text, uint32_t* out);

// A DrawingML preset colour name: its COLORREF.
bool ParsePresetColor(const WCHAR* text, uint32_t* out);

// A system colour name ("windowText", "btnFace", ...): the system's current
// colour for it. False for an unlisted name, and when the colour is 0 and
// the system has no brush for it either (the system does not support it).
bool ParseSystemColor(const WCHAR* text, uint32_t* out);

// A hexadecimal RGB colour with an optional leading "#": six digits RRGGBB
// (units after them ignored), or, when fewer than six units follow the "#",
// three digits RGB each standing for the byte 17 x d. *out := the COLORREF
// 0x00BBGGRR.
bool ParseHexColor(const WCHAR* text, uint32_t* out);

// Exactly "auto" gives kAutomaticColor; any other text goes to ParseHexColor.
bool ParseColorOrAuto(const WCHAR* text, uint32_t* out);

// A VML colour. Text from the first "[" on is dropped and blanks trimmed
// (as in "red [10]"). Then: "#" and a hexadecimal colour; one of the 16
// basic colour names ("aqua", "black", ..., "yellow") with its preset
// value; or a system colour name as in ParseSystemColor.
bool ParseVmlColor(const WCHAR* text, uint32_t* out);

// A language identifier: four leading hexadecimal digits ("0409" gives
// 0x0409, "1033" gives 0x1033); else a leading decimal number when it is
// not 0; else kNoLanguage (so "en-US" gives 0x0400). Always true.
bool ParseLanguageId(const WCHAR* text, int32_t* out);

// A length in twips: an optional sign, digits, an optional fraction and
// exponent, and an optional unit of kLengthUnitNames written right after
// the number. A unit in the text replaces `default_unit` (except
// kMeasurePlainNumber, which ignores it); the unit then decides: px through
// `resolution` (dots per inch), "%", "em" and "ex" as percentages of
// `reference` (twips), EMU, or a plain number. 0 when the text is not a
// number, or the unit is missing, unknown or unusable (px at resolution 0,
// a percentage of reference 0). Results beyond the int32 range are clamped.
int32_t ParseMeasure(const WCHAR* text, uint32_t resolution, uint32_t reference,
                     int32_t default_unit);

#endif  // ZR_IMPORT_XML_VALUE_PARSERS_H_

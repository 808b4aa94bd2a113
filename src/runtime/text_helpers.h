// Small text conversions that many readers share: upper-casing of one unit,
// recognition of OLE compound files, the guarded length of a caller's wide
// string, XML entity decoding, and the lookups in the built-in tables
// (Windows-1252, the Symbol font, telephone country codes to locales).
#ifndef ZR_RUNTIME_TEXT_HELPERS_H_
#define ZR_RUNTIME_TEXT_HELPERS_H_

#include <cstddef>
#include <cstdint>

#include "win32.h"

// The UTF-16 unit of each byte of code page 1252; the five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves.
extern const WCHAR kWindows1252[256];

// A character of the Symbol font: the Unicode character and its code there.
struct SymbolFontMapping {
  WCHAR character;
  uint8_t code;
};
inline constexpr size_t kSymbolFontMappingCount = 200;
// Sorted by character.
extern const SymbolFontMapping kSymbolFontMappings[kSymbolFontMappingCount];

// A telephone country code and the Windows locale identifier for it.
struct CountryLocale {
  uint16_t country_code;
  uint16_t lcid;
};
inline constexpr size_t kCountryLocaleCount = 96;
// Sorted by country code.
extern const CountryLocale kCountryLocales[kCountryLocaleCount];

// The upper case of one unit: "a" to "z" become "A" to "Z", units up to
// 0x7A stay otherwise, and above them the system's wide upper-casing
// decides (CharUpperW) or, off the NT platform, ToUpperCharThroughCodePage.
WCHAR ToUpperChar(WCHAR unit);
// Upper-cases a unit through the ANSI code page: the unit changes only when
// it and its upper case are both characters of that code page (converted
// exactly, without a default character).
WCHAR ToUpperCharThroughCodePage(WCHAR unit);

// True when `size` is above 512 and the bytes begin with the OLE compound
// file signature D0 CF 11 E0 A1 B1 1A E1.
bool IsCompoundFile(const void* bytes, size_t size);

// The number of units before the first NUL of a caller's string; -1 for a
// null pointer or when the string runs into memory that cannot be read.
// Each page is checked before it is read.
int32_t SafeWideStringLength(const WCHAR* text);

// The unit that an XML entity (the text between "&" and ";") stands for:
// "amp", "apos", "gt", "lt", "nbsp", "quot", or "#" and decimal digits (a
// code from 32 to 65535; any other code, also an overflowing one, gives
// "X"). 0 for anything else, a null or empty text and "#x41" included.
WCHAR DecodeXmlEntity(const WCHAR* entity);

// The code of `unit` in the Symbol font; 0 when the font has no such
// character.
uint16_t MapToSymbolFont(WCHAR unit);

// The Windows locale identifier for a telephone country code; 1024 (the
// default locale) for codes not listed.
uint16_t CountryCodeToLcid(uint16_t country_code);

#endif  // ZR_RUNTIME_TEXT_HELPERS_H_

// The fixed tables of font normalisation: the special faces that carry a
// character set or pitch of their own, and the character-set suffixes of
// face names.
#ifndef ZR_IMPORT_FONTS_FONT_NAME_TABLES_H_
#define ZR_IMPORT_FONTS_FONT_NAME_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "win32.h"

// How a face is compared with a special face name.
enum class FaceMatch : uint8_t {
  kExact,   // the face equals the name
  kPrefix,  // the face begins with the name
  // The face begins with the name, followed by nothing, a digit 1 to 9, or
  // a blank and a digit 1 to 9.
  kPrefixWithVersion,
};

// What normalisation does to an entry whose face matched.
enum class SpecialFontAction : uint8_t {
  kSymbol,              // pitch 0 -> variable; charset 0 -> symbol (2)
  kCyrillic,            // charset 0 -> 204
  kLineDraw,            // pitch 0 -> fixed; charset 0 -> symbol (2)
  kJapanese,            // charset -> 128
  kRoman,               // pitch and family -> 0x12
  kRenameWingdings,     // the first 9 units become "Wingdings", then kSymbol
  kBecomeWingdings,     // the face becomes "Wingdings", then kSymbol
  kBecomeZapfDingbats,  // the face becomes "ZapfDingbats", then kSymbol
};

struct SpecialFont {
  const WCHAR* name;
  FaceMatch match;
  SpecialFontAction action;
};

// Sorted by UTF-16 code units, searched by binary search.
inline constexpr size_t kSpecialFontCount = 20;
extern const std::array<SpecialFont, kSpecialFontCount> kSpecialFonts;

// A face-name suffix and the character set it stands for.
struct CharsetSuffix {
  const WCHAR* suffix;
  int32_t charset;  // kSuffixKeepsCharset for " Western"
};
inline constexpr int32_t kSuffixKeepsCharset = -1;

// Tried in this order.
inline constexpr size_t kCharsetSuffixCount = 10;
extern const std::array<CharsetSuffix, kCharsetSuffixCount> kCharsetSuffixes;

#endif  // ZR_IMPORT_FONTS_FONT_NAME_TABLES_H_

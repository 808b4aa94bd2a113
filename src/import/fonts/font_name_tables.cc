// The special-face and character-set suffix tables of font normalisation.
#include "import/fonts/font_name_tables.h"

using enum FaceMatch;
using enum SpecialFontAction;

// clang-format off
const std::array<SpecialFont, kSpecialFontCount> kSpecialFonts = {{
    {WTEXT("Bookshelf Symbol "), kPrefix, kSymbol},
    {WTEXT("ER Kurier 1251"), kExact, kCyrillic},
    {WTEXT("MS LineDraw"), kExact, kLineDraw},
    {WTEXT("MS Mincho"), kExact, kJapanese},
    {WTEXT("MT Extra"), kExact, kSymbol},
    {WTEXT("Marlett"), kExact, kSymbol},
    {WTEXT("Monotype Sorts"), kExact, kSymbol},
    {WTEXT("Russian Baltica"), kExact, kCyrillic},
    {WTEXT("StarBats"), kExact, kSymbol},
    {WTEXT("StarMath"), kExact, kSymbol},
    {WTEXT("Symbol"), kExact, kSymbol},
    {WTEXT("Times New Roman"), kExact, kRoman},
    {WTEXT("Webdings"), kExact, kSymbol},
    {WTEXT("WingDings"), kPrefix, kRenameWingdings},
    {WTEXT("Wingdings"), kPrefixWithVersion, kSymbol},
    {WTEXT("Wingdings-Regular"), kExact, kBecomeWingdings},
    {WTEXT("Zapf Dingbats"), kExact, kBecomeZapfDingbats},
    {WTEXT("ZapfDingbats"), kExact, kSymbol},
    {WTEXT("ZrFntB"), kPrefix, kSymbol},
    {WTEXT("ZrFntN"), kPrefix, kSymbol},
}};

// ApplyCharsetSuffix compares with case and cuts at most one suffix per face, and no suffix here
// ends in another, so at most one row can match. The leading blank belongs to the suffix, so the
// cut leaves no trailing blank: "Arial CE" becomes "Arial" with character set 238. A face that is
// nothing but a suffix stays whole. " Western" is cut without changing the character set, except
// that a remaining "MS Mincho" gets 128.
const std::array<CharsetSuffix, kCharsetSuffixCount> kCharsetSuffixes = {{
    {WTEXT(" Baltic"), 186},
    {WTEXT(" CE"), 238},
    {WTEXT(" Cyr"), 204},
    {WTEXT(" Greek"), 161},
    {WTEXT(" Tur"), 162},
    {WTEXT(" Western"), kSuffixKeepsCharset},
    {WTEXT(" (Arabic)"), 178},
    {WTEXT(" (Hebrew)"), 177},
    {WTEXT(" (Thai)"), 222},
    {WTEXT(" (Vietnamese)"), 163},
}};
// clang-format on

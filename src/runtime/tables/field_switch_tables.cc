// Words of a field's "\*" switch, sorted in UTF-16 code-unit order: the
// number-format words of page-number fields, and the alias words (foreign
// and upper-case spellings) of format switches.
#include "runtime/tables/value_tables.h"

// Page-number formats: 0 arabic, 1 upper-case roman, 2 lower-case roman,
// 3 upper-case letters, 4 lower-case letters.
// clang-format off
const PageNumberFormatRecord kPageNumberFormatNames[] = {
    {WTEXT("ALPHABETIC"), 3},
    {WTEXT("ALPHABETISCH"), 3},
    {WTEXT("ARABIC"), 0},
    {WTEXT("ARABISCH"), 0},
    {WTEXT("Alphabetic"), 3},
    {WTEXT("Arabic"), 0},
    {WTEXT("ROMAN"), 1},
    {WTEXT("Roman"), 1},
    {WTEXT("RÖMISCH"), 1},
    {WTEXT("aLPHABETISCH"), 4},
    {WTEXT("alphabetic"), 4},
    {WTEXT("alphabetisch"), 4},
    {WTEXT("roman"), 2},
    {WTEXT("rÖMISCH"), 2},
    {WTEXT("römisch"), 2},
};

// Each alias with the position of its format switch in the table of field
// format switches.
const FormatSwitchAliasRecord kFormatSwitchAliases[] = {
    {WTEXT("ALLEINITIAL"), 7},
    {WTEXT("ALPHABETISCH"), 1},
    {WTEXT("ARABE"), 4},
    {WTEXT("ARABIC"), 4},
    {WTEXT("ARABICDASH"), 5},
    {WTEXT("ARABISCH"), 4},
    {WTEXT("CAPS"), 7},
    {WTEXT("CARDTEXT"), 8},
    {WTEXT("COMFORMATO"), 39},
    {WTEXT("DOLLARTEXT"), 20},
    {WTEXT("FIRSTCAP"), 21},
    {WTEXT("FORMATVERBINDEN"), 39},
    {WTEXT("FUSIONFORMAT"), 39},
    {WTEXT("GROSSBUCHSTABEN"), 47},
    {WTEXT("GROßSCHRIFT"), 47},
    {WTEXT("GRUNDTEXT"), 8},
    {WTEXT("HEX"), 29},
    {WTEXT("INITIAL"), 7},
    {WTEXT("KLEINBUCHSTABEN"), 38},
    {WTEXT("KLEINSCHRIFT"), 38},
    {WTEXT("LOWER"), 38},
    {WTEXT("MINÚS"), 38},
    {WTEXT("ORDINAL"), 41},
    {WTEXT("ORDNUNGSZAHL"), 41},
    {WTEXT("ORDTEXT"), 40},
    {WTEXT("ROMAN"), 42},
    {WTEXT("RÖMISCH"), 42},
    {WTEXT("SATZANFANGGROSS"), 21},
    {WTEXT("UPPER"), 47},
    {WTEXT("WÄHRUNGSTEXT"), 20},
    {WTEXT("ZEICHENFORMAT"), 9},
};
// clang-format on

// The field-name table indexed by the host's field numbers, and the
// canonical words of the "\*" format switch, with the orders in which they
// are searched.
#include "runtime/tables/field_tables.h"

// clang-format off
const WCHAR* const kFieldNames[kFieldIdCount] = {
    nullptr,  // 0
    nullptr,  // 1
    nullptr,  // 2
    WTEXT("REF"),  // 3
    WTEXT("XE"),  // 4
    WTEXT("FTNREF"),  // 5
    WTEXT("SET"),  // 6
    WTEXT("IF"),  // 7
    WTEXT("INDEX"),  // 8
    WTEXT("TC"),  // 9
    WTEXT("STYLEREF"),  // 10
    WTEXT("RD"),  // 11
    WTEXT("SEQ"),  // 12
    WTEXT("TOC"),  // 13
    WTEXT("INFO"),  // 14
    WTEXT("TITLE"),  // 15
    WTEXT("SUBJECT"),  // 16
    WTEXT("AUTHOR"),  // 17
    WTEXT("KEYWORDS"),  // 18
    WTEXT("COMMENTS"),  // 19
    WTEXT("LASTSAVEDBY"),  // 20
    WTEXT("CREATEDATE"),  // 21
    WTEXT("SAVEDATE"),  // 22
    WTEXT("PRINTDATE"),  // 23
    WTEXT("REVNUM"),  // 24
    WTEXT("EDITTIME"),  // 25
    WTEXT("NUMPAGES"),  // 26
    WTEXT("NUMWORDS"),  // 27
    WTEXT("NUMCHARS"),  // 28
    WTEXT("FILENAME"),  // 29
    WTEXT("TEMPLATE"),  // 30
    WTEXT("DATE"),  // 31
    WTEXT("TIME"),  // 32
    WTEXT("PAGE"),  // 33
    WTEXT("="),  // 34
    WTEXT("QUOTE"),  // 35
    WTEXT("INCLUDE"),  // 36
    WTEXT("PAGEREF"),  // 37
    WTEXT("ASK"),  // 38
    WTEXT("FILLIN"),  // 39
    WTEXT("DATA"),  // 40
    WTEXT("NEXT"),  // 41
    WTEXT("NEXTIF"),  // 42
    WTEXT("SKIPIF"),  // 43
    WTEXT("MERGEREC"),  // 44
    WTEXT("DDE"),  // 45
    WTEXT("DDEAUTO"),  // 46
    WTEXT("GLOSSARY"),  // 47
    WTEXT("PRINT"),  // 48
    WTEXT("EQ"),  // 49
    WTEXT("GOTOBUTTON"),  // 50
    WTEXT("MACROBUTTON"),  // 51
    WTEXT("AUTONUMOUT"),  // 52
    WTEXT("AUTONUMLGL"),  // 53
    WTEXT("AUTONUM"),  // 54
    WTEXT("IMPORT"),  // 55
    WTEXT("LINK"),  // 56
    WTEXT("SYMBOL"),  // 57
    WTEXT("EMBED"),  // 58
    WTEXT("MERGEFIELD"),  // 59
    WTEXT("USERNAME"),  // 60
    WTEXT("USERINITIALS"),  // 61
    WTEXT("USERADDRESS"),  // 62
    WTEXT("BARCODE"),  // 63
    WTEXT("DOCVARIABLE"),  // 64
    WTEXT("SECTION"),  // 65
    WTEXT("SECTIONPAGES"),  // 66
    WTEXT("INCLUDEPICTURE"),  // 67
    WTEXT("INCLUDETEXT"),  // 68
    WTEXT("FILESIZE"),  // 69
    WTEXT("FORMTEXT"),  // 70
    WTEXT("FORMCHECKBOX"),  // 71
    WTEXT("NOTEREF"),  // 72
    WTEXT("TOA"),  // 73
    WTEXT("TA"),  // 74
    WTEXT("MERGESEQ"),  // 75
    nullptr,  // 76
    WTEXT("PRIVATE"),  // 77
    WTEXT("DATABASE"),  // 78
    WTEXT("AUTOTEXT"),  // 79
    WTEXT("COMPARE"),  // 80
    WTEXT("ADDIN"),  // 81
    WTEXT("SUBSCRIBER"),  // 82
    WTEXT("FORMDROPDOWN"),  // 83
    WTEXT("ADVANCE"),  // 84
    WTEXT("DOCPROPERTY"),  // 85
    WTEXT("DISPLAYNFC"),  // 86
    WTEXT("CONTROL"),  // 87
    WTEXT("HYPERLINK"),  // 88
    WTEXT("AUTOTEXTLIST"),  // 89
    WTEXT("LISTNUM"),  // 90
    WTEXT("HTMLCONTROL"),  // 91
    WTEXT("BIDIOUTLINE"),  // 92
    WTEXT("ADDRESSBLOCK"),  // 93
    WTEXT("GREETINGLINE"),  // 94
    WTEXT("SHAPE"),  // 95
    WTEXT("CITATION"),  // 96
    WTEXT("BIBLIOGRAPHY"),  // 97
};

// FieldIdFromName searches this order, so it must be changed together with kFieldNames: a renamed
// field has to move to its new sorted place, and a new one needs an entry here and a higher
// kFieldNameCount. "=" (34) comes first because its code unit is below the letters, and a name
// that begins others precedes them, which is why AUTONUM (54), AUTONUMLGL (53) and AUTONUMOUT (52)
// stand in this sequence although their ids fall.
const int32_t kFieldNameIndex[kFieldNameCount] = {
    34, 81, 93, 84, 38, 17, 54, 53, 52, 79,
    89, 63, 97, 92, 96, 19, 80, 87, 21, 40,
    78, 31, 45, 46, 86, 85, 64, 25, 58, 49,
    29, 69, 39, 71, 83, 70, 5, 47, 50, 94,
    91, 88, 7, 55, 36, 67, 68, 8, 14, 18,
    20, 56, 90, 51, 59, 44, 75, 41, 42, 72,
    28, 26, 27, 33, 37, 48, 23, 77, 35, 11,
    3, 24, 22, 65, 66, 12, 6, 95, 43, 10,
    16, 82, 57, 74, 9, 30, 32, 15, 73, 13,
    62, 61, 60, 4,
};

// A word's position is its identity: FindFormatSwitch returns it and kFormatSwitchAliases stores
// it, for example "HEX" with 29 for "Hex" and "UPPER" with 47 for "Upper". Inserting or moving a
// word therefore shifts the meaning of the aliases and of kFormatSwitchOrder. The list itself is
// not quite in code-unit order, so it cannot be searched directly. Words that differ only in case
// are separate entries: "Roman" is 42 and "roman" is 53.
const WCHAR* const kFormatSwitchNames[kFormatSwitchNameCount] = {
    WTEXT("AIUEO"), WTEXT("ALPHABETIC"), WTEXT("ARABICABJAD"), WTEXT("ARABICALPHA"),
    WTEXT("Arabic"), WTEXT("ArabicDash"), WTEXT("BAHTTEXT"), WTEXT("Caps"),
    WTEXT("CardText"), WTEXT("CHARFORMAT"), WTEXT("CHINESENUM1"), WTEXT("CHINESENUM2"),
    WTEXT("CHINESENUM3"), WTEXT("CHOSUNG"), WTEXT("CIRCLENUM"), WTEXT("DBCHAR"),
    WTEXT("DBNUM1"), WTEXT("DBNUM2"), WTEXT("DBNUM3"), WTEXT("DBNUM4"),
    WTEXT("DollarText"), WTEXT("FirstCap"), WTEXT("GANADA"), WTEXT("GB1"),
    WTEXT("GB2"), WTEXT("GB3"), WTEXT("GB4"), WTEXT("HEBREW1"),
    WTEXT("HEBREW2"), WTEXT("Hex"), WTEXT("HINDIARABIC"), WTEXT("HINDICARDTEXT"),
    WTEXT("HINDILETTER1"), WTEXT("HINDILETTER2"), WTEXT("IROHA"), WTEXT("KANJINUM1"),
    WTEXT("KANJINUM2"), WTEXT("KANJINUM3"), WTEXT("Lower"), WTEXT("MERGEFORMAT"),
    WTEXT("OrdText"), WTEXT("Ordinal"), WTEXT("Roman"), WTEXT("SBCHAR"),
    WTEXT("THAIARABIC"), WTEXT("THAICARDTEXT"), WTEXT("THAILETTER"), WTEXT("Upper"),
    WTEXT("VIETCARDTEXT"), WTEXT("ZODIAC1"), WTEXT("ZODIAC2"), WTEXT("ZODIAC3"),
    WTEXT("alphabetic"), WTEXT("roman"),
};

// Differs from plain counting only where mixed-case words stand among upper-case ones. Upper-case
// letters have lower code units than lower-case ones, so "Caps" (7) and "CardText" (8) come after
// "CIRCLENUM" (14), and "Hex" (29) comes after "HINDILETTER2" (33). A word missing from this order
// would not be found by FindFormatSwitch even though kFormatSwitchNames holds it.
const int32_t kFormatSwitchOrder[kFormatSwitchNameCount] = {
    0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13,
    14, 7, 8, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 30, 31, 32, 33, 29, 34, 35,
    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53,
};
// clang-format on

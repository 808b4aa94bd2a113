// Colour names of attribute values, sorted in UTF-16 code-unit order:
// highlight colours and DrawingML preset colours with their COLORREF (red in
// the low byte), and system colour names with their Windows system colour
// index.
#include "runtime/tables/value_tables.h"

// clang-format off
const ColorRecord kHighlightColors[] = {
    /*  0 */ {WTEXT("black"), 0x00000000},
    /*  1 */ {WTEXT("blue"), 0x00FF0000},
    /*  2 */ {WTEXT("cyan"), 0x00FFFF00},
    /*  3 */ {WTEXT("darkBlue"), 0x00800000},
    /*  4 */ {WTEXT("darkCyan"), 0x00808000},
    /*  5 */ {WTEXT("darkGray"), 0x00808080},
    /*  6 */ {WTEXT("darkGreen"), 0x00008000},
    /*  7 */ {WTEXT("darkMagenta"), 0x00800080},
    /*  8 */ {WTEXT("darkRed"), 0x00000080},
    /*  9 */ {WTEXT("darkYellow"), 0x00008080},
    /* 10 */ {WTEXT("green"), 0x0000FF00},
    /* 11 */ {WTEXT("lightGray"), 0x00C0C0C0},
    /* 12 */ {WTEXT("magenta"), 0x00FF00FF},
    /* 13 */ {WTEXT("none"), 0xFF000000},
    /* 14 */ {WTEXT("red"), 0x000000FF},
    /* 15 */ {WTEXT("white"), 0x00FFFFFF},
    /* 16 */ {WTEXT("yellow"), 0x0000FFFF},
};

// The comment after each preset colour is its value written as RRGGBB.
const ColorRecord kPresetColors[] = {
    /*   0 */ {WTEXT("aliceBlue"), 0x00FFF8F0},  // F0F8FF
    /*   1 */ {WTEXT("antiqueWhite"), 0x00D7EBFA},  // FAEBD7
    /*   2 */ {WTEXT("aqua"), 0x00FFFF00},  // 00FFFF
    /*   3 */ {WTEXT("aquamarine"), 0x00D4FF7F},  // 7FFFD4
    /*   4 */ {WTEXT("azure"), 0x00FFFFF0},  // F0FFFF
    /*   5 */ {WTEXT("beige"), 0x00DCF5F5},  // F5F5DC
    /*   6 */ {WTEXT("bisque"), 0x00C4E4FF},  // FFE4C4
    /*   7 */ {WTEXT("black"), 0x00000000},  // 000000
    /*   8 */ {WTEXT("blanchedAlmond"), 0x00CDEBFF},  // FFEBCD
    /*   9 */ {WTEXT("blue"), 0x00FF0000},  // 0000FF
    /*  10 */ {WTEXT("blueViolet"), 0x00E22B8A},  // 8A2BE2
    /*  11 */ {WTEXT("brown"), 0x002A2AA5},  // A52A2A
    /*  12 */ {WTEXT("burlyWood"), 0x0087B8DE},  // DEB887
    /*  13 */ {WTEXT("cadetBlue"), 0x00A09E5F},  // 5F9EA0
    /*  14 */ {WTEXT("chartreuse"), 0x0000FF7F},  // 7FFF00
    /*  15 */ {WTEXT("chocolate"), 0x001E69D2},  // D2691E
    /*  16 */ {WTEXT("coral"), 0x00507FFF},  // FF7F50
    /*  17 */ {WTEXT("cornflowerBlue"), 0x00ED9564},  // 6495ED
    /*  18 */ {WTEXT("cornsilk"), 0x00DCF8FF},  // FFF8DC
    /*  19 */ {WTEXT("crimson"), 0x003C14DC},  // DC143C
    /*  20 */ {WTEXT("cyan"), 0x00FFFF00},  // 00FFFF
    /*  21 */ {WTEXT("deepPink"), 0x009314FF},  // FF1493
    /*  22 */ {WTEXT("deepSkyBlue"), 0x00FFBF00},  // 00BFFF
    /*  23 */ {WTEXT("dimGray"), 0x00696969},  // 696969
    /*  24 */ {WTEXT("dkBlue"), 0x008B0000},  // 00008B
    /*  25 */ {WTEXT("dkCyan"), 0x008B8B00},  // 008B8B
    /*  26 */ {WTEXT("dkGoldenrod"), 0x000B86B8},  // B8860B
    /*  27 */ {WTEXT("dkGray"), 0x00A9A9A9},  // A9A9A9
    /*  28 */ {WTEXT("dkGreen"), 0x00006400},  // 006400
    /*  29 */ {WTEXT("dkKhaki"), 0x006BB7BD},  // BDB76B
    /*  30 */ {WTEXT("dkMagenta"), 0x008B008B},  // 8B008B
    /*  31 */ {WTEXT("dkOliveGreen"), 0x002F6B55},  // 556B2F
    /*  32 */ {WTEXT("dkOrange"), 0x00008CFF},  // FF8C00
    /*  33 */ {WTEXT("dkOrchid"), 0x00CC3299},  // 9932CC
    /*  34 */ {WTEXT("dkRed"), 0x0000008B},  // 8B0000
    /*  35 */ {WTEXT("dkSalmon"), 0x007A96E9},  // E9967A
    /*  36 */ {WTEXT("dkSeaGreen"), 0x008FBC8F},  // 8FBC8F
    /*  37 */ {WTEXT("dkSlateBlue"), 0x008B3D48},  // 483D8B
    /*  38 */ {WTEXT("dkSlateGray"), 0x004F4F2F},  // 2F4F4F
    /*  39 */ {WTEXT("dkTurquoise"), 0x00D1CE00},  // 00CED1
    /*  40 */ {WTEXT("dkViolet"), 0x00D30094},  // 9400D3
    /*  41 */ {WTEXT("dodgerBlue"), 0x00FF901E},  // 1E90FF
    /*  42 */ {WTEXT("firebrick"), 0x002222B2},  // B22222
    /*  43 */ {WTEXT("floralWhite"), 0x00F0FAFF},  // FFFAF0
    /*  44 */ {WTEXT("forestGreen"), 0x00228B22},  // 228B22
    /*  45 */ {WTEXT("fuchsia"), 0x00FF00FF},  // FF00FF
    /*  46 */ {WTEXT("gainsboro"), 0x00DCDCDC},  // DCDCDC
    /*  47 */ {WTEXT("ghostWhite"), 0x00FFF8F8},  // F8F8FF
    /*  48 */ {WTEXT("gold"), 0x0000D7FF},  // FFD700
    /*  49 */ {WTEXT("goldenrod"), 0x0020A5DA},  // DAA520
    /*  50 */ {WTEXT("gray"), 0x00808080},  // 808080
    /*  51 */ {WTEXT("green"), 0x00008000},  // 008000
    /*  52 */ {WTEXT("greenYellow"), 0x002FFFAD},  // ADFF2F
    /*  53 */ {WTEXT("honeydew"), 0x00F0FFF0},  // F0FFF0
    /*  54 */ {WTEXT("hotPink"), 0x00B469FF},  // FF69B4
    /*  55 */ {WTEXT("indianRed"), 0x005C5CCD},  // CD5C5C
    /*  56 */ {WTEXT("indigo"), 0x0082004B},  // 4B0082
    /*  57 */ {WTEXT("ivory"), 0x00F0FFFF},  // FFFFF0
    /*  58 */ {WTEXT("khaki"), 0x008CE6F0},  // F0E68C
    /*  59 */ {WTEXT("lavender"), 0x00FAE6E6},  // E6E6FA
    /*  60 */ {WTEXT("lavenderBlush"), 0x00F5F0FF},  // FFF0F5
    /*  61 */ {WTEXT("lawnGreen"), 0x0000FC7C},  // 7CFC00
    /*  62 */ {WTEXT("lemonChiffon"), 0x00CDFAFF},  // FFFACD
    /*  63 */ {WTEXT("lime"), 0x0000FF00},  // 00FF00
    /*  64 */ {WTEXT("limeGreen"), 0x0032CD32},  // 32CD32
    /*  65 */ {WTEXT("linen"), 0x00E6F0FA},  // FAF0E6
    /*  66 */ {WTEXT("ltBlue"), 0x00E6D8AD},  // ADD8E6
    /*  67 */ {WTEXT("ltCoral"), 0x008080F0},  // F08080
    /*  68 */ {WTEXT("ltCyan"), 0x00FFFFE0},  // E0FFFF
    /*  69 */ {WTEXT("ltGoldenrodYellow"), 0x00D2FAFA},  // FAFAD2
    /*  70 */ {WTEXT("ltGray"), 0x00D3D3D3},  // D3D3D3
    /*  71 */ {WTEXT("ltGreen"), 0x0090EE90},  // 90EE90
    /*  72 */ {WTEXT("ltPink"), 0x00C1B6FF},  // FFB6C1
    /*  73 */ {WTEXT("ltSalmon"), 0x007AA0FF},  // FFA07A
    /*  74 */ {WTEXT("ltSeaGreen"), 0x00AAB220},  // 20B2AA
    /*  75 */ {WTEXT("ltSkyBlue"), 0x00FACE87},  // 87CEFA
    /*  76 */ {WTEXT("ltSlateGray"), 0x00998877},  // 778899
    /*  77 */ {WTEXT("ltSteelBlue"), 0x00DEC4B0},  // B0C4DE
    /*  78 */ {WTEXT("ltYellow"), 0x00E0FFFF},  // FFFFE0
    /*  79 */ {WTEXT("magenta"), 0x00FF00FF},  // FF00FF
    /*  80 */ {WTEXT("maroon"), 0x00000080},  // 800000
    /*  81 */ {WTEXT("medAquamarine"), 0x00AACD66},  // 66CDAA
    /*  82 */ {WTEXT("medBlue"), 0x00CD0000},  // 0000CD
    /*  83 */ {WTEXT("medOrchid"), 0x00D355BA},  // BA55D3
    /*  84 */ {WTEXT("medPurple"), 0x00DB7093},  // 9370DB
    /*  85 */ {WTEXT("medSeaGreen"), 0x0071B33C},  // 3CB371
    /*  86 */ {WTEXT("medSlateBlue"), 0x00EE687B},  // 7B68EE
    /*  87 */ {WTEXT("medSpringGreen"), 0x009AFA00},  // 00FA9A
    /*  88 */ {WTEXT("medTurquoise"), 0x00CCD148},  // 48D1CC
    /*  89 */ {WTEXT("medVioletRed"), 0x008515C7},  // C71585
    /*  90 */ {WTEXT("midnightBlue"), 0x00701919},  // 191970
    /*  91 */ {WTEXT("mintCream"), 0x00FAFFF5},  // F5FFFA
    /*  92 */ {WTEXT("mistyRose"), 0x00E1E4FF},  // FFE4E1
    /*  93 */ {WTEXT("moccasin"), 0x00B5E4FF},  // FFE4B5
    /*  94 */ {WTEXT("navajoWhite"), 0x00ADDEFF},  // FFDEAD
    /*  95 */ {WTEXT("navy"), 0x00800000},  // 000080
    /*  96 */ {WTEXT("oldLace"), 0x00E6F5FD},  // FDF5E6
    /*  97 */ {WTEXT("olive"), 0x00008080},  // 808000
    /*  98 */ {WTEXT("oliveDrab"), 0x00238E6B},  // 6B8E23
    /*  99 */ {WTEXT("orange"), 0x0000A5FF},  // FFA500
    /* 100 */ {WTEXT("orangeRed"), 0x000045FF},  // FF4500
    /* 101 */ {WTEXT("orchid"), 0x00D670DA},  // DA70D6
    /* 102 */ {WTEXT("paleGoldenrod"), 0x00AAE8EE},  // EEE8AA
    /* 103 */ {WTEXT("paleGreen"), 0x0098FB98},  // 98FB98
    /* 104 */ {WTEXT("paleTurquoise"), 0x00EEEEAF},  // AFEEEE
    /* 105 */ {WTEXT("paleVioletRed"), 0x009370DB},  // DB7093
    /* 106 */ {WTEXT("papayaWhip"), 0x00D5EFFF},  // FFEFD5
    /* 107 */ {WTEXT("peachPuff"), 0x00B9DAFF},  // FFDAB9
    /* 108 */ {WTEXT("peru"), 0x003F85CD},  // CD853F
    /* 109 */ {WTEXT("pink"), 0x00CBC0FF},  // FFC0CB
    /* 110 */ {WTEXT("plum"), 0x00DDA0DD},  // DDA0DD
    /* 111 */ {WTEXT("powderBlue"), 0x00E6E0B0},  // B0E0E6
    /* 112 */ {WTEXT("purple"), 0x00800080},  // 800080
    /* 113 */ {WTEXT("red"), 0x000000FF},  // FF0000
    /* 114 */ {WTEXT("rosyBrown"), 0x008F8FBC},  // BC8F8F
    /* 115 */ {WTEXT("royalBlue"), 0x00E16941},  // 4169E1
    /* 116 */ {WTEXT("saddleBrown"), 0x0013458B},  // 8B4513
    /* 117 */ {WTEXT("salmon"), 0x007280FA},  // FA8072
    /* 118 */ {WTEXT("sandyBrown"), 0x0060A4F4},  // F4A460
    /* 119 */ {WTEXT("seaGreen"), 0x00578B2E},  // 2E8B57
    /* 120 */ {WTEXT("seaShell"), 0x00EEF5FF},  // FFF5EE
    /* 121 */ {WTEXT("sienna"), 0x002D52A0},  // A0522D
    /* 122 */ {WTEXT("silver"), 0x00C0C0C0},  // C0C0C0
    /* 123 */ {WTEXT("skyBlue"), 0x00EBCE87},  // 87CEEB
    /* 124 */ {WTEXT("slateBlue"), 0x00CD5A6A},  // 6A5ACD
    /* 125 */ {WTEXT("slateGray"), 0x00908070},  // 708090
    /* 126 */ {WTEXT("snow"), 0x00FAFAFF},  // FFFAFA
    /* 127 */ {WTEXT("springGreen"), 0x007FFF00},  // 00FF7F
    /* 128 */ {WTEXT("steelBlue"), 0x00B48246},  // 4682B4
    /* 129 */ {WTEXT("tan"), 0x008CB4D2},  // D2B48C
    /* 130 */ {WTEXT("teal"), 0x00808000},  // 008080
    /* 131 */ {WTEXT("thistle"), 0x00D8BFD8},  // D8BFD8
    /* 132 */ {WTEXT("tomato"), 0x004763FF},  // FF6347
    /* 133 */ {WTEXT("turquoise"), 0x00D0E040},  // 40E0D0
    /* 134 */ {WTEXT("violet"), 0x00EE82EE},  // EE82EE
    /* 135 */ {WTEXT("wheat"), 0x00B3DEF5},  // F5DEB3
    /* 136 */ {WTEXT("white"), 0x00FFFFFF},  // FFFFFF
    /* 137 */ {WTEXT("whiteSmoke"), 0x00F5F5F5},  // F5F5F5
    /* 138 */ {WTEXT("yellow"), 0x0000FFFF},  // FFFF00
    /* 139 */ {WTEXT("yellowGreen"), 0x0032CD9A},  // 9ACD32
};

// The numbers are indexes for GetSysColor, not COLORREF values as in the two tables above, so the
// colour itself depends on the user's Windows settings. For example, "window" gives 5, which is
// COLOR_WINDOW. Index 0 is a real entry ("scrollBar"), so a zero must not be read as "not found".
// The 30 rows cover the indexes 0 to 30 except 25, which has no name here. A new row has to go in
// by code-unit order: the digit in "3dLight" puts it before the letters, and a name that begins
// another comes first, as "menu" does before "menuBar".
const SystemColorRecord kSystemColors[] = {
    /*  0 */ {WTEXT("3dDkShadow"), 21},
    /*  1 */ {WTEXT("3dLight"), 22},
    /*  2 */ {WTEXT("activeBorder"), 10},
    /*  3 */ {WTEXT("activeCaption"), 2},
    /*  4 */ {WTEXT("appWorkspace"), 12},
    /*  5 */ {WTEXT("background"), 1},
    /*  6 */ {WTEXT("btnFace"), 15},
    /*  7 */ {WTEXT("btnHighlight"), 20},
    /*  8 */ {WTEXT("btnShadow"), 16},
    /*  9 */ {WTEXT("btnText"), 18},
    /* 10 */ {WTEXT("captionText"), 9},
    /* 11 */ {WTEXT("gradientActiveCaption"), 27},
    /* 12 */ {WTEXT("gradientInactiveCaption"), 28},
    /* 13 */ {WTEXT("grayText"), 17},
    /* 14 */ {WTEXT("highlight"), 13},
    /* 15 */ {WTEXT("highlightText"), 14},
    /* 16 */ {WTEXT("hotLight"), 26},
    /* 17 */ {WTEXT("inactiveBorder"), 11},
    /* 18 */ {WTEXT("inactiveCaption"), 3},
    /* 19 */ {WTEXT("inactiveCaptionText"), 19},
    /* 20 */ {WTEXT("infoBk"), 24},
    /* 21 */ {WTEXT("infoText"), 23},
    /* 22 */ {WTEXT("menu"), 4},
    /* 23 */ {WTEXT("menuBar"), 30},
    /* 24 */ {WTEXT("menuHighlight"), 29},
    /* 25 */ {WTEXT("menuText"), 7},
    /* 26 */ {WTEXT("scrollBar"), 0},
    /* 27 */ {WTEXT("window"), 5},
    /* 28 */ {WTEXT("windowFrame"), 6},
    /* 29 */ {WTEXT("windowText"), 8},
};
// clang-format on

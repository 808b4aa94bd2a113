// The closed vocabularies of attribute values, each sorted in UTF-16
// code-unit order (upper-case letters before lower-case ones); a value's
// number is its position. Also the XML entities, the picture extensions of
// the export and the text-input kinds of form fields.
#include "runtime/tables/value_tables.h"

// On/off words (ST_OnOff values).
// clang-format off
const WCHAR* const kOnOffNames[] = {
    /* 0 */ WTEXT("0"), WTEXT("1"), WTEXT("false"), WTEXT("off"), WTEXT("on"), WTEXT("true"),
};
// clang-format on

// VML true/false words.
const WCHAR* const kVmlTrueFalseNames[] = {WTEXT("f"), WTEXT("false"), WTEXT("t"), WTEXT("true")};

// Paragraph and table justification, w:jc.
// clang-format off
const WCHAR* const kJustificationNames[] = {
    /* 0 */ WTEXT("both"), WTEXT("center"), WTEXT("distribute"), WTEXT("highKashida"),
    /* 4 */ WTEXT("left"), WTEXT("lowKashida"), WTEXT("mediumKashida"), WTEXT("numTab"),
    /* 8 */ WTEXT("right"), WTEXT("thaiDistribute"),
};
// clang-format on

// Line-spacing rule, w:spacing w:lineRule.
const WCHAR* const kLineSpacingRuleNames[] = {WTEXT("atLeast"), WTEXT("auto"), WTEXT("exact")};

// Row height rule, w:trHeight w:hRule.
const WCHAR* const kRowHeightRuleNames[] = {WTEXT("atLeast"), WTEXT("auto"), WTEXT("exact")};

// Tab stop kind, w:tab w:val.
// clang-format off
const WCHAR* const kTabStopKindNames[] = {
    /* 0 */ WTEXT("bar"), WTEXT("center"), WTEXT("clear"), WTEXT("decimal"), WTEXT("left"),
    /* 5 */ WTEXT("num"), WTEXT("right"),
};
// clang-format on

// Font hint, w:rFonts w:hint.
const WCHAR* const kFontHintNames[] = {WTEXT("cs"), WTEXT("default"), WTEXT("eastAsia")};

// Theme font, w:asciiTheme and the other theme font attributes.
// clang-format off
const WCHAR* const kThemeFontNames[] = {
    /* 0 */ WTEXT("majorAscii"), WTEXT("majorBidi"), WTEXT("majorEastAsia"), WTEXT("majorHAnsi"),
    /* 4 */ WTEXT("minorAscii"), WTEXT("minorBidi"), WTEXT("minorEastAsia"), WTEXT("minorHAnsi"),
};
// clang-format on

// Theme colour, w:themeColor, w:themeFill and the like.
// clang-format off
const WCHAR* const kThemeColorNames[] = {
    /*  0 */ WTEXT("accent1"), WTEXT("accent2"), WTEXT("accent3"), WTEXT("accent4"),
    /*  4 */ WTEXT("accent5"), WTEXT("accent6"), WTEXT("background1"), WTEXT("background2"),
    /*  8 */ WTEXT("dark1"), WTEXT("dark2"), WTEXT("followedHyperlink"), WTEXT("hyperlink"),
    /* 12 */ WTEXT("light1"), WTEXT("light2"), WTEXT("none"), WTEXT("text1"), WTEXT("text2"),
};
// clang-format on

// Colour scheme mapping values, w:clrSchemeMapping.
// clang-format off
const WCHAR* const kColorSchemeMappingNames[] = {
    /*  0 */ WTEXT("accent1"), WTEXT("accent2"), WTEXT("accent3"), WTEXT("accent4"),
    /*  4 */ WTEXT("accent5"), WTEXT("accent6"), WTEXT("dark1"), WTEXT("dark2"),
    /*  8 */ WTEXT("followedHyperlink"), WTEXT("hyperlink"), WTEXT("light1"), WTEXT("light2"),
};
// clang-format on

// Underline, w:u w:val.
// clang-format off
const WCHAR* const kUnderlineNames[] = {
    /*  0 */ WTEXT("dash"), WTEXT("dashDotDotHeavy"), WTEXT("dashDotHeavy"), WTEXT("dashLong"),
    /*  4 */ WTEXT("dashLongHeavy"), WTEXT("dashedHeavy"), WTEXT("dotDash"), WTEXT("dotDotDash"),
    /*  8 */ WTEXT("dotted"), WTEXT("dottedHeavy"), WTEXT("double"), WTEXT("none"), WTEXT("single"),
    /* 13 */ WTEXT("thick"), WTEXT("wave"), WTEXT("wavyDouble"), WTEXT("wavyHeavy"), WTEXT("words"),
};
// clang-format on

// Vertical text position, w:vertAlign.
// clang-format off
const WCHAR* const kVerticalTextPositionNames[] = {
    /* 0 */ WTEXT("baseline"), WTEXT("subscript"), WTEXT("superscript"),
};
// clang-format on

// Shading pattern, w:shd w:val.
// clang-format off
const WCHAR* const kShadingPatternNames[] = {
    /*  0 */ WTEXT("clear"), WTEXT("diagCross"), WTEXT("diagStripe"), WTEXT("horzCross"),
    /*  4 */ WTEXT("horzStripe"), WTEXT("nil"), WTEXT("pct10"), WTEXT("pct12"), WTEXT("pct15"),
    /*  9 */ WTEXT("pct20"), WTEXT("pct25"), WTEXT("pct30"), WTEXT("pct35"), WTEXT("pct37"),
    /* 14 */ WTEXT("pct40"), WTEXT("pct45"), WTEXT("pct5"), WTEXT("pct50"), WTEXT("pct55"),
    /* 19 */ WTEXT("pct60"), WTEXT("pct62"), WTEXT("pct65"), WTEXT("pct70"), WTEXT("pct75"),
    /* 24 */ WTEXT("pct80"), WTEXT("pct85"), WTEXT("pct87"), WTEXT("pct90"), WTEXT("pct95"),
    /* 29 */ WTEXT("reverseDiagStripe"), WTEXT("solid"), WTEXT("thinDiagCross"),
    /* 32 */ WTEXT("thinDiagStripe"), WTEXT("thinHorzCross"), WTEXT("thinHorzStripe"),
    /* 35 */ WTEXT("thinReverseDiagStripe"), WTEXT("thinVertStripe"), WTEXT("vertStripe"),
};
// clang-format on

// Border style, w:val of border elements (line styles and art borders).
// clang-format off
const WCHAR* const kBorderStyleNames[] = {
    /*   0 */ WTEXT("apples"), WTEXT("archedScallops"), WTEXT("babyPacifier"), WTEXT("babyRattle"),
    /*   4 */ WTEXT("balloons3Colors"), WTEXT("balloonsHotAir"), WTEXT("basicBlackDashes"),
    /*   7 */ WTEXT("basicBlackDots"), WTEXT("basicBlackSquares"), WTEXT("basicThinLines"),
    /*  10 */ WTEXT("basicWhiteDashes"), WTEXT("basicWhiteDots"), WTEXT("basicWhiteSquares"),
    /*  13 */ WTEXT("basicWideInline"), WTEXT("basicWideMidline"), WTEXT("basicWideOutline"),
    /*  16 */ WTEXT("bats"), WTEXT("birds"), WTEXT("birdsFlight"), WTEXT("cabins"),
    /*  20 */ WTEXT("cakeSlice"), WTEXT("candyCorn"), WTEXT("celticKnotwork"),
    /*  23 */ WTEXT("certificateBanner"), WTEXT("chainLink"), WTEXT("champagneBottle"),
    /*  26 */ WTEXT("checkedBarBlack"), WTEXT("checkedBarColor"), WTEXT("checkered"),
    /*  29 */ WTEXT("christmasTree"), WTEXT("circlesLines"), WTEXT("circlesRectangles"),
    /*  32 */ WTEXT("classicalWave"), WTEXT("clocks"), WTEXT("compass"), WTEXT("confetti"),
    /*  36 */ WTEXT("confettiGrays"), WTEXT("confettiOutline"), WTEXT("confettiStreamers"),
    /*  39 */ WTEXT("confettiWhite"), WTEXT("cornerTriangles"), WTEXT("couponCutoutDashes"),
    /*  42 */ WTEXT("couponCutoutDots"), WTEXT("crazyMaze"), WTEXT("creaturesButterfly"),
    /*  45 */ WTEXT("creaturesFish"), WTEXT("creaturesInsects"), WTEXT("creaturesLadyBug"),
    /*  48 */ WTEXT("crossStitch"), WTEXT("cup"), WTEXT("dashDotStroked"), WTEXT("dashSmallGap"),
    /*  52 */ WTEXT("dashed"), WTEXT("decoArch"), WTEXT("decoArchColor"), WTEXT("decoBlocks"),
    /*  56 */ WTEXT("diamondsGray"), WTEXT("dotDash"), WTEXT("dotDotDash"), WTEXT("dotted"),
    /*  60 */ WTEXT("double"), WTEXT("doubleD"), WTEXT("doubleDiamonds"), WTEXT("doubleWave"),
    /*  64 */ WTEXT("earth1"), WTEXT("earth2"), WTEXT("eclipsingSquares1"),
    /*  67 */ WTEXT("eclipsingSquares2"), WTEXT("eggsBlack"), WTEXT("fans"), WTEXT("film"),
    /*  71 */ WTEXT("firecrackers"), WTEXT("flowersBlockPrint"), WTEXT("flowersDaisies"),
    /*  74 */ WTEXT("flowersModern1"), WTEXT("flowersModern2"), WTEXT("flowersPansy"),
    /*  77 */ WTEXT("flowersRedRose"), WTEXT("flowersRoses"), WTEXT("flowersTeacup"),
    /*  80 */ WTEXT("flowersTiny"), WTEXT("gems"), WTEXT("gingerbreadMan"), WTEXT("gradient"),
    /*  84 */ WTEXT("handmade1"), WTEXT("handmade2"), WTEXT("heartBalloon"), WTEXT("heartGray"),
    /*  88 */ WTEXT("hearts"), WTEXT("heebieJeebies"), WTEXT("holly"), WTEXT("houseFunky"),
    /*  92 */ WTEXT("hypnotic"), WTEXT("iceCreamCones"), WTEXT("inset"), WTEXT("lightBulb"),
    /*  96 */ WTEXT("lightning1"), WTEXT("lightning2"), WTEXT("mapPins"), WTEXT("mapleLeaf"),
    /* 100 */ WTEXT("mapleMuffins"), WTEXT("marquee"), WTEXT("marqueeToothed"), WTEXT("moons"),
    /* 104 */ WTEXT("mosaic"), WTEXT("musicNotes"), WTEXT("nil"), WTEXT("none"), WTEXT("northwest"),
    /* 109 */ WTEXT("outset"), WTEXT("ovals"), WTEXT("packages"), WTEXT("palmsBlack"),
    /* 113 */ WTEXT("palmsColor"), WTEXT("paperClips"), WTEXT("papyrus"), WTEXT("partyFavor"),
    /* 117 */ WTEXT("partyGlass"), WTEXT("pencils"), WTEXT("people"), WTEXT("peopleHats"),
    /* 121 */ WTEXT("peopleWaving"), WTEXT("poinsettias"), WTEXT("postageStamp"), WTEXT("pumpkin1"),
    /* 125 */ WTEXT("pushPinNote1"), WTEXT("pushPinNote2"), WTEXT("pyramids"),
    /* 128 */ WTEXT("pyramidsAbove"), WTEXT("quadrants"), WTEXT("rings"), WTEXT("safari"),
    /* 132 */ WTEXT("sawtooth"), WTEXT("sawtoothGray"), WTEXT("scaredCat"), WTEXT("seattle"),
    /* 136 */ WTEXT("shadowedSquares"), WTEXT("sharksTeeth"), WTEXT("shorebirdTracks"),
    /* 139 */ WTEXT("single"), WTEXT("skyrocket"), WTEXT("snowflakeFancy"), WTEXT("snowflakes"),
    /* 143 */ WTEXT("sombrero"), WTEXT("southwest"), WTEXT("stars"), WTEXT("stars3d"),
    /* 147 */ WTEXT("starsBlack"), WTEXT("starsShadowed"), WTEXT("starsTop"), WTEXT("sun"),
    /* 151 */ WTEXT("swirligig"), WTEXT("thick"), WTEXT("thickThinLargeGap"),
    /* 154 */ WTEXT("thickThinMediumGap"), WTEXT("thickThinSmallGap"), WTEXT("thinThickLargeGap"),
    /* 157 */ WTEXT("thinThickMediumGap"), WTEXT("thinThickSmallGap"),
    /* 159 */ WTEXT("thinThickThinLargeGap"), WTEXT("thinThickThinMediumGap"),
    /* 161 */ WTEXT("thinThickThinSmallGap"), WTEXT("threeDEmboss"), WTEXT("threeDEngrave"),
    /* 164 */ WTEXT("tornPaper"), WTEXT("tornPaperBlack"), WTEXT("trees"), WTEXT("triangleParty"),
    /* 168 */ WTEXT("triangles"), WTEXT("tribal1"), WTEXT("tribal2"), WTEXT("tribal3"),
    /* 172 */ WTEXT("tribal4"), WTEXT("tribal5"), WTEXT("tribal6"), WTEXT("triple"),
    /* 176 */ WTEXT("twistedLines1"), WTEXT("twistedLines2"), WTEXT("vine"), WTEXT("wave"),
    /* 180 */ WTEXT("waveline"), WTEXT("weavingAngles"), WTEXT("weavingBraid"),
    /* 183 */ WTEXT("weavingRibbon"), WTEXT("weavingStrips"), WTEXT("whiteFlowers"),
    /* 186 */ WTEXT("woodwork"), WTEXT("xIllusions"), WTEXT("zanyTriangles"), WTEXT("zigZag"),
    /* 190 */ WTEXT("zigZagStitch"),
};
// clang-format on

// Break kind, w:br w:type.
const WCHAR* const kBreakKindNames[] = {WTEXT("column"), WTEXT("page"), WTEXT("textWrapping")};

// Field character kind, w:fldCharType.
const WCHAR* const kFieldCharKindNames[] = {WTEXT("begin"), WTEXT("end"), WTEXT("separate")};

// Help and status text kind, w:type of w:helpText and w:statusText.
const WCHAR* const kHelpTextKindNames[] = {WTEXT("autoText"), WTEXT("text")};

// Font family, w:family.
// clang-format off
const WCHAR* const kFontFamilyNames[] = {
    /* 0 */ WTEXT("auto"), WTEXT("decorative"), WTEXT("modern"), WTEXT("roman"), WTEXT("script"),
    /* 5 */ WTEXT("swiss"),
};
// clang-format on

// Font pitch, w:pitch.
const WCHAR* const kFontPitchNames[] = {WTEXT("default"), WTEXT("fixed"), WTEXT("variable")};

// Frame anchor, w:framePr w:hAnchor.
const WCHAR* const kFrameAnchorNames[] = {WTEXT("margin"), WTEXT("page"), WTEXT("text")};

// Frame horizontal alignment, w:framePr w:xAlign.
// clang-format off
const WCHAR* const kFrameHorizontalAlignmentNames[] = {
    /* 0 */ WTEXT("center"), WTEXT("inside"), WTEXT("left"), WTEXT("outside"), WTEXT("right"),
};
// clang-format on

// Header and footer reference kind, w:type.
const WCHAR* const kHeaderFooterKindNames[] = {WTEXT("default"), WTEXT("even"), WTEXT("first")};

// Section start, w:type of w:sectPr.
// clang-format off
const WCHAR* const kSectionStartNames[] = {
    /* 0 */ WTEXT("continuous"), WTEXT("evenPage"), WTEXT("nextColumn"), WTEXT("nextPage"),
    /* 4 */ WTEXT("oddPage"),
};
// clang-format on

// Page orientation, w:pgSz w:orient.
const WCHAR* const kPageOrientationNames[] = {WTEXT("landscape"), WTEXT("portrait")};

// Number format, w:numFmt and w:pgNumType w:fmt.
// clang-format off
const WCHAR* const kNumberFormatNames[] = {
    /* 0 */ WTEXT("bullet"), WTEXT("decimal"), WTEXT("lowerLetter"), WTEXT("lowerRoman"),
    /* 4 */ WTEXT("none"), WTEXT("numberInDash"), WTEXT("upperLetter"), WTEXT("upperRoman"),
};
// clang-format on

// Level suffix, w:suff.
const WCHAR* const kLevelSuffixNames[] = {WTEXT("nothing"), WTEXT("space"), WTEXT("tab")};

// List kind, w:multiLevelType.
// clang-format off
const WCHAR* const kListKindNames[] = {
    /* 0 */ WTEXT("hybridMultilevel"), WTEXT("multilevel"), WTEXT("singleLevel"),
};
// clang-format on

// Style kind, w:style w:type.
// clang-format off
const WCHAR* const kStyleKindNames[] = {
    /* 0 */ WTEXT("character"), WTEXT("numbering"), WTEXT("paragraph"), WTEXT("table"),
};
// clang-format on

// Table style condition, w:tblStylePr w:type.
// clang-format off
const WCHAR* const kTableStyleConditionNames[] = {
    /*  0 */ WTEXT("band1Horz"), WTEXT("band1Vert"), WTEXT("band2Horz"), WTEXT("band2Vert"),
    /*  4 */ WTEXT("firstCol"), WTEXT("firstRow"), WTEXT("lastCol"), WTEXT("lastRow"),
    /*  8 */ WTEXT("neCell"), WTEXT("nwCell"), WTEXT("seCell"), WTEXT("swCell"),
    /* 12 */ WTEXT("wholeTable"),
};
// clang-format on

// Table layout, w:tblLayout w:type.
const WCHAR* const kTableLayoutNames[] = {WTEXT("autofit"), WTEXT("fixed")};

// Width unit, w:type of table and cell widths.
const WCHAR* const kWidthUnitNames[] = {WTEXT("auto"), WTEXT("dxa"), WTEXT("nil"), WTEXT("pct")};

// Cell merge, w:vMerge and w:hMerge w:val.
const WCHAR* const kCellMergeNames[] = {WTEXT("continue"), WTEXT("restart")};

// Cell vertical alignment, w:vAlign.
// clang-format off
const WCHAR* const kCellVerticalAlignmentNames[] = {
    /* 0 */ WTEXT("both"), WTEXT("bottom"), WTEXT("center"), WTEXT("top"),
};
// clang-format on

// Relationship target mode, TargetMode.
const WCHAR* const kTargetModeNames[] = {WTEXT("External"), WTEXT("Internal")};

// Horizontal alignment of a drawing, wp:align in wp:positionH.
// clang-format off
const WCHAR* const kDrawingHorizontalAlignmentNames[] = {
    /* 0 */ WTEXT("center"), WTEXT("inside"), WTEXT("left"), WTEXT("outside"), WTEXT("right"),
};
// clang-format on

// Vertical alignment of a drawing, wp:align in wp:positionV.
// clang-format off
const WCHAR* const kDrawingVerticalAlignmentNames[] = {
    /* 0 */ WTEXT("bottom"), WTEXT("center"), WTEXT("inside"), WTEXT("outside"), WTEXT("top"),
};
// clang-format on

// Horizontal position base of a drawing, relativeFrom of wp:positionH.
// clang-format off
const WCHAR* const kDrawingHorizontalBaseNames[] = {
    /* 0 */ WTEXT("character"), WTEXT("column"), WTEXT("insideMargin"), WTEXT("leftMargin"),
    /* 4 */ WTEXT("margin"), WTEXT("outsideMargin"), WTEXT("page"), WTEXT("rightMargin"),
};
// clang-format on

// Vertical position base of a drawing, relativeFrom of wp:positionV.
// clang-format off
const WCHAR* const kDrawingVerticalBaseNames[] = {
    /* 0 */ WTEXT("bottomMargin"), WTEXT("insideMargin"), WTEXT("line"), WTEXT("margin"),
    /* 4 */ WTEXT("outsideMargin"), WTEXT("page"), WTEXT("paragraph"), WTEXT("topMargin"),
};
// clang-format on

// Text wrapping side, wrapText.
// clang-format off
const WCHAR* const kWrapTextSideNames[] = {
    /* 0 */ WTEXT("bothSides"), WTEXT("largest"), WTEXT("left"), WTEXT("right"),
};
// clang-format on

// Length units of VML and CSS lengths.
// clang-format off
const WCHAR* const kLengthUnitNames[] = {
    /* 0 */ WTEXT("%"), WTEXT("cm"), WTEXT("em"), WTEXT("ex"), WTEXT("in"), WTEXT("mm"),
    /* 6 */ WTEXT("pc"), WTEXT("pt"), WTEXT("px"),
};
// clang-format on

// VML style properties (names in a shape's style attribute).
// clang-format off
const WCHAR* const kVmlStylePropertyNames[] = {
    /*  0 */ WTEXT("height"), WTEXT("left"), WTEXT("margin-bottom"), WTEXT("margin-left"),
    /*  4 */ WTEXT("margin-right"), WTEXT("margin-top"), WTEXT("mso-position-horizontal"),
    /*  7 */ WTEXT("mso-position-horizontal-relative"), WTEXT("mso-position-vertical"),
    /*  9 */ WTEXT("mso-position-vertical-relative"), WTEXT("mso-wrap-distance-bottom"),
    /* 11 */ WTEXT("mso-wrap-distance-left"), WTEXT("mso-wrap-distance-right"),
    /* 13 */ WTEXT("mso-wrap-distance-top"), WTEXT("mso-wrap-style"), WTEXT("position"),
    /* 16 */ WTEXT("top"), WTEXT("visibility"), WTEXT("width"), WTEXT("z-index"),
};
// clang-format on

// VML style property values.
// clang-format off
const WCHAR* const kVmlStyleValueNames[] = {
    /*  0 */ WTEXT("absolute"), WTEXT("auto"), WTEXT("bottom"), WTEXT("center"), WTEXT("char"),
    /*  5 */ WTEXT("hidden"), WTEXT("inherit"), WTEXT("inside"), WTEXT("left"), WTEXT("line"),
    /* 10 */ WTEXT("margin"), WTEXT("none"), WTEXT("outside"), WTEXT("page"), WTEXT("relative"),
    /* 15 */ WTEXT("right"), WTEXT("square"), WTEXT("static"), WTEXT("text"), WTEXT("top"),
    /* 20 */ WTEXT("visible"),
};
// clang-format on

// VML border type, w10:bordertop and the other border elements, type.
// clang-format off
const WCHAR* const kVmlBorderTypeNames[] = {
    /*  0 */ WTEXT("HTMLInset"), WTEXT("HTMLOutset"), WTEXT("dash"), WTEXT("dashDotDot"),
    /*  4 */ WTEXT("dashDotStroked"), WTEXT("dashedSmall"), WTEXT("dot"), WTEXT("dotDash"),
    /*  8 */ WTEXT("double"), WTEXT("doubleWave"), WTEXT("hairline"), WTEXT("none"),
    /* 12 */ WTEXT("single"), WTEXT("thick"), WTEXT("thickBetweenThin"),
    /* 15 */ WTEXT("thickBetweenThinLarge"), WTEXT("thickBetweenThinSmall"), WTEXT("thickThin"),
    /* 18 */ WTEXT("thickThinLarge"), WTEXT("thickThinSmall"), WTEXT("thinThick"),
    /* 21 */ WTEXT("thinThickLarge"), WTEXT("thinThickSmall"), WTEXT("threeDEmboss"),
    /* 24 */ WTEXT("threeDEngrave"), WTEXT("triple"), WTEXT("wave"),
};
// clang-format on

// VML wrapping type, w10:wrap type.
// clang-format off
const WCHAR* const kVmlWrapTypeNames[] = {
    /* 0 */ WTEXT("none"), WTEXT("square"), WTEXT("through"), WTEXT("tight"), WTEXT("topAndBottom"),
};
// clang-format on

// VML group editing kind, editas.
// clang-format off
const WCHAR* const kVmlGroupEditNames[] = {
    /* 0 */ WTEXT("bullseye"), WTEXT("canvas"), WTEXT("cycle"), WTEXT("orgchart"), WTEXT("radial"),
    /* 5 */ WTEXT("stacked"), WTEXT("venn"),
};
// clang-format on

// VML text box inset mode, o:insetmode.
const WCHAR* const kVmlInsetModeNames[] = {WTEXT("auto"), WTEXT("custom")};

// Embedded object aspect, o:OLEObject DrawAspect.
const WCHAR* const kObjectDrawAspectNames[] = {WTEXT("Content"), WTEXT("Icon")};

// Embedded object kind, o:OLEObject Type.
const WCHAR* const kObjectKindNames[] = {WTEXT("Embed"), WTEXT("Link")};

// XML entity names and the units they stand for.
// clang-format off
const XmlEntityRecord kXmlEntities[] = {
    {WTEXT("amp"), 38},
    {WTEXT("apos"), 39},
    {WTEXT("gt"), 62},
    {WTEXT("lt"), 60},
    {WTEXT("nbsp"), 160},
    {WTEXT("quot"), 34},
};

// Picture file extensions: the extension written instead (null: the same),
// and the ContentTypeId of the picture part.
const PictureExtensionRecord kPictureExtensions[] = {
    {WTEXT("bmp"),  nullptr,      kContentTypeImageXBmp},
    {WTEXT("emf"),  nullptr,      kContentTypeImageXEmf},
    {WTEXT("gif"),  nullptr,      kContentTypeImageGif},
    {WTEXT("jpeg"), WTEXT("jpg"), kContentTypeImageJpeg},
    {WTEXT("jpg"),  nullptr,      kContentTypeImageJpeg},
    {WTEXT("png"),  nullptr,      kContentTypeImagePng},
    {WTEXT("tif"),  nullptr,      kContentTypeImageTiff},
    {WTEXT("tiff"), WTEXT("tif"), kContentTypeImageTiff},
    {WTEXT("wmf"),  nullptr,      kContentTypeImageXWmf},
};

// Text-input kinds of form fields, in kind order (not sorted), and their
// positions in name order.
const WCHAR* const kTextInputKindNames[] = {
    /* 0 */ WTEXT("regular"), WTEXT("number"), WTEXT("date"),
    /* 3 */ WTEXT("currentDate"), WTEXT("currentTime"), WTEXT("calculated"),
};
const int32_t kTextInputKindOrder[] = {5, 3, 4, 2, 1, 0};
// clang-format on

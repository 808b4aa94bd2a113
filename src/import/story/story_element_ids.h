// Positions in the element and attribute name tables of the names that the
// story handlers (first and second pass) compare against.
#ifndef ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_
#define ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_

#include "runtime/names/name_tables.h"

namespace story_ids {

inline constexpr ElementId kAltChunk = 24;
inline constexpr ElementId kBackground = 31;
inline constexpr ElementId kBody = 41;
inline constexpr ElementId kBr = 49;
inline constexpr ElementId kCol = 64;
inline constexpr ElementId kCols = 66;
inline constexpr ElementId kCr = 73;
inline constexpr ElementId kCustomXml = 76;
inline constexpr ElementId kDocument = 96;
inline constexpr ElementId kDrawing = 97;
inline constexpr ElementId kFldChar = 112;
inline constexpr ElementId kFldSimple = 114;
inline constexpr ElementId kFooterReference = 119;
inline constexpr ElementId kFtr = 123;
inline constexpr ElementId kHdr = 138;
inline constexpr ElementId kHeaderReference = 139;
inline constexpr ElementId kHyperlink = 148;
inline constexpr ElementId kInstrText = 159;
inline constexpr ElementId kNoBreakHyphen = 198;
inline constexpr ElementId kObject = 207;
inline constexpr ElementId kP = 210;
inline constexpr ElementId kPPr = 212;
inline constexpr ElementId kPgMar = 219;
inline constexpr ElementId kPgNumType = 220;
inline constexpr ElementId kPgSz = 221;
inline constexpr ElementId kPict = 224;
inline constexpr ElementId kR = 235;
inline constexpr ElementId kRPr = 237;
inline constexpr ElementId kSdt = 252;
inline constexpr ElementId kSdtContent = 253;
inline constexpr ElementId kSectPr = 254;
inline constexpr ElementId kSmartTag = 264;
inline constexpr ElementId kSmartTagPr = 265;
inline constexpr ElementId kSoftHyphen = 266;
inline constexpr ElementId kSubDoc = 280;
inline constexpr ElementId kSym = 282;
inline constexpr ElementId kT = 286;
inline constexpr ElementId kTab = 287;
inline constexpr ElementId kTbl = 289;
inline constexpr ElementId kTblGrid = 292;
inline constexpr ElementId kTblPr = 296;
inline constexpr ElementId kTblPrEx = 297;
inline constexpr ElementId kTc = 303;
inline constexpr ElementId kTcPr = 306;
inline constexpr ElementId kTitlePg = 314;
inline constexpr ElementId kTr = 318;
inline constexpr ElementId kTrPr = 321;
inline constexpr ElementId kTxbxContent = 322;
inline constexpr ElementId kType = 323;

inline constexpr AttributeId kAttrBottom = 51;
inline constexpr AttributeId kAttrChar = 57;
inline constexpr AttributeId kAttrColor = 65;
inline constexpr AttributeId kAttrEqualWidth = 102;
inline constexpr AttributeId kAttrFmt = 112;
inline constexpr AttributeId kAttrFont = 114;
inline constexpr AttributeId kAttrFooter = 115;
inline constexpr AttributeId kAttrH = 124;
inline constexpr AttributeId kAttrHeader = 130;
inline constexpr AttributeId kAttrId = 141;
inline constexpr AttributeId kAttrLeft = 151;
inline constexpr AttributeId kAttrNum = 164;
inline constexpr AttributeId kAttrOrient = 172;
inline constexpr AttributeId kAttrRight = 187;
inline constexpr AttributeId kAttrSep = 192;
inline constexpr AttributeId kAttrSpace = 194;
inline constexpr AttributeId kAttrStart = 198;
inline constexpr AttributeId kAttrThemeColor = 214;
inline constexpr AttributeId kAttrThemeShade = 218;
inline constexpr AttributeId kAttrThemeTint = 219;
inline constexpr AttributeId kAttrTop = 222;
inline constexpr AttributeId kAttrType = 223;
inline constexpr AttributeId kAttrVal = 232;
inline constexpr AttributeId kAttrW = 233;

// The element `id` of the main WordprocessingML namespace.
constexpr ElementKey W(ElementId id) { return MakeElementKey(kNsWordprocessingMain, id); }

}  // namespace story_ids

#endif  // ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_

// Short names, in story_ids, for the ids (name_tables.h) of the names that
// the story handlers (first and second pass) compare against.
#ifndef ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_
#define ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_

#include "runtime/names/name_tables.h"

namespace story_ids {

// Gives element and attribute ids a second, shorter name at compile time, and adds one function
// that turns an element id into a key. The constants are inline, so each including source file
// shares a single definition. An id by itself says nothing about the namespace: W joins it with
// the main WordprocessingML namespace, so that an element with the same local name in another
// namespace does not compare equal. Attribute aliases carry Attr in their names, which keeps them
// apart from element aliases.
inline constexpr ElementId kAltChunk = kElementAltChunk;
inline constexpr ElementId kBackground = kElementBackground;
inline constexpr ElementId kBody = kElementBody;
inline constexpr ElementId kBr = kElementBr;
inline constexpr ElementId kCol = kElementCol;
// Differs from kCol by one letter: w:cols holds the column settings of a section, and w:col
// describes one column inside it.
inline constexpr ElementId kCols = kElementCols;
inline constexpr ElementId kCr = kElementCr;
inline constexpr ElementId kCustomXml = kElementCustomXml;
inline constexpr ElementId kDocument = kElementDocument;
inline constexpr ElementId kDrawing = kElementDrawing;
inline constexpr ElementId kFldChar = kElementFldChar;
inline constexpr ElementId kFldSimple = kElementFldSimple;
inline constexpr ElementId kFooterReference = kElementFooterReference;
inline constexpr ElementId kFtr = kElementFtr;
inline constexpr ElementId kHdr = kElementHdr;
inline constexpr ElementId kHeaderReference = kElementHeaderReference;
inline constexpr ElementId kHyperlink = kElementHyperlink;
inline constexpr ElementId kInstrText = kElementInstrText;
inline constexpr ElementId kNoBreakHyphen = kElementNoBreakHyphen;
inline constexpr ElementId kObject = kElementObject;
inline constexpr ElementId kP = kElementP;
inline constexpr ElementId kPPr = kElementPPr;
inline constexpr ElementId kPgMar = kElementPgMar;
inline constexpr ElementId kPgNumType = kElementPgNumType;
inline constexpr ElementId kPgSz = kElementPgSz;
inline constexpr ElementId kPict = kElementPict;
inline constexpr ElementId kR = kElementR;
inline constexpr ElementId kRPr = kElementRPr;
inline constexpr ElementId kSdt = kElementSdt;
inline constexpr ElementId kSdtContent = kElementSdtContent;
// The element occurs both directly under the body and inside w:pPr, so the key alone does not tell
// which; the handler that receives it does.
inline constexpr ElementId kSectPr = kElementSectPr;
inline constexpr ElementId kSmartTag = kElementSmartTag;
inline constexpr ElementId kSmartTagPr = kElementSmartTagPr;
inline constexpr ElementId kSoftHyphen = kElementSoftHyphen;
inline constexpr ElementId kSubDoc = kElementSubDoc;
inline constexpr ElementId kSym = kElementSym;
inline constexpr ElementId kT = kElementT;
// In a run this is a tab character, but inside w:tabs the same element defines a tab stop, so
// compare it only where the parent is known.
inline constexpr ElementId kTab = kElementTab;
inline constexpr ElementId kTbl = kElementTbl;
inline constexpr ElementId kTblGrid = kElementTblGrid;
inline constexpr ElementId kTblPr = kElementTblPr;
// Belongs to a row, as exceptions to the table's properties, whereas w:tblPr belongs to the table
// itself.
inline constexpr ElementId kTblPrEx = kElementTblPrEx;
inline constexpr ElementId kTc = kElementTc;
inline constexpr ElementId kTcPr = kElementTcPr;
inline constexpr ElementId kTitlePg = kElementTitlePg;
inline constexpr ElementId kTr = kElementTr;
inline constexpr ElementId kTrPr = kElementTrPr;
inline constexpr ElementId kTxbxContent = kElementTxbxContent;
// The element w:type, not the attribute of that name, which is kAttrType below; without Attr the
// two aliases would collide.
inline constexpr ElementId kType = kElementType;

inline constexpr AttributeId kAttrBottom = kAttributeBottom;
inline constexpr AttributeId kAttrChar = kAttributeChar;
inline constexpr AttributeId kAttrColor = kAttributeColor;
inline constexpr AttributeId kAttrEqualWidth = kAttributeEqualWidth;
inline constexpr AttributeId kAttrFmt = kAttributeFmt;
inline constexpr AttributeId kAttrFont = kAttributeFont;
inline constexpr AttributeId kAttrFooter = kAttributeFooter;
inline constexpr AttributeId kAttrH = kAttributeH;
inline constexpr AttributeId kAttrHeader = kAttributeHeader;
// The name table marks this id with Lower, and the alias drops that mark; kAttrType does the same.
inline constexpr AttributeId kAttrId = kAttributeLowerId;
inline constexpr AttributeId kAttrLeft = kAttributeLeft;
inline constexpr AttributeId kAttrNum = kAttributeNum;
inline constexpr AttributeId kAttrOrient = kAttributeOrient;
inline constexpr AttributeId kAttrRight = kAttributeRight;
inline constexpr AttributeId kAttrSep = kAttributeSep;
inline constexpr AttributeId kAttrSpace = kAttributeSpace;
inline constexpr AttributeId kAttrStart = kAttributeStart;
inline constexpr AttributeId kAttrThemeColor = kAttributeThemeColor;
inline constexpr AttributeId kAttrThemeShade = kAttributeThemeShade;
inline constexpr AttributeId kAttrThemeTint = kAttributeThemeTint;
inline constexpr AttributeId kAttrTop = kAttributeTop;
inline constexpr AttributeId kAttrType = kAttributeLowerType;
inline constexpr AttributeId kAttrVal = kAttributeVal;
inline constexpr AttributeId kAttrW = kAttributeW;

// The element `id` of the main WordprocessingML namespace.
constexpr ElementKey W(ElementId id) { return MakeElementKey(kNsWordprocessingMain, id); }

}  // namespace story_ids

#endif  // ZR_IMPORT_STORY_STORY_ELEMENT_IDS_H_

// Short names, in export_names, for the ids (name_tables.h) of the element
// and attribute names the part writers of the export use, and the namespaces
// they are written in.
#ifndef ZR_EXPORT_XML_EXPORT_NAMES_H_
#define ZR_EXPORT_XML_EXPORT_NAMES_H_

#include "runtime/names/name_tables.h"

namespace export_names {

// clang-format off
// Elements (kElementNames).
inline constexpr ElementId kApplication     = kElementApplication;
// Every constant in this list only renames an id, so its value stays the table's own and picks the
// same text of kElementNames as the long name does. It stands for the local name alone; the prefix
// is given separately at the call, as in ElementName(kProperties, prefix).
inline constexpr ElementId kProperties      = kElementProperties;
inline constexpr ElementId kBackground      = kElementBackground;
inline constexpr ElementId kBody            = kElementBody;
inline constexpr ElementId kBr              = kElementBr;
inline constexpr ElementId kCharset         = kElementCharset;
inline constexpr ElementId kCol             = kElementCol;
// kCol and kCols are both ElementId constants, as are kFont and kFonts below, so mixing up
// singular and plural still compiles and shows only in the written XML.
inline constexpr ElementId kCols            = kElementCols;
inline constexpr ElementId kCoreProperties  = kElementCoreProperties;
inline constexpr ElementId kDocument        = kElementDocument;
inline constexpr ElementId kFamily          = kElementFamily;
inline constexpr ElementId kFont            = kElementFont;
inline constexpr ElementId kFonts           = kElementFonts;
inline constexpr ElementId kFooterReference = kElementFooterReference;
inline constexpr ElementId kFtr             = kElementFtr;
inline constexpr ElementId kHdr             = kElementHdr;
inline constexpr ElementId kHeaderReference = kElementHeaderReference;
inline constexpr ElementId kP               = kElementP;
inline constexpr ElementId kPPr             = kElementPPr;
inline constexpr ElementId kPStyle          = kElementPStyle;
inline constexpr ElementId kPgMar           = kElementPgMar;
inline constexpr ElementId kPgNumType       = kElementPgNumType;
inline constexpr ElementId kPgSz            = kElementPgSz;
inline constexpr ElementId kPitch           = kElementPitch;
inline constexpr ElementId kR               = kElementR;
inline constexpr ElementId kRPr             = kElementRPr;
inline constexpr ElementId kSectPr          = kElementSectPr;
inline constexpr ElementId kSoftHyphen      = kElementSoftHyphen;
inline constexpr ElementId kT               = kElementT;
inline constexpr ElementId kTitle           = kElementTitle;
inline constexpr ElementId kTitlePg         = kElementTitlePg;
// An element id, unlike kAttrType below; the kAttr prefix keeps the two sets of names apart within
// one namespace.
inline constexpr ElementId kType            = kElementType;

// Attributes (kAttributeNames).
inline constexpr AttributeId kAttrBottom     = kAttributeBottom;
// Attribute ids count through a table of their own. XmlWriterNames adds kElementNameCount to them
// before it looks for a cached name, so they belong in the attribute calls; an element call would
// take the same number as a position in kElementNames.
inline constexpr AttributeId kAttrColor      = kAttributeColor;
inline constexpr AttributeId kAttrEqualWidth = kAttributeEqualWidth;
inline constexpr AttributeId kAttrFooter     = kAttributeFooter;
inline constexpr AttributeId kAttrH          = kAttributeH;
inline constexpr AttributeId kAttrHeader     = kAttributeHeader;
// The short name drops the `Lower` of kAttributeLowerId. XML names are case-sensitive, so another
// spelling needs an id of its own.
inline constexpr AttributeId kAttrId         = kAttributeLowerId;
inline constexpr AttributeId kAttrLeft       = kAttributeLeft;
inline constexpr AttributeId kAttrName       = kAttributeName;
inline constexpr AttributeId kAttrNum        = kAttributeNum;
inline constexpr AttributeId kAttrOrient     = kAttributeOrient;
inline constexpr AttributeId kAttrRight      = kAttributeRight;
inline constexpr AttributeId kAttrSep        = kAttributeSep;
inline constexpr AttributeId kAttrSpace      = kAttributeSpace;
inline constexpr AttributeId kAttrStart      = kAttributeStart;
inline constexpr AttributeId kAttrTop        = kAttributeTop;
// Drops `Lower` in the same way as kAttrId.
inline constexpr AttributeId kAttrType       = kAttributeLowerType;
inline constexpr AttributeId kAttrVal        = kAttributeVal;
inline constexpr AttributeId kAttrW          = kAttributeW;
// clang-format on

// A namespace of kNamespaceTable: its URI and its prefix (null for none).
inline const WCHAR* Uri(NamespaceId ns) { return kNamespaceTable[ns].name; }
// A null result has a meaning of its own when passed on to ElementName or AttributeName: the name
// is then written without a colon. `ns` indexes the table unchecked, and the pointer returned is
// the table's, not a copy.
inline const WCHAR* Prefix(NamespaceId ns) { return kNamespaceTable[ns].prefix; }

}  // namespace export_names

#endif  // ZR_EXPORT_XML_EXPORT_NAMES_H_

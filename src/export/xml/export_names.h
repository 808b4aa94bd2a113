// The element and attribute names the part writers of the export use, as
// positions in the name tables (name_tables.h), and the namespaces they are
// written in. Laid out like the tables: one line per name.
#ifndef ZR_EXPORT_XML_EXPORT_NAMES_H_
#define ZR_EXPORT_XML_EXPORT_NAMES_H_

#include "runtime/names/name_tables.h"

namespace export_names {

// clang-format off
// Elements (kElementNames).
inline constexpr ElementId kApplication     = 1;
inline constexpr ElementId kProperties      = 8;
inline constexpr ElementId kBackground      = 31;
inline constexpr ElementId kBody            = 41;
inline constexpr ElementId kBr              = 49;
inline constexpr ElementId kCharset         = 58;
inline constexpr ElementId kCol             = 64;
inline constexpr ElementId kCols            = 66;
inline constexpr ElementId kCoreProperties  = 72;
inline constexpr ElementId kDocument        = 96;
inline constexpr ElementId kFamily          = 108;
inline constexpr ElementId kFont            = 116;
inline constexpr ElementId kFonts           = 118;
inline constexpr ElementId kFooterReference = 119;
inline constexpr ElementId kFtr             = 123;
inline constexpr ElementId kHdr             = 138;
inline constexpr ElementId kHeaderReference = 139;
inline constexpr ElementId kP               = 210;
inline constexpr ElementId kPPr             = 212;
inline constexpr ElementId kPStyle          = 214;
inline constexpr ElementId kPgMar           = 219;
inline constexpr ElementId kPgNumType       = 220;
inline constexpr ElementId kPgSz            = 221;
inline constexpr ElementId kPitch           = 225;
inline constexpr ElementId kR               = 235;
inline constexpr ElementId kRPr             = 237;
inline constexpr ElementId kSectPr          = 254;
inline constexpr ElementId kSoftHyphen      = 266;
inline constexpr ElementId kT               = 286;
inline constexpr ElementId kTitle           = 313;
inline constexpr ElementId kTitlePg         = 314;
inline constexpr ElementId kType            = 323;

// Attributes (kAttributeNames).
inline constexpr AttributeId kAttrBottom     = 51;
inline constexpr AttributeId kAttrColor      = 65;
inline constexpr AttributeId kAttrEqualWidth = 102;
inline constexpr AttributeId kAttrFooter     = 115;
inline constexpr AttributeId kAttrH          = 124;
inline constexpr AttributeId kAttrHeader     = 130;
inline constexpr AttributeId kAttrId         = 141;
inline constexpr AttributeId kAttrLeft       = 151;
inline constexpr AttributeId kAttrName       = 161;
inline constexpr AttributeId kAttrNum        = 164;
inline constexpr AttributeId kAttrOrient     = 172;
inline constexpr AttributeId kAttrRight      = 187;
inline constexpr AttributeId kAttrSep        = 192;
inline constexpr AttributeId kAttrSpace      = 194;
inline constexpr AttributeId kAttrStart      = 198;
inline constexpr AttributeId kAttrTop        = 222;
inline constexpr AttributeId kAttrType       = 223;
inline constexpr AttributeId kAttrVal        = 232;
inline constexpr AttributeId kAttrW          = 233;
// clang-format on

// A namespace of kNamespaceTable: its URI and its prefix (null for none).
inline const WCHAR* Uri(NamespaceId ns) { return kNamespaceTable[ns].name; }
inline const WCHAR* Prefix(NamespaceId ns) { return kNamespaceTable[ns].prefix; }

}  // namespace export_names

#endif  // ZR_EXPORT_XML_EXPORT_NAMES_H_

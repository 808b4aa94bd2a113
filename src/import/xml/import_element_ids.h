// Positions in the element name table of the elements the import's
// dispatch and directory readers name (the table itself is in name_tables.h,
// which lists a few more).
#ifndef ZR_IMPORT_XML_IMPORT_ELEMENT_IDS_H_
#define ZR_IMPORT_XML_IMPORT_ELEMENT_IDS_H_

#include "runtime/names/name_tables.h"

inline constexpr ElementId kElementChoice = 2;
inline constexpr ElementId kElementDefault = 3;
inline constexpr ElementId kElementFallback = 4;
inline constexpr ElementId kElementHyperlinkBase = 5;
inline constexpr ElementId kElementOverride = 7;
inline constexpr ElementId kElementRelationship = 9;
inline constexpr ElementId kElementRelationships = 10;
inline constexpr ElementId kElementTypes = 11;
inline constexpr ElementId kElementCompat = 70;
inline constexpr ElementId kElementCustomXml = 76;
inline constexpr ElementId kElementCustomXmlPr = 85;
inline constexpr ElementId kElementDefaultTabStop = 88;
inline constexpr ElementId kElementDel = 89;
inline constexpr ElementId kElementIns = 156;
inline constexpr ElementId kElementMoveFrom = 189;
inline constexpr ElementId kElementMoveTo = 192;
inline constexpr ElementId kElementNoTabHangInd = 199;
inline constexpr ElementId kElementPermEnd = 217;
inline constexpr ElementId kElementPermStart = 218;
inline constexpr ElementId kElementProofErr = 231;
inline constexpr ElementId kElementSdt = 252;
inline constexpr ElementId kElementSdtContent = 253;
inline constexpr ElementId kElementSettings = 255;

#endif  // ZR_IMPORT_XML_IMPORT_ELEMENT_IDS_H_

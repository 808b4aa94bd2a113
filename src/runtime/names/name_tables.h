// The WordprocessingML name tables: element and attribute local names,
// namespaces, content types and relationship types, each a constant table
// sorted in UTF-16 code-unit order. The import recognises XML by the
// positions of its names in these tables rather than by the strings.
#ifndef ZR_RUNTIME_NAMES_NAME_TABLES_H_
#define ZR_RUNTIME_NAMES_NAME_TABLES_H_

#include <cstddef>
#include <cstdint>

#include "win32.h"

// Position of an element local name in kElementNames; -1 when not listed.
using ElementId = int32_t;
// Position of an attribute local name in kAttributeNames; -1 when not listed.
using AttributeId = int32_t;
// Position of a namespace name in kNamespaceTable; -1 when not listed.
using NamespaceId = int32_t;
// NamespaceId x 65536 + ElementId: how handlers compare elements.
using ElementKey = int32_t;
// NamespaceId x 65536 + AttributeId: how readers compare attributes.
using AttributeKey = int32_t;
// Position in kContentTypeNames; -1 when not listed.
using ContentTypeId = int32_t;
// Position in kRelationshipTypeNames; -1 when not listed.
using RelationshipTypeId = int32_t;

constexpr ElementKey MakeElementKey(NamespaceId ns, ElementId element) {
  return ns * 65536 + element;
}

constexpr AttributeKey MakeAttributeKey(NamespaceId ns, AttributeId attribute) {
  return ns * 65536 + attribute;
}

// ---------------------------------------------------------------------------
// Element local names.

inline constexpr size_t kElementNameCount = 340;
extern const WCHAR* const kElementNames[kElementNameCount];

inline constexpr ElementId kElementAlternateContent = 0;
inline constexpr ElementId kElementApplication = 1;
inline constexpr ElementId kElementProperties = 8;
inline constexpr ElementId kElementCoreProperties = 72;
inline constexpr ElementId kElementDocument = 96;
inline constexpr ElementId kElementFont = 116;
inline constexpr ElementId kElementFonts = 118;
inline constexpr ElementId kElementTbl = 289;
inline constexpr ElementId kElementTblPr = 296;
inline constexpr ElementId kElementTitle = 313;
inline constexpr ElementId kElementTxbxContent = 322;
inline constexpr ElementId kElementXfrm = 339;

// ---------------------------------------------------------------------------
// Attribute local names.

inline constexpr size_t kAttributeNameCount = 241;
extern const WCHAR* const kAttributeNames[kAttributeNameCount];

inline constexpr AttributeId kAttributeContentType = 0;
inline constexpr AttributeId kAttributeExtension = 2;
inline constexpr AttributeId kAttributeId = 3;
inline constexpr AttributeId kAttributePartName = 7;
inline constexpr AttributeId kAttributeTarget = 14;
inline constexpr AttributeId kAttributeTargetMode = 15;
inline constexpr AttributeId kAttributeType = 16;
inline constexpr AttributeId kAttributeName = 161;
inline constexpr AttributeId kAttributeVal = 232;
inline constexpr AttributeId kAttributeXmlns = 239;
inline constexpr AttributeId kAttributeY = 240;

// ---------------------------------------------------------------------------
// Namespaces.

// A namespace name and its preferred prefix (null when there is none).
struct NamespaceRecord {
  const WCHAR* name;
  const WCHAR* prefix;
};

inline constexpr size_t kNamespaceCount = 26;
extern const NamespaceRecord kNamespaceTable[kNamespaceCount];

// The prefixes, sorted; each is the prefix of exactly one kNamespaceTable
// record, whose prefix member points at the same string.
inline constexpr size_t kNamespacePrefixCount = 16;
extern const WCHAR* const kNamespacePrefixes[kNamespacePrefixCount];

inline constexpr NamespaceId kNsDcmiType = 0;
inline constexpr NamespaceId kNsDcElements = 1;
inline constexpr NamespaceId kNsDcTerms = 2;
inline constexpr NamespaceId kNsDrawingMain = 3;
inline constexpr NamespaceId kNsDrawingPicture = 4;
inline constexpr NamespaceId kNsWordprocessingDrawing = 5;
inline constexpr NamespaceId kNsMarkupCompatibility = 6;
inline constexpr NamespaceId kNsDocPropsVTypes = 7;
inline constexpr NamespaceId kNsExtendedProperties = 8;
inline constexpr NamespaceId kNsMath = 9;
inline constexpr NamespaceId kNsRelationshipReferences = 10;
inline constexpr NamespaceId kNsSharedTypes = 11;
inline constexpr NamespaceId kNsContentTypes = 12;
inline constexpr NamespaceId kNsDigitalSignature = 13;
inline constexpr NamespaceId kNsCoreProperties = 14;
inline constexpr NamespaceId kNsPackageRelationships = 15;
inline constexpr NamespaceId kNsSchemaLibrary = 16;
inline constexpr NamespaceId kNsWordprocessingMain = 17;
inline constexpr NamespaceId kNsXmlns = 18;
inline constexpr NamespaceId kNsXmlSchemaInstance = 19;
inline constexpr NamespaceId kNsXml = 20;
inline constexpr NamespaceId kNsVmlExcel = 21;
inline constexpr NamespaceId kNsVmlOffice = 22;
inline constexpr NamespaceId kNsVmlPowerPoint = 23;
inline constexpr NamespaceId kNsVmlWord = 24;
inline constexpr NamespaceId kNsVml = 25;

// ---------------------------------------------------------------------------
// Content types, and five well-known part names stored after them.

// Entries 0 to 46 are the content types, sorted and searchable; entries 47 to
// 51 are part names, outside the searched range.
inline constexpr size_t kContentTypeCount = 47;
inline constexpr size_t kContentTypeNameCount = 52;
extern const WCHAR* const kContentTypeNames[kContentTypeNameCount];

inline constexpr ContentTypeId kContentTypeExtendedProperties = 13;
inline constexpr ContentTypeId kContentTypeDocumentMain = 18;
inline constexpr ContentTypeId kContentTypeFontTable = 20;
inline constexpr ContentTypeId kContentTypeFooter = 21;
inline constexpr ContentTypeId kContentTypeHeader = 23;
inline constexpr ContentTypeId kContentTypeNumbering = 25;
inline constexpr ContentTypeId kContentTypeSettings = 26;
inline constexpr ContentTypeId kContentTypeStyles = 27;
inline constexpr ContentTypeId kContentTypeCoreProperties = 30;
inline constexpr ContentTypeId kContentTypeRelationships = 34;
inline constexpr ContentTypeId kContentTypeXml = 35;
inline constexpr ContentTypeId kContentTypeImageJpeg = 38;
inline constexpr ContentTypeId kContentTypeImagePng = 40;

inline constexpr ContentTypeId kPartNameAppProperties = 47;   // "/docProps/app.xml"
inline constexpr ContentTypeId kPartNameCoreProperties = 48;  // "/docProps/core.xml"
inline constexpr ContentTypeId kPartNameFontTable = 49;       // "/word/fontTable.xml"
inline constexpr ContentTypeId kPartNameNumbering = 50;       // "/word/numbering.xml"
inline constexpr ContentTypeId kPartNameStyles = 51;          // "/word/styles.xml"

// ---------------------------------------------------------------------------
// Relationship types, stored without the prefix they all share.

// "http://schemas.openxmlformats.org/", the first 34 units of every
// relationship type name in kRelationshipTypeNames.
inline constexpr size_t kRelationshipTypeBaseLength = 34;
extern const WCHAR kRelationshipTypeBase[kRelationshipTypeBaseLength + 1];

inline constexpr size_t kRelationshipTypeCount = 84;
extern const WCHAR* const kRelationshipTypeNames[kRelationshipTypeCount];

inline constexpr RelationshipTypeId kRelationshipExtendedProperties = 22;
inline constexpr RelationshipTypeId kRelationshipFontTable = 26;
inline constexpr RelationshipTypeId kRelationshipFooter = 27;
inline constexpr RelationshipTypeId kRelationshipHeader = 32;
inline constexpr RelationshipTypeId kRelationshipImage = 35;
inline constexpr RelationshipTypeId kRelationshipNumbering = 41;
inline constexpr RelationshipTypeId kRelationshipOfficeDocument = 42;
inline constexpr RelationshipTypeId kRelationshipOleObject = 43;
inline constexpr RelationshipTypeId kRelationshipStyles = 62;
inline constexpr RelationshipTypeId kRelationshipCoreProperties = 82;

// ---------------------------------------------------------------------------
// Lookups over these tables. Each answers the position, or -1.

// An element local name of `length` units (not terminated).
ElementId FindElementId(const WCHAR* name, size_t length);
// An attribute local name of `length` units (not terminated).
AttributeId FindAttributeId(const WCHAR* name, size_t length);
// A namespace name of `length` units (not terminated).
NamespaceId FindNamespaceId(const WCHAR* name, size_t length);
// A NUL-terminated content type; the part names at 47 to 51 are not searched.
ContentTypeId FindContentTypeId(const WCHAR* content_type);

#endif  // ZR_RUNTIME_NAMES_NAME_TABLES_H_

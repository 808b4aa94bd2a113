// The WordprocessingML name tables: element and attribute local names,
// namespaces, content types and relationship types, each a constant table
// sorted in UTF-16 code-unit order. The import recognises XML by the
// positions of its names in these tables rather than by the strings.
#ifndef ZR_RUNTIME_NAMES_NAME_TABLES_H_
#define ZR_RUNTIME_NAMES_NAME_TABLES_H_

#include <array>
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

// The ids of each kind are computed from the kind's table file (*.inc), one
// name per line: the id of a name is the position of its line. An unnamed
// enumeration in name_position counts the lines; the ids are int32_t
// constants so that they mix with the -1 of an unlisted name.

// ---------------------------------------------------------------------------
// Element local names (element_names.inc).

namespace name_position {
enum : ElementId {
#define ZR_ELEMENT(identifier, text) kElement##identifier,
#include "runtime/names/element_names.inc"
#undef ZR_ELEMENT
  kElementEnd
};
}  // namespace name_position

#define ZR_ELEMENT(identifier, text) \
  inline constexpr ElementId kElement##identifier = name_position::kElement##identifier;
#include "runtime/names/element_names.inc"
#undef ZR_ELEMENT

inline constexpr size_t kElementNameCount = name_position::kElementEnd;
extern const WCHAR* const kElementNames[kElementNameCount];

// ---------------------------------------------------------------------------
// Attribute local names (attribute_names.inc).

namespace name_position {
enum : AttributeId {
#define ZR_ATTRIBUTE(identifier, text) kAttribute##identifier,
#include "runtime/names/attribute_names.inc"
#undef ZR_ATTRIBUTE
  kAttributeEnd
};
}  // namespace name_position

#define ZR_ATTRIBUTE(identifier, text) \
  inline constexpr AttributeId kAttribute##identifier = name_position::kAttribute##identifier;
#include "runtime/names/attribute_names.inc"
#undef ZR_ATTRIBUTE

inline constexpr size_t kAttributeNameCount = name_position::kAttributeEnd;
extern const WCHAR* const kAttributeNames[kAttributeNameCount];

// ---------------------------------------------------------------------------
// Namespaces (namespace_names.inc).

// A namespace name and its preferred prefix (null when there is none).
struct NamespaceRecord {
  const WCHAR* name;
  const WCHAR* prefix;
};

namespace name_position {
enum : NamespaceId {
#define ZR_NAMESPACE(identifier, text, prefix) kNs##identifier,
#include "runtime/names/namespace_names.inc"
#undef ZR_NAMESPACE
  kNsEnd
};
}  // namespace name_position

#define ZR_NAMESPACE(identifier, text, prefix) \
  inline constexpr NamespaceId kNs##identifier = name_position::kNs##identifier;
#include "runtime/names/namespace_names.inc"
#undef ZR_NAMESPACE

inline constexpr size_t kNamespaceCount = name_position::kNsEnd;
extern const NamespaceRecord kNamespaceTable[kNamespaceCount];

// The name and the preferred prefix (null when there is none) of namespace
// `ns`. REQUIRES: ns is a NamespaceId of the table.
inline const WCHAR* NamespaceUri(NamespaceId ns) { return kNamespaceTable[ns].name; }
inline const WCHAR* NamespacePrefix(NamespaceId ns) { return kNamespaceTable[ns].prefix; }

// The number of namespaces with a prefix.
inline constexpr size_t kNamespacePrefixCount = 0
#define ZR_NAMESPACE(identifier, text, prefix) +(sizeof(prefix) > 1 ? 1 : 0)
#include "runtime/names/namespace_names.inc"
#undef ZR_NAMESPACE
    ;

// The prefixes, sorted; each is the prefix of exactly one kNamespaceTable
// record, whose prefix member points at the same string.
extern const std::array<const WCHAR*, kNamespacePrefixCount> kNamespacePrefixes;

// ---------------------------------------------------------------------------
// Content types, and five well-known part names stored after them
// (content_type_names.inc).

// How the export writes a part of a content type.
enum class PartStorage : uint8_t {
  kNone,    // the export writes no part of this type
  kXml,     // an element tree, saved as XML
  kBinary,  // bytes given to the part (pictures, embedded objects)
};

namespace name_position {
enum : ContentTypeId {
#define ZR_CONTENT_TYPE(identifier, text, storage) kContentType##identifier,
#define ZR_PART_NAME(identifier, text)
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
  kContentTypeEnd
};
enum : ContentTypeId {
  kPartNameBefore = kContentTypeEnd - 1,
#define ZR_CONTENT_TYPE(identifier, text, storage)
#define ZR_PART_NAME(identifier, text) kPartName##identifier,
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
  kPartNameEnd
};
}  // namespace name_position

#define ZR_CONTENT_TYPE(identifier, text, storage) \
  inline constexpr ContentTypeId kContentType##identifier = name_position::kContentType##identifier;
#define ZR_PART_NAME(identifier, text) \
  inline constexpr ContentTypeId kPartName##identifier = name_position::kPartName##identifier;
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME

// The content types are entries 0 to kContentTypeCount - 1, sorted and
// searchable; the part names follow them, outside the searched range.
inline constexpr size_t kContentTypeCount = name_position::kContentTypeEnd;
inline constexpr size_t kContentTypeNameCount = name_position::kPartNameEnd;
extern const WCHAR* const kContentTypeNames[kContentTypeNameCount];

// How the export writes a part of `content_type`; kNone for a position that
// is no content type (a part name, -1).
PartStorage StorageOfContentType(ContentTypeId content_type);

// ---------------------------------------------------------------------------
// Relationship types, stored without the prefix they all share
// (relationship_type_names.inc).

// "http://schemas.openxmlformats.org/", the first 34 units of every
// relationship type name in kRelationshipTypeNames.
inline constexpr size_t kRelationshipTypeBaseLength = 34;
extern const WCHAR kRelationshipTypeBase[kRelationshipTypeBaseLength + 1];

namespace name_position {
enum : RelationshipTypeId {
#define ZR_RELATIONSHIP(identifier, text) kRelationship##identifier,
#include "runtime/names/relationship_type_names.inc"
#undef ZR_RELATIONSHIP
  kRelationshipEnd
};
}  // namespace name_position

#define ZR_RELATIONSHIP(identifier, text)                         \
  inline constexpr RelationshipTypeId kRelationship##identifier = \
      name_position::kRelationship##identifier;
#include "runtime/names/relationship_type_names.inc"
#undef ZR_RELATIONSHIP

inline constexpr size_t kRelationshipTypeCount = name_position::kRelationshipEnd;
extern const WCHAR* const kRelationshipTypeNames[kRelationshipTypeCount];

// ---------------------------------------------------------------------------
// Keys in the two namespaces whose elements most readers compare.

// The key of `element` in the main WordprocessingML namespace.
constexpr ElementKey WordElementKey(ElementId element) {
  return MakeElementKey(kNsWordprocessingMain, element);
}

// The key of `element` in the DrawingML main namespace.
constexpr ElementKey DrawingElementKey(ElementId element) {
  return MakeElementKey(kNsDrawingMain, element);
}

// ---------------------------------------------------------------------------
// Lookups over these tables. Each answers the position, or -1.

// An element local name of `length` units (not terminated).
ElementId FindElementId(const WCHAR* name, size_t length);
// An attribute local name of `length` units (not terminated).
AttributeId FindAttributeId(const WCHAR* name, size_t length);
// A namespace name of `length` units (not terminated).
NamespaceId FindNamespaceId(const WCHAR* name, size_t length);
// A NUL-terminated content type; the part names after the content types are
// not searched.
ContentTypeId FindContentTypeId(const WCHAR* content_type);
// A relationship type URI of `length` units (not terminated): the position of
// its tail after kRelationshipTypeBase in kRelationshipTypeNames.
RelationshipTypeId FindRelationshipTypeId(const WCHAR* uri, size_t length);

#endif  // ZR_RUNTIME_NAMES_NAME_TABLES_H_

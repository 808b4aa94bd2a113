// The relationship types the import and the export know
// (relationship_type_names.inc): the part of each type name after the base
// that all of them share; a RelationshipTypeId is a position in
// kRelationshipTypeNames.
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"

const WCHAR kRelationshipTypeBase[] = WTEXT("http://schemas.openxmlformats.org/");

extern constexpr const WCHAR* const kRelationshipTypeNames[] = {
#define ZR_RELATIONSHIP(identifier, text) WTEXT(text),
#include "runtime/names/relationship_type_names.inc"
#undef ZR_RELATIONSHIP
};

static_assert(IsStrictlySorted(kRelationshipTypeNames),
              "relationship_type_names.inc is out of order");

// The attribute local names the import and the export know
// (attribute_names.inc); an AttributeId is a position in this table.
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"

extern constexpr const WCHAR* const kAttributeNames[] = {
#define ZR_ATTRIBUTE(identifier, text) WTEXT(text),
#include "runtime/names/attribute_names.inc"
#undef ZR_ATTRIBUTE
};

static_assert(IsStrictlySorted(kAttributeNames), "attribute_names.inc is out of order");

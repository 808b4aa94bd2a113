// The element local names the import and the export know (element_names.inc);
// an ElementId is a position in this table.
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"

extern constexpr const WCHAR* const kElementNames[] = {
#define ZR_ELEMENT(identifier, text) WTEXT(text),
#include "runtime/names/element_names.inc"
#undef ZR_ELEMENT
};

static_assert(IsStrictlySorted(kElementNames), "element_names.inc is out of order");

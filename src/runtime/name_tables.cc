// Lookups of names delivered by the XML parser and the package directory in
// the WordprocessingML name tables.
#include "name_tables.h"

#include <span>

#include "name_search.h"

ElementId FindElementId(const WCHAR* name, size_t length) {
  return FindNameCounted(name, length, kElementNames);
}

AttributeId FindAttributeId(const WCHAR* name, size_t length) {
  return FindNameCounted(name, length, kAttributeNames);
}

NamespaceId FindNamespaceId(const WCHAR* name, size_t length) {
  return FindNameCountedStrided(name, length, kNamespaceTable);
}

ContentTypeId FindContentTypeId(const WCHAR* content_type) {
  return FindName(content_type, std::span(kContentTypeNames).first<kContentTypeCount>());
}

// Saving a DOM document: libxml2's serialiser writes each child of the
// document into a stream, after the namespace declarations that the
// elements' namespaces need have been put in place for the time of the
// writing (see IXMLDOMDocument in msxml.h for the rules).
#ifndef ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_
#define ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_

#include <libxml/tree.h>

#include "com.h"

namespace zr::platform::msxml {

// What a document knows of the namespaces of its elements. When it shows
// that no element below a root element can need a declaration (every
// namespace is bound as it should be at the root, no other element declares
// any and none is without namespace), saving skips the walk over the
// elements below.
struct NamespaceFacts {
  xmlNsPtr namespaces = nullptr;  // every namespace an element was made in
  bool elements_without_namespace = false;
  // Elements that were given xmlns attributes: how many at most, and the
  // last of them.
  size_t declaring_elements = 0;
  xmlNodePtr declaring_element = nullptr;
};

// True for the name of a namespace declaration: "xmlns" or "xmlns:...".
bool IsNamespaceDeclaration(const xmlChar* name);

// Writes `document` as UTF-8 into `stream` at its position. S_OK; the
// stream's failure; E_OUTOFMEMORY. The tree is left as it was.
HRESULT SaveDocument(xmlDocPtr document, IStream* stream, const NamespaceFacts& facts);

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_

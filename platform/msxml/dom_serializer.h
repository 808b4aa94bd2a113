// Saving a DOM document: libxml2's serialiser writes each child of the
// document into a stream, after the namespace declarations that the
// elements' namespaces need have been put in place for the time of the
// writing (see IXMLDOMDocument in msxml.h for the rules).
#ifndef ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_
#define ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_

#include <libxml/tree.h>

#include "com.h"

namespace zr::platform::msxml {

// Writes `document` as UTF-8 into `stream` at its position. S_OK; the
// stream's failure; E_OUTOFMEMORY. The tree is left as it was.
HRESULT SaveDocument(xmlDocPtr document, IStream* stream);

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_SERIALIZER_H_

// AttributeCursor: walks the attributes of the element being started, one
// at a time and forward only, as (AttributeId, NamespaceId, value). It is
// valid only while that element's handler runs.
#ifndef ZR_IMPORT_XML_ATTRIBUTE_CURSOR_H_
#define ZR_IMPORT_XML_ATTRIBUTE_CURSOR_H_

#include <cstdint>
#include <string>

#include "import/xml/namespace_id_cache.h"
#include "import/xml/sax_dispatch.h"
#include "msxml.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

class AttributeCursor {
 public:
  AttributeCursor() = default;
  AttributeCursor(const AttributeCursor&) = delete;
  AttributeCursor& operator=(const AttributeCursor&) = delete;

  // Starts on the attribute list of the element whose context is `context`
  // (null for none) and records the element's namespace declarations, every
  // "xmlns:prefix" and a default "xmlns", in the context. A list that does
  // not give its length leaves the cursor with no attributes. Attribute
  // namespaces are looked up through `namespace_ids` (null: the table alone),
  // which must outlive the element's handler. Throws std::bad_alloc.
  void Begin(ElementContext& context, ISAXAttributes* attributes,
             NamespaceIdCache* namespace_ids = nullptr);
  // Back to before the first attribute.
  void Reset();
  // Reads the next attribute of the list: its ids, and its value when its
  // local name is listed or it is a namespace declaration (attribute id
  // kAttributeXmlns). False at the end of the list or when the list fails.
  // Throws std::bad_alloc.
  bool ReadNext();

  ISAXAttributes* attributes = nullptr;
  int32_t count = 0;
  // The attribute read last; -1 before the first.
  int32_t index = -1;
  // Its AttributeId; -1 when its local name is unlisted, -2 when it was not
  // looked up (no local name).
  AttributeId attributeId = -2;
  // Its NamespaceId: the element's when it has no namespace URI; -1 when
  // the URI is unlisted (namespaceUri then holds it).
  NamespaceId namespaceId = -1;
  NamespaceId elementNamespaceId = -1;
  WideString value;
  WideString namespaceUri;
  WideString qualifiedName;
  // What CFImport::ReadValInt read last.
  int32_t integerValue = 0;

 private:
  NamespaceIdCache* m_namespaceIds = nullptr;
};

// The name of one attribute of a SAX attribute list, as
// ISAXAttributes::getName gives it (lengths in units, not terminated).
struct SaxAttributeName {
  const WCHAR* uri = nullptr;
  int uriLength = 0;
  const WCHAR* local = nullptr;
  int localLength = 0;
  const WCHAR* qname = nullptr;
  int qnameLength = 0;
};

// Reads the name of attribute `index` of `list` into `*name`; false when the
// list fails.
bool GetAttributeName(ISAXAttributes* list, int index, SaxAttributeName* name);

// True for the qualified name of a namespace declaration: "xmlns" or
// "xmlns:" followed by a prefix.
bool IsNamespaceDeclarationName(const WCHAR* qname, int qname_length);

#endif  // ZR_IMPORT_XML_ATTRIBUTE_CURSOR_H_

// The DOM document over a libxml2 document. It owns the libxml2 tree (whose
// nodes live in its arena), the namespaces its elements were created in, and
// hands out the COM wrappers of its nodes (DomNode), which keep it alive and
// live in storage it keeps for them. A document and its nodes are driven
// from one thread at a time, as the DOM this stands in for requires: that
// storage and the arena are not guarded.
#ifndef ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_
#define ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_

#include <libxml/tree.h>

#include <atomic>
#include <string>
#include <string_view>

#include "msxml.h"
#include "msxml/dom_arena.h"
#include "msxml/dom_name_cache.h"

namespace zr::platform::msxml {

class DomDocument final : public IXMLDOMDocument {
 public:
  // Creates a document and hands out its `iid` interface.
  static HRESULT Create(REFIID iid, void** object);

  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  xmlDocPtr document() const { return document_; }
  // Where the document's nodes live.
  DomArena& arena() { return arena_; }
  // The namespace an element is created in, shared by all elements with the
  // same prefix (empty for none) and URI; null when memory runs out. It is
  // never declared on a node: saving adds the declarations needed.
  xmlNsPtr NamespaceFor(std::string_view prefix, std::string_view uri);

  // Notes that an attribute named `name` was linked to `element`, for the
  // facts saving relies on (see NamespaceFacts).
  void NoteAttributeLinked(xmlNodePtr element, const xmlChar* name);

  // Storage for one DomNode, from blocks the document keeps until it goes;
  // null when memory runs out. FreeWrapperStorage takes it back for reuse.
  void* AllocateWrapperStorage();
  void FreeWrapperStorage(void* storage);

  // The names of the document's elements and attributes.
  DomNameCache& names() { return names_; }
  // A buffer for the UTF-8 form of a call's text argument, reused from call
  // to call so that converting does not allocate each time. A call uses it
  // only until it returns.
  std::string& value_buffer() { return value_buffer_; }
  // The wrapper of `node` (the document itself for the document node) as
  // its `iid` interface.
  HRESULT Wrap(xmlNodePtr node, REFIID iid, void** object);
  // appendChild for `parent`, an element of this document or the document.
  HRESULT AppendChild(xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** result);

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override;

  // IXMLDOMNode:
  HRESULT get_nodeName(BSTR* name) override;
  HRESULT get_nodeType(DOMNodeType* type) override;
  HRESULT get_parentNode(IXMLDOMNode** parent) override;
  HRESULT get_firstChild(IXMLDOMNode** child) override;
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override;
  HRESULT get_ownerDocument(IXMLDOMDocument** document) override;
  HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** result) override;
  HRESULT hasChildNodes(VARIANT_BOOL* has_children) override;
  HRESULT get_text(BSTR* text) override;
  HRESULT put_text(BSTR text) override;
  HRESULT get_namespaceURI(BSTR* uri) override;
  HRESULT get_prefix(BSTR* prefix) override;
  HRESULT get_baseName(BSTR* name) override;

  // IXMLDOMDocument:
  HRESULT get_documentElement(IXMLDOMElement** element) override;
  HRESULT createElement(BSTR tag_name, IXMLDOMElement** element) override;
  HRESULT createTextNode(BSTR data, IXMLDOMText** text) override;
  HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
  HRESULT createProcessingInstruction(BSTR target, BSTR data,
                                      IXMLDOMProcessingInstruction** instruction) override;
  HRESULT createNode(VARIANT type, BSTR name, BSTR namespace_uri, IXMLDOMNode** node) override;
  HRESULT get_async(VARIANT_BOOL* value) override;
  HRESULT put_async(VARIANT_BOOL value) override;
  HRESULT get_validateOnParse(VARIANT_BOOL* value) override;
  HRESULT put_validateOnParse(VARIANT_BOOL value) override;
  HRESULT get_resolveExternals(VARIANT_BOOL* value) override;
  HRESULT put_resolveExternals(VARIANT_BOOL value) override;
  HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) override;
  HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) override;
  HRESULT save(VARIANT destination) override;

 private:
  explicit DomDocument(xmlDocPtr document);
  ~DomDocument();

  // New free-standing nodes, wrapped as their `iid` interface.
  // `uri_is_last`: `uri` is the text UriText handed out last.
  HRESULT NewElement(const DomNameCache::Name& name, std::string_view uri, bool uri_is_last,
                     REFIID iid, void** object);
  HRESULT NewText(BSTR data, REFIID iid, void** object);
  HRESULT NewAttribute(BSTR name, REFIID iid, void** object);
  HRESULT NewInstruction(BSTR target, BSTR data, REFIID iid, void** object);
  // The UTF-8 form of a namespace URI, kept from one call to the next (an
  // element's URI is mostly that of the element before). Valid until the
  // next call.
  HRESULT UriText(BSTR uri, std::string_view* text);
  // Hands out the wrapper of a new node, or frees the node on failure.
  HRESULT WrapNew(xmlNodePtr node, REFIID iid, void** object);

  // A block of wrapper storage; the blocks form a list through `next`.
  struct WrapperBlock;
  // A slot of a block: a free slot links to the next free one.
  union WrapperSlot;

  std::atomic<ULONG> references_{1};
  xmlDocPtr document_;
  xmlNsPtr namespaces_ = nullptr;      // a list through `next`, owned
  xmlNsPtr last_namespace_ = nullptr;  // the one NamespaceFor found last
  bool elements_without_namespace_ = false;
  size_t declaring_elements_ = 0;  // see NamespaceFacts
  xmlNodePtr declaring_element_ = nullptr;
  WrapperBlock* wrapper_blocks_ = nullptr;
  WrapperSlot* free_wrappers_ = nullptr;
  size_t wrappers_left_in_block_ = 0;  // untouched slots at the end of the newest block
  std::string value_buffer_;
  DomNameCache names_;
  std::u16string last_uri_;                // the URI UriText converted last
  std::string last_uri_utf8_;              // and its UTF-8 form
  xmlNsPtr last_uri_namespace_ = nullptr;  // the namespace last found for it
  // The nodes; freed with the members, after the destructor has freed the
  // document that links them.
  DomArena arena_;
  bool async_ = true;
  bool validate_on_parse_ = true;
  bool resolve_externals_ = true;
  bool preserve_white_space_ = false;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_

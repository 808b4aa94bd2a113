// The DOM document over a libxml2 document. It owns the libxml2 tree, the
// namespaces its elements were created in, and hands out the COM wrappers of
// its nodes (DomNode), which keep it alive.
#ifndef ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_
#define ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_

#include <libxml/tree.h>

#include <atomic>
#include <string>

#include "msxml.h"

namespace zr::platform::msxml {

class DomDocument final : public IXMLDOMDocument {
 public:
  // Creates a document and hands out its `iid` interface.
  static HRESULT Create(REFIID iid, void** object);

  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  xmlDocPtr document() const { return document_; }
  // The namespace an element is created in, shared by all elements with the
  // same prefix (empty for none) and URI; null when memory runs out. It is
  // never declared on a node: saving adds the declarations needed.
  xmlNsPtr NamespaceFor(const std::string& prefix, const std::string& uri);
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
  HRESULT NewElement(const std::string& name, const std::string& uri, REFIID iid, void** object);
  HRESULT NewText(BSTR data, REFIID iid, void** object);
  HRESULT NewAttribute(BSTR name, REFIID iid, void** object);
  HRESULT NewInstruction(BSTR target, BSTR data, REFIID iid, void** object);
  // Hands out the wrapper of a new node, or frees the node on failure.
  HRESULT WrapNew(xmlNodePtr node, REFIID iid, void** object);

  std::atomic<ULONG> references_{1};
  xmlDocPtr document_;
  xmlNsPtr namespaces_ = nullptr;  // a list through `next`, owned
  bool async_ = true;
  bool validate_on_parse_ = true;
  bool resolve_externals_ = true;
  bool preserve_white_space_ = false;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_DOCUMENT_H_

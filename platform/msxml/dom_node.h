// The COM wrapper of one node of a DomDocument: an element, attribute, text
// or processing instruction, answering the interfaces of its kind. The
// wrapper holds a reference on its document and marks the node (its
// _private field); when the last reference goes, a node that is not linked
// into a tree is freed with its subtree (see dom_tree.h).
#ifndef ZR_PLATFORM_MSXML_DOM_NODE_H_
#define ZR_PLATFORM_MSXML_DOM_NODE_H_

#include <libxml/tree.h>

#include <atomic>

#include "msxml.h"

namespace zr::platform::msxml {

class DomDocument;

class DomNode final : public IXMLDOMElement,
                      public IXMLDOMAttribute,
                      public IXMLDOMText,
                      public IXMLDOMProcessingInstruction {
 public:
  // REQUIRES: `node` belongs to `document` and has no wrapper.
  DomNode(DomDocument* document, xmlNodePtr node);
  DomNode(const DomNode&) = delete;
  DomNode& operator=(const DomNode&) = delete;

  // The wrapper behind an interface pointer, or null when it is not one of
  // this platform's node wrappers. Borrowed: the caller's reference keeps it.
  static DomNode* FromInterface(IUnknown* object);

  // REQUIRES: a new wrapper, holding only the reference it was made with.
  // Hands that reference out as the `iid` interface; when the node refuses
  // it, releases the wrapper (which frees an unlinked node) and returns
  // E_NOINTERFACE.
  HRESULT HandOut(REFIID iid, void** object);

  xmlNodePtr node() const { return node_; }
  DomDocument* owner() const { return document_; }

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

  // IXMLDOMElement:
  HRESULT get_tagName(BSTR* name) override;
  HRESULT getAttribute(BSTR name, VARIANT* value) override;
  HRESULT setAttribute(BSTR name, VARIANT value) override;
  HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override;
  HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override;

  // IXMLDOMAttribute:
  HRESULT get_name(BSTR* name) override;
  HRESULT get_value(VARIANT* value) override;
  HRESULT put_value(VARIANT value) override;

  // IXMLDOMCharacterData and IXMLDOMProcessingInstruction:
  HRESULT get_data(BSTR* data) override;
  HRESULT put_data(BSTR data) override;
  HRESULT get_length(LONG* length) override;
  HRESULT get_target(BSTR* target) override;

 private:
  ~DomNode() = default;

  bool IsElement() const { return node_->type == XML_ELEMENT_NODE; }
  bool IsAttribute() const { return node_->type == XML_ATTRIBUTE_NODE; }
  xmlAttrPtr attribute() const { return reinterpret_cast<xmlAttrPtr>(node_); }
  // The node's interface of its kind, as IXMLDOMNode.
  IXMLDOMNode* Primary();
  // The interface `iid` of this node without a new reference; null when the
  // node does not answer it.
  void* Interface(REFIID iid);
  // Sets the value of an attribute node from UTF-8.
  HRESULT SetValue(const std::string& value);
  // The node's text content (UTF-8).
  HRESULT TextContent(std::string* text) const;

  std::atomic<ULONG> references_{1};
  DomDocument* document_;
  xmlNodePtr node_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_NODE_H_

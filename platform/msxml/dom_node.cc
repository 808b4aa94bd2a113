/*
 * Reads and changes a single libxml2 node on behalf of COM callers. One class serves elements,
 * attributes, text and processing instructions, so its methods branch on the libxml2 type of the
 * node, and a query succeeds only for the interfaces of that kind. Moving to a parent, child or
 * sibling goes through the document's Wrap, while text is converted between UTF-8 in the tree and
 * BSTR at the interface. Nodes and attribute names come from the document's arena, which is why a
 * wrapper holds its document from construction until the last step of Release. Release also frees
 * a node that no tree holds.
 */
#include "msxml/dom_node.h"

#include <libxml/tree.h>

#include <cstring>
#include <new>
#include <string>

#include "kernel/allocation_control.h"
#include "msxml/dom_document.h"
#include "msxml/dom_tree.h"
#include "msxml/libxml_setup.h"
#include "msxml/utf_text.h"

namespace zr::platform::msxml {

namespace {

// Answered only by DomNode: it hands out the wrapper itself, without a
// reference (see FromInterface).
const IID kDomNodeImplementation = {
    0x6E0C5B1A, 0x93D4, 0x4F0E, {0x8A, 0x7B, 0x1C, 0x52, 0x3D, 0x9E, 0x40, 0x17}};

const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Interface ids are mostly passed as the very constants compared with.
bool SameIid(REFIID a, REFIID b) { return &a == &b || a == b; }

// The answer for something the node does not have. S_FALSE passes SUCCEEDED, so a caller has to
// test the pointer as well as the result.
HRESULT ReturnNull(void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}

}  // namespace

// The count starts at one, and HandOut passes that reference to the first caller. The reference
// taken on the document here is given back at the end of Release.
DomNode::DomNode(DomDocument* document, xmlNodePtr node) : document_(document), node_(node) {
  document_->AddRef();
  node_->_private = this;
}

// Asks for a private id that a foreign implementation of the interfaces does not know, so its
// objects fail the query and yield null instead of being cast wrongly. The query adds no
// reference, so the result must not be released.
DomNode* DomNode::FromInterface(IUnknown* object) {
  if (object == nullptr) return nullptr;
  void* found = nullptr;
  if (FAILED(object->QueryInterface(kDomNodeImplementation, &found))) return nullptr;
  return static_cast<DomNode*>(found);
}

HRESULT DomNode::HandOut(REFIID iid, void** object) {
  // The private id is refused because it stands for a borrowed pointer, whereas this method gives
  // away a counted one.
  void* found = SameIid(iid, kDomNodeImplementation) ? nullptr : Interface(iid);
  if (found == nullptr) {
    *object = nullptr;
    // This drops the only reference and destroys the wrapper, so no member may be touched
    // afterwards.
    Release();
    return E_NOINTERFACE;
  }
  *object = found;
  return S_OK;
}

// IXMLDOMNode is a base of all four interfaces, so a plain conversion would be ambiguous and the
// path has to be picked by node type. The type does not change, so a node gives the same address
// each time.
IXMLDOMNode* DomNode::Primary() {
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      return static_cast<IXMLDOMElement*>(this);
    case XML_ATTRIBUTE_NODE:
      return static_cast<IXMLDOMAttribute*>(this);
    case XML_TEXT_NODE:
      return static_cast<IXMLDOMText*>(this);
    default:
      return static_cast<IXMLDOMProcessingInstruction*>(this);
  }
}

// Each pointer is cast to its interface before it becomes a void*, because the four bases lie at
// different addresses within the object. Refusing the interfaces of other kinds is also what lets
// methods such as getAttribute use node_ as an element without checking.
void* DomNode::Interface(REFIID iid) {
  // The interface of the node's own kind first: it is the one asked for
  // most.
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      if (SameIid(iid, IID_IXMLDOMElement)) return static_cast<IXMLDOMElement*>(this);
      break;
    case XML_ATTRIBUTE_NODE:
      if (SameIid(iid, IID_IXMLDOMAttribute)) return static_cast<IXMLDOMAttribute*>(this);
      break;
    case XML_TEXT_NODE:
      if (SameIid(iid, IID_IXMLDOMText) || SameIid(iid, IID_IXMLDOMCharacterData))
        return static_cast<IXMLDOMText*>(this);
      break;
    case XML_PI_NODE:
      if (SameIid(iid, IID_IXMLDOMProcessingInstruction))
        return static_cast<IXMLDOMProcessingInstruction*>(this);
      break;
    default:
      break;
  }
  // COM compares IUnknown pointers to tell whether two interfaces belong to one object, so this
  // must give one address per node.
  if (SameIid(iid, IID_IXMLDOMNode) || SameIid(iid, IID_IUnknown)) return Primary();
  return nullptr;
}

HRESULT DomNode::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (SameIid(iid, kDomNodeImplementation)) {
    // No reference: FromInterface borrows the wrapper for the caller's.
    *object = this;
    return S_OK;
  }
  *object = Interface(iid);
  if (*object == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG DomNode::Release() {
  // The release half publishes this holder's writes, and the acquire half lets the last holder see
  // them before it destroys the wrapper.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left != 0) return left;
  // A linked node outlives its wrapper, so the mark must not go on pointing at storage that is
  // about to be reused.
  node_->_private = nullptr;
  // A node with a parent stays in the tree. One without has no other owner and goes now, while the
  // document and its arena are still held.
  if (node_->parent == nullptr) FreeUnwrapped(document_->arena(), node_);
  // The pointer is copied out because the members end with the destructor. The storage goes back
  // before the document is released, since that release may be the last and take the storage
  // blocks with it.
  DomDocument* document = document_;
  this->~DomNode();
  document->FreeWrapperStorage(this);
  document->Release();
  return 0;
}

HRESULT DomNode::get_nodeName(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  if (node_->type == XML_TEXT_NODE)
    return ReturnBstr(reinterpret_cast<const xmlChar*>("#text"), name);
  // An element with a namespace keeps only its local name in the node, so prefix "a" and name "b"
  // are joined to "a:b". Attributes store the qualified name whole and fall through to the last
  // line.
  if (IsElement() && node_->ns != nullptr && node_->ns->prefix != nullptr) {
    std::string qualified;
    try {
      qualified = std::string(AsChars(node_->ns->prefix)) + ":" + AsChars(node_->name);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return ReturnBstr(qualified, name);
  }
  return ReturnBstr(node_->name, name);
}

HRESULT DomNode::get_nodeType(DOMNodeType* type) {
  if (type == nullptr) return E_POINTER;
  switch (node_->type) {
    case XML_ELEMENT_NODE:
      *type = NODE_ELEMENT;
      break;
    case XML_ATTRIBUTE_NODE:
      *type = NODE_ATTRIBUTE;
      break;
    case XML_TEXT_NODE:
      *type = NODE_TEXT;
      break;
    default:
      *type = NODE_PROCESSING_INSTRUCTION;
      break;
  }
  return S_OK;
}

HRESULT DomNode::get_parentNode(IXMLDOMNode** parent) {
  if (parent == nullptr) return E_POINTER;
  // libxml2 links an attribute to its element as parent, but in the DOM an attribute has no
  // parent, so the link is hidden.
  if (IsAttribute() || node_->parent == nullptr)
    return ReturnNull(reinterpret_cast<void**>(parent));
  return document_->Wrap(node_->parent, IID_IXMLDOMNode, reinterpret_cast<void**>(parent));
}

HRESULT DomNode::get_firstChild(IXMLDOMNode** child) {
  if (child == nullptr) return E_POINTER;
  // An attribute's value hangs below it as child nodes in libxml2. These are not shown, and
  // hasChildNodes answers in the same way.
  if (!IsElement() || node_->children == nullptr)
    return ReturnNull(reinterpret_cast<void**>(child));
  return document_->Wrap(node_->children, IID_IXMLDOMNode, reinterpret_cast<void**>(child));
}

HRESULT DomNode::get_nextSibling(IXMLDOMNode** sibling) {
  if (sibling == nullptr) return E_POINTER;
  // For an attribute, next is the element's following attribute, which the DOM does not count as a
  // sibling.
  if (IsAttribute() || node_->next == nullptr) return ReturnNull(reinterpret_cast<void**>(sibling));
  return document_->Wrap(node_->next, IID_IXMLDOMNode, reinterpret_cast<void**>(sibling));
}

HRESULT DomNode::get_ownerDocument(IXMLDOMDocument** document) {
  if (document == nullptr) return E_POINTER;
  // QueryInterface adds the reference that the caller has to release.
  return document_->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document));
}

HRESULT DomNode::appendChild(IXMLDOMNode* child, IXMLDOMNode** result) {
  if (result != nullptr) *result = nullptr;
  if (!IsElement()) return E_FAIL;
  return document_->AppendChild(node_, child, result);
}

HRESULT DomNode::hasChildNodes(VARIANT_BOOL* has_children) {
  if (has_children == nullptr) return E_POINTER;
  *has_children = IsElement() && node_->children != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// xmlNodeGetContent returns an allocated copy, so the exception is caught here and xmlFree is
// reached on both paths. A null result is taken as empty text.
HRESULT DomNode::TextContent(std::string* text) const {
  LibxmlErrorScope errors;
  xmlChar* content = xmlNodeGetContent(node_);
  if (content == nullptr) {
    text->clear();
    return S_OK;
  }
  HRESULT result = S_OK;
  try {
    text->assign(AsChars(content));
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  xmlFree(content);
  return result;
}

HRESULT DomNode::get_text(BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  std::string content;
  const HRESULT result = TextContent(&content);
  if (FAILED(result)) return result;
  return ReturnBstr(content, text);
}

// The text is converted in full before the node changes, so a failed conversion leaves the old
// content. Attributes and elements hold text in child nodes, which are replaced; text nodes and
// instructions carry it themselves.
HRESULT DomNode::put_text(BSTR text) {
  std::string& content = document_->value_buffer();
  const HRESULT converted = BstrToUtf8(text, &content);
  if (FAILED(converted)) return converted;
  if (IsAttribute()) return SetValue(content);
  if (IsElement())
    return ReplaceByText(document_->arena(), document_->document(), node_, content) ? S_OK
                                                                                    : E_OUTOFMEMORY;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  return SetNodeContent(document_->arena(), node_, content) ? S_OK : E_OUTOFMEMORY;
}

HRESULT DomNode::get_namespaceURI(BSTR* uri) {
  if (uri == nullptr) return E_POINTER;
  if (!IsElement() || node_->ns == nullptr) return ReturnNull(reinterpret_cast<void**>(uri));
  return ReturnBstr(node_->ns->href, uri);
}

HRESULT DomNode::get_prefix(BSTR* prefix) {
  if (prefix == nullptr) return E_POINTER;
  if (IsElement() && node_->ns != nullptr && node_->ns->prefix != nullptr)
    return ReturnBstr(node_->ns->prefix, prefix);
  // Without a prefixed namespace, the prefix can only be part of the stored name: "x:id" gives
  // "x", and "id" gives null with S_FALSE.
  const char* name = AsChars(node_->name);
  const char* colon = IsAttribute() || IsElement() ? std::strchr(name, ':') : nullptr;
  if (colon == nullptr) return ReturnNull(reinterpret_cast<void**>(prefix));
  try {
    return ReturnBstr(std::string(name, colon), prefix);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT DomNode::get_baseName(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  if (node_->type == XML_TEXT_NODE) return ReturnNull(reinterpret_cast<void**>(name));
  const char* text = AsChars(node_->name);
  // With a namespace, an element's stored name is already the local one. Otherwise the part up to
  // the first colon is cut off, so "x:id" gives "id".
  const char* colon = IsElement() && node_->ns != nullptr ? nullptr : std::strchr(text, ':');
  return ReturnBstr(reinterpret_cast<const xmlChar*>(colon != nullptr ? colon + 1 : text), name);
}

HRESULT DomNode::get_tagName(BSTR* name) { return get_nodeName(name); }

HRESULT DomNode::getAttribute(BSTR name, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // VariantInit does not free what the variant held before. It leaves VT_EMPTY, which is what the
  // caller sees if a later step fails.
  VariantInit(value);
  std::string key;
  const HRESULT converted = BstrToUtf8(name, &key);
  if (FAILED(converted)) return converted;
  // The name is not checked for being a qualified name, as setAttribute does through the name
  // cache; one that matches nothing is reported as VT_NULL with S_FALSE.
  xmlAttrPtr found = FindAttribute(node_, key);
  if (found == nullptr) {
    value->vt = VT_NULL;
    return S_FALSE;
  }
  std::string text;
  try {
    text = AttributeValue(found);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  BSTR result = nullptr;
  const HRESULT returned = ReturnBstr(text, &result);
  if (FAILED(returned)) return returned;
  // The type is set only once the string exists, so the caller never clears a variant that claims
  // a BSTR it lacks.
  value->vt = VT_BSTR;
  value->bstrVal = result;
  return S_OK;
}

HRESULT DomNode::setAttribute(BSTR name, VARIANT value) {
  const DomNameCache::Name* key = nullptr;
  std::string& text = document_->value_buffer();
  // The entry is valid only until the next Find, so no other name may be looked up while key is in
  // use.
  HRESULT result = document_->names().Find(name, document_->arena(), &key);
  if (SUCCEEDED(result)) result = VariantToUtf8(value, &text);
  if (FAILED(result)) return result;
  xmlAttrPtr found = FindAttribute(node_, key->text);
  if (found == nullptr) {
    if (!ConsumeAllocation()) return E_OUTOFMEMORY;
    // The node takes the arena copy of the name, which survives when the cache slot is reused for
    // another name.
    found = NewAttributeNode(document_->arena(), document_->document(), key->stored);
    if (found == nullptr) return E_OUTOFMEMORY;
    // The value is filled in before linking, so on failure the attribute can simply be freed and
    // the element is unchanged.
    if (!ReplaceByText(document_->arena(), document_->document(),
                       reinterpret_cast<xmlNodePtr>(found), text)) {
      document_->arena().FreeAttribute(found);
      return E_OUTOFMEMORY;
    }
    LinkLastAttribute(node_, found);
    document_->NoteAttributeLinked(node_, found->name);
    return S_OK;
  }
  return ReplaceByText(document_->arena(), document_->document(),
                       reinterpret_cast<xmlNodePtr>(found), text)
             ? S_OK
             : E_OUTOFMEMORY;
}

HRESULT DomNode::getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) {
  if (attribute == nullptr) return E_POINTER;
  *attribute = nullptr;
  std::string key;
  const HRESULT converted = BstrToUtf8(name, &key);
  if (FAILED(converted)) return converted;
  xmlAttrPtr found = FindAttribute(node_, key);
  if (found == nullptr) return S_FALSE;
  return document_->Wrap(reinterpret_cast<xmlNodePtr>(found), IID_IXMLDOMAttribute,
                         reinterpret_cast<void**>(attribute));
}

HRESULT DomNode::setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) {
  if (replaced != nullptr) *replaced = nullptr;
  DomNode* added = FromInterface(attribute);
  // A node lives in its own document's arena, so an attribute of another document cannot be linked
  // here.
  if (added == nullptr || added->document_ != document_ || !added->IsAttribute())
    return E_INVALIDARG;
  xmlAttrPtr new_attribute = added->attribute();
  // Setting an attribute on the element that already has it succeeds without change, while one
  // that belongs to another element is refused.
  if (new_attribute->parent == node_) return S_OK;
  if (new_attribute->parent != nullptr) return E_INVALIDARG;
  xmlAttrPtr old = FindAttribute(node_, AsChars(new_attribute->name));
  if (old == nullptr) {
    LinkLastAttribute(node_, new_attribute);
    document_->NoteAttributeLinked(node_, new_attribute->name);
    return S_OK;
  }
  // The replaced attribute is handed back when asked for (it lives on in
  // its wrapper) and freed otherwise.
  IXMLDOMAttribute* old_wrapper = nullptr;
  // Wrapping can fail, so it comes before the exchange, while the element can still be left as it
  // was.
  if (replaced != nullptr) {
    const HRESULT wrapped = document_->Wrap(reinterpret_cast<xmlNodePtr>(old), IID_IXMLDOMAttribute,
                                            reinterpret_cast<void**>(&old_wrapper));
    if (FAILED(wrapped)) return wrapped;
  }
  ReplaceAttribute(old, new_attribute);
  document_->NoteAttributeLinked(node_, new_attribute->name);
  // The reference from Wrap passes to the caller. If the old attribute was not asked for but still
  // has a wrapper, freeing it is left to that wrapper's Release.
  if (old_wrapper != nullptr)
    *replaced = old_wrapper;
  else if (old->_private == nullptr)
    FreeUnwrapped(document_->arena(), reinterpret_cast<xmlNodePtr>(old));
  return S_OK;
}

HRESULT DomNode::get_name(BSTR* name) { return get_nodeName(name); }

HRESULT DomNode::get_value(VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  std::string text;
  const HRESULT content = TextContent(&text);
  if (FAILED(content)) return content;
  BSTR result = nullptr;
  const HRESULT returned = ReturnBstr(text, &result);
  if (FAILED(returned)) return returned;
  value->vt = VT_BSTR;
  value->bstrVal = result;
  return S_OK;
}

// Shared by put_text and put_value. The value is a text child of the attribute node, so setting it
// means replacing the children.
HRESULT DomNode::SetValue(const std::string& value) {
  return ReplaceByText(document_->arena(), document_->document(), node_, value) ? S_OK
                                                                                : E_OUTOFMEMORY;
}

HRESULT DomNode::put_value(VARIANT value) {
  std::string text;
  const HRESULT converted = VariantToUtf8(value, &text);
  if (FAILED(converted)) return converted;
  return SetValue(text);
}

HRESULT DomNode::get_data(BSTR* data) { return get_text(data); }

HRESULT DomNode::put_data(BSTR data) { return put_text(data); }

// Counts UTF-16 units, not characters or UTF-8 bytes, by building the BSTR and measuring it: "ab"
// followed by one character beyond U+FFFF gives 4.
HRESULT DomNode::get_length(LONG* length) {
  if (length == nullptr) return E_POINTER;
  BSTR text = nullptr;
  const HRESULT result = get_text(&text);
  if (FAILED(result)) return result;
  *length = static_cast<LONG>(SysStringLen(text));
  SysFreeString(text);
  return S_OK;
}

HRESULT DomNode::get_target(BSTR* target) {
  if (target == nullptr) return E_POINTER;
  // libxml2 keeps the target of a processing instruction in the name field.
  return ReturnBstr(node_->name, target);
}

}  // namespace zr::platform::msxml

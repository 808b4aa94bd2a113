/*
 * Implements a COM-style XML document over a libxml2 tree whose nodes come from an arena. A create
 * call looks up or converts its strings, builds a detached node and gives it a reference-counted
 * wrapper; appendChild then links the node into the tree, and save writes the tree to a stream.
 * The document owns the arena, the namespace list and the blocks the wrappers sit in, so it has to
 * outlive them. Along the way it remembers the last URI and namespace used, to shorten runs of
 * similar elements, and gathers namespace facts that it hands to the serialiser.
 */
#include "msxml/dom_document.h"

#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "kernel/allocation_control.h"
#include "msxml/dom_node.h"
#include "msxml/dom_serializer.h"
#include "msxml/dom_tree.h"
#include "msxml/libxml_setup.h"
#include "msxml/msxml_classes.h"
#include "msxml/variant_bool.h"

namespace zr::platform::msxml {

namespace {

const xmlChar* AsXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// A null `a` equals an empty `b`, so a namespace without a prefix matches an empty prefix. `b`
// need not end in NUL, hence the bounded comparison and the separate look at the end of `a`: for
// "abc" against "ab" the first two characters agree, but text[2] is 'c', so they differ.
bool SameText(const xmlChar* a, std::string_view b) {
  if (a == nullptr) return b.empty();
  const char* text = reinterpret_cast<const char*>(a);
  if (b.empty()) return *text == 0;
  return std::strncmp(text, b.data(), b.size()) == 0 && text[b.size()] == 0;
}

// Wrappers per block of wrapper storage.
constexpr size_t kWrappersPerBlock = 256;

// The node type a createNode VARIANT names.
bool ReadNodeType(const VARIANT& type, long* value) {
  // Just these three integer types are read, with no coercion of others such as strings. On false
  // `*value` is left alone and createNode answers E_INVALIDARG.
  switch (type.vt) {
    case VT_I4:
      *value = type.lVal;
      return true;
    case VT_I2:
      *value = type.iVal;
      return true;
    case VT_UI1:
      *value = type.bVal;
      return true;
    default:
      return false;
  }
}

}  // namespace

// A slot is either a link in the free list or the raw bytes of one DomNode, never both. Writing
// `next` overwrites the start of the wrapper, so a slot may join the list only once its DomNode
// has been destroyed.
union DomDocument::WrapperSlot {
  WrapperSlot* next;
  alignas(DomNode) unsigned char storage[sizeof(DomNode)];
};

// Blocks come from malloc and no constructor runs on them; slots are filled one by one with
// placement new. A block is given back only when the document goes, even if all its slots are
// free.
struct DomDocument::WrapperBlock {
  WrapperBlock* next;
  WrapperSlot slots[kWrappersPerBlock];
};

// Takes ownership of `document`: from here on the destructor frees it, which the error path of
// Create relies on.
DomDocument::DomDocument(xmlDocPtr document) : document_(document) { document_->_private = this; }

DomDocument::~DomDocument() {
  // The nodes live in the arena, which frees them all at once: libxml2 is
  // left only the document itself to free.
  document_->children = nullptr;
  document_->last = nullptr;
  xmlFreeDoc(document_);
  // Nodes merely point at these namespaces, so xmlFreeDoc does not free them. They are chained
  // through their own `next` fields by NamespaceFor, which lets one call free the whole list.
  if (namespaces_ != nullptr) xmlFreeNsList(namespaces_);
  // Every wrapper has gone by now: each holds a reference on the document.
  while (wrapper_blocks_ != nullptr) {
    WrapperBlock* next = wrapper_blocks_->next;
    std::free(wrapper_blocks_);
    wrapper_blocks_ = next;
  }
}

HRESULT DomDocument::Create(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  LibxmlErrorScope errors;
  xmlDocPtr document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (document == nullptr) return E_OUTOFMEMORY;
  // Saved as UTF-8: the serialiser writes non-ASCII text as it is (not as
  // character references) once the document names its encoding.
  document->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
  auto* dom = new (std::nothrow) DomDocument(document);
  // Both failures are handled together so that the document is freed exactly once. If only the
  // encoding is missing, deleting `dom` frees it; if `dom` is null, the delete does nothing and
  // xmlFreeDoc is called directly.
  if (document->encoding == nullptr || dom == nullptr) {
    delete dom;  // frees the document when it was made
    if (dom == nullptr) xmlFreeDoc(document);
    return E_OUTOFMEMORY;
  }
  const HRESULT result = dom->QueryInterface(iid, object);
  // Drops the reference held since construction. After a successful query the caller's reference
  // is the one left; after a refused one the count reaches zero and the new document is destroyed
  // here.
  dom->Release();
  return result;
}

HRESULT CreateDomDocument(REFIID iid, void** object) { return DomDocument::Create(iid, object); }

// Returns the one xmlNs for this pair of prefix and URI, making it on first use. It stays owned by
// the document's list, so callers must not free it. Null means that memory ran out or the
// allocation was refused.
xmlNsPtr DomDocument::NamespaceFor(std::string_view prefix, std::string_view uri) {
  // Elements mostly come in runs of one namespace: the last one found is
  // tried first.
  if (last_namespace_ != nullptr && SameText(last_namespace_->prefix, prefix) &&
      SameText(last_namespace_->href, uri))
    return last_namespace_;
  for (xmlNsPtr ns = namespaces_; ns != nullptr; ns = ns->next) {
    if (SameText(ns->prefix, prefix) && SameText(ns->href, uri)) {
      last_namespace_ = ns;
      return ns;
    }
  }
  if (!ConsumeAllocation()) return nullptr;
  std::string uri_text;
  std::string prefix_text;
  // The views need not end in NUL, which libxml2 requires, so they are copied. The exception stops
  // here because callers report failure through an HRESULT.
  try {
    uri_text.assign(uri);
    prefix_text.assign(prefix);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // A namespace made without a node belongs to nobody; the list owns it.
  LibxmlErrorScope errors;
  xmlNsPtr ns = xmlNewNs(nullptr, AsXml(uri_text), prefix.empty() ? nullptr : AsXml(prefix_text));
  if (ns == nullptr) return nullptr;
  ns->next = namespaces_;
  namespaces_ = ns;
  last_namespace_ = ns;
  return ns;
}

// Keeps the last URI in both UTF-16 and UTF-8, so that a repeated URI is compared but not
// converted again. A null BSTR counts as empty. The view returned points into last_uri_utf8_ and
// holds only until a call with a different URI.
HRESULT DomDocument::UriText(BSTR uri, std::string_view* text) {
  const std::u16string_view wide(uri != nullptr ? uri : u"", SysStringLen(uri));
  if (wide.size() != last_uri_.size() ||
      std::memcmp(wide.data(), last_uri_.data(), wide.size() * sizeof(WCHAR)) != 0) {
    // The remembered namespace belongs to the previous URI. If it stayed, NewElement would give it
    // to an element of the new URI whenever the prefixes matched.
    last_uri_namespace_ = nullptr;
    HRESULT converted = E_OUTOFMEMORY;
    try {
      last_uri_.clear();
      converted = BstrToUtf8(uri, &last_uri_utf8_);
      if (SUCCEEDED(converted)) last_uri_.assign(wide);
    } catch (const std::bad_alloc&) {
      converted = E_OUTOFMEMORY;
    }
    if (FAILED(converted)) {
      // Empty both, so that they still match each other.
      last_uri_.clear();
      last_uri_utf8_.clear();
      return converted;
    }
  }
  *text = last_uri_utf8_;
  return S_OK;
}

// Counts changes of element, not distinct elements: declarations linked to A, A, B count 2, but A,
// B, A count 3. A count of 1 therefore means that they all went to declaring_element_, which has
// no meaning while the count is 0.
void DomDocument::NoteAttributeLinked(xmlNodePtr element, const xmlChar* name) {
  if (!IsNamespaceDeclaration(name)) return;
  if (declaring_elements_ != 0 && declaring_element_ == element) return;
  ++declaring_elements_;
  declaring_element_ = element;
}

// Returns raw storage for one DomNode, to be filled by placement new. Slots given back are used
// first, then the unused ones of the newest block, then a new block.
void* DomDocument::AllocateWrapperStorage() {
  if (free_wrappers_ != nullptr) {
    WrapperSlot* slot = free_wrappers_;
    free_wrappers_ = slot->next;
    return slot;
  }
  if (wrappers_left_in_block_ == 0) {
    auto* block = static_cast<WrapperBlock*>(std::malloc(sizeof(WrapperBlock)));
    if (block == nullptr) return nullptr;
    block->next = wrapper_blocks_;
    wrapper_blocks_ = block;
    wrappers_left_in_block_ = kWrappersPerBlock;
  }
  // Slots are taken in ascending order: with 256 left the index is 256 - 256 = 0, with 1 left it
  // is 255. The count then drops to 0, and the next call without a free slot starts another block.
  return &wrapper_blocks_->slots[kWrappersPerBlock - wrappers_left_in_block_--];
}

void DomDocument::FreeWrapperStorage(void* storage) {
  auto* slot = static_cast<WrapperSlot*>(storage);
  slot->next = free_wrappers_;
  free_wrappers_ = slot;
}

// Gives a node at most one wrapper: `_private` points to it while it exists, so asking twice for a
// node reaches the same object. `node` must not be null. The document node has no DomNode; this
// object stands for it.
HRESULT DomDocument::Wrap(xmlNodePtr node, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (node == reinterpret_cast<xmlNodePtr>(document_)) return QueryInterface(iid, object);
  if (node->_private != nullptr)
    return static_cast<DomNode*>(node->_private)->QueryInterface(iid, object);
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  void* storage = AllocateWrapperStorage();
  if (storage == nullptr) return E_OUTOFMEMORY;
  return (new (storage) DomNode(this, node))->HandOut(iid, object);
}

// Takes over a node just made, whatever the outcome. Callers pass the result of the node makers
// unchecked, since null is reported here as out of memory, and a node that gets no wrapper goes
// back to the arena.
HRESULT DomDocument::WrapNew(xmlNodePtr node, REFIID iid, void** object) {
  if (node == nullptr) return E_OUTOFMEMORY;
  void* storage = ConsumeAllocation() ? AllocateWrapperStorage() : nullptr;
  if (storage == nullptr) {
    FreeUnwrapped(arena_, node);
    return E_OUTOFMEMORY;
  }
  // The wrapper frees the node when the interface is refused.
  return (new (storage) DomNode(this, node))->HandOut(iid, object);
}

// All checks come before the node is unlinked, so a refused child stays where it was. A child of
// another document is refused because its storage belongs to that document's arena.
HRESULT DomDocument::AppendChild(xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** result) {
  if (result != nullptr) *result = nullptr;
  DomNode* wrapper = DomNode::FromInterface(child);
  if (wrapper == nullptr || wrapper->owner() != this) return E_INVALIDARG;
  xmlNodePtr node = wrapper->node();
  // Only a node with children can be an ancestor of another.
  if (node->type == XML_ATTRIBUTE_NODE || node == parent ||
      (node->children != nullptr && IsSelfOrAncestor(node, parent)))
    return E_INVALIDARG;
  if (parent == reinterpret_cast<xmlNodePtr>(document_)) {
    if (node->type == XML_TEXT_NODE) return E_FAIL;
    if (node->type == XML_ELEMENT_NODE) {
      // Allows one root element at most. The node itself is skipped, so appending the present root
      // again succeeds and moves it behind its siblings.
      for (xmlNodePtr existing = document_->children; existing != nullptr;
           existing = existing->next)
        if (existing->type == XML_ELEMENT_NODE && existing != node) return E_FAIL;
    }
  }
  if (node->parent != nullptr) xmlUnlinkNode(node);
  LinkLastChild(parent, node);
  if (result != nullptr)
    return wrapper->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(result));
  return S_OK;
}

HRESULT DomDocument::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IXMLDOMNode || iid == IID_IXMLDOMDocument) {
    *object = static_cast<IXMLDOMDocument*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DomDocument::Release() {
  // fetch_sub returns the count before the decrement, so 1 gives `left` 0. The acquire-release
  // order makes other threads' earlier writes visible to the thread that deletes, and `left` is a
  // local because no member may be read after that.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT DomDocument::get_nodeName(BSTR* name) {
  return ReturnBstr(reinterpret_cast<const xmlChar*>("#document"), name);
}

HRESULT DomDocument::get_nodeType(DOMNodeType* type) {
  if (type == nullptr) return E_POINTER;
  *type = NODE_DOCUMENT;
  return S_OK;
}

HRESULT DomDocument::get_parentNode(IXMLDOMNode** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return S_FALSE;
}

HRESULT DomDocument::get_firstChild(IXMLDOMNode** child) {
  if (child == nullptr) return E_POINTER;
  *child = nullptr;
  if (document_->children == nullptr) return S_FALSE;
  return Wrap(document_->children, IID_IXMLDOMNode, reinterpret_cast<void**>(child));
}

// A document has neither parent nor siblings, so the same answer serves: null and S_FALSE.
HRESULT DomDocument::get_nextSibling(IXMLDOMNode** sibling) { return get_parentNode(sibling); }

HRESULT DomDocument::get_ownerDocument(IXMLDOMDocument** document) {
  if (document == nullptr) return E_POINTER;
  *document = nullptr;
  return S_FALSE;
}

HRESULT DomDocument::appendChild(IXMLDOMNode* child, IXMLDOMNode** result) {
  return AppendChild(reinterpret_cast<xmlNodePtr>(document_), child, result);
}

HRESULT DomDocument::hasChildNodes(VARIANT_BOOL* has_children) {
  return ReturnFlag(document_->children != nullptr, has_children);
}

HRESULT DomDocument::get_text(BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  LibxmlErrorScope errors;
  // Only the root element contributes text; instructions beside it do not. xmlNodeGetContent
  // returns a fresh string, which has to be freed with xmlFree once it is copied.
  xmlNodePtr root = xmlDocGetRootElement(document_);
  xmlChar* content = root != nullptr ? xmlNodeGetContent(root) : nullptr;
  const HRESULT result = ReturnBstr(content, text);
  if (content != nullptr) xmlFree(content);
  return result;
}

HRESULT DomDocument::put_text(BSTR) { return E_FAIL; }

HRESULT DomDocument::get_namespaceURI(BSTR* uri) { return get_prefix(uri); }

HRESULT DomDocument::get_prefix(BSTR* prefix) {
  if (prefix == nullptr) return E_POINTER;
  *prefix = nullptr;
  return S_FALSE;
}

HRESULT DomDocument::get_baseName(BSTR* name) { return get_prefix(name); }

HRESULT DomDocument::get_documentElement(IXMLDOMElement** element) {
  if (element == nullptr) return E_POINTER;
  *element = nullptr;
  xmlNodePtr root = xmlDocGetRootElement(document_);
  if (root == nullptr) return S_FALSE;
  return Wrap(root, IID_IXMLDOMElement, reinterpret_cast<void**>(element));
}

// `uri_is_last` promises that `uri` has just come from UriText. The remembered namespace is then
// known to have this URI, and comparing the prefix is enough: after "x:a", an "x:b" with the same
// URI skips NamespaceFor.
HRESULT DomDocument::NewElement(const DomNameCache::Name& name, std::string_view uri,
                                bool uri_is_last, REFIID iid, void** object) {
  // In a namespace the node carries its local name and the shared
  // namespace (prefix, URI); without one, the name as given.
  const xmlChar* local = name.stored;
  xmlNsPtr ns = nullptr;
  if (!uri.empty()) {
    const std::string_view prefix = name.prefix();
    local = name.local();
    if (uri_is_last && last_uri_namespace_ != nullptr &&
        SameText(last_uri_namespace_->prefix, prefix)) {
      ns = last_uri_namespace_;
    } else {
      ns = NamespaceFor(prefix, uri);
      if (ns == nullptr) return E_OUTOFMEMORY;
      if (uri_is_last) last_uri_namespace_ = ns;
    }
  }
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  // Set before the node is made and not taken back if that fails, so true means that such an
  // element may exist, while false means that none was made here.
  if (ns == nullptr) elements_without_namespace_ = true;
  return WrapNew(NewElementNode(arena_, document_, local, ns), iid, object);
}

HRESULT DomDocument::NewText(BSTR data, REFIID iid, void** object) {
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  return WrapNew(NewTextNode(arena_, document_, data, &value_buffer_), iid, object);
}

HRESULT DomDocument::NewAttribute(BSTR name, REFIID iid, void** object) {
  const DomNameCache::Name* entry = nullptr;
  const HRESULT found = names_.Find(name, arena_, &entry);
  if (FAILED(found)) return found;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  xmlAttrPtr attribute = NewAttributeNode(arena_, document_, entry->stored);
  // An xmlAttr starts with the same fields as an xmlNode, `_private` and `type` among them, so it
  // can be wrapped through a node pointer.
  return WrapNew(reinterpret_cast<xmlNodePtr>(attribute), iid, object);
}

HRESULT DomDocument::NewInstruction(BSTR target, BSTR data, REFIID iid, void** object) {
  std::string target_text;
  std::string data_text;
  HRESULT converted = BstrToUtf8(target, &target_text);
  if (SUCCEEDED(converted)) converted = BstrToUtf8(data, &data_text);
  if (FAILED(converted)) return converted;
  // xmlValidateName returns 0 for a valid name, and its second argument of 0 forbids surrounding
  // blanks.
  if (target_text.empty() || xmlValidateName(AsXml(target_text), 0) != 0) return E_INVALIDARG;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  return WrapNew(NewInstructionNode(arena_, document_, target_text, data_text), iid, object);
}

HRESULT DomDocument::createElement(BSTR tag_name, IXMLDOMElement** element) {
  if (element == nullptr) return E_POINTER;
  *element = nullptr;
  const DomNameCache::Name* entry = nullptr;
  const HRESULT found = names_.Find(tag_name, arena_, &entry);
  if (FAILED(found)) return found;
  // Without a URI a prefix has no special role: "x:a" becomes the node's whole name. Passing false
  // leaves the remembered URI and namespace as they are.
  return NewElement(*entry, std::string_view(), false, IID_IXMLDOMElement,
                    reinterpret_cast<void**>(element));
}

HRESULT DomDocument::createTextNode(BSTR data, IXMLDOMText** text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  return NewText(data, IID_IXMLDOMText, reinterpret_cast<void**>(text));
}

HRESULT DomDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute) {
  if (attribute == nullptr) return E_POINTER;
  *attribute = nullptr;
  return NewAttribute(name, IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
}

HRESULT DomDocument::createProcessingInstruction(BSTR target, BSTR data,
                                                 IXMLDOMProcessingInstruction** instruction) {
  if (instruction == nullptr) return E_POINTER;
  *instruction = nullptr;
  return NewInstruction(target, data, IID_IXMLDOMProcessingInstruction,
                        reinterpret_cast<void**>(instruction));
}

HRESULT DomDocument::createNode(VARIANT type, BSTR name, BSTR namespace_uri, IXMLDOMNode** node) {
  if (node == nullptr) return E_POINTER;
  *node = nullptr;
  long kind = 0;
  if (!ReadNodeType(type, &kind)) return E_INVALIDARG;
  void** out = reinterpret_cast<void**>(node);
  // Arguments a kind has no use for are ignored: the URI for all but elements, the name for text.
  // Text and instructions start with null data.
  switch (kind) {
    case NODE_ELEMENT: {
      const DomNameCache::Name* entry = nullptr;
      std::string_view uri;
      HRESULT converted = names_.Find(name, arena_, &entry);
      if (SUCCEEDED(converted)) converted = UriText(namespace_uri, &uri);
      if (FAILED(converted)) return converted;
      return NewElement(*entry, uri, true, IID_IXMLDOMNode, out);
    }
    case NODE_ATTRIBUTE:
      return NewAttribute(name, IID_IXMLDOMNode, out);
    case NODE_TEXT:
      return NewText(nullptr, IID_IXMLDOMNode, out);
    case NODE_PROCESSING_INSTRUCTION:
      return NewInstruction(name, nullptr, IID_IXMLDOMNode, out);
    default:
      return E_INVALIDARG;
  }
}

HRESULT DomDocument::get_async(VARIANT_BOOL* value) { return ReturnFlag(async_, value); }

// This flag and the three after it are merely stored for their getters; save does not consult
// them.
HRESULT DomDocument::put_async(VARIANT_BOOL value) {
  async_ = IsTrue(value);
  return S_OK;
}

HRESULT DomDocument::get_validateOnParse(VARIANT_BOOL* value) {
  return ReturnFlag(validate_on_parse_, value);
}

HRESULT DomDocument::put_validateOnParse(VARIANT_BOOL value) {
  validate_on_parse_ = IsTrue(value);
  return S_OK;
}

HRESULT DomDocument::get_resolveExternals(VARIANT_BOOL* value) {
  return ReturnFlag(resolve_externals_, value);
}

HRESULT DomDocument::put_resolveExternals(VARIANT_BOOL value) {
  resolve_externals_ = IsTrue(value);
  return S_OK;
}

HRESULT DomDocument::get_preserveWhiteSpace(VARIANT_BOOL* value) {
  return ReturnFlag(preserve_white_space_, value);
}

HRESULT DomDocument::put_preserveWhiteSpace(VARIANT_BOOL value) {
  preserve_white_space_ = IsTrue(value);
  return S_OK;
}

HRESULT DomDocument::save(VARIANT destination) {
  // Accepts an interface pointer only, so a file name in a BSTR is refused. punkVal serves for
  // VT_DISPATCH too, as both pointers share the VARIANT's union and IDispatch derives from
  // IUnknown.
  if ((destination.vt != VT_UNKNOWN && destination.vt != VT_DISPATCH) ||
      destination.punkVal == nullptr)
    return E_INVALIDARG;
  IStream* stream = nullptr;
  if (FAILED(destination.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) ||
      stream == nullptr)
    return E_INVALIDARG;
  NamespaceFacts facts;
  facts.namespaces = namespaces_;
  facts.elements_without_namespace = elements_without_namespace_;
  facts.declaring_elements = declaring_elements_;
  facts.declaring_element = declaring_element_;
  const HRESULT result = SaveDocument(document_, stream, facts);
  // Balances the reference that QueryInterface added, whether or not saving succeeded.
  stream->Release();
  return result;
}

}  // namespace zr::platform::msxml

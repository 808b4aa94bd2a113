/*
 * Builds an XML document through MSXML by way of a tree of light nodes. NewRoot creates the pool,
 * the name cache and the DOM document, CreateRootElement makes the top element, and AddChild makes
 * further ones that stay outside the DOM tree at first. Finish and CommitChildren append them,
 * children before parents, with indentation texts between them, and SaveToStream then writes what
 * has been appended. The root owns the document and the cache, which its descendants borrow, so it
 * has to outlive their use. Nodes live in pool storage and return there through the class's own
 * operator delete.
 */
#include "export/xml/xml_writer_node.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "com_classes.h"
#include "export/xml/xml_writer_names.h"
#include "export/xml/xml_writer_node_pool.h"
#include "runtime/com/com_ptr.h"
#include "runtime/com/msxml_version.h"
#include "runtime/com/scoped_bstr.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr int32_t kDefaultDomError = static_cast<int32_t>(FilterError::Internal);

// Raises the CFError of a failed DOM or stream call.
void CheckDom(HRESULT result) {
  if (FAILED(result)) ThrowCFErrorFromHResult(result, kDefaultDomError);
}

// Judges a single unit, so surrogates count as unfit here; MakeXmlSafe accepts them when they form
// a pair. U+FFFE and U+FFFF fail as well.
bool IsXmlUnit(WCHAR unit) {
  // The common range first.
  return (unit >= 0x20 && unit < 0xD800) || unit == 0x9 || unit == 0xA || unit == 0xD ||
         (unit >= 0xE000 && unit <= 0xFFFD);
}

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `prefix:name`, or `name` for a null prefix.
WideString QualifiedName(const WCHAR* prefix, const WCHAR* name) {
  WideString qualified;
  if (prefix != nullptr) {
    qualified = prefix;
    qualified += WTEXT(':');
  }
  qualified += name;
  return qualified;
}

// XmlWriterNames indexes kElementNames and its chains without a check, so an id has to pass here
// before it is used there.
void CheckElementId(ElementId element) {
  if (element < 0 || static_cast<size_t>(element) >= kElementNameCount)
    ThrowCFError(FilterError::Internal);
}

void CheckAttributeId(AttributeId attribute) {
  if (attribute < 0 || static_cast<size_t>(attribute) >= kAttributeNameCount)
    ThrowCFError(FilterError::Internal);
}

// A free-standing element `name` in `namespace_uri` (none when null).
ComPtr<IXMLDOMNode> CreateElementNode(IXMLDOMDocument* document, BSTR name, BSTR namespace_uri) {
  // createNode is used because, unlike createElement, it takes a namespace URI; the node type
  // travels in a VARIANT.
  VARIANT type;
  VariantInit(&type);
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  ComPtr<IXMLDOMNode> element;
  CheckDom(document->createNode(type, name, namespace_uri, element.Receive()));
  if (!element) throw ComError(E_POINTER);
  return element;
}

// A free-standing text node holding `text`.
ComPtr<IXMLDOMNode> CreateTextNode(IXMLDOMDocument* document, BSTR text) {
  IXMLDOMText* node = nullptr;
  CheckDom(document->createTextNode(text, &node));
  if (node == nullptr) throw ComError(E_POINTER);
  return ComPtr<IXMLDOMNode>(node);
}

// Replaces, in place, every unit of `text` that XML 1.0 cannot hold by
// U+FFFD.
void MakeXmlSafe(WCHAR* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const WCHAR unit = text[i];
    if (IsXmlUnit(unit)) continue;
    // The pair D83D DE00 is kept and both units are skipped. A D83D with no low surrogate after it
    // becomes U+FFFD, and the unit following it is then judged by itself. The length never
    // changes.
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      ++i;
      continue;
    }
    text[i] = WTEXT('\xFFFD');
  }
}

// A BSTR copy of `text` made safe for XML, for one DOM call: a short one is
// written into a scratch BSTR of the tree's.
class SafeBstr {
 public:
  // The scratch BSTR is shared by length, so a second SafeBstr of the same length overwrites the
  // first; finish the DOM call before making another. Without a cache, or above 64 units, the
  // object owns its copy.
  SafeBstr(XmlWriterNames* names, WideStringView text) {
    if (names != nullptr && text.size() <= XmlWriterNames::kMaxScratchLength) {
      m_text = names->Scratch(text.size());
      // An empty view may have a null data pointer, which memcpy must not be given.
      if (!text.empty()) std::memcpy(m_text, text.data(), text.size() * sizeof(WCHAR));
    } else {
      m_text = m_owned.emplace(text).get();
    }
    MakeXmlSafe(m_text, text.size());
  }
  BSTR get() const { return m_text; }

 private:
  std::optional<ScopedBstr> m_owned;
  BSTR m_text = nullptr;
};

WideString DecimalText(int32_t value) {
  const std::string digits = std::to_string(value);
  return WideString(digits.begin(), digits.end());
}

}  // namespace

// Gives TABs only, without the line feed that XmlWriterNames::Indent puts in front. Zero and
// negative counts give an empty text, and large ones are capped at kMaxIndentLength.
WideString MakeIndentText(int32_t count) {
  if (count <= 0) return WideString();
  return WideString(static_cast<size_t>(std::min(count, XmlWriterNode::kMaxIndentLength)),
                    WTEXT('\t'));
}

WideString MakeXmlSafeText(WideStringView text) {
  WideString safe(text);
  MakeXmlSafe(safe.data(), safe.size());
  return safe;
}

// The old document is released before anything else, and the new one is stored only once it is
// fully set up. After a failure the cell is therefore null and `failure`, if given, holds the
// HRESULT.
bool CreateDomDocument(IXMLDOMDocument** document, HRESULT* failure) {
  HRESULT ignored = S_OK;
  HRESULT& result = failure != nullptr ? *failure : ignored;
  result = S_OK;
  if (*document != nullptr) {
    (*document)->Release();
    *document = nullptr;
  }
  ComPtr<IUnknown> object;
  result = CoCreateInstance(*MsxmlClassesOf(kExportDomVersion).domDocumentClass, nullptr,
                            CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                            IID_IUnknown, object.ReceiveVoid());
  if (FAILED(result)) return false;
  if (!object) {
    result = E_POINTER;
    return false;
  }
  // The object is first asked for as IUnknown, so that OleRun can bring it into the running state
  // before the DOM interface is requested.
  result = OleRun(object.get());
  if (FAILED(result)) return false;
  ComPtr<IXMLDOMDocument> ready;
  result = object->QueryInterface(IID_IXMLDOMDocument, ready.ReceiveVoid());
  if (FAILED(result)) return false;
  if (!ready) {
    result = E_POINTER;
    return false;
  }
  object.Reset();
  // Loading is made synchronous, without validation or external references. White space is
  // preserved because the indentation consists of text nodes holding nothing else.
  if (FAILED(result = ready->put_async(VARIANT_FALSE)) ||
      FAILED(result = ready->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(result = ready->put_resolveExternals(VARIANT_FALSE)) ||
      FAILED(result = ready->put_preserveWhiteSpace(VARIANT_TRUE)))
    return false;
  // A setter may succeed with a code other than S_OK; callers get plain S_OK.
  result = S_OK;
  *document = ready.Detach();
  return true;
}

// The node takes over the caller's reference to `element`, which DestroyTree or DetachIfEmpty
// releases. `document` is only borrowed: the reference is held by m_ownedDocument of the root.
XmlWriterNode::XmlWriterNode(IXMLDOMNode* element, XmlWriterNode* parent, IXMLDOMDocument* document,
                             OpcPart* part)
    : m_element(element), m_parent(parent), m_document(document), m_part(part) {}

XmlWriterNode::~XmlWriterNode() {
  DestroyTree();
  if (m_ownedDocument != nullptr) {
    m_ownedDocument->Release();
    m_ownedDocument = nullptr;
    m_document = nullptr;
  }
}

// A destroying delete has to run the destructor itself. The pool pointer is read first, since the
// node's members are gone afterwards, and the storage goes back last.
void XmlWriterNode::operator delete(XmlWriterNode* node, std::destroying_delete_t) {
  XmlWriterNodePool* pool = node->m_pool;
  node->~XmlWriterNode();
  pool->Give(node);
}

std::unique_ptr<XmlWriterNode> XmlWriterNode::NewRoot(OpcPart* part) {
  // The root lives in its tree's pool too; its storage holds the pool from
  // then on.
  XmlWriterNodePool* pool = XmlWriterNodePool::Create(sizeof(XmlWriterNode));
  void* storage = nullptr;
  try {
    storage = pool->Take();
  } catch (...) {
    pool->Drop();
    throw;
  }
  std::unique_ptr<XmlWriterNode> root(::new (storage)
                                          XmlWriterNode(nullptr, nullptr, nullptr, part));
  // Set before any step that can throw: if opening the document or writing the declaration fails,
  // unwinding deletes the root, and operator delete needs m_pool.
  root->m_pool = pool;
  pool->Drop();
  root->m_ownedNames = std::make_unique<XmlWriterNames>();
  root->m_names = root->m_ownedNames.get();
  root->OpenDocument();
  root->WriteProlog();
  return root;
}

// With MSXML not registered, for example, this returns false and leaves m_document null; NewRoot
// ignores the result, and RequireDocument in WriteProlog then throws.
bool XmlWriterNode::OpenDocument() {
  HRESULT failure = S_OK;
  const bool created = CreateDomDocument(&m_ownedDocument, &failure);
  m_document = m_ownedDocument;
  // Running out of memory is reported as such; any other failure leaves the
  // document missing, and the declaration fails with 9.
  if (!created && (failure == E_OUTOFMEMORY || failure == STG_E_INSUFFICIENTMEMORY))
    ThrowCFErrorFromHResult(failure, kDefaultDomError);
  return created;
}

IXMLDOMDocument* XmlWriterNode::RequireDocument() const {
  if (m_document == nullptr) throw ComError(E_POINTER);
  return m_document;
}

IXMLDOMNode* XmlWriterNode::RequireElement() const {
  if (m_element == nullptr) throw ComError(E_POINTER);
  return m_element;
}

// An XML declaration must come first in the document, so this runs before Attach appends the root
// element. MSXML also takes the encoding for saving from it.
void XmlWriterNode::WriteProlog() {
  IXMLDOMDocument* document = RequireDocument();
  ScopedBstr target(WTEXT("xml"));
  ScopedBstr data(WTEXT("version='1.0' encoding='UTF-8' standalone='yes'"));
  ComPtr<IXMLDOMProcessingInstruction> instruction;
  CheckDom(document->createProcessingInstruction(target.get(), data.get(), instruction.Receive()));
  if (!instruction) throw ComError(E_POINTER);
  CheckDom(document->appendChild(instruction.get(), nullptr));
}

// Only creates the element; Attach puts it into the document later. The new element is made before
// the old one is released, so a failed creation leaves the previous element in place.
void XmlWriterNode::CreateRootElement(ElementId element, const WCHAR* prefix,
                                      const WCHAR* namespace_uri,
                                      std::span<const NamespaceRecord> namespaces) {
  if (element < 0 || static_cast<size_t>(element) >= kElementNameCount) {
    ThrowCFError(FilterError::Internal);
  }
  IXMLDOMDocument* document = RequireDocument();
  BSTR uri = m_names->Namespace(namespace_uri);
  ComPtr<IXMLDOMNode> node =
      CreateElementNode(document, m_names->ElementName(element, prefix), uri);
  if (m_element != nullptr) m_element->Release();
  m_element = node.Detach();
  // Borrowed from the name cache and passed on to children added without a URI.
  m_namespace = uri;
  if (!namespaces.empty()) DeclareNamespaces(namespaces);
}

void XmlWriterNode::DeclareNamespaces(std::span<const NamespaceRecord> namespaces) {
  for (const NamespaceRecord& entry : namespaces) {
    // Prefix `a` gives the attribute `xmlns:a`. An entry without a prefix is skipped, so no
    // default namespace is declared here.
    if (entry.prefix == nullptr || entry.prefix[0] == 0) continue;
    SetStringAttributeByName(QualifiedName(WTEXT("xmlns"), entry.prefix),
                             entry.name != nullptr ? entry.name : WTEXT(""));
  }
}

// The returned node belongs to this one and stays valid until it is deleted, for instance by
// CommitChildren. The DOM sees the new element only when it is attached.
XmlWriterNode* XmlWriterNode::AddChild(ElementId element, const WCHAR* prefix,
                                       const WCHAR* namespace_uri) {
  CheckElementId(element);
  IXMLDOMDocument* document = RequireDocument();
  // Without a URI the child is made in this element's namespace.
  BSTR uri = nullptr;
  if (namespace_uri != nullptr) {
    // An empty URI differs from a null one: Namespace returns null for it, so the child gets no
    // namespace instead of inheriting one.
    uri = m_names->Namespace(namespace_uri);
  } else {
    RequireElement();
    uri = m_namespace;
  }
  // The text to precede the child is made first, so that the two lie side
  // by side in the order they are written in.
  const int32_t depth = m_depth + 1;
  // Beyond kMaxIndentLength - 1 levels the indentation stops growing, which bounds the slots the
  // cache needs.
  ComPtr<IXMLDOMNode> indent =
      CreateTextNode(document, m_names->Indent(std::clamp(depth, 0, kMaxIndentLength - 1)));
  ComPtr<IXMLDOMNode> node =
      CreateElementNode(document, m_names->ElementName(element, prefix), uri);
  // The storage is taken before the constructor's arguments are evaluated, so if Take throws,
  // `node` still holds its reference and releases it.
  auto* child = ::new (m_pool->Take()) XmlWriterNode(node.Detach(), this, m_document, m_part);
  child->m_indent = indent.Detach();
  child->m_pool = m_pool;
  child->m_names = m_names;
  child->m_namespace = uri;
  child->m_depth = depth;
  // Slots are numbered once and not reused: the third child gets 2 and keeps it even when an
  // earlier sibling is detached.
  child->m_index = static_cast<int32_t>(m_slotCount++);
  child->m_previousSibling = m_lastChild;
  if (m_lastChild != nullptr)
    m_lastChild->m_nextSibling = child;
  else
    m_firstChild = child;
  m_lastChild = child;
  return child;
}

XmlWriterNode* XmlWriterNode::child(size_t slot) const {
  if (slot >= m_slotCount) throw std::out_of_range("XmlWriterNode::child");
  // Indices rise along the list, so the first one not below `slot` decides. With slots 0 and 2
  // left, child(1) stops at 2 and returns null; a slot never handed out throws above.
  for (XmlWriterNode* node = m_firstChild; node != nullptr; node = node->m_nextSibling) {
    if (static_cast<size_t>(node->m_index) >= slot)
      return static_cast<size_t>(node->m_index) == slot ? node : nullptr;
  }
  return nullptr;
}

// Changes only the sibling links and the ends of this list. m_index, m_parent and m_slotCount stay
// as they are, so callers that let the child live on reset its m_index themselves.
void XmlWriterNode::Unlink(XmlWriterNode* child) {
  if (child->m_previousSibling != nullptr)
    child->m_previousSibling->m_nextSibling = child->m_nextSibling;
  else
    m_firstChild = child->m_nextSibling;
  if (child->m_nextSibling != nullptr)
    child->m_nextSibling->m_previousSibling = child->m_previousSibling;
  else
    m_lastChild = child->m_previousSibling;
  child->m_previousSibling = nullptr;
  child->m_nextSibling = nullptr;
}

void XmlWriterNode::SetAttribute(AttributeId attribute, const WCHAR* prefix, WideStringView text) {
  CheckAttributeId(attribute);
  RequireDocument();
  RequireElement();
  BSTR name = m_names->AttributeName(attribute, prefix);
  SafeBstr value(m_names, text);
  // The VARIANT merely borrows the BSTR and must not be cleared, as VariantClear would free a text
  // the cache or SafeBstr owns.
  VARIANT string;
  VariantInit(&string);
  string.vt = VT_BSTR;
  string.bstrVal = value.get();
  SetAttributeValue(name, string);
}

void XmlWriterNode::SetIntAttribute(AttributeId attribute, const WCHAR* prefix, int32_t value) {
  CheckAttributeId(attribute);
  RequireDocument();
  RequireElement();
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = value;
  SetAttributeValue(m_names->AttributeName(attribute, prefix), number);
}

void XmlWriterNode::SetStringAttributeByName(WideStringView name, WideStringView text) {
  RequireDocument();
  RequireElement();
  // The name gets a BSTR of its own, not a scratch one: a value of equal length would be written
  // over it.
  ScopedBstr name_text(name);
  SafeBstr value(m_names, text);
  VARIANT string;
  VariantInit(&string);
  string.vt = VT_BSTR;
  string.bstrVal = value.get();
  SetAttributeValue(name_text.get(), string);
}

void XmlWriterNode::SetAttributeByName(WideStringView name, const VARIANT& value) {
  RequireDocument();
  RequireElement();
  // A string from a caller is made safe here too; the copy lives until the
  // value has been copied into the attribute.
  std::optional<SafeBstr> safe_text;
  // A shallow copy, so the caller keeps ownership of what `value` refers to. Types other than
  // VT_BSTR pass through unchanged, and a null BSTR becomes an empty text.
  VARIANT safe_value = value;
  if (value.vt == VT_BSTR) {
    safe_text.emplace(m_names,
                      WideStringView(value.bstrVal != nullptr ? value.bstrVal : WTEXT(""),
                                     value.bstrVal != nullptr ? SysStringLen(value.bstrVal) : 0));
    safe_value.bstrVal = safe_text->get();
  }
  ScopedBstr name_text(name);
  SetAttributeValue(name_text.get(), safe_value);
}

void XmlWriterNode::SetAttributeValue(BSTR name, const VARIANT& value) {
  // setAttribute belongs to IXMLDOMElement, not to the IXMLDOMNode held here. Setting a name that
  // is already present replaces its value.
  ComPtr<IXMLDOMElement> as_element;
  CheckDom(RequireElement()->QueryInterface(IID_IXMLDOMElement, as_element.ReceiveVoid()));
  if (!as_element) throw ComError(E_POINTER);
  CheckDom(as_element->setAttribute(name, value));
}

// put_text replaces the whole content of the DOM element, so calling it after children have been
// attached would remove them.
void XmlWriterNode::SetText(WideStringView text) {
  IXMLDOMNode* element = RequireElement();
  SafeBstr value(m_names, text);
  CheckDom(element->put_text(value.get()));
}

void XmlWriterNode::SetIntText(int32_t value) { SetText(DecimalText(value)); }

// Adds to the existing content, unlike SetText, and passes the text on without replacing unfit
// units.
void XmlWriterNode::AppendText(BSTR text) {
  ComPtr<IXMLDOMNode> node = CreateTextNode(RequireDocument(), text);
  CheckDom(RequireElement()->appendChild(node.get(), nullptr));
}

void XmlWriterNode::ReleaseIndent() {
  if (m_indent != nullptr) {
    m_indent->Release();
    m_indent = nullptr;
  }
}

// Appends the indentation, then the element, and after the last child the line break that places
// the parent's end tag. At depth 2 that is a line feed with two TABs before the element and one
// with a single TAB after it. The root goes straight into the document.
void XmlWriterNode::Attach(bool is_last) {
  if (m_attached) return;
  if (m_parent == nullptr) {
    if (m_element != nullptr && m_document != nullptr)
      CheckDom(m_document->appendChild(m_element, nullptr));
    m_attached = true;
    return;
  }
  IXMLDOMNode* element = RequireElement();
  if (m_indent != nullptr) {
    CheckDom(m_parent->RequireElement()->appendChild(m_indent, nullptr));
    ReleaseIndent();
  } else {
    m_parent->AppendText(m_names->Indent(std::clamp(m_depth, 0, kMaxIndentLength - 1)));
  }
  CheckDom(m_parent->RequireElement()->appendChild(element, nullptr));
  if (is_last) {
    const int32_t closing_tabs = std::clamp(m_depth - 1, 0, kMaxIndentLength - 1);
    m_parent->AppendText(m_names->Indent(closing_tabs));
  }
  // Set last, so that a node whose append failed does not count as attached.
  m_attached = true;
}

// Depth-first, children before their parent, walking by the parent and
// sibling links so that no allocation is needed for the walk.
void XmlWriterNode::Finish(bool is_last) {
  // For a node with children A and B, where A holds A1, the order is A1, A, B and then the node
  // itself. Attached nodes are skipped with everything below them, so a repeated call does
  // nothing.
  if (m_attached) return;
  XmlWriterNode* node = this;
  XmlWriterNode* next_child = m_firstChild;  // where to look on in `node`'s children
  for (;;) {
    XmlWriterNode* descend = next_child;
    while (descend != nullptr && descend->m_attached) descend = descend->m_nextSibling;
    if (descend != nullptr) {
      node = descend;
      next_child = node->m_firstChild;
      continue;
    }
    if (node == this) {
      Attach(is_last);
      return;
    }
    XmlWriterNode* parent = node->m_parent;
    // After `node` is attached, the search resumes in its parent at the next sibling; null there
    // means the parent is ready for its own turn.
    next_child = node->m_nextSibling;
    node->Attach(static_cast<size_t>(node->m_index) + 1 == parent->m_slotCount);
    node = parent;
  }
}

// Writes the children into the DOM and then deletes their nodes, which makes pointers from
// AddChild invalid. The elements live on in the DOM, and m_slotCount is kept, so later children
// continue the numbering.
void XmlWriterNode::CommitChildren() {
  for (XmlWriterNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
    child->Finish(static_cast<size_t>(child->m_index) + 1 == m_slotCount);
  // Each child leaves this node's list as it goes.
  while (m_lastChild != nullptr) delete m_lastChild;
}

// Takes a childless node out of the tree and hands its ownership to the caller. If it was not
// attached yet, its element never reaches the document. The root, a node with children and one
// without an element give null.
std::unique_ptr<XmlWriterNode> XmlWriterNode::DetachIfEmpty() {
  if (m_parent == nullptr || HasChildren() || m_element == nullptr) return nullptr;
  m_element->Release();
  m_element = nullptr;
  ReleaseIndent();
  if (m_index == -1) return nullptr;
  m_parent->Unlink(this);
  // The parent no longer knows this node; forgetting the slot keeps any
  // DestroyTree from touching the parent, which may be gone by then.
  m_index = -1;
  return std::unique_ptr<XmlWriterNode>(this);
}

// Walks the subtree by the parent and sibling links (no allocation, no
// recursion), so that destroying a deep tree can neither run out of stack
// nor of memory.
void XmlWriterNode::DestroyTree() {
  if (m_element != nullptr) {
    m_element->Release();
    m_element = nullptr;
  }
  ReleaseIndent();
  XmlWriterNode* node = this;
  for (;;) {
    XmlWriterNode* child = node->m_lastChild;
    if (child != nullptr) {
      node->Unlink(child);
      // Marks the child as already unlinked, so that its own DestroyTree, run by the delete below,
      // leaves the parent alone. m_parent stays set, as the walk needs it to climb back.
      child->m_index = -1;
      node = child;
      continue;
    }
    if (node == this) break;
    XmlWriterNode* parent = node->m_parent;
    if (node->m_element != nullptr) {
      node->m_element->Release();
      node->m_element = nullptr;
    }
    node->ReleaseIndent();
    node->m_slotCount = 0;
    // The node has no children left by now, so the nested DestroyTree ends at once and the call
    // depth stays constant.
    delete node;
    node = parent;
  }
  m_slotCount = 0;
  // A node deleted by itself leaves its parent's list here; the delete loop in CommitChildren
  // relies on this to reach its end.
  if (m_index != -1 && m_parent != nullptr) m_parent->Unlink(this);
  m_index = -1;
}

// Drops the document and the tree but keeps the name cache and the pool. Afterwards
// RequireDocument throws, so the root cannot take new children.
void XmlWriterNode::ClearRoot() {
  if (m_ownedDocument != nullptr) {
    m_ownedDocument->Release();
    m_ownedDocument = nullptr;
    m_document = nullptr;
  }
  DestroyTree();
}

// Works on the root only, since other nodes own no document. Finish the tree first: elements not
// yet attached are missing from the output. The cell is null unless saving succeeds.
void XmlWriterNode::SaveToStream(IStream** stream_cell) {
  if (*stream_cell != nullptr) {
    (*stream_cell)->Release();
    *stream_cell = nullptr;
  }
  if (m_ownedDocument == nullptr) throw ComError(E_POINTER);
  ComPtr<IStream> stream;
  // TRUE lets the stream free its memory block on its final release.
  CheckDom(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()));
  if (!stream) throw ComError(E_POINTER);
  VARIANT destination;
  VariantInit(&destination);
  destination.vt = VT_UNKNOWN;
  destination.punkVal = stream.get();
  CheckDom(m_ownedDocument->save(destination));
  *stream_cell = stream.Detach();
}

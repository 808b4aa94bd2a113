/*
 * Builds an XML element tree in memory and links it into a DOM document as a separate, later step.
 * AddChild creates a free-standing DOM element and records its node in the parent's slot list, and
 * the setters work on that element while it is still unlinked. Finish then walks the slots and has
 * Attach append the elements bottom-up with their indentation text, after which SaveToStream
 * writes out the document. A node keeps its slot number for life, so removal empties a slot rather
 * than closing the gap. Text and attribute values pass through MakeXmlSafeText on their way to the
 * DOM.
 */
#include "xml_writer_node.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "bstr_holder.h"
#include "com_classes.h"
#include "dom_ref.h"
#include "filter_error.h"

namespace {

constexpr int32_t kDefaultDomError = static_cast<int32_t>(FilterError::Internal);

// Raises the CFError of a failed DOM or stream call.
void CheckDom(HRESULT result) {
  // Success codes other than S_OK pass through here, so callers that receive an object also test
  // the returned pointer for null.
  if (FAILED(result)) ThrowCFErrorFromHResult(result, kDefaultDomError);
}

// Judges one UTF-16 unit on its own, so both halves of a surrogate pair are refused here;
// MakeXmlSafeText decides whether they form a valid pair.
bool IsXmlUnit(char16_t unit) {
  return unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0xD800) ||
         (unit >= 0xE000 && unit <= 0xFFFD);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `prefix:name`, or `name` for a null prefix.
std::u16string QualifiedName(const WCHAR* prefix, const WCHAR* name) {
  std::u16string qualified;
  if (prefix != nullptr) {
    qualified = prefix;
    qualified += u':';
  }
  qualified += name;
  return qualified;
}

const WCHAR* ElementName(ElementId element) {
  // The id indexes the table directly, so both ends of its range are checked before the read.
  if (element < 0 || static_cast<size_t>(element) >= kElementNameCount)
    ThrowCFError(FilterError::Internal);
  return kElementNames[element];
}

const WCHAR* AttributeName(AttributeId attribute) {
  if (attribute < 0 || static_cast<size_t>(attribute) >= kAttributeNameCount)
    ThrowCFError(FilterError::Internal);
  return kAttributeNames[attribute];
}

// A free-standing element `name` in `namespace_uri` (none when null).
DomRef<IXMLDOMNode> CreateElementNode(IXMLDOMDocument* document, std::u16string_view name,
                                      const WCHAR* namespace_uri) {
  VARIANT type;
  VariantInit(&type);
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  BstrHolder name_text(name);
  // A null URI becomes an empty string here, which createNode takes as no namespace.
  BstrHolder uri_text(namespace_uri != nullptr ? std::u16string_view(namespace_uri)
                                               : std::u16string_view());
  DomRef<IXMLDOMNode> element;
  CheckDom(document->createNode(type, name_text.get(), uri_text.get(), element.Receive()));
  // A call that succeeds without delivering an element is treated as a failure, so callers can use
  // the result without testing it.
  if (!element) throw ComError(E_POINTER);
  return element;
}

std::u16string DecimalText(int32_t value) {
  // The digits and the minus sign are ASCII, so widening them one char at a time gives correct
  // UTF-16.
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string MakeIndentText(int32_t count) {
  if (count <= 0) return std::u16string();
  // The cap applies to the TABs alone: a count of 300 gives 255 of them. Attach passes at most 254
  // to leave room for its line feed.
  return std::u16string(static_cast<size_t>(std::min(count, XmlWriterNode::kMaxIndentLength)),
                        u'\t');
}

std::u16string MakeXmlSafeText(std::u16string_view text) {
  std::u16string safe(text);
  // Replacement is unit for unit, so the length stays the same. For example, D83D DE00 is kept as
  // a pair, while in D83D 0041 the first unit becomes FFFD and the letter stays.
  for (size_t i = 0; i < safe.size(); ++i) {
    const char16_t unit = safe[i];
    if (IsXmlUnit(unit)) continue;
    if (IsHighSurrogate(unit) && i + 1 < safe.size() && IsLowSurrogate(safe[i + 1])) {
      // Steps over the low half as well; otherwise the next round would see it as a lone surrogate
      // and replace it.
      ++i;
      continue;
    }
    safe[i] = u'\xFFFD';
  }
  return safe;
}

bool CreateDomDocument(IXMLDOMDocument** document, HRESULT* failure) {
  HRESULT ignored = S_OK;
  // Results are written through this reference, so a caller that passed a pointer sees the code of
  // the step that failed, and the other paths need no null test.
  HRESULT& result = failure != nullptr ? *failure : ignored;
  result = S_OK;
  if (*document != nullptr) {
    (*document)->Release();
    *document = nullptr;
  }
  DomRef<IUnknown> object;
  result = CoCreateInstance(CLSID_DOMDocument30, nullptr,
                            CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                            IID_IUnknown, object.ReceiveVoid());
  if (FAILED(result)) return false;
  if (!object) {
    // Success with a null pointer is turned into an error code, so that a false return comes with
    // a failing result.
    result = E_POINTER;
    return false;
  }
  // The object is brought into its running state before the document interface is requested from
  // it.
  result = OleRun(object.get());
  if (FAILED(result)) return false;
  DomRef<IXMLDOMDocument> ready;
  result = object->QueryInterface(IID_IXMLDOMDocument, ready.ReceiveVoid());
  if (FAILED(result)) return false;
  if (!ready) {
    result = E_POINTER;
    return false;
  }
  object.Reset();
  // The chain stops at the first failing setter, leaving its code in the result. The caller's
  // pointer is filled in only after the four settings hold, so it does not receive a
  // half-configured document.
  if (FAILED(result = ready->put_async(VARIANT_FALSE)) ||
      FAILED(result = ready->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(result = ready->put_resolveExternals(VARIANT_FALSE)) ||
      FAILED(result = ready->put_preserveWhiteSpace(VARIANT_TRUE)))
    return false;
  // A step may have succeeded with a code other than S_OK; callers are promised exactly S_OK.
  result = S_OK;
  *document = ready.Detach();
  return true;
}

// Takes over the caller's reference to the element without adding one, so the caller must give up
// its own once construction has succeeded.
XmlWriterNode::XmlWriterNode(IXMLDOMNode* element, XmlWriterNode* parent, IXMLDOMDocument* document,
                             OpcPart* part)
    : m_element(element), m_parent(parent), m_document(document), m_part(part) {}

XmlWriterNode::~XmlWriterNode() {
  // The tree goes first, while the document reference is still held. For a child this also empties
  // its slot in the parent, so deleting a node directly leaves no dangling pointer there.
  DestroyTree();
  if (m_ownedDocument != nullptr) {
    m_ownedDocument->Release();
    m_ownedDocument = nullptr;
    m_document = nullptr;
  }
}

XmlWriterNode* XmlWriterNode::NewRoot(OpcPart* part) {
  // The smart pointer holds the root until both steps below have succeeded, so an exception from
  // either one deletes it.
  std::unique_ptr<XmlWriterNode> root(new XmlWriterNode(nullptr, nullptr, nullptr, part));
  // The result can be ignored because WriteProlog throws when the document is missing.
  root->OpenDocument();
  root->WriteProlog();
  return root.release();
}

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

void XmlWriterNode::WriteProlog() {
  IXMLDOMDocument* document = RequireDocument();
  BstrHolder target(u"xml");
  BstrHolder data(u"version='1.0' encoding='UTF-8' standalone='yes'");
  DomRef<IXMLDOMProcessingInstruction> instruction;
  CheckDom(document->createProcessingInstruction(target.get(), data.get(), instruction.Receive()));
  if (!instruction) throw ComError(E_POINTER);
  // Appended while the document is still empty, since an XML declaration has to come before the
  // root element that Attach adds later.
  CheckDom(document->appendChild(instruction.get(), nullptr));
}

void XmlWriterNode::CreateRootElement(ElementId element, const WCHAR* prefix,
                                      const WCHAR* namespace_uri,
                                      std::span<const NamespaceRecord> namespaces) {
  if (element < 0 || element > 339) ThrowCFError(FilterError::Internal);
  DomRef<IXMLDOMNode> node = CreateElementNode(
      RequireDocument(), QualifiedName(prefix, ElementName(element)), namespace_uri);
  // The new element already exists at this point, so a failed creation leaves the node as it was.
  if (m_element != nullptr) m_element->Release();
  m_element = node.Detach();
  if (!namespaces.empty()) DeclareNamespaces(namespaces);
}

void XmlWriterNode::DeclareNamespaces(std::span<const NamespaceRecord> namespaces) {
  for (const NamespaceRecord& entry : namespaces) {
    // Entries without a prefix are skipped. A prefix r with its URI gives the attribute xmlns:r.
    if (entry.prefix == nullptr || entry.prefix[0] == 0) continue;
    SetStringAttributeByName(QualifiedName(u"xmlns", entry.prefix),
                             entry.name != nullptr ? entry.name : u"");
  }
}

// The new element is not put into the DOM here; it stays free-standing until Finish or Attach
// links it.
XmlWriterNode* XmlWriterNode::AddChild(ElementId element, const WCHAR* prefix,
                                       const WCHAR* namespace_uri) {
  const std::u16string name = QualifiedName(prefix, ElementName(element));
  IXMLDOMDocument* document = RequireDocument();
  DomRef<IXMLDOMNode> node;
  if (namespace_uri != nullptr) {
    node = CreateElementNode(document, name, namespace_uri);
  } else {
    // Without a URI the child takes its parent element's namespace, read back from the DOM.
    // Creating it with none would place it outside that namespace. The returned string belongs to
    // this method, and the guard frees it even when creating the element throws.
    BSTR inherited = nullptr;
    CheckDom(RequireElement()->get_namespaceURI(&inherited));
    struct Free {
      BSTR text;
      ~Free() { SysFreeString(text); }
    } free_inherited{inherited};
    node = CreateElementNode(document, name, inherited);
  }
  // The slot is reserved before the node exists, so that a failed list growth cannot leak a node.
  // If creating the node fails, the slot is taken back and the child count is unchanged.
  m_children.push_back(nullptr);
  XmlWriterNode* child;
  try {
    child = new XmlWriterNode(node.get(), this, m_document, m_part);
  } catch (...) {
    m_children.pop_back();
    throw;
  }
  // The node now owns the element reference, so the local holder lets go without releasing.
  // Nothing after this line can throw.
  node.Detach();
  child->m_depth = m_depth + 1;
  // The index is the position of the slot just added: the third child gets 2. Finish and the
  // removal code rely on it to find the slot again.
  child->m_index = static_cast<int32_t>(m_children.size() - 1);
  m_children.back() = child;
  return child;
}

void XmlWriterNode::SetAttribute(AttributeId attribute, const WCHAR* prefix,
                                 std::u16string_view text) {
  SetStringAttributeByName(QualifiedName(prefix, AttributeName(attribute)), text);
}

void XmlWriterNode::SetIntAttribute(AttributeId attribute, const WCHAR* prefix, int32_t value) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = value;
  SetAttributeByName(QualifiedName(prefix, AttributeName(attribute)), number);
}

void XmlWriterNode::SetStringAttributeByName(std::u16string_view name, std::u16string_view text) {
  // The variant below only borrows this string, so the holder must outlive the call.
  // SetAttributeByName cleans the text a second time, which changes nothing because U+FFFD is
  // itself an allowed unit.
  BstrHolder value(MakeXmlSafeText(text));
  VARIANT string;
  VariantInit(&string);
  string.vt = VT_BSTR;
  string.bstrVal = value.get();
  SetAttributeByName(name, string);
}

void XmlWriterNode::SetAttributeByName(std::u16string_view name, const VARIANT& value) {
  IXMLDOMDocument* document = RequireDocument();
  IXMLDOMNode* element = RequireElement();
  // A string from a caller is made safe here too; the holder lives until
  // the value has been copied into the attribute.
  std::unique_ptr<BstrHolder> safe_text;
  // This copies the structure and not the string. For a VT_BSTR the pointer is then redirected to
  // the cleaned text, so the caller's string is neither modified nor freed.
  VARIANT safe_value = value;
  if (value.vt == VT_BSTR) {
    // The length comes from the BSTR itself, so embedded NUL units are seen and replaced instead
    // of ending the text early. A null BSTR counts as empty text.
    safe_text = std::make_unique<BstrHolder>(MakeXmlSafeText(
        std::u16string_view(value.bstrVal != nullptr ? value.bstrVal : u"",
                            value.bstrVal != nullptr ? SysStringLen(value.bstrVal) : 0)));
    safe_value.bstrVal = safe_text->get();
  }
  BstrHolder name_text(name);
  DomRef<IXMLDOMAttribute> attribute;
  CheckDom(document->createAttribute(name_text.get(), attribute.Receive()));
  if (!attribute) throw ComError(E_POINTER);
  CheckDom(attribute->put_value(safe_value));
  DomRef<IXMLDOMElement> as_element;
  CheckDom(element->QueryInterface(IID_IXMLDOMElement, as_element.ReceiveVoid()));
  if (!as_element) throw ComError(E_POINTER);
  // Setting by attribute node replaces an existing attribute of the same name; the null argument
  // means the replaced one is not wanted back.
  CheckDom(as_element->setAttributeNode(attribute.get(), nullptr));
}

void XmlWriterNode::SetText(std::u16string_view text) {
  IXMLDOMNode* element = RequireElement();
  BstrHolder value(MakeXmlSafeText(text));
  // The DOM replaces whatever the element contains, so text set after children were linked would
  // drop them from the document.
  CheckDom(element->put_text(value.get()));
}

void XmlWriterNode::SetIntText(int32_t value) { SetText(DecimalText(value)); }

// Adds to the end of the element's current content, so the order of calls is the order in the
// saved file.
void XmlWriterNode::AppendText(std::u16string_view text) {
  IXMLDOMDocument* document = RequireDocument();
  BstrHolder data(text);
  DomRef<IXMLDOMText> node;
  CheckDom(document->createTextNode(data.get(), node.Receive()));
  if (!node) throw ComError(E_POINTER);
  CheckDom(RequireElement()->appendChild(node.get(), nullptr));
}

void XmlWriterNode::Attach(bool is_last) {
  if (m_attached) return;
  if (m_parent == nullptr) {
    // A root without an element or document is simply marked as attached, with nothing linked and
    // no error.
    if (m_element != nullptr && m_document != nullptr)
      CheckDom(m_document->appendChild(m_element, nullptr));
    m_attached = true;
    return;
  }
  IXMLDOMNode* element = RequireElement();
  // One character is kept for the line feed. At depth 2 the text is a line feed and 2 TABs; at
  // depth 300 it is a line feed and 254 TABs.
  const int32_t tabs = std::min(m_depth, kMaxIndentLength - 1);
  m_parent->AppendText(u"\n" + MakeIndentText(tabs));
  // The parent's element may itself still be unlinked. Finish depends on this, because it
  // completes an element's content before placing the element in its own parent.
  CheckDom(m_parent->RequireElement()->appendChild(element, nullptr));
  if (is_last) {
    // The closing text puts the parent's end tag on its own line at the parent's depth, hence one
    // TAB fewer than before the child.
    const int32_t closing_tabs = std::min(m_depth - 1, kMaxIndentLength - 1);
    m_parent->AppendText(u"\n" + MakeIndentText(closing_tabs));
  }
  // Set last, so a node whose linking failed does not count as attached.
  m_attached = true;
}

// Depth-first, children before their parent, walking by the parent links
// and slot indexes so that no allocation is needed for the walk.
void XmlWriterNode::Finish(bool is_last) {
  // An attached node hides its whole subtree from the walk, so children added below it afterwards
  // would not be linked. The tree must be complete first.
  if (m_attached) return;
  XmlWriterNode* node = this;
  size_t next_slot = 0;
  for (;;) {
    XmlWriterNode* descend = nullptr;
    // Looks for the next unattached child from the current slot on, passing over emptied slots.
    // For a root with children A and B, where A has a child A1, the nodes are attached in the
    // order A1, A, B, root.
    for (; next_slot < node->m_children.size(); ++next_slot) {
      XmlWriterNode* child = node->m_children[next_slot];
      if (child != nullptr && !child->m_attached) {
        descend = child;
        break;
      }
    }
    if (descend != nullptr) {
      node = descend;
      next_slot = 0;
      continue;
    }
    if (node == this) {
      // The caller's flag is used only for the node the walk began at; the nodes below it get
      // theirs from their slot position.
      Attach(is_last);
      return;
    }
    XmlWriterNode* parent = node->m_parent;
    const size_t slot = static_cast<size_t>(node->m_index);
    node->Attach(slot + 1 == parent->m_children.size());
    node = parent;
    // Resumes after the slot just handled. The slot number stored in the node stands in for a
    // stack.
    next_slot = slot + 1;
  }
}

bool XmlWriterNode::DiscardIfEmpty() {
  if (m_parent == nullptr || HasChildren() || m_element == nullptr) return false;
  m_element->Release();
  m_element = nullptr;
  if (m_index == -1) return false;
  // The slot is nulled, not erased, so the siblings keep valid indexes: emptying slot 1 of 3
  // leaves the last child in slot 2. After a true return no list holds this node, and deleting it
  // falls to the caller.
  m_parent->m_children.at(static_cast<size_t>(m_index)) = nullptr;
  // The parent no longer knows this node; forgetting the slot keeps a later
  // DestroyTree from touching the parent, which may be gone by then.
  m_index = -1;
  return true;
}

// Walks the subtree by the parent links (no allocation, no recursion), so
// that destroying a deep tree can neither run out of stack nor of memory.
void XmlWriterNode::DestroyTree() {
  if (m_element != nullptr) {
    m_element->Release();
    m_element = nullptr;
  }
  XmlWriterNode* node = this;
  for (;;) {
    XmlWriterNode* descend = nullptr;
    while (!node->m_children.empty()) {
      XmlWriterNode* child = node->m_children.back();
      // The child leaves the list before it is visited, so coming back to the parent cannot find
      // it again. Children go last to first.
      node->m_children.pop_back();
      if (child != nullptr) {
        descend = child;
        break;
      }
    }
    if (descend != nullptr) {
      node = descend;
      continue;
    }
    if (node == this) break;
    XmlWriterNode* parent = node->m_parent;
    if (node->m_element != nullptr) {
      node->m_element->Release();
      node->m_element = nullptr;
    }
    // With no slot, element or children left, the DestroyTree call in the node's destructor finds
    // nothing to do. That keeps the delete below from recursing or touching the parent.
    node->m_index = -1;
    std::vector<XmlWriterNode*>().swap(node->m_children);
    delete node;
    node = parent;
  }
  // Swapping with an empty vector also frees its storage, which clear would keep.
  std::vector<XmlWriterNode*>().swap(m_children);
  if (m_index != -1 && m_parent != nullptr) {
    // The slot is emptied only if it still holds this node, so a slot that no longer refers to it
    // is left alone.
    if (static_cast<size_t>(m_index) < m_parent->m_children.size() &&
        m_parent->m_children[static_cast<size_t>(m_index)] == this)
      m_parent->m_children[static_cast<size_t>(m_index)] = nullptr;
    m_index = -1;
  }
}

void XmlWriterNode::DestroyRoot(XmlWriterNode* root) {
  if (root == nullptr) return;
  // The document reference can go before the tree because the walk releases the references the
  // nodes hold to their elements and does not use the document. Afterwards, calls on the root that
  // need a document throw.
  if (root->m_ownedDocument != nullptr) {
    root->m_ownedDocument->Release();
    root->m_ownedDocument = nullptr;
    root->m_document = nullptr;
  }
  root->DestroyTree();
}

void XmlWriterNode::DeleteRoot(XmlWriterNode* root, uint32_t flags) {
  if (root == nullptr) return;
  DestroyRoot(root);
  // Bit 0 decides whether the node itself is freed: flags of 1 delete it, flags of 0 leave a
  // cleared root allocated.
  if ((flags & 1u) != 0) delete root;
}

void XmlWriterNode::SaveToStream(IStream** stream_cell) {
  if (*stream_cell != nullptr) {
    (*stream_cell)->Release();
    *stream_cell = nullptr;
  }
  // Child nodes only borrow the document, so calling this on one of them fails here.
  if (m_ownedDocument == nullptr) throw ComError(E_POINTER);
  DomRef<IStream> stream;
  CheckDom(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()));
  if (!stream) throw ComError(E_POINTER);
  VARIANT destination;
  VariantInit(&destination);
  destination.vt = VT_UNKNOWN;
  // The variant borrows the stream without adding a reference, so it must not be cleared. The
  // caller's cell receives the stream only once saving has succeeded; on an exception the local
  // holder releases it.
  destination.punkVal = stream.get();
  CheckDom(m_ownedDocument->save(destination));
  *stream_cell = stream.Detach();
}

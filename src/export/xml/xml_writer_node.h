// XmlWriterNode: one element of an XML part's tree, built over the part's
// MSXML 3.0 DOM document. Writers create elements by ElementId, set
// attributes and text, drop elements that stayed empty, and finally finish
// the tree, which links every element into the DOM bottom-up with the
// indentation text (a line feed and TABs) between them. A long tree is
// best linked piece by piece (CommitChildren) as its elements are complete.
//
// A root node (NewRoot) owns the DOM document of its part; the document then
// holds only the XML declaration until Finish links the root element in.
// Who deletes is always one owner, never the caller's guess: a root belongs
// to the std::unique_ptr NewRoot returns; every other node belongs to its
// parent, until DetachIfEmpty hands it to the std::unique_ptr it returns.
// Deleting a node (or DestroyTree) releases its element and destroys its
// whole subtree. The nodes of a tree live in storage their root shares out
// (XmlWriterNodePool); `delete` gives it back.
//
// Failures raise CFError: a failed DOM or stream call goes through
// ThrowCFErrorFromHResult with default code 9 (out-of-memory results become
// 3); a call on a node without a document or element throws ComError
// E_POINTER (reported as 9); a string that cannot be allocated throws
// std::bad_alloc (3).
//
// Text and attribute values are written as well-formed XML: UTF-16 units
// that XML 1.0 cannot hold (controls other than TAB, LF and CR, lone
// surrogates, U+FFFE and U+FFFF) are written as U+FFFD.
#ifndef ZR_EXPORT_XML_XML_WRITER_NODE_H_
#define ZR_EXPORT_XML_XML_WRITER_NODE_H_

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "com.h"
#include "msxml.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class OpcPart;
class XmlWriterNames;
class XmlWriterNodePool;

class XmlWriterNode {
 public:
  // The longest indentation text: a line feed and at most 254 TABs.
  static constexpr int32_t kMaxIndentLength = 255;

  // A root node for `part` (null for the package's own content-type and
  // relationships trees) with a new DOM document holding the XML declaration
  // "version='1.0' encoding='UTF-8' standalone='yes'". The returned owner
  // is the root's only one: the root and its tree go when it goes. Throws as
  // described above; a DOM document that cannot be created makes the
  // declaration fail with 9 (3 when its creation ran out of memory).
  static std::unique_ptr<XmlWriterNode> NewRoot(OpcPart* part);

  // Destroys the subtree and, for a root, releases its document.
  ~XmlWriterNode();
  // Destroys the node and gives its storage back to where it came from.
  static void operator delete(XmlWriterNode* node, std::destroying_delete_t);
  XmlWriterNode(const XmlWriterNode&) = delete;
  XmlWriterNode& operator=(const XmlWriterNode&) = delete;

  // REQUIRES: this is a root node that has no element. Creates the root
  // element `prefix:name` (or `name` for a null prefix) in `namespace_uri`
  // and declares on it, in order, every entry of `namespaces` that has a
  // non-empty prefix (xmlns:prefix="uri"). The element's own namespace is
  // declared by the DOM when it is saved. CFError 9 for an id above 339.
  void CreateRootElement(ElementId element, const WCHAR* prefix, const WCHAR* namespace_uri,
                         std::span<const NamespaceRecord> namespaces = {});

  // Appends a child element `prefix:name` in `namespace_uri` (the parent
  // element's namespace when null) and returns its node, owned by this one.
  // Its depth is this node's + 1, its index the new slot's position; the
  // indentation text to precede it is made with it. CFError 9 for an
  // id outside the element table.
  XmlWriterNode* AddChild(ElementId element, const WCHAR* prefix = nullptr,
                          const WCHAR* namespace_uri = nullptr);

  // Attributes, written in the order set; setting one again replaces its
  // value in place. A prefixed attribute is named `prefix:name` literally
  // and resolves through the declarations of the root element. CFError 9 for
  // an id outside the attribute table.
  void SetAttribute(AttributeId attribute, const WCHAR* prefix, WideStringView text);
  // The value in decimal ("-5" for -5).
  void SetIntAttribute(AttributeId attribute, const WCHAR* prefix, int32_t value);
  // An attribute named literally; `value` is a VT_BSTR or a VT_I4 / VT_I2 /
  // VT_UI1 integer (other kinds fail with 9). The variant stays the caller's.
  void SetAttributeByName(WideStringView name, const VARIANT& value);
  void SetStringAttributeByName(WideStringView name, WideStringView text);

  // Replaces the element's content by the text (none for an empty text).
  void SetText(WideStringView text);
  // The value in decimal, classic formatting.
  void SetIntText(int32_t value);

  // True when the child list has at least one slot, emptied slots included.
  bool HasChildren() const { return m_slotCount != 0; }
  OpcPart* GetPart() const { return m_part; }
  XmlWriterNode* GetParent() const { return m_parent; }
  int32_t depth() const { return m_depth; }
  int32_t index() const { return m_index; }
  bool attached() const { return m_attached; }
  bool is_root() const { return m_parent == nullptr; }
  // The child in slot `slot`, null for an emptied slot; throws
  // std::out_of_range past the list. Walks the children.
  XmlWriterNode* child(size_t slot) const;
  size_t child_slot_count() const { return m_slotCount; }
  // Borrowed DOM references (null when absent).
  IXMLDOMNode* element() const { return m_element; }
  IXMLDOMDocument* document() const { return m_document; }

  // Links the subtree into the DOM, children first: each child is finished
  // with is_last set exactly for the last slot of its parent's list (an
  // emptied last slot gives no closing line feed). Writers call it once per
  // part on the root with false after the whole tree is built. Attached
  // subtrees are skipped, so nothing is linked twice.
  void Finish(bool is_last);
  // Finishes every child subtree as Finish does, then destroys the child
  // nodes: their elements stay linked under this node's element, and the
  // slots stay, emptied (HasChildren is unchanged). Writers call it on an
  // element whose content is complete, so that its nodes are linked and
  // freed while they are fresh. REQUIRES: the content is complete: nothing
  // is added to this node or under its children afterwards.
  void CommitChildren();
  // Links this node alone: a root's element is appended to the document;
  // a child at depth d is preceded by LF + d TABs (LF alone at depth 0) and,
  // with is_last, followed by LF + (d - 1) TABs; each text at most 255
  // characters. Does nothing when already attached.
  void Attach(bool is_last);

  // Takes a childless child node (HasChildren false) out of its parent:
  // releases its element, empties its parent's slot and returns the node's
  // new owner, so that the node goes with the returned pointer (dropping
  // the result deletes it at once). Null, changing nothing and leaving the
  // node its parent's, for a root, a node with child slots or one without
  // element.
  std::unique_ptr<XmlWriterNode> DetachIfEmpty();

  // Releases the element, destroys and frees every child still in a slot,
  // empties this node's slot in its parent and frees the child list. The
  // node itself stays allocated (a root keeps its document).
  void DestroyTree();
  // REQUIRES: a root node. Releases its document and destroys its tree;
  // the root itself stays, with the owner NewRoot gave it, which deletes it.
  void ClearRoot();

  // REQUIRES: a root node. Releases the stream in `*stream_cell`, if any,
  // and stores there a new stream on movable memory (freed with the stream)
  // holding the saved document: the declaration and the attached tree in
  // UTF-8. Throws as described above; `*stream_cell` is null on failure.
  void SaveToStream(IStream** stream_cell);

 private:
  XmlWriterNode(IXMLDOMNode* element, XmlWriterNode* parent, IXMLDOMDocument* document,
                OpcPart* part);

  // Creates the DOM document into m_ownedDocument, or leaves it null.
  bool OpenDocument();
  void WriteProlog();
  void DeclareNamespaces(std::span<const NamespaceRecord> namespaces);
  IXMLDOMDocument* RequireDocument() const;
  IXMLDOMNode* RequireElement() const;
  // Appends a text node of `text` to this node's element.
  void AppendText(BSTR text);
  // Releases the text made to precede the element, if still held.
  void ReleaseIndent();
  // Sets the attribute `name` of this node's element to `value`.
  void SetAttributeValue(BSTR name, const VARIANT& value);
  // Takes `child` (a child of this node) out of the child list; its slot
  // stays, emptied.
  void Unlink(XmlWriterNode* child);

  IXMLDOMNode* m_element = nullptr;  // owned reference
  IXMLDOMNode* m_indent = nullptr;   // owned: the text to link before the element
  XmlWriterNode* m_parent = nullptr;
  IXMLDOMDocument* m_document = nullptr;  // borrowed from the root
  XmlWriterNames* m_names = nullptr;      // borrowed from the root
  BSTR m_namespace = nullptr;             // the element's URI, from m_names; null for none
  OpcPart* m_part = nullptr;
  int32_t m_depth = 0;
  int32_t m_index = -1;
  // The children still in their slots, owned, in slot order; m_index is a
  // child's slot. Emptied slots are counted but not linked.
  XmlWriterNode* m_firstChild = nullptr;
  XmlWriterNode* m_lastChild = nullptr;
  XmlWriterNode* m_previousSibling = nullptr;
  XmlWriterNode* m_nextSibling = nullptr;
  size_t m_slotCount = 0;
  bool m_attached = false;
  XmlWriterNodePool* m_pool = nullptr;           // where the node lives, held by it
  IXMLDOMDocument* m_ownedDocument = nullptr;    // roots only
  std::unique_ptr<XmlWriterNames> m_ownedNames;  // roots only
};

// min(count, 255) TAB characters; empty for a count of 0 or less.
WideString MakeIndentText(int32_t count);

// Creates a ready MSXML 3.0 DOM document (async, validateOnParse and
// resolveExternals off, preserveWhiteSpace on) into `*document`, first
// releasing what it holds. False, with a null reference, on any failure;
// `failure`, when given, receives the failing call's result (S_OK on
// success).
bool CreateDomDocument(IXMLDOMDocument** document, HRESULT* failure = nullptr);

// `text` with every UTF-16 unit that XML 1.0 cannot hold replaced by U+FFFD:
// controls other than TAB, LF and CR, lone surrogates, U+FFFE and U+FFFF.
WideString MakeXmlSafeText(WideStringView text);

#endif  // ZR_EXPORT_XML_XML_WRITER_NODE_H_

/*
 * Makes, links, edits and frees the nodes of a DOM document's tree, and converts text between BSTR
 * and the UTF-8 that the tree holds. A node is first made free-standing, then linked under its
 * parent in a separate step, so a failed allocation never leaves a half-built node in the tree.
 * Node text is stored by SetNodeContent, except that an instruction gets its own copies when it is
 * made. Removal goes through RemoveChildren, which unlinks a child before FreeUnwrapped takes its
 * subtree apart. Running out of memory shows as null, false or E_OUTOFMEMORY, depending on the
 * return type.
 */
#include "msxml/dom_tree.h"

#include <libxml/parserInternals.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "kernel/allocation_control.h"
#include "msxml/utf_text.h"

namespace zr::platform::msxml {

namespace {

// Room for a text and its NUL inside a text node: its properties and nsDef
// fields, which follow each other.
constexpr size_t kInlineTextBytes = sizeof(xmlNode::properties) + sizeof(xmlNode::nsDef);
// SetNodeContent writes across both fields as one buffer, so a gap or another order between them
// would let a short text overwrite something else.
static_assert(offsetof(xmlNode, nsDef) == offsetof(xmlNode, properties) + sizeof(void*));

bool Wrapped(xmlNodePtr node) { return node->_private != nullptr; }

// The first node inside `node` in document order: its first attribute, else
// its first child.
xmlNodePtr FirstInside(xmlNodePtr node) {
  // The type has to be checked before the field is read: in a short text node the same bytes hold
  // characters, not a pointer to an attribute.
  if (node->type == XML_ELEMENT_NODE && node->properties != nullptr)
    return reinterpret_cast<xmlNodePtr>(node->properties);
  if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) return node->children;
  // Texts, instructions and other kinds count as leaves, so the walk in FreeUnwrapped frees them
  // without looking inside.
  return nullptr;
}

// Gives `node` alone back to the arena.
void FreeRecord(DomArena& arena, xmlNodePtr node) {
  // Attributes and nodes are different structures with separate release functions in the arena;
  // the type field, which both have at the same place, tells them apart.
  if (node->type == XML_ATTRIBUTE_NODE)
    arena.FreeAttribute(reinterpret_cast<xmlAttrPtr>(node));
  else
    arena.FreeNode(node);
}

}  // namespace

// Works for an attribute or a document as parent because libxml2 gives these structures the same
// leading fields as xmlNode. The child's doc field is not touched, so the child must have been
// made for the same document.
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->next = nullptr;
  child->prev = parent->last;
  if (parent->last != nullptr)
    parent->last->next = child;
  else
    parent->children = child;
  parent->last = child;
}

void LinkLastAttribute(xmlNodePtr element, xmlAttrPtr attribute) {
  attribute->parent = element;
  attribute->next = nullptr;
  attribute->prev = nullptr;
  if (element->properties == nullptr) {
    element->properties = attribute;
    return;
  }
  // An element keeps no pointer to its last attribute, so the list is walked to its end; the cost
  // grows with the number of attributes.
  xmlAttrPtr last = element->properties;
  while (last->next != nullptr) last = last->next;
  last->next = attribute;
  attribute->prev = last;
}

// `old` must be linked, since its parent is used when it is the first attribute. It keeps its
// value and is not freed here: what becomes of it is up to the caller.
void ReplaceAttribute(xmlAttrPtr old, xmlAttrPtr attribute) {
  xmlNodePtr element = old->parent;
  attribute->parent = element;
  attribute->prev = old->prev;
  attribute->next = old->next;
  if (old->prev != nullptr)
    old->prev->next = attribute;
  else
    element->properties = attribute;
  if (old->next != nullptr) old->next->prev = attribute;
  old->parent = nullptr;
  old->prev = nullptr;
  old->next = nullptr;
}

// For an element with attribute a="1" and one wrapped child, the order is: the text "1" is freed,
// then the attribute, then the child is unlinked and kept, and last the element is freed.
void FreeUnwrapped(DomArena& arena, xmlNodePtr node) {
  // Depth-first without recursion: the first node inside the current one is
  // entered until there is none; then the current node, which is the first
  // inside its parent, is taken off the front of its list and freed, and
  // the walk goes on from the parent. Wrapped nodes are taken off and kept.
  xmlNodePtr current = node;
  for (;;) {
    xmlNodePtr inside = FirstInside(current);
    if (inside != nullptr) {
      if (Wrapped(inside))
        xmlUnlinkNode(inside);
      else
        current = inside;
      // After an unlink `current` is the same, and the next pass finds the node that followed.
      // Each pass goes one level down or shortens a list, so the loop ends.
      continue;
    }
    // The starting node is unlinked and has no list to be taken from, so it is freed after the
    // loop.
    if (current == node) break;
    // The parent and the next sibling must be read before FreeRecord, after which `current` may no
    // longer be used.
    xmlNodePtr parent = current->parent;
    if (current->type == XML_ATTRIBUTE_NODE) {
      xmlAttrPtr next = reinterpret_cast<xmlAttrPtr>(current)->next;
      parent->properties = next;
      if (next != nullptr) next->prev = nullptr;
    } else {
      parent->children = current->next;
      if (current->next != nullptr)
        current->next->prev = nullptr;
      else
        parent->last = nullptr;
    }
    FreeRecord(arena, current);
    current = parent;
  }
  FreeRecord(arena, node);
}

void RemoveChildren(DomArena& arena, xmlNodePtr parent) {
  xmlNodePtr child = parent->children;
  while (child != nullptr) {
    // Read ahead because xmlUnlinkNode clears the child's sibling links.
    xmlNodePtr next = child->next;
    xmlUnlinkNode(child);
    if (!Wrapped(child)) FreeUnwrapped(arena, child);
    child = next;
  }
}

// Climbs the parent links from `node`, so the cost is its depth. A null `node` gives false.
bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node) {
  for (xmlNodePtr current = node; current != nullptr; current = current->parent)
    if (current == candidate) return true;
  return false;
}

xmlNodePtr NewElementNode(DomArena& arena, xmlDocPtr document, const xmlChar* name, xmlNsPtr ns) {
  xmlNodePtr node = arena.NewNode();
  if (node == nullptr) return nullptr;
  node->type = XML_ELEMENT_NODE;
  node->name = name;
  node->doc = document;
  node->ns = ns;
  return node;
}

xmlNodePtr NewTextNode(DomArena& arena, xmlDocPtr document, std::string_view text) {
  xmlNodePtr node = arena.NewNode();
  if (node == nullptr) return nullptr;
  // Set before SetNodeContent is called, which keeps a short text inside the node only when the
  // type says it is a text.
  node->type = XML_TEXT_NODE;
  // The serialiser escapes the content of nodes named so.
  node->name = xmlStringText;
  node->doc = document;
  if (!SetNodeContent(arena, node, text)) {
    arena.FreeNode(node);
    return nullptr;
  }
  return node;
}

// A null BSTR has length 0 and gives an empty text node. `buffer` is written only when the text is
// too long for the node or not pure ASCII.
xmlNodePtr NewTextNode(DomArena& arena, xmlDocPtr document, BSTR text, std::string* buffer) {
  const size_t length = SysStringLen(text);
  if (length < kInlineTextBytes) {
    // Short ASCII (indentation mostly) goes straight into the node.
    size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80) ++ascii;
    if (ascii == length) {
      // Making the node with an empty text points its content at the room inside the node, which
      // the loop then fills. A line break and a tab, three units, take bytes 0 to 2, with the NUL
      // at 3.
      xmlNodePtr node = NewTextNode(arena, document, std::string_view());
      if (node == nullptr) return nullptr;
      for (size_t i = 0; i < length; ++i) node->content[i] = static_cast<xmlChar>(text[i]);
      node->content[length] = 0;
      return node;
    }
  }
  if (FAILED(BstrToUtf8(text, buffer))) return nullptr;
  return NewTextNode(arena, document, *buffer);
}

xmlAttrPtr NewAttributeNode(DomArena& arena, xmlDocPtr document, const xmlChar* name) {
  xmlAttrPtr attribute = arena.NewAttribute();
  if (attribute == nullptr) return nullptr;
  attribute->type = XML_ATTRIBUTE_NODE;
  attribute->name = name;
  attribute->doc = document;
  return attribute;
}

// Unlike an element's name, the target is copied into the arena, so the caller's text need not
// outlive the call. Each step is tried only if the one before succeeded.
xmlNodePtr NewInstructionNode(DomArena& arena, xmlDocPtr document, std::string_view target,
                              std::string_view data) {
  xmlChar* name = arena.CopyText(target);
  xmlChar* content = name != nullptr ? arena.CopyText(data) : nullptr;
  xmlNodePtr node = content != nullptr ? arena.NewNode() : nullptr;
  if (node == nullptr) return nullptr;
  node->type = XML_PI_NODE;
  node->name = name;
  node->doc = document;
  node->content = content;
  return node;
}

bool SetNodeContent(DomArena& arena, xmlNodePtr node, std::string_view text) {
  // With 8-byte pointers the room is 16 bytes: a text of 15 bytes fits with its NUL, one of 16
  // goes to the arena.
  if (node->type == XML_TEXT_NODE && text.size() < kInlineTextBytes) {
    // A short text is kept in the node itself, in the room of the fields a
    // text node leaves unused, as libxml2's own parser can.
    auto* inside = reinterpret_cast<xmlChar*>(&node->properties);
    // An empty string_view may have a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (!text.empty()) std::memcpy(inside, text.data(), text.size());
    inside[text.size()] = 0;
    node->content = inside;
    return true;
  }
  xmlChar* copy = arena.CopyText(text);
  if (copy == nullptr) return false;
  node->content = copy;
  return true;
}

bool ReplaceByText(DomArena& arena, xmlDocPtr document, xmlNodePtr parent, std::string_view text) {
  xmlNodePtr text_node = nullptr;
  if (!text.empty()) {
    // The new text is made before the old children go, which is what keeps them in place on
    // failure.
    if (!ConsumeAllocation()) return false;
    text_node = NewTextNode(arena, document, text);
    if (text_node == nullptr) return false;
  }
  RemoveChildren(arena, parent);
  if (text_node != nullptr) LinkLastChild(parent, text_node);
  return true;
}

// Names are compared whole, prefix included, so "p:a" is found only as "p:a". Attributes bound to
// a libxml2 namespace are passed over.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name) {
  for (xmlAttrPtr attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (attribute->ns == nullptr &&
        std::strcmp(reinterpret_cast<const char*>(attribute->name), name.c_str()) == 0)
      return attribute;
  }
  return nullptr;
}

// May throw std::bad_alloc, which the caller has to catch, as SaveDocument does.
std::string AttributeValue(xmlAttrPtr attribute) {
  std::string value;
  for (xmlNodePtr child = attribute->children; child != nullptr; child = child->next)
    if (child->content != nullptr) value += reinterpret_cast<const char*>(child->content);
  return value;
}

HRESULT BstrToUtf8(BSTR text, std::string* out) {
  try {
    // Names and most texts are ASCII: copied unit by unit, the rest
    // converted from the first other unit on.
    const size_t length = SysStringLen(text);
    // One byte per unit is exactly enough for ASCII. For "naïve" the loop stops after 2 of 5
    // units, the string is cut back to "na", and the other three units are appended as 4 bytes, 6
    // in all.
    out->resize(length);
    char* bytes = out->data();
    size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80) {
      bytes[ascii] = static_cast<char>(text[ascii]);
      ++ascii;
    }
    if (ascii < length) {
      out->resize(ascii);
      AppendUtf8(text + ascii, length - ascii, out, false);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VariantToUtf8(const VARIANT& value, std::string* out) {
  long long number = 0;
  // The type must match exactly, so a by-reference variant (VT_BYREF set) is refused too. `out` is
  // untouched in that case.
  switch (value.vt) {
    case VT_BSTR:
      return BstrToUtf8(value.bstrVal, out);
    case VT_I2:
      number = value.iVal;
      break;
    case VT_I4:
      number = value.lVal;
      break;
    case VT_UI1:
      number = value.bVal;
      break;
    default:
      return E_INVALIDARG;
  }
  try {
    *out = std::to_string(number);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// On success the caller owns the BSTR; on a failed conversion *out is null.
HRESULT ReturnBstr(const xmlChar* text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = Utf8ToBstr(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnBstr(const std::string& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = Utf8ToBstr(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zr::platform::msxml

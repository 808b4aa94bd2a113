#include "msxml/dom_tree.h"

#include <cstring>
#include <new>

#include "kernel/allocation_control.h"
#include "msxml/utf_text.h"

namespace zr::platform::msxml {

namespace {

bool Wrapped(xmlNodePtr node) { return node->_private != nullptr; }

// The first node inside `node` in document order: its first attribute, else
// its first child.
xmlNodePtr FirstInside(xmlNodePtr node) {
  if (node->type == XML_ELEMENT_NODE && node->properties != nullptr)
    return reinterpret_cast<xmlNodePtr>(node->properties);
  if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) return node->children;
  return nullptr;
}

// The node after `node`'s subtree inside `root`, or null at the end: after
// the last attribute of an element come its children.
xmlNodePtr NextOutside(xmlNodePtr node, xmlNodePtr root) {
  while (node != nullptr && node != root) {
    if (node->next != nullptr) return node->next;
    xmlNodePtr parent = node->parent;
    if (node->type == XML_ATTRIBUTE_NODE && parent != nullptr && parent->children != nullptr)
      return parent->children;
    node = parent;
  }
  return nullptr;
}

}  // namespace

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
  xmlAttrPtr last = element->properties;
  while (last->next != nullptr) last = last->next;
  last->next = attribute;
  attribute->prev = last;
}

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

void FreeUnwrapped(xmlNodePtr node) {
  // Hand the wrapped descendants over to their wrappers first.
  xmlNodePtr current = FirstInside(node);
  while (current != nullptr) {
    if (Wrapped(current)) {
      xmlNodePtr next = NextOutside(current, node);
      xmlUnlinkNode(current);
      current = next;
    } else {
      xmlNodePtr inside = FirstInside(current);
      current = inside != nullptr ? inside : NextOutside(current, node);
    }
  }
  if (node->type == XML_ATTRIBUTE_NODE)
    xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
  else
    xmlFreeNode(node);
}

void RemoveChildren(xmlNodePtr parent) {
  xmlNodePtr child = parent->children;
  while (child != nullptr) {
    xmlNodePtr next = child->next;
    xmlUnlinkNode(child);
    if (!Wrapped(child)) FreeUnwrapped(child);
    child = next;
  }
}

bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node) {
  for (xmlNodePtr current = node; current != nullptr; current = current->parent)
    if (current == candidate) return true;
  return false;
}

bool ReplaceByText(xmlDocPtr document, xmlNodePtr parent, const std::string& text) {
  xmlNodePtr text_node = nullptr;
  if (!text.empty()) {
    if (text.size() > static_cast<size_t>(INT32_MAX) || !ConsumeAllocation()) return false;
    text_node = xmlNewDocTextLen(document, reinterpret_cast<const xmlChar*>(text.data()),
                                 static_cast<int>(text.size()));
    if (text_node == nullptr) return false;
  }
  RemoveChildren(parent);
  if (text_node != nullptr) LinkLastChild(parent, text_node);
  return true;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name) {
  for (xmlAttrPtr attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (attribute->ns == nullptr &&
        std::strcmp(reinterpret_cast<const char*>(attribute->name), name.c_str()) == 0)
      return attribute;
  }
  return nullptr;
}

std::string AttributeValue(xmlAttrPtr attribute) {
  std::string value;
  for (xmlNodePtr child = attribute->children; child != nullptr; child = child->next)
    if (child->content != nullptr) value += reinterpret_cast<const char*>(child->content);
  return value;
}

HRESULT BstrToUtf8(BSTR text, std::string* out) {
  try {
    out->clear();
    AppendUtf8(text, SysStringLen(text), out, false);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VariantToUtf8(const VARIANT& value, std::string* out) {
  long long number = 0;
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

// Operations on libxml2's tree for the DOM document: making nodes in the
// document's arena (see dom_arena.h), linking without the text merging of
// libxml2's own functions, and freeing that spares nodes a COM wrapper still
// refers to (a wrapped node is recognised by its _private field, which
// points at the wrapper).
#ifndef ZR_PLATFORM_MSXML_DOM_TREE_H_
#define ZR_PLATFORM_MSXML_DOM_TREE_H_

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "com.h"
#include "msxml/dom_arena.h"

namespace zr::platform::msxml {

// New free-standing nodes of `document`, made in `arena`; null when memory
// runs out. An element is named `name` (kept literally) in `ns`, which may
// be null; an attribute has no value yet. REQUIRES: `name` lives as long as
// the arena (it is shared, not copied).
xmlNodePtr NewElementNode(DomArena& arena, xmlDocPtr document, const xmlChar* name, xmlNsPtr ns);
xmlNodePtr NewTextNode(DomArena& arena, xmlDocPtr document, std::string_view text);
// As NewTextNode for the UTF-8 form of `text`; `buffer` is room the
// conversion may use. Null when memory runs out.
xmlNodePtr NewTextNode(DomArena& arena, xmlDocPtr document, BSTR text, std::string* buffer);
xmlAttrPtr NewAttributeNode(DomArena& arena, xmlDocPtr document, const xmlChar* name);
xmlNodePtr NewInstructionNode(DomArena& arena, xmlDocPtr document, std::string_view target,
                              std::string_view data);
// Replaces the content of a text or processing instruction. False, with
// the node unchanged, when memory runs out.
bool SetNodeContent(DomArena& arena, xmlNodePtr node, std::string_view text);

// Links the unlinked `child` as the last child of `parent` (an element, an
// attribute or the document itself).
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child);
// Links the unlinked `attribute` as the last attribute of `element`.
void LinkLastAttribute(xmlNodePtr element, xmlAttrPtr attribute);
// Puts the unlinked `attribute` in the place of `old`, which is unlinked.
void ReplaceAttribute(xmlAttrPtr old, xmlAttrPtr attribute);

// Gives the unlinked `node` with its subtree back to `arena`; wrapped
// descendants are unlinked instead and left to their wrappers. REQUIRES:
// `node` itself has no wrapper.
void FreeUnwrapped(DomArena& arena, xmlNodePtr node);
// Takes every child off `parent`; those without a wrapper are freed.
void RemoveChildren(DomArena& arena, xmlNodePtr parent);
// True when `candidate` is `node` or one of its ancestors.
bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node);
// Replaces the children of `parent` by one text node holding `text` (none
// when it is empty). False, with the children untouched, when memory runs
// out.
bool ReplaceByText(DomArena& arena, xmlDocPtr document, xmlNodePtr parent, std::string_view text);

// The attribute of `element` whose literal name is `name`; null.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name);
// The value of an attribute (its text children); "" without any.
std::string AttributeValue(xmlAttrPtr attribute);

// The UTF-8 form of a BSTR (a lone surrogate becomes U+FFFD). S_OK or
// E_OUTOFMEMORY.
HRESULT BstrToUtf8(BSTR text, std::string* out);
// The text an attribute value VARIANT stands for: a VT_BSTR, or an integer
// (VT_I2, VT_I4, VT_UI1) in decimal. E_INVALIDARG for other kinds;
// E_OUTOFMEMORY.
HRESULT VariantToUtf8(const VARIANT& value, std::string* out);
// Hands `text` (UTF-8, may be null for empty) out as a new BSTR.
HRESULT ReturnBstr(const xmlChar* text, BSTR* out);
HRESULT ReturnBstr(const std::string& text, BSTR* out);

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_TREE_H_

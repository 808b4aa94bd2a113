// Operations on libxml2's tree for the DOM document: linking without the
// text merging of libxml2's own functions, and freeing that spares nodes a
// COM wrapper still refers to (a wrapped node is recognised by its _private
// field, which points at the wrapper).
#ifndef ZR_PLATFORM_MSXML_DOM_TREE_H_
#define ZR_PLATFORM_MSXML_DOM_TREE_H_

#include <libxml/tree.h>

#include <string>

#include "com.h"

namespace zr::platform::msxml {

// Links the unlinked `child` as the last child of `parent` (an element, an
// attribute or the document itself).
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child);
// Links the unlinked `attribute` as the last attribute of `element`.
void LinkLastAttribute(xmlNodePtr element, xmlAttrPtr attribute);
// Puts the unlinked `attribute` in the place of `old`, which is unlinked.
void ReplaceAttribute(xmlAttrPtr old, xmlAttrPtr attribute);

// Frees the unlinked `node` with its subtree; wrapped descendants are
// unlinked instead and left to their wrappers. REQUIRES: `node` itself has
// no wrapper.
void FreeUnwrapped(xmlNodePtr node);
// Takes every child off `parent`; those without a wrapper are freed.
void RemoveChildren(xmlNodePtr parent);
// True when `candidate` is `node` or one of its ancestors.
bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node);
// Replaces the children of `parent` by one text node holding `text` (none
// when it is empty). False, with the children untouched, when memory runs
// out.
bool ReplaceByText(xmlDocPtr document, xmlNodePtr parent, const std::string& text);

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

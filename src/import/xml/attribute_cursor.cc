// The attribute cursor and the handlers' attribute reading on top of it.
#include "import/xml/attribute_cursor.h"

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr WCHAR kXmlns[] = WTEXT("xmlns");
constexpr int kXmlnsLength = 5;

}  // namespace

bool GetAttributeName(ISAXAttributes* list, int index, SaxAttributeName* name) {
  return SUCCEEDED(list->getName(index, &name->uri, &name->uriLength, &name->local,
                                 &name->localLength, &name->qname, &name->qnameLength));
}

bool IsNamespaceDeclarationName(const WCHAR* qname, int qname_length) {
  if (qname == nullptr || qname_length < kXmlnsLength) return false;
  for (int i = 0; i < kXmlnsLength; ++i) {
    if (qname[i] != kXmlns[i]) return false;
  }
  // The name must be exactly "xmlns" or have something after the colon: "xmlns:w" passes, while
  // "xmlns:" and "xmlnsw" do not.
  return qname_length == kXmlnsLength ||
         (qname_length > kXmlnsLength + 1 && qname[5] == WTEXT(':'));
}

void AttributeCursor::Begin(ElementContext& context, ISAXAttributes* list,
                            NamespaceIdCache* namespace_ids) {
  m_namespaceIds = namespace_ids;
  elementNamespaceId = context.namespaceId;
  // Reset copies elementNamespaceId, so that must be set first. The list and count are cleared
  // before the early returns so that a failure cannot leave the previous element's attributes in
  // place.
  Reset();
  count = 0;
  attributes = nullptr;
  if (list == nullptr) return;
  int length = 0;
  if (list->getLength(&length) != S_OK || length < 0) return;
  attributes = list;
  count = length;
  // Every namespace declaration is recorded up front, whether or not the
  // element's handler reads its attributes, so that a capture below this
  // element finds all bindings in scope.
  for (int i = 0; i < count; ++i) {
    SaxAttributeName name;
    if (!GetAttributeName(list, i, &name)) continue;
    // Declarations are recognised by an empty local name together with the qualified name; an
    // attribute with a local name is an ordinary one.
    if (name.localLength != 0 || !IsNamespaceDeclarationName(name.qname, name.qnameLength))
      continue;
    const WCHAR* text = nullptr;
    int text_length = 0;
    // An empty value is still recorded, because xmlns="" removes the default namespace for the
    // elements below.
    if (FAILED(list->getValue(i, &text, &text_length)) || text_length < 0) continue;
    WideString& bound = context.declarations[WideString(name.qname, name.qnameLength)];
    bound.assign(text, static_cast<size_t>(text_length));
  }
}

void AttributeCursor::Reset() {
  index = -1;
  attributeId = -2;
  namespaceId = elementNamespaceId;
  value.clear();
}

bool AttributeCursor::ReadNext() {
  attributeId = -2;
  namespaceId = elementNamespaceId;
  value.clear();
  qualifiedName.clear();
  namespaceUri.clear();
  if (attributes == nullptr || count == 0) return false;
  // After the end, index stays equal to count, so further calls keep answering false without
  // moving it.
  if (index >= count) return false;
  ++index;
  if (index >= count) return false;

  SaxAttributeName name;
  if (!GetAttributeName(attributes, index, &name)) return false;
  if (name.uriLength > 0) {
    const auto uri_length = static_cast<size_t>(name.uriLength);
    // An attribute without a URI skips this and keeps the element's namespace id, set above.
    namespaceId = m_namespaceIds != nullptr ? m_namespaceIds->Find(name.uri, uri_length)
                                            : FindNamespaceId(name.uri, uri_length);
    if (namespaceId == -1) namespaceUri.assign(name.uri, uri_length);
  }
  bool fetch_value = false;
  if (name.localLength > 0) {
    attributeId = FindAttributeId(name.local, static_cast<size_t>(name.localLength));
    // The value is fetched only for listed names and declarations; for others, or when getValue
    // fails, it stays empty.
    fetch_value = attributeId >= 0;
  } else if (IsNamespaceDeclarationName(name.qname, name.qnameLength)) {
    attributeId = kAttributeXmlns;
    fetch_value = true;
  }
  if (fetch_value) {
    const WCHAR* text = nullptr;
    int text_length = 0;
    if (SUCCEEDED(attributes->getValue(index, &text, &text_length)) && text_length > 0) {
      value.assign(text, static_cast<size_t>(text_length));
    }
  }
  if (name.qnameLength > 0) qualifiedName.assign(name.qname, static_cast<size_t>(name.qnameLength));
  return true;
}

bool CFImport::NextAttribute() {
  while (m_xmlState.attributes.ReadNext()) {
    // Namespace declarations were recorded when the element started; they
    // and markup-compatibility attributes are never handed out, but the
    // ordinary attributes after them are.
    if (m_xmlState.attributes.attributeId == kAttributeXmlns ||
        m_xmlState.attributes.namespaceId == kNsMarkupCompatibility) {
      continue;
    }
    // Attributes of unlisted namespaces and those without a local name are passed over. An
    // unlisted local name, id -1, in a listed namespace is still handed out.
    if (m_xmlState.attributes.namespaceId == -1) continue;
    if (m_xmlState.attributes.attributeId == -2) continue;
    return true;
  }
  return false;
}

bool CFImport::FindAttribute(AttributeId id) {
  // The search starts after the attribute read last and uses up what it passes, so an attribute
  // that stands earlier is not found without a Reset. Only the id is compared, not the namespace.
  while (NextAttribute()) {
    if (m_xmlState.attributes.attributeId == id) return true;
  }
  return false;
}

bool CFImport::ReadValInt() {
  // When the attribute is missing, integerValue keeps its earlier content, so callers must check
  // the result.
  if (!FindAttribute(kAttributeVal)) return false;
  m_xmlState.attributes.integerValue = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  return true;
}

bool CFImport::ReadValOnOff() {
  // The element's presence alone means on: a missing value and one that ParseOnOff rejects both
  // answer true.
  if (!FindAttribute(kAttributeVal)) return true;
  uint8_t on = 1;
  if (ParseOnOff(m_xmlState.attributes.value.c_str(), &on)) return on != 0;
  return true;
}

ElementId CFImport::GetParentElementId(bool immediate) const {
  // The element itself is at m_xmlState.depth, so the search starts one above it. For a paragraph
  // at depth 5 inside Fallback (4), AlternateContent (3) and a body (2), the answer is the body,
  // or Fallback when `immediate` is set.
  for (int32_t depth = m_xmlState.depth - 1; depth >= 1; --depth) {
    const ElementContext& context = m_xmlState.contexts[static_cast<size_t>(depth)];
    if (immediate) return context.elementId;
    const bool wrapper =
        context.namespaceId == kNsMarkupCompatibility &&
        (context.elementId == kElementAlternateContent || context.elementId == kElementChoice ||
         context.elementId == kElementFallback);
    if (!wrapper) return context.elementId;
  }
  return -1;
}

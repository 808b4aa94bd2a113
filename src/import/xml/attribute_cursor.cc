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

bool IsNamespaceDeclarationName(const WCHAR* qname, int qname_length) {
  if (qname == nullptr || qname_length < kXmlnsLength) return false;
  for (int i = 0; i < kXmlnsLength; ++i) {
    if (qname[i] != kXmlns[i]) return false;
  }
  return qname_length == kXmlnsLength ||
         (qname_length > kXmlnsLength + 1 && qname[5] == WTEXT(':'));
}

void AttributeCursor::Begin(ElementContext& context, ISAXAttributes* list,
                            NamespaceIdCache* namespace_ids) {
  m_namespaceIds = namespace_ids;
  elementNamespaceId = context.namespaceId;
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
    const WCHAR* uri = nullptr;
    const WCHAR* local = nullptr;
    const WCHAR* qname = nullptr;
    int uri_length = 0;
    int local_length = 0;
    int qname_length = 0;
    if (FAILED(list->getName(i, &uri, &uri_length, &local, &local_length, &qname, &qname_length))) {
      continue;
    }
    if (local_length != 0 || !IsNamespaceDeclarationName(qname, qname_length)) continue;
    const WCHAR* text = nullptr;
    int text_length = 0;
    if (FAILED(list->getValue(i, &text, &text_length)) || text_length < 0) continue;
    WideString& bound = context.declarations[WideString(qname, qname_length)];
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
  if (index >= count) return false;
  ++index;
  if (index >= count) return false;

  const WCHAR* uri = nullptr;
  const WCHAR* local = nullptr;
  const WCHAR* qname = nullptr;
  int uri_length = 0;
  int local_length = 0;
  int qname_length = 0;
  if (FAILED(attributes->getName(index, &uri, &uri_length, &local, &local_length, &qname,
                                 &qname_length))) {
    return false;
  }
  if (uri_length > 0) {
    namespaceId = m_namespaceIds != nullptr
                      ? m_namespaceIds->Find(uri, static_cast<size_t>(uri_length))
                      : FindNamespaceId(uri, static_cast<size_t>(uri_length));
    if (namespaceId == -1) namespaceUri.assign(uri, static_cast<size_t>(uri_length));
  }
  bool fetch_value = false;
  if (local_length > 0) {
    attributeId = FindAttributeId(local, static_cast<size_t>(local_length));
    fetch_value = attributeId >= 0;
  } else if (IsNamespaceDeclarationName(qname, qname_length)) {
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
  if (qname_length > 0) qualifiedName.assign(qname, static_cast<size_t>(qname_length));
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
    if (m_xmlState.attributes.namespaceId == -1) continue;
    if (m_xmlState.attributes.attributeId == -2) continue;
    return true;
  }
  return false;
}

bool CFImport::FindAttribute(AttributeId id) {
  while (NextAttribute()) {
    if (m_xmlState.attributes.attributeId == id) return true;
  }
  return false;
}

bool CFImport::ReadValInt() {
  if (!FindAttribute(kAttributeVal)) return false;
  m_xmlState.attributes.integerValue = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  return true;
}

bool CFImport::ReadValOnOff() {
  if (!FindAttribute(kAttributeVal)) return true;
  uint8_t on = 1;
  if (ParseOnOff(m_xmlState.attributes.value.c_str(), &on)) return on != 0;
  return true;
}

ElementId CFImport::GetParentElementId(bool immediate) const {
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

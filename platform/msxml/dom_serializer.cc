#include "msxml/dom_serializer.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/allocation_control.h"
#include "msxml/dom_tree.h"
#include "msxml/libxml_setup.h"

namespace zr::platform::msxml {

namespace {

const xmlChar kXmlPrefix[] = "xml";
const xmlChar kEmpty[] = "";

// Where the serialiser's bytes go, and the first failure of the stream.
struct StreamSink {
  IStream* stream;
  HRESULT failure = S_OK;
};

int WriteToStream(void* context, const char* buffer, int length) {
  auto* sink = static_cast<StreamSink*>(context);
  if (length <= 0) return 0;
  ULONG written = 0;
  const HRESULT result = sink->stream->Write(buffer, static_cast<ULONG>(length), &written);
  if (FAILED(result) || written != static_cast<ULONG>(length)) {
    if (SUCCEEDED(sink->failure)) sink->failure = FAILED(result) ? result : STG_E_MEDIUMFULL;
    return -1;
  }
  return length;
}

bool SamePrefix(const xmlChar* a, const xmlChar* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0;
}

// One namespace binding in scope: a null prefix is the default namespace;
// an empty URI undeclares it. `href`, when not null, is a namespace text
// known to equal `uri` (the one declared, or the last one compared equal):
// the elements of that namespace find it bound without comparing texts.
struct Binding {
  const xmlChar* prefix;
  std::string uri;
  const xmlChar* href = nullptr;
};

class NamespaceFixup {
 public:
  NamespaceFixup() = default;
  NamespaceFixup(const NamespaceFixup&) = delete;
  NamespaceFixup& operator=(const NamespaceFixup&) = delete;
  ~NamespaceFixup() { Undo(); }

  // Declares, on the elements under `root` (itself included), the bindings
  // their namespaces need. False when memory runs out.
  bool Apply(xmlNodePtr root, const NamespaceFacts& facts);
  // Takes every added declaration away again.
  void Undo();

 private:
  // The innermost binding of `prefix`; null when there is none.
  Binding* Lookup(const xmlChar* prefix);
  bool Enter(xmlNodePtr element);
  // True when, `root` being entered, no element below it can need a
  // declaration (see NamespaceFacts).
  bool NothingBelowNeedsDeclaring(xmlNodePtr root, const NamespaceFacts& facts);
  bool Declare(xmlNodePtr element, const xmlChar* uri, const xmlChar* prefix);

  std::vector<Binding> scope_;
  std::vector<size_t> marks_;
  std::vector<xmlNodePtr> declared_;
};

Binding* NamespaceFixup::Lookup(const xmlChar* prefix) {
  for (size_t i = scope_.size(); i > 0; --i)
    if (SamePrefix(scope_[i - 1].prefix, prefix)) return &scope_[i - 1];
  return nullptr;
}

bool NamespaceFixup::Declare(xmlNodePtr element, const xmlChar* uri, const xmlChar* prefix) {
  if (!ConsumeAllocation()) return false;
  if (element->nsDef == nullptr) declared_.push_back(element);
  if (xmlNewNs(element, uri, prefix) == nullptr) return false;
  scope_.push_back(Binding{prefix, reinterpret_cast<const char*>(uri), uri});
  return true;
}

// Opens the scope of `element`: its explicit xmlns attributes, then the
// declaration its own namespace needs.
bool NamespaceFixup::Enter(xmlNodePtr element) {
  marks_.push_back(scope_.size());
  bool declares_own_prefix = false;
  const xmlChar* own_prefix = element->ns != nullptr ? element->ns->prefix : nullptr;
  for (xmlAttrPtr attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (!IsNamespaceDeclaration(attribute->name)) continue;
    const xmlChar* prefix = attribute->name[5] == ':' ? attribute->name + 6 : nullptr;
    scope_.push_back(Binding{prefix, AttributeValue(attribute)});
    if (element->ns != nullptr && SamePrefix(prefix, own_prefix)) declares_own_prefix = true;
  }
  if (element->ns != nullptr) {
    // An explicit declaration of the element's own prefix stands as written.
    if (declares_own_prefix || SamePrefix(own_prefix, kXmlPrefix)) return true;
    Binding* bound = Lookup(own_prefix);
    if (bound != nullptr && bound->href == element->ns->href) return true;
    const char* uri = reinterpret_cast<const char*>(element->ns->href);
    if (bound == nullptr ? *uri != 0 : bound->uri != uri)
      return Declare(element, element->ns->href, own_prefix);
    if (bound != nullptr) bound->href = element->ns->href;
    return true;
  }
  // Without a namespace, an unprefixed name must not fall into a default
  // namespace in scope.
  const Binding* default_binding = Lookup(nullptr);
  if (default_binding != nullptr && !default_binding->uri.empty() &&
      std::strchr(reinterpret_cast<const char*>(element->name), ':') == nullptr)
    return Declare(element, kEmpty, nullptr);
  return true;
}

bool NamespaceFixup::NothingBelowNeedsDeclaring(xmlNodePtr root, const NamespaceFacts& facts) {
  if (facts.elements_without_namespace || facts.declaring_elements > 1 ||
      (facts.declaring_elements == 1 && facts.declaring_element != root))
    return false;
  for (xmlNsPtr ns = facts.namespaces; ns != nullptr; ns = ns->next) {
    if (SamePrefix(ns->prefix, kXmlPrefix)) continue;
    Binding* bound = Lookup(ns->prefix);
    if (bound == nullptr) return false;
    if (bound->href != ns->href && bound->uri != reinterpret_cast<const char*>(ns->href))
      return false;
  }
  return true;
}

bool NamespaceFixup::Apply(xmlNodePtr root, const NamespaceFacts& facts) {
  if (!Enter(root)) return false;
  if (NothingBelowNeedsDeclaring(root, facts)) return true;
  // Depth-first over the elements below, without recursion.
  xmlNodePtr node = root->children;
  if (node == nullptr) return true;
  for (;;) {
    if (node->type == XML_ELEMENT_NODE) {
      if (!Enter(node)) return false;
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
      scope_.resize(marks_.back());
      marks_.pop_back();
    }
    // Leave finished elements until one has a next sibling.
    while (node->next == nullptr) {
      node = node->parent;
      if (node == root) return true;
      scope_.resize(marks_.back());
      marks_.pop_back();
    }
    node = node->next;
  }
}

void NamespaceFixup::Undo() {
  for (xmlNodePtr element : declared_) {
    xmlFreeNsList(element->nsDef);
    element->nsDef = nullptr;
  }
  declared_.clear();
}

}  // namespace

bool IsNamespaceDeclaration(const xmlChar* name) {
  return name[0] == 'x' && std::strncmp(reinterpret_cast<const char*>(name), "xmlns", 5) == 0 &&
         (name[5] == 0 || name[5] == ':');
}

HRESULT SaveDocument(xmlDocPtr document, IStream* stream, const NamespaceFacts& facts) {
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  // A failing stream makes libxml2 report a flush error: it is dropped, and
  // the failure is returned.
  LibxmlErrorScope errors;
  StreamSink sink{stream};
  xmlOutputBufferPtr output = xmlOutputBufferCreateIO(WriteToStream, nullptr, &sink, nullptr);
  if (output == nullptr) return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  try {
    for (xmlNodePtr child = document->children; child != nullptr && SUCCEEDED(result);
         child = child->next) {
      if (child != document->children) xmlOutputBufferWrite(output, 2, "\r\n");
      if (child->type != XML_ELEMENT_NODE) {
        xmlNodeDumpOutput(output, document, child, 0, 0, "UTF-8");
        continue;
      }
      NamespaceFixup fixup;  // its declarations go when it does
      if (fixup.Apply(child, facts))
        xmlNodeDumpOutput(output, document, child, 0, 0, "UTF-8");
      else
        result = E_OUTOFMEMORY;
    }
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  xmlOutputBufferFlush(output);
  if (SUCCEEDED(result) && output->error != 0)
    result = FAILED(sink.failure) ? sink.failure : E_OUTOFMEMORY;
  xmlOutputBufferClose(output);
  if (SUCCEEDED(result) && FAILED(sink.failure)) result = sink.failure;
  return result;
}

}  // namespace zr::platform::msxml

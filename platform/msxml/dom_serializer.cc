#include "msxml/dom_serializer.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/allocation_control.h"
#include "msxml/dom_tree.h"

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
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0;
}

// One namespace binding in scope: a null prefix is the default namespace;
// an empty URI undeclares it.
struct Binding {
  const xmlChar* prefix;
  std::string uri;
};

class NamespaceFixup {
 public:
  NamespaceFixup() = default;
  NamespaceFixup(const NamespaceFixup&) = delete;
  NamespaceFixup& operator=(const NamespaceFixup&) = delete;
  ~NamespaceFixup() { Undo(); }

  // Declares, on the elements under `root` (itself included), the bindings
  // their namespaces need. False when memory runs out.
  bool Apply(xmlNodePtr root);
  // Takes every added declaration away again.
  void Undo();

 private:
  const std::string* Lookup(const xmlChar* prefix) const;
  bool Enter(xmlNodePtr element);
  bool Declare(xmlNodePtr element, const xmlChar* uri, const xmlChar* prefix);

  std::vector<Binding> scope_;
  std::vector<size_t> marks_;
  std::vector<xmlNodePtr> declared_;
  const std::string none_;
};

const std::string* NamespaceFixup::Lookup(const xmlChar* prefix) const {
  for (size_t i = scope_.size(); i > 0; --i)
    if (SamePrefix(scope_[i - 1].prefix, prefix)) return &scope_[i - 1].uri;
  return &none_;
}

bool NamespaceFixup::Declare(xmlNodePtr element, const xmlChar* uri, const xmlChar* prefix) {
  if (!ConsumeAllocation()) return false;
  if (element->nsDef == nullptr) declared_.push_back(element);
  if (xmlNewNs(element, uri, prefix) == nullptr) return false;
  scope_.push_back(Binding{prefix, reinterpret_cast<const char*>(uri)});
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
    const char* name = reinterpret_cast<const char*>(attribute->name);
    const xmlChar* prefix = nullptr;
    if (std::strcmp(name, "xmlns") == 0)
      prefix = nullptr;
    else if (std::strncmp(name, "xmlns:", 6) == 0)
      prefix = attribute->name + 6;
    else
      continue;
    scope_.push_back(Binding{prefix, AttributeValue(attribute)});
    if (element->ns != nullptr && SamePrefix(prefix, own_prefix)) declares_own_prefix = true;
  }
  if (element->ns != nullptr) {
    // An explicit declaration of the element's own prefix stands as written.
    if (declares_own_prefix || SamePrefix(own_prefix, kXmlPrefix)) return true;
    const char* uri = reinterpret_cast<const char*>(element->ns->href);
    if (*Lookup(own_prefix) != uri) return Declare(element, element->ns->href, own_prefix);
    return true;
  }
  // Without a namespace, an unprefixed name must not fall into a default
  // namespace in scope.
  if (std::strchr(reinterpret_cast<const char*>(element->name), ':') == nullptr &&
      !Lookup(nullptr)->empty())
    return Declare(element, kEmpty, nullptr);
  return true;
}

bool NamespaceFixup::Apply(xmlNodePtr root) {
  // Depth-first over the elements, without recursion.
  xmlNodePtr node = root;
  while (node != nullptr) {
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
    while (node != root && node->next == nullptr) {
      node = node->parent;
      scope_.resize(marks_.back());
      marks_.pop_back();
    }
    node = node == root ? nullptr : node->next;
  }
  return true;
}

void NamespaceFixup::Undo() {
  for (xmlNodePtr element : declared_) {
    xmlFreeNsList(element->nsDef);
    element->nsDef = nullptr;
  }
  declared_.clear();
}

}  // namespace

HRESULT SaveDocument(xmlDocPtr document, IStream* stream) {
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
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
      if (fixup.Apply(child))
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

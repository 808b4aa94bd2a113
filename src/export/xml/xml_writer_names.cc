/*
 * Caches the BSTRs for DOM calls, so that a repeated name, URI or indentation costs a lookup
 * instead of an allocation. Qualified names hang in chains: m_first maps a table position to an
 * index in m_entries, and `next` leads on to the same name under another prefix. Namespace URIs
 * are searched linearly, while indentations and scratch texts are indexed by their size. The
 * destructor frees them all, so a borrowed BSTR must not outlive the object.
 */
#include "export/xml/xml_writer_names.h"

#include <new>
#include <string_view>

#include "runtime/text/wide_string.h"

namespace {

// A BSTR copy of `text`; throws std::bad_alloc.
BSTR NewBstr(WideStringView text) {
  // UINT has 32 bits, so the cast below would cut a longer size.
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

// Makes room for one more element of `list`, growing it geometrically.
template <typename T>
void MakeRoomForOne(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(list.empty() ? 16 : list.size() * 2);
}

}  // namespace

XmlWriterNames::~XmlWriterNames() {
  for (const Entry& entry : m_entries) SysFreeString(entry.text);
  for (const NamespaceEntry& entry : m_namespaces) SysFreeString(entry.text);
  // Slots never asked for are still null, which SysFreeString ignores.
  for (BSTR indent : m_indents) SysFreeString(indent);
  for (BSTR scratch : m_scratch) SysFreeString(scratch);
}

bool XmlWriterNames::SamePrefix(const Entry& entry, const WCHAR* prefix) {
  if (prefix == nullptr) return !entry.hasPrefix;
  if (!entry.hasPrefix) return false;
  const size_t length = entry.prefix.size();
  // The terminator of a shorter `prefix` counts as a mismatch, so nothing is read past its end;
  // the test after the loop rejects a longer one.
  for (size_t i = 0; i < length; ++i)
    if (prefix[i] != entry.prefix[i]) return false;
  return prefix[length] == 0;
}

BSTR XmlWriterNames::QualifiedName(size_t slot, const WCHAR* local, const WCHAR* prefix) {
  if (m_first.empty()) m_first.assign(kElementNameCount + kAttributeNameCount, -1);
  // Kept as an index, not a pointer, because growing m_entries moves its elements.
  int32_t last = -1;
  for (int32_t at = m_first[slot]; at != -1; at = m_entries[static_cast<size_t>(at)].next) {
    const Entry& entry = m_entries[static_cast<size_t>(at)];
    if (SamePrefix(entry, prefix)) return entry.text;
    last = at;
  }
  const WideStringView wanted = prefix != nullptr ? prefix : WTEXT("");
  // A new entry at the end of the chain: room is made first, so that
  // nothing can fail once the BSTR is made.
  MakeRoomForOne(m_entries);
  Entry entry;
  entry.prefix = wanted;
  // An empty prefix differs from a null one: it yields `:name` and gets its own entry.
  entry.hasPrefix = prefix != nullptr;
  WideString qualified(entry.prefix);
  if (prefix != nullptr) qualified += WTEXT(':');
  qualified += local;
  entry.text = NewBstr(qualified);
  const auto index = static_cast<int32_t>(m_entries.size());
  m_entries.push_back(std::move(entry));
  if (last == -1)
    m_first[slot] = index;
  else
    m_entries[static_cast<size_t>(last)].next = index;
  return m_entries.back().text;
}

BSTR XmlWriterNames::ElementName(ElementId element, const WCHAR* prefix) {
  return QualifiedName(static_cast<size_t>(element), kElementNames[element], prefix);
}

BSTR XmlWriterNames::AttributeName(AttributeId attribute, const WCHAR* prefix) {
  // Attributes follow the elements in m_first, so attribute 0 has slot kElementNameCount.
  return QualifiedName(kElementNameCount + static_cast<size_t>(attribute),
                       kAttributeNames[attribute], prefix);
}

BSTR XmlWriterNames::Namespace(const WCHAR* uri) {
  if (uri == nullptr || uri[0] == 0) return nullptr;
  const WideStringView wanted = uri;
  for (const NamespaceEntry& entry : m_namespaces)
    if (entry.uri == wanted) return entry.text;
  MakeRoomForOne(m_namespaces);
  NamespaceEntry entry;
  entry.uri = wanted;
  entry.text = NewBstr(wanted);
  m_namespaces.push_back(std::move(entry));
  return m_namespaces.back().text;
}

BSTR XmlWriterNames::Indent(int32_t tabs) {
  const auto slot = static_cast<size_t>(tabs);
  if (slot >= m_indents.size()) m_indents.resize(slot + 1, nullptr);
  if (m_indents[slot] == nullptr) {
    // For 2 TABs this makes three TABs, the first of which then becomes the line feed.
    WideString text(slot + 1, WTEXT('\t'));
    text[0] = WTEXT('\n');
    m_indents[slot] = NewBstr(text);
  }
  return m_indents[slot];
}

BSTR XmlWriterNames::Scratch(size_t length) {
  if (m_scratch.empty()) m_scratch.assign(kMaxScratchLength + 1, nullptr);
  // The 65 slots cover lengths 0 to 64; at() throws std::out_of_range beyond that.
  BSTR& slot = m_scratch.at(length);
  if (slot == nullptr) {
    slot = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (slot == nullptr) throw std::bad_alloc();
  }
  return slot;
}

// XmlWriterNames: the BSTRs one element tree hands its DOM document again
// and again (qualified element and attribute names, namespace URIs and
// indentation texts), each made once, on first use, and freed with the
// tree's root. Lookups compare texts, never only addresses, so callers may
// pass names from anywhere.
#ifndef ZR_EXPORT_XML_XML_WRITER_NAMES_H_
#define ZR_EXPORT_XML_XML_WRITER_NAMES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "com.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

class XmlWriterNames {
 public:
  XmlWriterNames() = default;
  ~XmlWriterNames();
  XmlWriterNames(const XmlWriterNames&) = delete;
  XmlWriterNames& operator=(const XmlWriterNames&) = delete;

  // `prefix:name` (`name` for a null prefix) of the element or attribute of
  // that table position. REQUIRES: the id lies inside its table. Borrowed;
  // throws std::bad_alloc.
  BSTR ElementName(ElementId element, const WCHAR* prefix);
  BSTR AttributeName(AttributeId attribute, const WCHAR* prefix);
  // The URI as a BSTR; null for a null or empty URI. Borrowed; throws
  // std::bad_alloc.
  BSTR Namespace(const WCHAR* uri);
  // A line feed and `tabs` TABs. REQUIRES: 0 <= tabs < 255. Borrowed;
  // throws std::bad_alloc.
  BSTR Indent(int32_t tabs);

  // The longest text Scratch serves.
  static constexpr size_t kMaxScratchLength = 64;
  // A BSTR of exactly `length` units, to fill with a value for one DOM call;
  // the same one serves the next request of that length, so a caller holds
  // at most one at a time. REQUIRES: length <= kMaxScratchLength. Borrowed;
  // throws std::bad_alloc.
  BSTR Scratch(size_t length);

 private:
  // One qualified name: the prefix it was made with and the next entry of
  // the same table position (-1 ends the chain).
  struct Entry {
    WideString prefix;
    bool hasPrefix = false;
    BSTR text = nullptr;
    int32_t next = -1;
  };
  struct NamespaceEntry {
    WideString uri;
    BSTR text = nullptr;
  };

  // True when `entry` was made for `prefix` (null for none).
  static bool SamePrefix(const Entry& entry, const WCHAR* prefix);
  // The qualified name of `local` at `slot` of the chains.
  BSTR QualifiedName(size_t slot, const WCHAR* local, const WCHAR* prefix);

  std::vector<int32_t> m_first;  // per table position: its first entry, -1 none
  std::vector<Entry> m_entries;
  std::vector<NamespaceEntry> m_namespaces;
  std::vector<BSTR> m_indents;  // by TAB count; null until made
  std::vector<BSTR> m_scratch;  // by length; null until made
};

#endif  // ZR_EXPORT_XML_XML_WRITER_NAMES_H_

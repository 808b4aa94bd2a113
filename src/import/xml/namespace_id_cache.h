// NamespaceIdCache: the namespace lookups of the SAX dispatch, with the last
// few namespaces found kept in front of the table search. A part uses a
// handful of namespaces over and over, and their names share long prefixes
// that make each binary-search step compare most of the name.
#ifndef ZR_IMPORT_XML_NAMESPACE_ID_CACHE_H_
#define ZR_IMPORT_XML_NAMESPACE_ID_CACHE_H_

#include <array>
#include <cstddef>
#include <string>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class NamespaceIdCache {
 public:
  NamespaceIdCache() = default;
  NamespaceIdCache(const NamespaceIdCache&) = delete;
  NamespaceIdCache& operator=(const NamespaceIdCache&) = delete;

  // The id of the namespace name of `length` units at `name` (not
  // terminated), as FindNamespaceId answers it: -1 when it is unlisted.
  // Names are compared by content, so the caller's buffer may change or go
  // between calls. Throws std::bad_alloc (an unlisted name is remembered).
  NamespaceId Find(const WCHAR* name, size_t length);

 private:
  // A listed namespace: its name in the namespace table, so that nothing
  // is copied and nothing goes stale.
  struct Entry {
    const WCHAR* name = nullptr;
    size_t length = 0;
    NamespaceId id = -1;
  };
  static constexpr size_t kEntries = 8;

  // Most recently found first; empty entries have no name.
  std::array<Entry, kEntries> m_entries{};
  // The last unlisted name asked for, whose answer is -1.
  WideString m_unlisted;
  bool m_hasUnlisted = false;
};

#endif  // ZR_IMPORT_XML_NAMESPACE_ID_CACHE_H_

/*
 * Answers namespace lookups from a short list of recent finds, then from the one remembered
 * unlisted name, and only then from the table search, whose result is kept for the next call.
 */
#include "import/xml/namespace_id_cache.h"

#include <cstring>

namespace {

bool SameUnits(const WCHAR* a, const WCHAR* b, size_t length) {
  return length == 0 || std::memcmp(a, b, length * sizeof(WCHAR)) == 0;
}

}  // namespace

NamespaceId NamespaceIdCache::Find(const WCHAR* name, size_t length) {
  if (name == nullptr) return FindNamespaceId(name, length);
  for (size_t i = 0; i < kEntries; ++i) {
    const Entry entry = m_entries[i];
    if (entry.name == nullptr) break;
    if (entry.length != length || !SameUnits(entry.name, name, length)) continue;
    // Move the entry to the front, so that the namespace in use stays first.
    for (size_t j = i; j > 0; --j) m_entries[j] = m_entries[j - 1];
    m_entries[0] = entry;
    return entry.id;
  }
  if (m_hasUnlisted && m_unlisted.size() == length && SameUnits(m_unlisted.data(), name, length)) {
    return -1;
  }
  const NamespaceId id = FindNamespaceId(name, length);
  if (id < 0) {
    // The flag is down during the copy, so an assign that throws cannot leave a doubtful name
    // answering -1.
    m_hasUnlisted = false;
    m_unlisted.assign(name, length);
    m_hasUnlisted = true;
    return id;
  }
  // Shifting everything back by one drops the least recently found entry once all eight are in
  // use.
  for (size_t j = kEntries - 1; j > 0; --j) m_entries[j] = m_entries[j - 1];
  m_entries[0] = Entry{kNamespaceTable[static_cast<size_t>(id)].name, length, id};
  return id;
}

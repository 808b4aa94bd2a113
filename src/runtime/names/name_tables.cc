// Lookups of names delivered by the XML parser and the package directory in
// the WordprocessingML name tables.
#include "runtime/names/name_tables.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/names/name_search.h"
#include "runtime/text/wide_string.h"

namespace {

// A hash index over a sorted name table, built on first use: each name
// leads to the position that the binary search answers for it, so a lookup
// gives the same answer with one hash and usually one comparison instead of
// a dozen. The element and attribute names of every XML event go through
// it. kSlots is a power of two, at least twice the table's size.
template <size_t kSlots>
class NameIndex {
 public:
  explicit NameIndex(std::span<const WCHAR* const> names) : m_names(names) {
    static_assert((kSlots & (kSlots - 1)) == 0);
    m_slots.fill(kEmpty);
    for (const WCHAR* name : names) {
      const size_t length = std::char_traits<WCHAR>::length(name);
      const int32_t found = FindNameCounted(name, length, names);
      // A name the search does not find (the table out of order there)
      // stays unfound; a repeated name leads to the one position found.
      if (found < 0) continue;
      size_t i = Hash(name, length) & kMask;
      while (m_slots[i] != kEmpty && m_slots[i] != found) i = (i + 1) & kMask;
      m_slots[i] = static_cast<uint16_t>(found);
    }
  }

  // The position of the `length` units at `key` (not terminated); -1 when
  // unlisted or null.
  int32_t Find(const WCHAR* key, size_t length) const {
    if (key == nullptr) return -1;
    for (size_t i = Hash(key, length) & kMask;; i = (i + 1) & kMask) {
      const uint16_t slot = m_slots[i];
      if (slot == kEmpty) return -1;
      if (Matches(m_names[slot], key, length)) return slot;
    }
  }

 private:
  static constexpr uint16_t kEmpty = 0xFFFF;
  static constexpr size_t kMask = kSlots - 1;

  static size_t Hash(const WCHAR* units, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
      hash = (hash ^ static_cast<uint16_t>(units[i])) * 16777619u;
    }
    return hash ^ (hash >> 15);
  }

  // True when the NUL-terminated `entry` is exactly the `length` units at
  // `key`; reads neither past its end.
  static bool Matches(const WCHAR* entry, const WCHAR* key, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (entry[i] == 0 || entry[i] != key[i]) return false;
    }
    return entry[length] == 0;
  }

  std::span<const WCHAR* const> m_names;
  std::array<uint16_t, kSlots> m_slots;
};

// The index sizes: the powers of two at least twice the tables' sizes.
constexpr size_t kElementSlots = std::bit_ceil(kElementNameCount * 2);
constexpr size_t kAttributeSlots = std::bit_ceil(kAttributeNameCount * 2);

}  // namespace

ElementId FindElementId(const WCHAR* name, size_t length) {
  static const NameIndex<kElementSlots> index(kElementNames);
  return index.Find(name, length);
}

AttributeId FindAttributeId(const WCHAR* name, size_t length) {
  static const NameIndex<kAttributeSlots> index(kAttributeNames);
  return index.Find(name, length);
}

NamespaceId FindNamespaceId(const WCHAR* name, size_t length) {
  return FindNameCountedStrided(name, length, kNamespaceTable);
}

ContentTypeId FindContentTypeId(const WCHAR* content_type) {
  return FindName(content_type, std::span(kContentTypeNames).first<kContentTypeCount>());
}

RelationshipTypeId FindRelationshipTypeId(const WCHAR* uri, size_t length) {
  if (uri == nullptr || length <= kRelationshipTypeBaseLength) return -1;
  const WideStringView base(kRelationshipTypeBase, kRelationshipTypeBaseLength);
  if (WideStringView(uri, kRelationshipTypeBaseLength) != base) return -1;
  return FindNameCounted(uri + kRelationshipTypeBaseLength, length - kRelationshipTypeBaseLength,
                         kRelationshipTypeNames);
}

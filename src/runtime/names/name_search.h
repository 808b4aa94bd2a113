// The FindName family: binary searches for a UTF-16 key in a constant table
// sorted in code-unit order (unsigned 16-bit units; a string that is a prefix
// of another sorts first). Every member answers the position found, or -1.
// No member allocates, copies the key or reads an entry of an empty table.
//
// A table is a contiguous range of records (a C array, std::array or
// std::span); a projection gives each record's NUL-terminated name. Tables of
// plain names use the name pointers themselves as records.
#ifndef ZR_RUNTIME_NAMES_NAME_SEARCH_H_
#define ZR_RUNTIME_NAMES_NAME_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>

#include "win32.h"

// A search key: a NUL-terminated string, or `length` units that need not be
// terminated (as the XML parser delivers names), optionally compared with
// the ASCII letters A to Z folded to a to z on both sides.
class NameKey {
 public:
  static constexpr NameKey Terminated(const WCHAR* units) {
    return NameKey(units, 0, false, false);
  }
  static constexpr NameKey Counted(const WCHAR* units, size_t length) {
    return NameKey(units, length, true, false);
  }
  static constexpr NameKey TerminatedNoCase(const WCHAR* units) {
    return NameKey(units, 0, false, true);
  }

  constexpr bool IsNull() const { return m_units == nullptr; }

  // Negative, zero or positive as the key sorts before, equal to or after the
  // NUL-terminated `entry`. A counted key's end counts as a 0 unit, so a key
  // that matches the first units of a longer entry sorts before it. Reads
  // neither string past its end. REQUIRES: key and entry are not null.
  constexpr int CompareWith(const WCHAR* entry) const {
    if (m_counted) {
      for (size_t i = 0; i < m_length; ++i) {
        const uint16_t e = Unit(entry[i]);
        if (e == 0) return 1;  // the entry ended first
        const uint16_t k = Unit(m_units[i]);
        if (k != e) return k < e ? -1 : 1;
      }
      return entry[m_length] == 0 ? 0 : -1;
    }
    for (size_t i = 0;; ++i) {
      const uint16_t k = Unit(m_units[i]);
      const uint16_t e = Unit(entry[i]);
      if (k != e) return k < e ? -1 : 1;
      if (k == 0) return 0;
    }
  }

 private:
  constexpr NameKey(const WCHAR* units, size_t length, bool counted, bool fold_case)
      : m_units(units), m_length(length), m_counted(counted), m_foldCase(fold_case) {}

  constexpr uint16_t Unit(WCHAR unit) const {
    uint16_t value = static_cast<uint16_t>(unit);
    if (m_foldCase && value >= WTEXT('A') && value <= WTEXT('Z'))
      value = static_cast<uint16_t>(value + 32);
    return value;
  }

  const WCHAR* m_units;
  size_t m_length;
  bool m_counted;
  bool m_foldCase;
};

// Projection of a record to its name: the record's `name` member.
struct RecordName {
  template <typename Record>
  constexpr const WCHAR* operator()(const Record& record) const {
    return record.name;
  }
};

// Projection of a plain name table: the entry is the name.
struct PlainName {
  constexpr const WCHAR* operator()(const WCHAR* name) const { return name; }
};

// True when the records' names are in strictly ascending code-unit order,
// as every member of the family needs; the name tables check it in
// static_asserts. REQUIRES: no name is null.
template <typename Records, typename Projection = PlainName>
requires std::ranges::contiguous_range<const Records&>
constexpr bool IsStrictlySorted(const Records& records, Projection name_of = {}) {
  const auto table = std::span(std::ranges::data(records), std::ranges::size(records));
  for (size_t i = 1; i < table.size(); ++i) {
    if (NameKey::Terminated(name_of(table[i - 1])).CompareWith(name_of(table[i])) >= 0) {
      return false;
    }
  }
  return true;
}

// The one binary search behind every member of the family: lo = -1,
// hi = count; while hi - lo > 1, compare the key with the entry at
// mid = (lo + hi) / 2, answer mid on equality, else move lo (key greater) or
// hi (key smaller) to mid. -1 when nothing matched or the key is null.
template <typename Records, typename Projection>
requires std::ranges::contiguous_range<const Records&>
constexpr int32_t SearchSortedNames(const NameKey& key, const Records& records,
                                    Projection name_of) {
  if (key.IsNull()) return -1;
  const auto table = std::span(std::ranges::data(records), std::ranges::size(records));
  ptrdiff_t lo = -1;
  ptrdiff_t hi = static_cast<ptrdiff_t>(table.size());
  while (hi - lo > 1) {
    const ptrdiff_t mid = (lo + hi) / 2;
    const int order = key.CompareWith(name_of(table[static_cast<size_t>(mid)]));
    if (order == 0) return static_cast<int32_t>(mid);
    if (order > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return -1;
}

// Exact search of a NUL-terminated key in a sorted table of names.
constexpr int32_t FindName(const WCHAR* key, std::span<const WCHAR* const> names) {
  return SearchSortedNames(NameKey::Terminated(key), names, PlainName{});
}

// Exact search of `key_length` units: all of them match and the entry ends
// right after them.
constexpr int32_t FindNameCounted(const WCHAR* key, size_t key_length,
                                  std::span<const WCHAR* const> names) {
  return SearchSortedNames(NameKey::Counted(key, key_length), names, PlainName{});
}

// Exact search of a NUL-terminated key in sorted records, by their names.
template <typename Records, typename Projection = RecordName>
constexpr int32_t FindNameStrided(const WCHAR* key, const Records& records,
                                  Projection name_of = {}) {
  return SearchSortedNames(NameKey::Terminated(key), records, name_of);
}

// Exact search of `key_length` units in sorted records, by their names.
template <typename Records, typename Projection = RecordName>
constexpr int32_t FindNameCountedStrided(const WCHAR* key, size_t key_length,
                                         const Records& records, Projection name_of = {}) {
  return SearchSortedNames(NameKey::Counted(key, key_length), records, name_of);
}

// Exact search in an unsorted table of names through `order`, the positions
// of the names in sorted order. Answers the position in `names`.
// REQUIRES: every entry of `order` is a position in `names`.
constexpr int32_t FindNameIndexed(const WCHAR* key, std::span<const WCHAR* const> names,
                                  std::span<const int32_t> order) {
  const int32_t found =
      SearchSortedNames(NameKey::Terminated(key), order,
                        [names](int32_t position) { return names[static_cast<size_t>(position)]; });
  return found < 0 ? -1 : order[static_cast<size_t>(found)];
}

// Search with the ASCII letters A to Z folded to a to z in both strings; the
// table is sorted in that folded order. Other units compare as they are.
constexpr int32_t FindNameNoCase(const WCHAR* key, std::span<const WCHAR* const> names) {
  return SearchSortedNames(NameKey::TerminatedNoCase(key), names, PlainName{});
}

#endif  // ZR_RUNTIME_NAMES_NAME_SEARCH_H_

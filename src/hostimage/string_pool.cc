/*
 * Keeps two vectors in step: the strings in id order, which are never rearranged, and a sorted
 * index of their positions, which a binary search uses to find duplicates. Writing follows the
 * strings, not the index, so the n-th text written has id n.
 */
#include "hostimage/string_pool.h"

#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

// Compares by unsigned code units; a prefix is smaller.
int Compare(WideStringView a, WideStringView b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<uint16_t>(a[i]);
    const auto y = static_cast<uint16_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

uint32_t StringPool::Intern(WideStringView text) {
  if (text.empty()) return 0;
  // Bounds that are 2 or more apart: probe the middle. The new string goes
  // at the last probe when it was smaller, behind it when larger.
  int64_t lower = -1;
  int64_t upper = static_cast<int64_t>(m_index.size());
  size_t insert_at = 0;
  // The middle is always a valid slot: one string gives bounds -1 and 1, so slot 0 is probed; an
  // empty pool skips the loop and inserts at 0.
  while (upper - lower >= 2) {
    const int64_t middle = (lower + upper) / 2;
    const uint32_t position = m_index[static_cast<size_t>(middle)];
    const int order = Compare(text, m_strings[position]);
    if (order == 0) return position + 1;
    if (order < 0) {
      upper = middle;
      insert_at = static_cast<size_t>(middle);
    } else {
      lower = middle;
      insert_at = static_cast<size_t>(middle) + 1;
    }
  }
  m_strings.emplace_back(text);
  // A string left without an index entry could not be found again and would be missing from the
  // byte total, so a failed insert removes it.
  try {
    m_index.insert(m_index.begin() + static_cast<ptrdiff_t>(insert_at),
                   static_cast<uint32_t>(m_strings.size() - 1));
  } catch (...) {
    m_strings.pop_back();
    throw;
  }
  m_byteTotal += uint64_t{text.size()} * 2 + 2;
  return static_cast<uint32_t>(m_strings.size());
}

uint32_t StringPool::InternChars(const WCHAR* chars, size_t length) {
  if (chars == nullptr || length == 0) return 0;
  return Intern(WideStringView(chars, length));
}

uint8_t* StringPool::WriteNames(uint8_t* destination) const {
  for (const WideString& s : m_strings) {
    for (WCHAR unit : s) {
      PutWchar(destination, unit);
      destination += 2;
    }
    PutWchar(destination, 0);
    destination += 2;
  }
  return destination;
}

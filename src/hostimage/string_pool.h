// StringPool: distinct wide strings with stable ids 1, 2, 3 ... in order of
// first appearance, found through an index sorted by UTF-16 code units. It is
// serialised as a block's NameList and as the document's string list.
#ifndef ZR_HOSTIMAGE_STRING_POOL_H_
#define ZR_HOSTIMAGE_STRING_POOL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32.h"

#include "runtime/text/wide_string.h"

class StringPool {
 public:
  // The id of `text`: 0 for the empty string, the existing id of an equal
  // string, else the id of the newly appended string. Throws std::bad_alloc.
  uint32_t Intern(WideStringView text);
  // 0 for a null pointer or a length of 0, else Intern of that text.
  uint32_t InternChars(const WCHAR* chars, size_t length);
  // Copies every string with its 0 unit, in id order, to `destination`
  // (little-endian units) and returns the address behind the last one.
  // REQUIRES: byte_total() writable bytes at `destination`.
  uint8_t* WriteNames(uint8_t* destination) const;

  // Number of strings (the highest id).
  uint32_t size() const { return static_cast<uint32_t>(m_strings.size()); }
  bool empty() const { return m_strings.empty(); }
  // Sum of length x 2 + 2 over the strings: the serialised size without a count.
  uint64_t byte_total() const { return m_byteTotal; }
  // The string with `id`. REQUIRES: 1 <= id <= size().
  const WideString& at(uint32_t id) const { return m_strings.at(id - 1); }
  // Positions of the strings in code-unit order (for tests and dumps).
  const std::vector<uint32_t>& sorted_index() const { return m_index; }

 private:
  std::vector<WideString> m_strings;
  std::vector<uint32_t> m_index;
  uint64_t m_byteTotal = 0;
};

#endif  // ZR_HOSTIMAGE_STRING_POOL_H_

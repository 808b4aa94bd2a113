#include "runtime/text/caller_string.h"

#include <cstddef>
#include <cstring>

#include "runtime/memory/filter_heap.h"

namespace {

// The unit in which SafeWideStringLength checks readability.
constexpr uintptr_t kPageBytes = 4096;

}  // namespace

int32_t SafeWideStringLength(const WCHAR* text) {
  if (text == nullptr) return -1;
  auto address = reinterpret_cast<uintptr_t>(text);
  int32_t length = 0;
  for (;;) {
    // The whole units up to the end of this page; a unit that straddles the
    // page end is checked on both pages.
    const uintptr_t room = kPageBytes - (address & (kPageBytes - 1));
    const size_t units = room >= 2 ? room / 2 : 1;
    if (IsBadReadBlock(reinterpret_cast<const void*>(address), units * 2)) return -1;
    for (size_t i = 0; i < units; ++i) {
      WCHAR unit;
      std::memcpy(&unit, reinterpret_cast<const void*>(address + 2 * i), sizeof unit);
      if (unit == 0) return length;
      if (length == INT32_MAX) return -1;
      ++length;
    }
    address += units * 2;
  }
}

// The task allocator: memory that one party allocates and another frees, such
// as the name that IStream::Stat hands out.
#include <cstdlib>

#include "com.h"
#include "kernel/allocation_control.h"

// A block of at least `bytes` bytes (a zero-byte request still gives a unique
// block); null when the allocation fails.
ZR_PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T bytes) {
  if (!zr::platform::ConsumeAllocation(bytes)) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

// Frees a block of CoTaskMemAlloc; null is accepted.
ZR_PLATFORM_API void CoTaskMemFree(LPVOID block) { std::free(block); }

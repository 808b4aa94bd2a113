// The library's allocation operators: every object and container element
// lives on the filter heap, zero-filled. Inside libzrdox.so these stay hidden,
// so the host keeps its own operators.
#include <cstddef>
#include <new>

#include "runtime/memory/filter_heap.h"

namespace {

void* Allocate(std::size_t bytes) {
  return FilterHeapAllocOrThrow(bytes == 0 ? 1 : bytes, HEAP_ZERO_MEMORY);
}

void* AllocateNoThrow(std::size_t bytes) noexcept {
  return FilterHeapAlloc(bytes == 0 ? 1 : bytes, HEAP_ZERO_MEMORY);
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(bytes);
}
void operator delete(void* block) noexcept { FilterHeapFree(block); }
void operator delete[](void* block) noexcept { FilterHeapFree(block); }
void operator delete(void* block, std::size_t) noexcept { FilterHeapFree(block); }
void operator delete[](void* block, std::size_t) noexcept { FilterHeapFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { FilterHeapFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FilterHeapFree(block); }

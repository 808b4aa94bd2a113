/*
 * Keeps one process-wide heap handle, with a flag for whether it was created here, and checks
 * callers' memory by asking VirtualQuery. Setup takes the heap that the runtime query returns and
 * creates a private one only when that is null. Allocation sets up a heap on first use, while
 * freeing without one does nothing. The read and write checks share one walk over memory regions
 * and differ only in their protection mask.
 */
#include "runtime/memory/filter_heap.h"

#include <new>

namespace {

// The exception of a failed allocation, with the message hosts know it by.
class FilterBadAlloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

HANDLE g_filter_heap = nullptr;
// True only for a heap from HeapCreate; it keeps FilterHeapDestroy from destroying a heap that was
// merely borrowed.
bool g_heap_owned = false;

HANDLE DefaultRuntimeHeap() { return GetProcessHeap(); }
RuntimeHeapQuery g_runtime_heap_query = DefaultRuntimeHeap;

constexpr DWORD kReadMask = PAGE_NOACCESS | PAGE_EXECUTE | PAGE_GUARD;
// A block that fails the read check fails this one too; the read-only protections are added on
// top.
constexpr DWORD kWriteMask = kReadMask | PAGE_READONLY | PAGE_EXECUTE_READ;

// Walks the regions from `pointer` on until `length` bytes are covered; bad
// as soon as one region is not committed or its protection has a bit of
// `mask`.
bool IsBadBlock(const void* pointer, SIZE_T length, DWORD mask) {
  if (length == 0) return false;
  if (pointer == nullptr) return true;
  auto p = reinterpret_cast<uintptr_t>(pointer);
  SIZE_T remaining = length;
  for (;;) {
    // Zeroed first, so a query that fills in nothing leaves State different from MEM_COMMIT and
    // the block counts as bad.
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(reinterpret_cast<const void*>(p), &info, sizeof info);
    if (info.State != MEM_COMMIT || (info.Protect & mask) != 0) return true;
    uintptr_t region_end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (region_end <= p) return true;  // a region that does not hold p: refuse
    // With p at 0x1F00, a region ending at 0x2000 and 0x300 bytes remaining, 0x100 are covered
    // here and the walk goes on at 0x2000 for the other 0x200.
    SIZE_T available = region_end - p;
    if (available >= remaining) return false;
    remaining -= available;
    p = region_end;
  }
}

}  // namespace

void SetRuntimeHeapQuery(RuntimeHeapQuery query) {
  // Takes effect at the next setup; a heap that is already set stays in use until
  // FilterHeapDestroy.
  g_runtime_heap_query = query != nullptr ? query : DefaultRuntimeHeap;
}

bool FilterHeapInit(SIZE_T initial_size) {
  if (g_filter_heap != nullptr) return true;
  HANDLE runtime_heap = g_runtime_heap_query();
  if (runtime_heap != nullptr) {
    g_filter_heap = runtime_heap;
    g_heap_owned = false;
  } else {
    HANDLE own = HeapCreate(0, initial_size, 0);
    if (own != nullptr) {
      g_filter_heap = own;
      g_heap_owned = true;
    }
  }
  return g_filter_heap != nullptr;
}

void FilterHeapDestroy() {
  if (g_filter_heap != nullptr && g_heap_owned) HeapDestroy(g_filter_heap);
  g_heap_owned = false;
  g_filter_heap = nullptr;
}

bool FilterHeapAvailable() { return g_filter_heap != nullptr; }

void* FilterHeapAlloc(SIZE_T bytes, DWORD heap_flags) {
  if (g_filter_heap == nullptr && !FilterHeapInit(1)) return nullptr;
  return HeapAlloc(g_filter_heap, heap_flags, bytes);
}

void* FilterHeapAllocOrThrow(SIZE_T bytes, DWORD heap_flags) {
  void* block = FilterHeapAlloc(bytes, heap_flags);
  if (block == nullptr) throw FilterBadAlloc();
  return block;
}

void FilterHeapFree(void* block) {
  if (block != nullptr && g_filter_heap != nullptr) HeapFree(g_filter_heap, 0, block);
}

bool IsBadReadBlock(const void* pointer, SIZE_T length) {
  return IsBadBlock(pointer, length, kReadMask);
}

bool IsBadWriteBlock(const void* pointer, SIZE_T length) {
  return IsBadBlock(pointer, length, kWriteMask);
}

SIZE_T GetReadableExtent(const void* pointer) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(pointer, &info, sizeof info);
  if (info.State != MEM_COMMIT || (info.Protect & kReadMask) != 0) return 0;
  auto p = reinterpret_cast<uintptr_t>(pointer);
  uintptr_t region_end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  // Stops at the end of the first region even if the next one is readable too, unlike the walk in
  // IsBadBlock.
  return region_end > p ? region_end - p : 0;
}

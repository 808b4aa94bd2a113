// Heaps: the process heap (straight over malloc, calloc and free, since every
// `new` of the library lands here) and private heaps that remember their
// blocks so that HeapDestroy frees them all. Nothing here needs a constructor
// at load time: the library's operator new may call in from the first static
// constructor on.
#include <cstdlib>
#include <mutex>
#include <new>

#include "kernel/allocation_control.h"
#include "kernel/pointer_map.h"
#include "win32.h"

namespace {

// The process heap's handle is the address of this tag; it owns nothing.
constinit char g_process_heap_tag = 0;

HANDLE ProcessHeapHandle() { return &g_process_heap_tag; }

// A private heap: its live blocks with their sizes, and for a fixed-size
// heap (maximum > 0) the limit on the bytes in use.
struct PrivateHeap {
  PrivateHeap* next;
  zr::platform::PointerMap blocks;  // block -> its size
  SIZE_T maximum;                   // 0: growable
  SIZE_T in_use;
};

// Every private heap, guarded by one mutex (private heaps are rare and small).
constinit std::mutex g_heaps_mutex;
constinit PrivateHeap* g_heaps = nullptr;

// The live private heap behind `handle`, or null. REQUIRES: g_heaps_mutex.
PrivateHeap* FindHeap(HANDLE handle) {
  for (PrivateHeap* heap = g_heaps; heap != nullptr; heap = heap->next) {
    if (heap == handle) return heap;
  }
  return nullptr;
}

void* RawAllocate(DWORD flags, SIZE_T bytes) {
  const SIZE_T size = bytes == 0 ? 1 : bytes;
  return (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
}

}  // namespace

ZR_PLATFORM_API HANDLE GetProcessHeap(void) { return ProcessHeapHandle(); }

ZR_PLATFORM_API HANDLE HeapCreate(DWORD /*options*/, SIZE_T initial_size, SIZE_T maximum_size) {
  if (maximum_size != 0 && initial_size > maximum_size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* heap = static_cast<PrivateHeap*>(std::malloc(sizeof(PrivateHeap)));
  if (heap == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  new (heap) PrivateHeap{nullptr, {}, maximum_size, 0};
  std::lock_guard<std::mutex> lock(g_heaps_mutex);
  heap->next = g_heaps;
  g_heaps = heap;
  return heap;
}

ZR_PLATFORM_API BOOL HeapDestroy(HANDLE handle) {
  PrivateHeap* heap = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_heaps_mutex);
    for (PrivateHeap** link = &g_heaps; *link != nullptr; link = &(*link)->next) {
      if (*link == handle) {
        heap = *link;
        *link = heap->next;
        break;
      }
    }
  }
  if (heap == nullptr) {  // the process heap included
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  heap->blocks.ForEach([](void* block, uintptr_t) { std::free(block); });
  heap->blocks.Clear();
  heap->~PrivateHeap();
  std::free(heap);
  return TRUE;
}

ZR_PLATFORM_API LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  if (!zr::platform::ConsumeAllocation(bytes)) return nullptr;
  if (handle == ProcessHeapHandle()) return RawAllocate(flags, bytes);
  std::lock_guard<std::mutex> lock(g_heaps_mutex);
  PrivateHeap* heap = FindHeap(handle);
  if (heap == nullptr) return nullptr;
  if (heap->maximum != 0 && bytes > heap->maximum - heap->in_use) return nullptr;
  void* block = RawAllocate(flags, bytes);
  if (block == nullptr) return nullptr;
  if (!heap->blocks.Insert(block, bytes)) {
    std::free(block);
    return nullptr;
  }
  heap->in_use += bytes;
  return block;
}

ZR_PLATFORM_API BOOL HeapFree(HANDLE handle, DWORD /*flags*/, LPVOID block) {
  if (handle == ProcessHeapHandle()) {
    std::free(block);
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(g_heaps_mutex);
  PrivateHeap* heap = FindHeap(handle);
  if (heap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block == nullptr) return TRUE;
  uintptr_t bytes = 0;
  if (!heap->blocks.Find(block, &bytes)) {  // not a block of this heap
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->blocks.Erase(block);
  heap->in_use -= bytes;
  std::free(block);
  return TRUE;
}

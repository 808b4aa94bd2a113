// The filter heap, on which every object and buffer of the library lives, and
// the checks of memory that callers hand to the library.
#ifndef ZR_RUNTIME_MEMORY_FILTER_HEAP_H_
#define ZR_RUNTIME_MEMORY_FILTER_HEAP_H_

#include <cstddef>

#include "win32.h"

// Sets up the filter heap if none is set: the run-time library's heap when it
// has one, else a private growable heap of `initial_size` (owned). True when
// a heap is set afterwards.
bool FilterHeapInit(SIZE_T initial_size);
// Destroys the heap if the library owns it, then forgets it.
void FilterHeapDestroy();
// True while a filter heap is set.
bool FilterHeapAvailable();
// HeapAlloc on the filter heap (set up on first use); null on failure.
void* FilterHeapAlloc(SIZE_T bytes, DWORD heap_flags);
// As FilterHeapAlloc; throws std::bad_alloc ("bad allocation") on failure.
void* FilterHeapAllocOrThrow(SIZE_T bytes, DWORD heap_flags);
// Frees a block of the filter heap; nothing for null or without a heap.
void FilterHeapFree(void* block);

// The run-time library's heap query. The default answers the process heap;
// tests substitute one that answers null so that the private heap is used.
// Null restores the default.
using RuntimeHeapQuery = HANDLE (*)();
void SetRuntimeHeapQuery(RuntimeHeapQuery query);

// True when the `length` bytes at `pointer` are NOT all committed and
// readable (writable). An empty block is always good, a null pointer with a
// length above 0 always bad. They only ask the memory manager; they never
// touch the bytes.
bool IsBadReadBlock(const void* pointer, SIZE_T length);
bool IsBadWriteBlock(const void* pointer, SIZE_T length);
// Bytes readable from `pointer` to the end of its own region; 0 when that
// region is not committed and readable.
SIZE_T GetReadableExtent(const void* pointer);

#endif  // ZR_RUNTIME_MEMORY_FILTER_HEAP_H_

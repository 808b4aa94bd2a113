// Test controls of the stand-in platform: ways for tests to drive the
// services into states that a real system reaches only rarely. Nothing in the
// converter calls these.
#ifndef ZR_PLATFORM_TESTING_H_
#define ZR_PLATFORM_TESTING_H_

#include "win32.h"

#ifdef _WIN32
#error "the test controls exist only in the stand-in platform"
#endif

// Makes the nth allocation from now fail (n = 1: the next one). Counted are
// HeapAlloc, GlobalAlloc, GlobalReAlloc, LocalAlloc, SysAllocString*,
// SafeArrayCreate*, CoTaskMemAlloc and the growth of a stream's block.
// n = 0 disarms the control.
ZR_PLATFORM_API void ZrTestFailNthAllocation(long n);
// True while an armed failure has not happened yet.
ZR_PLATFORM_API BOOL ZrTestAllocationFailurePending(void);

// Allocation statistics: the bytes requested from HeapAlloc, GlobalAlloc,
// LocalAlloc, the growth of GlobalReAlloc, SafeArrayCreate*, SysAllocString*
// and CoTaskMemAlloc since the last reset (every thread counted). Frees are
// not subtracted, so the figure bounds the peak of memory those services
// hold over that time. The MSXML stand-ins and libxml2 are not counted.
ZR_PLATFORM_API void ZrTestResetAllocationStatistics(void);
ZR_PLATFORM_API SIZE_T ZrTestAllocatedBytes(void);

// Substitutes a region map for the process's real mappings: VirtualQuery
// answers from `regions` (sorted by base address, not overlapping); an
// address outside all of them is a free region. Null (or a count of 0)
// restores the real mappings. The table is copied.
ZR_PLATFORM_API void ZrTestSetRegionMap(const MEMORY_BASIC_INFORMATION* regions, SIZE_T count);

// The next WriteFile writes at most `limit` bytes and reports success with
// the smaller count.
ZR_PLATFORM_API void ZrTestShortNextWrite(DWORD limit);

// Handles of global memory blocks that are currently allocated.
ZR_PLATFORM_API SIZE_T ZrTestLiveGlobalBlocks(void);

#endif  // ZR_PLATFORM_TESTING_H_

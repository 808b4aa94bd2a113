// The allocation counter behind ZrTestFailNthAllocation. Disarmed it costs
// one relaxed load per allocation.
#include "kernel/allocation_control.h"

#include <atomic>

#include "testing.h"

namespace {

// Allocations left until the armed failure (1: the next one fails); 0 while
// disarmed.
constinit std::atomic<long> g_countdown{0};
// Bytes asked for since the last ZrTestResetAllocationStatistics.
constinit std::atomic<SIZE_T> g_allocated_bytes{0};

}  // namespace

namespace zr::platform {

bool ConsumeAllocation(SIZE_T bytes) {
  long left = g_countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (g_countdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
      if (left == 1) return false;
      break;
    }
  }
  if (bytes != 0) g_allocated_bytes.fetch_add(bytes, std::memory_order_relaxed);
  return true;
}

}  // namespace zr::platform

ZR_PLATFORM_API void ZrTestFailNthAllocation(long n) {
  g_countdown.store(n > 0 ? n : 0, std::memory_order_release);
}

ZR_PLATFORM_API BOOL ZrTestAllocationFailurePending(void) {
  return g_countdown.load(std::memory_order_acquire) > 0 ? TRUE : FALSE;
}

ZR_PLATFORM_API void ZrTestResetAllocationStatistics(void) {
  g_allocated_bytes.store(0, std::memory_order_relaxed);
}

ZR_PLATFORM_API SIZE_T ZrTestAllocatedBytes(void) {
  return g_allocated_bytes.load(std::memory_order_relaxed);
}

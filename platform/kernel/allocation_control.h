// The allocation counter behind the test control ZrTestFailNthAllocation:
// every allocating service of the platform asks it before it allocates.
#ifndef ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_
#define ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_

#include "win32.h"

namespace zr::platform {

// Counts one allocation of `bytes` bytes (0 where the service does not size
// its request). False when this allocation must fail (the armed failure has
// come due); true otherwise. Only allocations that go ahead add their bytes
// to the statistics.
__attribute__((visibility("hidden"))) bool ConsumeAllocation(SIZE_T bytes = 0);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_

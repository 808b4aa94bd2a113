// The allocation counter behind the test control ZrTestFailNthAllocation:
// every allocating service of the platform asks it before it allocates.
#ifndef ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_
#define ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_

namespace zr::platform {

// Counts one allocation. False when this allocation must fail (the armed
// failure has come due); true otherwise.
__attribute__((visibility("hidden"))) bool ConsumeAllocation();

}  // namespace zr::platform

#endif  // ZR_PLATFORM_KERNEL_ALLOCATION_CONTROL_H_

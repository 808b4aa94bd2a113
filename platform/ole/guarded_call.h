// The allocating calls of the OLE services: each asks the allocation
// counter first and reports running out of memory as its own code.
#ifndef ZR_PLATFORM_OLE_GUARDED_CALL_H_
#define ZR_PLATFORM_OLE_GUARDED_CALL_H_

#include <new>

#include "kernel/allocation_control.h"
#include "win32.h"

namespace zr::platform {

// Runs `work`, which returns an HRESULT and may allocate; `out_of_memory`
// instead when the allocation counter refuses the call or `work` throws
// std::bad_alloc.
template <typename Work>
HRESULT GuardedCall(HRESULT out_of_memory, Work work) {
  if (!ConsumeAllocation()) return out_of_memory;
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return out_of_memory;
  }
}

}  // namespace zr::platform

#endif  // ZR_PLATFORM_OLE_GUARDED_CALL_H_

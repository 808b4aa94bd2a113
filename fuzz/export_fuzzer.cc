// ZR_Export over host-image bytes in a movable block, the package handed back
// in a new block (freed here). The call must never crash, leak or touch
// memory it was not given.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win32.h"
#include "zrdox/zrdox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, size);
  if (input == nullptr) return 0;
  std::memcpy(GlobalLock(input), data, size);
  GlobalUnlock(input);
  HGLOBAL package = nullptr;
  int32_t package_size = 0;
  if (ZR_Export(input, INVALID_HANDLE_VALUE, &package, nullptr, &package_size) == 0)
    GlobalFree(package);
  GlobalFree(input);
  return 0;
}

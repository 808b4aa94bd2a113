// ZR_Import over package bytes handed as a host hands them: in a movable
// block, with a result slot naming the highest host version. A result image
// is freed; the call must never crash, leak or touch memory it was not given.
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
  uint8_t slot[import_result_slot::kSize] = {};
  slot[import_result_slot::kHostVersion] = kHighestHostVersion & 0xFF;
  slot[import_result_slot::kHostVersion + 1] = kHighestHostVersion >> 8;
  if (ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0) == 0) {
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot + import_result_slot::kResultHandle, sizeof image);
    GlobalFree(image);
  }
  GlobalFree(input);
  return 0;
}

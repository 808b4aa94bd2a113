// ZR_Import over package bytes handed as a host hands them: in a movable
// block, with a result slot naming the highest host version. A result image
// is freed, so that a run leaks nothing of its own.
#ifndef ZR_FUZZ_IMPORT_AS_HOST_H_
#define ZR_FUZZ_IMPORT_AS_HOST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win32.h"
#include "zrdox/zrdox.h"

namespace fuzz_import {

inline void ImportAsHost(const uint8_t* data, size_t size) {
  if (size == 0) return;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, size);
  if (input == nullptr) return;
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
}

}  // namespace fuzz_import

#endif  // ZR_FUZZ_IMPORT_AS_HOST_H_

// ZR_Import over package bytes handed as a host hands them: in a movable
// block, with a result slot naming the highest host version. What the host
// declares beside the package follows from the input's bytes, so that the
// roads of each declaration are fuzzed: no parameter block, or one declaring
// host field support, with or without a list of the fields the host takes
// and HYPERLINK instructions as link records. A result image is freed, so
// that a run leaks nothing of its own.
#ifndef ZR_FUZZ_IMPORT_AS_HOST_H_
#define ZR_FUZZ_IMPORT_AS_HOST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win32.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace fuzz_import {

// What the host declares for one input.
enum class HostDeclaration : uint32_t {
  None = 0,
  FieldSupport = 1,
  FieldList = 2,
  FieldListAndHyperlinks = 3,
};

// The declaration of `data`: from an FNV-1a hash of its bytes, so that one
// input always takes the same road.
inline HostDeclaration DeclarationOf(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return static_cast<HostDeclaration>(hash & 3);
}

// The fields a host takes: NUL-separated names ending with an empty one.
inline std::vector<WCHAR> HostFieldList() {
  static const char kNames[] =
      "PAGE\0NUMPAGES\0DATE\0TIME\0REF\0PAGEREF\0HYPERLINK\0TOC\0IF\0SEQ\0MERGEFIELD\0"
      "FORMTEXT\0FORMCHECKBOX\0FORMDROPDOWN\0";
  std::vector<WCHAR> list;
  for (char c : kNames) list.push_back(static_cast<WCHAR>(c));
  list.push_back(0);
  return list;
}

inline void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void ImportAsHost(const uint8_t* data, size_t size) {
  if (size == 0) return;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, size);
  if (input == nullptr) return;
  std::memcpy(GlobalLock(input), data, size);
  GlobalUnlock(input);
  uint8_t slot[import_result_slot::kSize] = {};
  slot[import_result_slot::kHostVersion] = kHighestHostVersion & 0xFF;
  slot[import_result_slot::kHostVersion + 1] = kHighestHostVersion >> 8;

  const HostDeclaration declaration = DeclarationOf(data, size);
  std::vector<uint8_t> params(filter_params::kSize, 0);
  const std::vector<WCHAR> fields = HostFieldList();
  if (declaration != HostDeclaration::None) {
    params[filter_params::kHostVersion] = kHighestHostVersion & 0xFF;
    params[filter_params::kHostVersion + 1] = kHighestHostVersion >> 8;
    PutU32(params.data() + filter_params::kBackground,
           static_cast<uint32_t>(filter_params::kNoBackground));
    uint32_t flags = FilterFlagFieldList;
    if (declaration == HostDeclaration::FieldListAndHyperlinks) flags |= FilterFlagHyperlinkFields;
    PutU32(params.data() + filter_params::kFlags, flags);
    if (declaration != HostDeclaration::FieldSupport) {
      const WCHAR* list = fields.data();
      std::memcpy(params.data() + filter_params::kFieldList, &list, sizeof list);
    }
  }
  void* params_block = declaration == HostDeclaration::None ? nullptr : params.data();
  if (ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, params_block, 0) == 0) {
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot + import_result_slot::kResultHandle, sizeof image);
    GlobalFree(image);
  }
  GlobalFree(input);
}

}  // namespace fuzz_import

#endif  // ZR_FUZZ_IMPORT_AS_HOST_H_

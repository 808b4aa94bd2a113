// ZR_Import over package bytes handed as a host hands them: in a movable
// block, with a result slot naming the highest host version. What the host
// declares beside the package follows from the input's bytes, so that the
// roads of each declaration are fuzzed: no parameter block, or one declaring
// host field support, with or without a list of the fields the host takes
// and HYPERLINK instructions as link records; beside that, the locations
// that relative links are resolved against, and a host window that measures
// text frames as zrhost's does. A result image is freed, so that a run
// leaks nothing of its own.
#ifndef ZR_FUZZ_IMPORT_AS_HOST_H_
#define ZR_FUZZ_IMPORT_AS_HOST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_system.h"
#include "win32.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace fuzz_import {

// What the host declares for one input: the hash's low two bits.
enum class HostDeclaration : uint32_t {
  None = 0,
  FieldSupport = 1,
  FieldList = 2,
  FieldListAndHyperlinks = 3,
};

// An FNV-1a hash of `data`, from which one input always takes the same road.
inline uint32_t HashOf(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// The locations a host names beside a parameter block (the hash's next two
// bits): none, a drive folder, a web folder, or a file URL with the first
// and third locations too.
struct HostLocations {
  const WCHAR* first = nullptr;
  const WCHAR* document = nullptr;
  const WCHAR* third = nullptr;
};

inline HostLocations LocationsOf(uint32_t hash) {
  static const WCHAR kDrive[] = WTEXT("C:\\docs\\letters\\");
  static const WCHAR kWeb[] = WTEXT("http://example.com/docs/a/b.docx");
  static const WCHAR kFile[] = WTEXT("file:///C:/docs/letters/in.docx");
  static const WCHAR kFirst[] = WTEXT("D:\\archive\\");
  static const WCHAR kThird[] = WTEXT("\\\\server\\share\\docs\\");
  HostLocations locations;
  switch ((hash >> 2) & 3) {
    case 1:
      locations.document = kDrive;
      break;
    case 2:
      locations.document = kWeb;
      break;
    case 3:
      locations.first = kFirst;
      locations.document = kFile;
      locations.third = kThird;
      break;
    default:
      break;
  }
  return locations;
}

// zrhost's host window (the hash's fifth bit), made once for the process;
// null when the input's host has none.
inline HWND HostWindowOf(uint32_t hash) {
  static const HWND window = CreateHostWindow();
  return (hash & 0x10) != 0 ? window : nullptr;
}

inline void PutPointer(uint8_t* at, const void* pointer) {
  std::memcpy(at, &pointer, sizeof pointer);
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

  const uint32_t hash = HashOf(data, size);
  const auto declaration = static_cast<HostDeclaration>(hash & 3);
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
    if (declaration != HostDeclaration::FieldSupport)
      PutPointer(params.data() + filter_params::kFieldList, fields.data());
    const HostLocations locations = LocationsOf(hash);
    PutPointer(params.data() + filter_params::kFirstLocation, locations.first);
    PutPointer(params.data() + filter_params::kDocumentLocation, locations.document);
    PutPointer(params.data() + filter_params::kThirdLocation, locations.third);
    PutPointer(params.data() + filter_params::kHostWindow, HostWindowOf(hash));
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

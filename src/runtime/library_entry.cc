/*
 * Handles process attach and detach, and fills the record in which a host asks for the filter's
 * details. Attach stores the module handle, sets up the heap and then registers the string
 * resources; detach undoes these steps in reverse order. GetFilterInfo uses none of that state: it
 * builds a local record and copies out as much as the caller's size field allows.
 */
#include "runtime/library_entry.h"

#include <cstring>

#include "runtime/memory/filter_heap.h"
#include "runtime/memory/little_endian.h"
#include "runtime/zr_version.h"

namespace {

HINSTANCE g_module = nullptr;
bool g_nt_platform = false;

constexpr WCHAR kFilterIdentifier[] = WTEXT("ZR_DOX ") ZR_VERSION_TEXT;
constexpr ZR_STRING_RESOURCE kStringResources[] = {
    {kFilterIdentifierResource, kFilterIdentifier},
};

}  // namespace

HINSTANCE FilterModule() { return g_module; }
bool IsNtPlatform() { return g_nt_platform; }

BOOL DllAttachInit() { return TRUE; }

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      g_module = module;
      if (!FilterHeapInit(1)) return FALSE;
      OSVERSIONINFOA version{};
      version.dwOSVersionInfoSize = sizeof version;
      // If the query fails, the flag keeps its earlier value, which starts as false.
      if (GetVersionExA(&version)) g_nt_platform = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
      ZrRegisterStringResources(module, kStringResources,
                                sizeof kStringResources / sizeof kStringResources[0]);
      return DllAttachInit();
    }
    case DLL_PROCESS_DETACH:
      // Needs the stored handle, so g_module is cleared last.
      ZrUnregisterStringResources(g_module);
      FilterHeapDestroy();
      g_module = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}

void GetFilterInfo(void* info) {
  constexpr int32_t kFullSize = static_cast<int32_t>(filter_info::kSize);
  constexpr int32_t kSizeFieldSize = 4;
  // Only the size field is probed here, because its value decides how many bytes must be writable.
  if (IsBadReadBlock(info, kSizeFieldSize)) return;
  uint8_t* record = static_cast<uint8_t*>(info);
  int32_t size = GetI32(record + filter_info::kRecordSize);
  if (size >= kFullSize) size = kFullSize;
  // The size is signed, so 0xFFFFFFFF reads as -1 and is refused here instead of being capped to
  // the full size.
  if (size < kSizeFieldSize) return;
  if (IsBadWriteBlock(info, static_cast<SIZE_T>(size))) return;

  uint8_t local[filter_info::kSize] = {};
  // The caller gets back the capped size, not the one it passed in.
  PutI32(local + filter_info::kRecordSize, size);
  PutI32(local + filter_info::kLowestHostVersion, kLowestHostVersion);
  PutI32(local + filter_info::kHighestHostVersion, kHighestHostVersion);
  PutI32(local + filter_info::kInterfaceValue, filter_info::kInterfaceValueOfFilter);
  for (size_t i = 0; i < filter_info::kFixedValueCount; ++i) {
    PutI16(local + filter_info::kFixedValues + 2 * i, filter_info::kFixedValuesOfFilter[i]);
  }
  std::memcpy(record, local, static_cast<size_t>(size));
}

#include "runtime/library_entry.h"

#include <cstring>

#include "runtime/filter_heap.h"
#include "runtime/little_endian.h"
#include "runtime/zr_version.h"

namespace {

HINSTANCE g_module = nullptr;
bool g_nt_platform = false;

constexpr WCHAR kFilterIdentifier[] = u"ZR_DOX " ZR_VERSION_TEXT;
constexpr ZR_STRING_RESOURCE kStringResources[] = {
    {kFilterIdentifierResource, kFilterIdentifier},
};

constexpr int32_t kFilterInfoSize = 56;
constexpr int32_t kLowestHostVersion = 1400;
constexpr int32_t kHighestHostVersion = 1510;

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
      if (GetVersionExA(&version)) g_nt_platform = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
      ZrRegisterStringResources(module, kStringResources,
                                sizeof kStringResources / sizeof kStringResources[0]);
      return DllAttachInit();
    }
    case DLL_PROCESS_DETACH:
      ZrUnregisterStringResources(g_module);
      FilterHeapDestroy();
      g_module = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}

void GetFilterInfo(void* info) {
  if (IsBadReadBlock(info, 4)) return;
  uint8_t* record = static_cast<uint8_t*>(info);
  int32_t size = GetI32(record);
  if (size >= kFilterInfoSize) size = kFilterInfoSize;
  if (size < 4) return;
  if (IsBadWriteBlock(info, static_cast<SIZE_T>(size))) return;

  uint8_t local[kFilterInfoSize] = {};
  PutI32(local + 0, size);
  PutI32(local + 4, kLowestHostVersion);
  PutI32(local + 8, kHighestHostVersion);
  PutI32(local + 12, 1);
  PutI16(local + 16, 4);
  PutI16(local + 18, 0);
  PutI16(local + 20, 31);
  PutI16(local + 22, 33);
  std::memcpy(record, local, static_cast<size_t>(size));
}

// The library's entry: process attach and detach, the filter information the
// host asks for, and the globals they set.
#ifndef ZR_RUNTIME_LIBRARY_ENTRY_H_
#define ZR_RUNTIME_LIBRARY_ENTRY_H_

#include <cstdint>

#include "win32.h"

#define ZR_EXPORT extern "C" __attribute__((visibility("default")))

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// The string resource that names the library: "ZR_DOX" and its version.
constexpr UINT kFilterIdentifierResource = 101;

// Attach (reason 1): keeps the module handle, sets up the filter heap
// (FALSE when there is none, so loading fails), notes whether the platform is
// NT and registers the string resources. Detach (reason 0): destroys an owned
// filter heap and unregisters the resources. Other reasons do nothing.
BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL DllAttachInit();

// The module handle kept on attach; null before.
HINSTANCE FilterModule();
// True when the version query reported the NT platform.
bool IsNtPlatform();

// The size-prefixed record of the host versions accepted and the fixed
// values of the host's filter interface. Writes nothing unless the caller's
// size field is readable, at least 4, and that many bytes (at most 56) are
// writable.
ZR_EXPORT void GetFilterInfo(void* info);

#endif  // ZR_RUNTIME_LIBRARY_ENTRY_H_

// The library's entry: process attach and detach and the globals they set.
// GetFilterInfo, declared in zrdox/zrdox.h, is defined beside them.
#ifndef ZR_RUNTIME_LIBRARY_ENTRY_H_
#define ZR_RUNTIME_LIBRARY_ENTRY_H_

#include <cstdint>

#include "win32.h"
#include "zrdox/zrdox.h"

// The string resource that names the library: "ZR_DOX" and its version.
constexpr UINT kFilterIdentifierResource = 101;

// Attach (reason 1): keeps the module handle, sets up the filter heap
// (FALSE when there is none, so loading fails), notes whether the platform is
// NT and registers the string resources. Detach (reason 0): destroys an owned
// filter heap and unregisters the resources. Other reasons do nothing.
// C linkage: on Windows the loader calls it by that name.
extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL DllAttachInit();

// The module handle kept on attach; null before.
HINSTANCE FilterModule();
// True when the version query reported the NT platform.
bool IsNtPlatform();

#endif  // ZR_RUNTIME_LIBRARY_ENTRY_H_

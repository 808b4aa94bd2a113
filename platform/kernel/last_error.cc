// The calling thread's last-error code.
#include "win32.h"

namespace {

thread_local DWORD g_last_error = ERROR_SUCCESS;

}  // namespace

ZR_PLATFORM_API DWORD GetLastError(void) { return g_last_error; }

ZR_PLATFORM_API void SetLastError(DWORD error) { g_last_error = error; }

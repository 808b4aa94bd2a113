// The version query: the NT platform, version 10.0, build 19041.
#include <cstring>

#include "win32.h"

ZR_PLATFORM_API BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // The caller fills in dwOSVersionInfoSize beforehand. Only the exact size passes, so a longer,
  // extended structure is refused too, and a failed call changes no field.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19041;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

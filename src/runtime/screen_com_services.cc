/*
 * Fills in the screen resolution, pairs COM start with COM stop, and releases interfaces, each by
 * direct calls to the system.
 */
#include "runtime/screen_com_services.h"

#include "gdi.h"
#include "ole.h"
#include "user.h"

void GetScreenDpi(ScreenResolution* resolution) {
  resolution->x = 120;
  resolution->y = 120;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return;
  resolution->x = GetDeviceCaps(screen, LOGPIXELSX);
  resolution->y = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
}

bool ComInitialize() {
  const HRESULT result = CoInitialize(nullptr);
  // S_FALSE counts as success because it too must be balanced by a CoUninitialize call.
  return result == S_OK || result == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }

void ReleaseInterface(IUnknown* held) {
  if (held != nullptr) held->Release();
}

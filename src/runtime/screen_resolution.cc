/*
 * Reads the screen's dots per inch from a temporary device context, with a preset fallback when
 * none is available.
 */
#include "runtime/screen_resolution.h"

#include "gdi.h"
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

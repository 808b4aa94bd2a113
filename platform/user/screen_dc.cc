// The screen device context: handed out by GetDC while the process has a
// screen, which only a test gives it.
#include "gdi/device_context.h"
#include "testing_user_gdi.h"
#include "user.h"

using zr::platform::DeviceKind;

ZR_PLATFORM_API HDC GetDC(HWND window) {
  if (window != nullptr) return nullptr;
  int x = 0;
  int y = 0;
  if (!zr::platform::GetScreenResolution(&x, &y)) return nullptr;
  return zr::platform::NewDeviceContext(DeviceKind::kScreen, nullptr);
}

ZR_PLATFORM_API int ReleaseDC(HWND /*window*/, HDC dc) {
  zr::platform::DeviceContext* context = zr::platform::TakeDeviceContext(dc, DeviceKind::kScreen);
  if (context == nullptr) return 0;
  zr::platform::FreeDeviceContext(context);
  return 1;
}

ZR_PLATFORM_API void ZrTestSetScreenResolution(int x, int y) {
  zr::platform::SetScreenResolution(x, y);
}

ZR_PLATFORM_API SIZE_T ZrTestLiveDeviceContexts(void) { return zr::platform::LiveDeviceContexts(); }

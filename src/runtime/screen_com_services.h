// Thin services over the system that both conversion directions use: the
// screen resolution, COM start and stop around a conversion, and the release
// of a held interface.
#ifndef ZR_RUNTIME_SCREEN_COM_SERVICES_H_
#define ZR_RUNTIME_SCREEN_COM_SERVICES_H_

#include <cstdint>

#include "com.h"

// Dots per inch of the screen, horizontally and vertically.
struct ScreenResolution {
  int32_t x = 120;
  int32_t y = 120;
};

// The screen's LOGPIXELSX and LOGPIXELSY; 120 x 120 when no screen device
// context can be had.
void GetScreenDpi(ScreenResolution* resolution);
inline void GetScreenDpi(int32_t* x, int32_t* y) {
  ScreenResolution resolution;
  GetScreenDpi(&resolution);
  *x = resolution.x;
  *y = resolution.y;
}

// CoInitialize for the calling thread: true for S_OK and S_FALSE (COM was
// already initialised here). Only after true may ComUninitialize follow.
bool ComInitialize();
// CoUninitialize.
void ComUninitialize();

// Release of `held` when it is not null.
void ReleaseInterface(IUnknown* held);

#endif  // ZR_RUNTIME_SCREEN_COM_SERVICES_H_

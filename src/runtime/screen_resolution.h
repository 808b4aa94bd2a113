// The screen's resolution, which both directions use to convert between
// pixels and twips.
#ifndef ZR_RUNTIME_SCREEN_RESOLUTION_H_
#define ZR_RUNTIME_SCREEN_RESOLUTION_H_

#include <cstdint>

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

#endif  // ZR_RUNTIME_SCREEN_RESOLUTION_H_

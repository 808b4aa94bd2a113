/*
 * Checks the resolution query in its struct form, which falls back to 120 by 120 on a 0 by 0
 * setting, and in its two-pointer form, which reports 96 by 144 as set.
 */
#include "runtime/screen_resolution.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "testing_user_gdi.h"

namespace {

TEST(GetScreenDpi, FallsBackTo120WithoutAScreen) {
  ZrTestSetScreenResolution(0, 0);
  ScreenResolution resolution{1, 1};
  GetScreenDpi(&resolution);
  EXPECT_EQ(resolution.x, 120);
  EXPECT_EQ(resolution.y, 120);

  ZrTestSetScreenResolution(96, 144);
  int32_t x = 0;
  int32_t y = 0;
  GetScreenDpi(&x, &y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 144);
  EXPECT_EQ(ZrTestLiveDeviceContexts(), 0u);  // the context was released
  ZrTestSetScreenResolution(0, 0);
}

}  // namespace

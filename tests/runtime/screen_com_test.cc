/*
 * Exercises three runtime helpers through ZrTest hooks: reading the screen resolution,
 * initialising COM per thread, and releasing an interface pointer. The first test sets a
 * resolution and puts back 0, 0 at its end. The COM tests run on threads of their own, because the
 * choice of apartment belongs to the thread and would otherwise carry over into the next test.
 */
#include "runtime/com/com_services.h"
#include "runtime/screen_resolution.h"

#include <gtest/gtest.h>

#include <thread>

#include "ole.h"
#include "testing_user_gdi.h"

namespace {

TEST(GetScreenDpi, FallsBackTo120WithoutAScreen) {
  ZrTestSetScreenResolution(0, 0);
  // 1, 1 differs from both outcomes, so a call that writes nothing fails the checks.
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

TEST(ComInitialize, CountsNestedInitialisationsPerThread) {
  // On a thread of its own, so that the counts start at 0.
  std::thread([] {
    EXPECT_TRUE(ComInitialize());  // S_OK
    EXPECT_TRUE(ComInitialize());  // S_FALSE: already initialised
    EXPECT_EQ(ZrTestComInitializeCount(), 2u);
    ComUninitialize();
    EXPECT_EQ(ZrTestComInitializeCount(), 1u);
    ComUninitialize();
    EXPECT_EQ(ZrTestComInitializeCount(), 0u);
  }).join();
}

TEST(ComInitialize, FalseOnAMultithreadedApartment) {
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // The thread has already chosen the other apartment model, which COM refuses to change.
    EXPECT_FALSE(ComInitialize());
    EXPECT_EQ(ZrTestComInitializeCount(), 1u);  // not counted: nothing to take back
    CoUninitialize();
  }).join();
}

class CountedObject final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // From 2, one release leaves 1 and a repeated one would show as 0.
  ULONG refs = 2;
};

TEST(ReleaseInterface, ReleasesOnceAndAcceptsNull) {
  CountedObject object;
  ReleaseInterface(&object);
  EXPECT_EQ(object.refs, 1u);
  ReleaseInterface(nullptr);
}

}  // namespace

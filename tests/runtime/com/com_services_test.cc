#include "runtime/com/com_services.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <utility>

#include "runtime/com/com_ptr.h"
#include "runtime/com/scoped_bstr.h"
#include "runtime/text/wide_string.h"

#include "ole.h"
#include "testing_user_gdi.h"

namespace {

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
    EXPECT_FALSE(ComInitialize());
    EXPECT_EQ(ZrTestComInitializeCount(), 1u);  // not counted: nothing to take back
    CoUninitialize();
  }).join();
}

// The count starts at 2, so one correct release leaves 1 and a doubled release would show as 0.
// The object never deletes itself and may live on the stack.
class CountedObject final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 2;
};

TEST(ReleaseInterface, ReleasesOnceAndAcceptsNull) {
  CountedObject object;
  ReleaseInterface(&object);
  EXPECT_EQ(object.refs, 1u);
  ReleaseInterface(nullptr);
}

TEST(ComPtr, ReleasesWhatItHoldsOnceOnEveryRoad) {
  CountedObject object;
  {
    ComPtr<IUnknown> held(&object);
    ComPtr<IUnknown> moved(std::move(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(moved.get(), &object);
    ComPtr<IUnknown> assigned;
    assigned = std::move(moved);
    EXPECT_EQ(object.refs, 2u);  // moving hands the reference over
  }
  EXPECT_EQ(object.refs, 1u);

  object.refs = 2;
  ComPtr<IUnknown> slot(&object);
  // The second call finds the slot empty already, so only one reference is released although both
  // forms of Receive run.
  EXPECT_EQ(slot.Receive(), reinterpret_cast<IUnknown**>(slot.ReceiveVoid()));
  EXPECT_EQ(object.refs, 1u);  // receiving releases the old reference first
  EXPECT_FALSE(slot);

  object.refs = 2;
  ComPtr<IUnknown> detached(&object);
  EXPECT_EQ(detached.Detach(), &object);
  detached.Reset();
  EXPECT_EQ(object.refs, 2u);  // the detached reference is the caller's
}

TEST(ScopedBstr, CopiesTheTextWithItsLength) {
  // The explicit length keeps the embedded null. Measured as a C string, the text would end after
  // one character.
  const WideStringView text(WTEXT("a\0b"), 3);
  ScopedBstr copy(text);
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(SysStringLen(copy.get()), 3u);
  EXPECT_EQ(WideStringView(copy.get(), 3), text);
  EXPECT_EQ(ScopedBstr().get(), nullptr);
}

}  // namespace

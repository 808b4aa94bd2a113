// The wait cursor and the host windows of the stand-in user services.
#include <gtest/gtest.h>

#include "user.h"

namespace {

TEST(UserCursorTest, SystemCursorsAndTheThreadState) {
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(wait, arrow);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(1), IDC_WAIT), nullptr);

  // SetCursor returns the cursor it replaces, which lets the test put the earlier one back and
  // check the exchange in one call.
  HCURSOR before = SetCursor(wait);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(before), wait);

  // ShowCursor returns the counter after the change. Working from the first result keeps the test
  // independent of the starting value, and two calls each way restore it.
  const int count = ShowCursor(TRUE);
  EXPECT_EQ(ShowCursor(TRUE), count + 1);
  EXPECT_EQ(ShowCursor(FALSE), count);
  EXPECT_EQ(ShowCursor(FALSE), count - 1);
}

// The sum proves that both arguments arrive: WM_USER + 276 with 4 gives WM_USER + 280. The size
// query instead answers through the structure behind lparam.
LRESULT RecordingProcedure(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETMINMAXINFO) {
    reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{100, 200};
    return 0;
  }
  return static_cast<LRESULT>(message + wparam);
}

TEST(UserWindowTest, WindowsAnswerMessagesUntilDestroyed) {
  HWND window = ZrCreateWindow(RecordingProcedure);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendMessageW(window, WM_USER + 276, 4, 0), LRESULT{WM_USER + 280});
  MINMAXINFO info{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.y, 200);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  // A live window would answer WM_USER + 1, so 0 shows that the procedure no longer runs.
  EXPECT_EQ(SendMessageW(window, WM_USER, 1, 0), 0);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x10)));
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_EQ(ZrCreateWindow(nullptr), nullptr);
}

}  // namespace

// The cursor services: the system cursors as fixed objects, and the
// thread's current cursor and display count.
#include "user.h"

struct ZrCursor {
  WORD id;
};

namespace {

ZrCursor g_arrow{32512};
ZrCursor g_ibeam{32513};
ZrCursor g_wait{32514};

thread_local HCURSOR t_cursor = nullptr;
thread_local int t_display_count = 0;

}  // namespace

ZR_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (module != nullptr) return nullptr;
  switch (reinterpret_cast<ULONG_PTR>(name)) {
    case 32512:
      return &g_arrow;
    case 32513:
      return &g_ibeam;
    case 32514:
      return &g_wait;
    default:
      return nullptr;
  }
}

ZR_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = t_cursor;
  t_cursor = cursor;
  return previous;
}

ZR_PLATFORM_API HCURSOR GetCursor(void) { return t_cursor; }

ZR_PLATFORM_API int ShowCursor(BOOL show) {
  t_display_count += show ? 1 : -1;
  return t_display_count;
}

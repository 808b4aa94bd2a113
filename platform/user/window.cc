// Host windows: a registry of the windows made by ZrCreateWindow, so that
// handles are checked by lookup and never dereferenced, and messages reach
// their window procedure.
#include <mutex>
#include <new>
#include <unordered_map>

#include "user.h"

struct ZrWindow {
  WNDPROC procedure;
};

namespace {

std::mutex g_lock;

std::unordered_map<HWND, WNDPROC>& Windows() {
  // The map is allocated once and never freed, so calls that arrive while static objects are being
  // destroyed still find it.
  static auto* windows = new std::unordered_map<HWND, WNDPROC>();
  return *windows;
}

}  // namespace

ZR_PLATFORM_API HWND ZrCreateWindow(WNDPROC procedure) {
  if (procedure == nullptr) return nullptr;
  auto* window = new (std::nothrow) ZrWindow{procedure};
  if (window == nullptr) return nullptr;
  try {
    std::lock_guard<std::mutex> hold(g_lock);
    Windows().emplace(window, procedure);
  } catch (const std::bad_alloc&) {
    // A failed insertion leaves the window unregistered, so it is deleted here and no handle to it
    // gets out.
    delete window;
    return nullptr;
  }
  return window;
}

ZR_PLATFORM_API BOOL DestroyWindow(HWND window) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The erase decides who owns the window: of two concurrent calls for one handle, one removes
    // the entry and deletes, the other returns FALSE.
    if (Windows().erase(window) == 0) return FALSE;
  }
  delete window;
  return TRUE;
}

ZR_PLATFORM_API BOOL IsWindow(HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  return Windows().count(window) != 0 ? TRUE : FALSE;
}

ZR_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = Windows().find(window);
    if (found == Windows().end()) return 0;
    // The procedure is copied so that the lock is released before the call. A procedure that sends
    // a message or destroys a window takes g_lock again, which std::mutex does not allow its
    // holder.
    procedure = found->second;
  }
  return procedure(window, message, wparam, lparam);
}

ZR_PLATFORM_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageW(window, message, wparam, lparam);
}

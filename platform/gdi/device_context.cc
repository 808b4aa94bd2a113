/*
 * Keeps the live device contexts in a linked list that shares one mutex with the screen
 * resolution. A handle is the address of its context, so a lookup compares addresses and reads
 * nothing through an unknown handle. Creation links a context in at the head; taking it out under
 * the lock leaves the caller its sole holder, who then destroys it without the lock.
 */
#include "gdi/device_context.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "gdi/metafile_recorder.h"

namespace zr::platform {
namespace {

constinit std::mutex g_contexts_mutex;
DeviceContext* g_contexts = nullptr;  // guarded by g_contexts_mutex
size_t g_context_count = 0;           // guarded by g_contexts_mutex

// 0 x 0: no screen.
int g_screen_x = 0;  // guarded by g_contexts_mutex
int g_screen_y = 0;  // guarded by g_contexts_mutex

}  // namespace

DeviceContextLock::DeviceContextLock() { g_contexts_mutex.lock(); }
DeviceContextLock::~DeviceContextLock() { g_contexts_mutex.unlock(); }

bool GetScreenResolution(int* x, int* y) {
  std::lock_guard<std::mutex> lock(g_contexts_mutex);
  if (g_screen_x <= 0 || g_screen_y <= 0) return false;
  *x = g_screen_x;
  *y = g_screen_y;
  return true;
}

void SetScreenResolution(int x, int y) {
  std::lock_guard<std::mutex> lock(g_contexts_mutex);
  const bool screen = x > 0 && y > 0;
  g_screen_x = screen ? x : 0;
  g_screen_y = screen ? y : 0;
}

HDC NewDeviceContext(DeviceKind kind, MetafileRecorder* recorder) {
  void* memory = std::malloc(sizeof(DeviceContext));
  if (memory == nullptr) {
    // Ownership of the recorder passed with the call, so it must be freed on this path too.
    DestroyMetafileRecorder(recorder);
    return nullptr;
  }
  auto* context = new (memory) DeviceContext;
  context->kind = kind;
  context->recorder = recorder;
  std::lock_guard<std::mutex> lock(g_contexts_mutex);
  // The resolution is copied once; a later SetScreenResolution leaves existing contexts unchanged.
  context->dpi_x = g_screen_x;
  context->dpi_y = g_screen_y;
  context->next = g_contexts;
  g_contexts = context;
  ++g_context_count;
  return reinterpret_cast<HDC>(context);
}

// Takes no lock itself: the mutex is not recursive, and the caller already holds it.
DeviceContext* FindDeviceContext(HDC dc) {
  for (DeviceContext* context = g_contexts; context != nullptr; context = context->next) {
    if (reinterpret_cast<HDC>(context) == dc) return context;
  }
  return nullptr;
}

DeviceContext* TakeDeviceContext(HDC dc, DeviceKind kind) {
  std::lock_guard<std::mutex> lock(g_contexts_mutex);
  // `link` is the pointer that leads to the context, so the head needs no special case.
  for (DeviceContext** link = &g_contexts; *link != nullptr; link = &(*link)->next) {
    DeviceContext* context = *link;
    if (reinterpret_cast<HDC>(context) != dc) continue;
    // A context of another kind stays live and linked.
    if (context->kind != kind) return nullptr;
    *link = context->next;
    context->next = nullptr;
    --g_context_count;
    return context;
  }
  return nullptr;
}

void FreeDeviceContext(DeviceContext* context) {
  if (context == nullptr) return;
  DestroyMetafileRecorder(context->recorder);
  context->~DeviceContext();
  std::free(context);
}

size_t LiveDeviceContexts() {
  std::lock_guard<std::mutex> lock(g_contexts_mutex);
  return g_context_count;
}

}  // namespace zr::platform

// Device contexts of the stand-in platform: the screen contexts that GetDC
// hands out and the metafile contexts that record drawing in memory. Handles
// are checked against the list of live contexts before anything is read
// through them. Contexts live on malloc storage, never on the operator new of
// the program that loads the platform.
#ifndef ZR_PLATFORM_GDI_DEVICE_CONTEXT_H_
#define ZR_PLATFORM_GDI_DEVICE_CONTEXT_H_

#include <cstddef>

#include "gdi.h"
#include "user.h"

namespace zr::platform {

class MetafileRecorder;

enum class DeviceKind { kScreen, kMetafile };

struct DeviceContext {
  DeviceKind kind = DeviceKind::kScreen;
  int dpi_x = 0;
  int dpi_y = 0;
  POINT window_origin{0, 0};
  SIZE window_extent{1, 1};
  int stretch_mode = BLACKONWHITE;
  HGDIOBJ font = nullptr;                // the selected font; null: the stock font
  HGDIOBJ palette = nullptr;             // the selected palette; null: the stock palette
  MetafileRecorder* recorder = nullptr;  // owned; metafile contexts only
  DeviceContext* next = nullptr;         // the list of live contexts
};

// The screen's resolution; false (and nothing stored) while there is no
// screen.
__attribute__((visibility("hidden"))) bool GetScreenResolution(int* x, int* y);
__attribute__((visibility("hidden"))) void SetScreenResolution(int x, int y);

// A new live context of `kind` with the screen's resolution (0 without a
// screen) and, for a metafile, `recorder` (owned from now on, also when
// this fails). Null when memory runs out.
__attribute__((visibility("hidden"))) HDC NewDeviceContext(DeviceKind kind,
                                                           MetafileRecorder* recorder);
// Takes a live context of `kind` out of the list and hands it to the caller,
// who frees it with FreeDeviceContext; null when `dc` is no such context.
__attribute__((visibility("hidden"))) DeviceContext* TakeDeviceContext(HDC dc, DeviceKind kind);
__attribute__((visibility("hidden"))) void FreeDeviceContext(DeviceContext* context);

// Holds the lock of the list of live contexts for its lifetime.
class __attribute__((visibility("hidden"))) DeviceContextLock {
 public:
  DeviceContextLock();
  ~DeviceContextLock();
  DeviceContextLock(const DeviceContextLock&) = delete;
  DeviceContextLock& operator=(const DeviceContextLock&) = delete;
};

// The live context behind `dc`, or null. REQUIRES: a DeviceContextLock.
__attribute__((visibility("hidden"))) DeviceContext* FindDeviceContext(HDC dc);
__attribute__((visibility("hidden"))) size_t LiveDeviceContexts();

// Runs `use(context)` with the live context behind `dc` under the lock and
// returns its result; `otherwise` when `dc` is not live.
template <typename Result, typename Use>
Result WithDeviceContext(HDC dc, Result otherwise, Use use) {
  DeviceContextLock lock;
  DeviceContext* context = FindDeviceContext(dc);
  return context != nullptr ? use(*context) : otherwise;
}

}  // namespace zr::platform

#endif  // ZR_PLATFORM_GDI_DEVICE_CONTEXT_H_

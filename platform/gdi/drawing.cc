// Device capabilities and the drawing calls of device contexts. A screen
// context keeps the drawing state and draws nothing (there are no pixels
// here); a metafile context also records each call.
#include <climits>
#include <cstdint>
#include <span>

#include "gdi.h"
#include "gdi/device_context.h"
#include "gdi/dib_layout.h"
#include "gdi/metafile_recorder.h"

namespace {

using zr::platform::DeviceContext;
using zr::platform::DeviceKind;
using zr::platform::WithDeviceContext;

// Metafile parameters are 16-bit; wider values keep their low 16 bits.
uint16_t Word(int value) { return static_cast<uint16_t>(value); }

}  // namespace

// An unknown index, a dead handle and a context created without a screen all give 0.
ZR_PLATFORM_API int GetDeviceCaps(HDC dc, int index) {
  return WithDeviceContext(dc, 0, [index](DeviceContext& context) {
    switch (index) {
      case LOGPIXELSX:
        return context.dpi_x;
      case LOGPIXELSY:
        return context.dpi_y;
      default:
        return 0;
    }
  });
}

ZR_PLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return WithDeviceContext(dc, FALSE, [&](DeviceContext& context) -> BOOL {
    if (context.kind == DeviceKind::kMetafile) {
      // The record holds y before x, the reverse of the argument order.
      const uint16_t parameters[] = {Word(y), Word(x)};
      // Recording comes before any change of state, so a failure leaves both the origin and
      // `previous` untouched.
      if (!context.recorder->AddRecord(zr::platform::kMetaSetWindowOrg, parameters)) {
        return FALSE;
      }
    }
    if (previous != nullptr) *previous = context.window_origin;
    context.window_origin = POINT{x, y};
    return TRUE;
  });
}

// Follows the same order as SetWindowOrgEx: record first, then report the old extent, then store
// the new one. The context keeps the full int values while the record holds only their low 16
// bits.
ZR_PLATFORM_API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return WithDeviceContext(dc, FALSE, [&](DeviceContext& context) -> BOOL {
    if (context.kind == DeviceKind::kMetafile) {
      const uint16_t parameters[] = {Word(y), Word(x)};
      if (!context.recorder->AddRecord(zr::platform::kMetaSetWindowExt, parameters)) {
        return FALSE;
      }
    }
    if (previous != nullptr) *previous = context.window_extent;
    context.window_extent = SIZE{x, y};
    return TRUE;
  });
}

ZR_PLATFORM_API int SetStretchBltMode(HDC dc, int mode) {
  // Every accepted mode is nonzero, so a result of 0 can only mean failure.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDeviceContext(dc, 0, [mode](DeviceContext& context) {
    if (context.kind == DeviceKind::kMetafile) {
      // The mode and the reserved word that follows it.
      const uint16_t parameters[] = {Word(mode), 0};
      if (!context.recorder->AddRecord(zr::platform::kMetaSetStretchBltMode, parameters)) {
        return 0;
      }
    }
    const int old_mode = context.stretch_mode;
    context.stretch_mode = mode;
    return old_mode;
  });
}

ZR_PLATFORM_API int StretchDIBits(HDC dc, int x_dest, int y_dest, int dest_width, int dest_height,
                                  int x_src, int y_src, int src_width, int src_height,
                                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // All checks on the bitmap run before the context lock is taken, and they apply to screen
  // contexts as well.
  if (info == nullptr || usage > DIB_PAL_COLORS) return 0;
  zr::platform::DibLayout layout;
  if (!zr::platform::ComputeDibLayout(info->bmiHeader, usage, &layout)) return 0;
  if (layout.image_bytes > 0 && bits == nullptr) return 0;
  // The sum cannot overflow: both parts come from 32-bit fields, the larger being at most 2^32
  // entries of 4 bytes plus 12.
  const uint64_t info_bytes = layout.header_bytes + layout.color_bytes;
  // Both sizes are narrowed to size_t for the spans below, which matters where size_t has 32 bits.
  if (info_bytes > SIZE_MAX || layout.image_bytes > SIZE_MAX) return 0;
  // A height of -2^31 gives 2^31 rows, one more than an int holds.
  const int rows = layout.rows > INT_MAX ? INT_MAX : static_cast<int>(layout.rows);

  return WithDeviceContext(dc, 0, [&](DeviceContext& context) {
    // A screen context draws nothing but still reports all rows as done.
    if (context.kind != DeviceKind::kMetafile) return rows;
    // The parameters run from the last argument back to the first, with the raster operation split
    // low word first: 0x00CC0020 is stored as 0x0020, 0x00CC.
    const uint16_t parameters[] = {
        Word(static_cast<int>(rop & 0xFFFF)),
        Word(static_cast<int>(rop >> 16)),
        Word(static_cast<int>(usage)),
        Word(src_height),
        Word(src_width),
        Word(y_src),
        Word(x_src),
        Word(dest_height),
        Word(dest_width),
        Word(y_dest),
        Word(x_dest),
    };
    // The header with its colour data and the image come from separate caller buffers, so they are
    // passed as two pieces, in the order they have in the record.
    const std::span<const uint8_t> dib[] = {
        {reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(info_bytes)},
        {static_cast<const uint8_t*>(bits), static_cast<size_t>(layout.image_bytes)},
    };
    if (!context.recorder->AddRecord(zr::platform::kMetaStretchDib, parameters, dib)) return 0;
    return rows;
  });
}

// Logical palettes and their recording into metafile contexts: a palette is
// created in a metafile's object table when it is first selected there, and
// deleted from it when the palette is deleted.
#include "gdi/palette.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "gdi/device_context.h"
#include "gdi/metafile_recorder.h"
#include "kernel/allocation_control.h"

// A logical palette, whose address serves as its HPALETTE. The slot has meaning only while
// recordedIn is set.
struct ZrPalette {
  WORD count = 0;
  PALETTEENTRY* entries = nullptr;  // malloc storage
  HDC recordedIn = nullptr;         // the metafile context holding it, if any
  uint16_t slot = 0;                // its index in that context's object table
  ZrPalette* next = nullptr;
};

namespace {

constexpr WORD kPaletteVersion = 0x300;
// At 4 bytes an entry this caps the colour data at 4096 bytes.
constexpr WORD kMaxEntries = 1024;

constinit std::mutex g_palettes_mutex;
ZrPalette* g_palettes = nullptr;  // guarded by g_palettes_mutex
// It lives in static storage and is not in g_palettes, so lookups and deletion test for it
// separately and it must not reach free.
ZrPalette g_stock_palette;        // the default palette: never recorded

// REQUIRES: g_palettes_mutex.
ZrPalette* FindPalette(HGDIOBJ object) {
  if (object == &g_stock_palette) return &g_stock_palette;
  // Compares addresses without reading through the object, so handles of other kinds can be passed
  // in.
  for (ZrPalette* palette = g_palettes; palette != nullptr; palette = palette->next) {
    if (palette == object) return palette;
  }
  return nullptr;
}

// Records the creation of `palette` into `context`'s metafile.
bool RecordCreation(zr::platform::DeviceContext& context, HDC dc, ZrPalette& palette) {
  uint16_t slot = 0;
  if (!context.recorder->TakeObjectSlot(&slot)) return false;
  // The record holds the version, the count and the raw entries, but not the slot. For 256 entries
  // that is 6 + 4 + 1024 = 1034 bytes, or 517 words.
  const uint16_t parameters[] = {kPaletteVersion, palette.count};
  const std::span<const uint8_t> tail[] = {
      {reinterpret_cast<const uint8_t*>(palette.entries), size_t{palette.count} * 4}};
  if (!context.recorder->AddRecord(zr::platform::kMetaCreatePalette, parameters, tail)) {
    return false;
  }
  // Set only once the record is written, so a failed creation is not taken for a recorded palette.
  palette.recordedIn = dc;
  palette.slot = slot;
  return true;
}

}  // namespace

namespace zr::platform {

bool IsPalette(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(g_palettes_mutex);
  return FindPalette(object) != nullptr;
}

BOOL DeletePalette(HGDIOBJ object) {
  if (object == &g_stock_palette) return TRUE;
  ZrPalette* found = nullptr;
  {
    // The lock covers the unlinking alone and is released before WithDeviceContext is called.
    // SelectPalette takes this lock inside that call, so holding it here would nest the two in the
    // opposite order.
    std::lock_guard<std::mutex> lock(g_palettes_mutex);
    for (ZrPalette** link = &g_palettes; *link != nullptr; link = &(*link)->next) {
      if (*link != object) continue;
      found = *link;
      *link = found->next;
      break;
    }
  }
  if (found == nullptr) return FALSE;
  if (found->recordedIn != nullptr) {
    WithDeviceContext(found->recordedIn, false, [found](DeviceContext& context) {
      // Clears the selection before the palette is freed, so this context is not left pointing at
      // it.
      if (context.palette == found) context.palette = nullptr;
      // The recorder is used for metafile contexts only. The result of the whole call is ignored:
      // the palette is freed even if its deletion could not be recorded.
      if (context.kind != DeviceKind::kMetafile) return false;
      const uint16_t parameters[] = {found->slot};
      return context.recorder->AddRecord(kMetaDeleteObject, parameters);
    });
  }
  std::free(found->entries);
  found->~ZrPalette();
  std::free(found);
  return TRUE;
}

}  // namespace zr::platform

ZR_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* logical) {
  // Between 1 and 1024 entries are accepted, and the count is checked before it sizes the
  // allocation and the copy.
  if (logical == nullptr || logical->palVersion != kPaletteVersion || logical->palNumEntries == 0 ||
      logical->palNumEntries > kMaxEntries) {
    return nullptr;
  }
  if (!zr::platform::ConsumeAllocation()) return nullptr;
  // Both blocks are requested before either is tested. Since free accepts null, one failure path
  // covers each combination.
  void* memory = std::malloc(sizeof(ZrPalette));
  auto* entries =
      static_cast<PALETTEENTRY*>(std::malloc(sizeof(PALETTEENTRY) * logical->palNumEntries));
  if (memory == nullptr || entries == nullptr) {
    std::free(memory);
    std::free(entries);
    return nullptr;
  }
  std::memcpy(entries, logical->palPalEntry, sizeof(PALETTEENTRY) * logical->palNumEntries);
  auto* palette = new (memory) ZrPalette;
  palette->count = logical->palNumEntries;
  palette->entries = entries;
  // The palette is complete before it is linked, so the lock is needed just for the list.
  std::lock_guard<std::mutex> lock(g_palettes_mutex);
  palette->next = g_palettes;
  g_palettes = palette;
  return palette;
}

ZR_PLATFORM_API HGDIOBJ GetStockObject(int index) {
  return index == DEFAULT_PALETTE ? &g_stock_palette : nullptr;
}

ZR_PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  return zr::platform::WithDeviceContext<HPALETTE>(
      dc, nullptr, [&](zr::platform::DeviceContext& context) -> HPALETTE {
        // Held to the end of the callback, so the palette can't be unlinked and freed while it is
        // being recorded and selected.
        std::lock_guard<std::mutex> lock(g_palettes_mutex);
        ZrPalette* selected = FindPalette(palette);
        if (selected == nullptr) return nullptr;
        if (context.kind == zr::platform::DeviceKind::kMetafile && selected != &g_stock_palette) {
          // The first selection into a context writes a create record and then a select record;
          // selecting again there writes just the select. A failure returns before context.palette
          // changes, so the old selection stands.
          if (selected->recordedIn != dc && !RecordCreation(context, dc, *selected)) return nullptr;
          const uint16_t parameters[] = {selected->slot};
          if (!context.recorder->AddRecord(zr::platform::kMetaSelectPalette, parameters)) {
            return nullptr;
          }
        }
        // The stored pointer is looked up again, because the palette may have been deleted since.
        // One that is no longer listed is reported as the stock palette.
        ZrPalette* previous = context.palette != nullptr ? FindPalette(context.palette) : nullptr;
        // A null context.palette stands for the stock palette, here and in DeletePalette. The
        // value returned is non-null on success, which leaves null to mean failure.
        context.palette = selected == &g_stock_palette ? nullptr : selected;
        return previous != nullptr ? previous : &g_stock_palette;
      });
}

ZR_PLATFORM_API UINT RealizePalette(HDC dc) {
  return zr::platform::WithDeviceContext<UINT>(
      dc, GDI_ERROR, [](zr::platform::DeviceContext& context) -> UINT {
        if (context.kind != zr::platform::DeviceKind::kMetafile) return 0;
        // Success returns 0, the same as for a context that is not a metafile; GDI_ERROR means the
        // record could not be added.
        return context.recorder->AddRecord(zr::platform::kMetaRealizePalette, {}) ? 0 : GDI_ERROR;
      });
}

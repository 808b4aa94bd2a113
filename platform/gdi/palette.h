// Logical palettes: the objects behind HPALETTE, which DeleteObject frees.
#ifndef ZR_PLATFORM_GDI_PALETTE_H_
#define ZR_PLATFORM_GDI_PALETTE_H_

#include "gdi.h"

namespace zr::platform {

// True when `object` is a live palette or the stock palette.
__attribute__((visibility("hidden"))) bool IsPalette(HGDIOBJ object);
// Frees a live palette (recording its deletion into the metafile context
// that recorded it); TRUE for the stock palette, FALSE otherwise.
__attribute__((visibility("hidden"))) BOOL DeletePalette(HGDIOBJ object);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_GDI_PALETTE_H_

// PNG pictures turned into memory metafiles, for the previews of embedded
// objects: decoded with libpng into a top-down device-independent bitmap and
// drawn into a metafile with a palette.
#ifndef ZR_IMPORT_GRAPHICS_PNG_PICTURES_H_
#define ZR_IMPORT_GRAPHICS_PNG_PICTURES_H_

#include <cstddef>
#include <cstdint>

#include "gdi.h"
#include "import/graphics/picture_record.h"

// Decodes the `size` PNG bytes at `bytes` and draws them into a new memory
// metafile, whose handle the caller deletes (DeleteMetaFile). The picture's
// bounds become (0, 0, width, height) in pixels and its units per ten
// inches the image's resolution (960 x 960 without pHYs in metres). Null,
// the bounds and units cleared or partly set, for fewer than 8 bytes, bytes
// that are not a PNG, any libpng error (a truncated image included), a
// bitmap of 4 GiB or more, or a failed allocation. Never throws.
HMETAFILE ConvertPngToWmf(const uint8_t* bytes, size_t size, PictureRecord& picture);

// A logical palette of the `count` entries of the colour table `table`
// (blue, green, red, reserved) as red, green, blue without flags; null
// when `count` is 0 or a call fails.
HPALETTE CreateLogPaletteFromColorTable(const RGBQUAD* table, uint32_t count);
// The 256-entry default palette: 20 greys 255 x i / 19, the 6 x 6 x 6 colour
// cube of levels 0, 51, ..., 255 with red slowest, then 20 black entries.
HPALETTE CreateDefaultLogPalette();

#endif  // ZR_IMPORT_GRAPHICS_PNG_PICTURES_H_

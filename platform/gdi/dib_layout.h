// Where the parts of a device-independent bitmap lie: the header, the colour
// table and the pixel rows, computed from the header without reading
// anything else.
#ifndef ZR_PLATFORM_GDI_DIB_LAYOUT_H_
#define ZR_PLATFORM_GDI_DIB_LAYOUT_H_

#include <cstdint>

#include "gdi.h"

namespace zr::platform {

struct DibLayout {
  uint64_t header_bytes = 0;  // biSize
  uint64_t color_bytes = 0;   // the masks and the colour table
  uint64_t image_bytes = 0;   // the pixel rows (or the compressed image)
  uint32_t rows = 0;          // |biHeight|
};

// False for a header that describes no drawable bitmap: a header below 40
// bytes, a width that is not positive, a height of 0, or a bit count that the
// compression does not allow (BI_RGB 1, 4, 8, 16, 24, 32; BI_BITFIELDS 16,
// 32; BI_RLE8 8; BI_RLE4 4; BI_JPEG and BI_PNG with an image size).
__attribute__((visibility("hidden"))) bool ComputeDibLayout(const BITMAPINFOHEADER& header,
                                                            UINT usage, DibLayout* layout);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_GDI_DIB_LAYOUT_H_

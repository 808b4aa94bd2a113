/*
 * Checks a bitmap header and derives from it the sizes of the header, the colour data and the
 * image, in 64-bit arithmetic, without touching the data behind the header.
 */
#include "gdi/dib_layout.h"

namespace zr::platform {

bool ComputeDibLayout(const BITMAPINFOHEADER& header, UINT usage, DibLayout* layout) {
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0) {
    return false;
  }
  const unsigned bits = header.biBitCount;
  bool rows_of_pixels = true;
  switch (header.biCompression) {
    case BI_RGB:
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
      }
      break;
    case BI_BITFIELDS:
      if (bits != 16 && bits != 32) return false;
      break;
    case BI_RLE8:
      if (bits != 8) return false;
      rows_of_pixels = false;
      break;
    case BI_RLE4:
      if (bits != 4) return false;
      rows_of_pixels = false;
      break;
    case BI_JPEG:
    case BI_PNG:
      rows_of_pixels = false;
      break;
    default:
      return false;
  }
  // A compressed image has no computable row size, so the header must state its length.
  if (!rows_of_pixels && header.biSizeImage == 0) return false;

  // Widened before negation, because -2^31 has no positive counterpart in 32 bits.
  const int64_t height = header.biHeight;
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  uint64_t entries = header.biClrUsed;
  // No stated count means a full table: 8 bits give 256 entries, 1024 bytes of colours or 512 of
  // palette indices.
  if (entries == 0 && bits >= 1 && bits <= 8) entries = uint64_t{1} << bits;
  const uint64_t entry_bytes = usage == DIB_PAL_COLORS ? 2 : 4;
  // With a 40-byte header the three 4-byte masks follow it; a longer header is taken to contain
  // them.
  const bool separate_masks =
      header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER);

  layout->header_bytes = header.biSize;
  layout->color_bytes = entries * entry_bytes + (separate_masks ? 12 : 0);
  layout->rows = static_cast<uint32_t>(rows);
  if (rows_of_pixels) {
    // Rows are padded to whole 32-bit words. Width and bit count are below
    // 2^31 and 2^6, so the stride fits; the product with the rows may not.
    const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * bits + 31) / 32 * 4;
    // Width 5 at 24 bits is 120 bits, which makes a stride of 16 bytes; 10 rows take 160.
    if (__builtin_mul_overflow(stride, rows, &layout->image_bytes)) return false;
  } else {
    layout->image_bytes = header.biSizeImage;
  }
  return true;
}

}  // namespace zr::platform

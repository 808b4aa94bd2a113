/*
 * Turns PNG bytes into a memory metafile in three stages: libpng decodes the image into a bitmap
 * with a colour table, the resolution is taken from the image, and GDI records the bitmap with a
 * palette. One plain struct carries the unread source, the libpng handles and the buffers through
 * the stages, so the entry function can free them however decoding ends. The order matters: the
 * resolution needs the libpng structures alive, and drawing needs the finished header and pixels.
 * Both palette makers share one builder.
 */
#include "import/graphics/png_pictures.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstring>

#include "runtime/memory/filter_heap.h"

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr uint32_t kColorTableEntries = 256;
// BITMAPINFOHEADER followed by a full colour table.
constexpr size_t kDibHeaderBytes = sizeof(BITMAPINFOHEADER) + kColorTableEntries * sizeof(RGBQUAD);
// 40 bytes of header plus 256 entries of 4 bytes. The full table is allocated at each bit depth,
// so an 8-bit pixel cannot index past it.
static_assert(kDibHeaderBytes == 1064);
constexpr WORD kPaletteVersion = 0x300;
constexpr uint32_t kDefaultPixelsPerMetre = 3780;  // 96 dots per inch
// 96 dots per inch over ten inches, the same value that 3780 pixels per metre gives: 3780 x 254 /
// 1000 rounds to 960.
constexpr int32_t kDefaultUnitsPerTenInches = 960;
constexpr uint32_t kDefaultPaletteGreys = 20;
constexpr uint32_t kCubeLevels = 6;
constexpr uint8_t kCubeStep = 51;

// Everything one decoding holds. Plain data only: libpng's errors leave the
// decoding by a long jump, after which these fields alone say what to free.
struct PngDecode {
  const uint8_t* source = nullptr;  // the unread bytes
  size_t remaining = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  BITMAPINFO* header = nullptr;  // kDibHeaderBytes, filter heap
  uint8_t* pixels = nullptr;     // height x stride, filter heap
  png_bytep* rows = nullptr;     // filter heap
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t colorCount = 0;  // entries of the colour table that were filled
};

// libpng's allocator: zero-filled blocks of the filter heap.
png_voidp PngAlloc(png_structp, png_alloc_size_t size) {
  // A null block makes libpng raise its own error, which ends in PngErrorExit.
  return FilterHeapAlloc(static_cast<SIZE_T>(size), HEAP_ZERO_MEMORY);
}

void PngFree(png_structp, png_voidp block) { FilterHeapFree(block); }

// Copies up to `count` unread bytes and zero-fills the rest of `out`; what
// libpng makes of the zeros decides whether a truncated image fails.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
  const size_t copied = count < decode->remaining ? count : decode->remaining;
  if (copied != 0) std::memcpy(out, decode->source, copied);
  // With 10 bytes left and 16 asked for, 10 are copied and 6 zeroed; each later read then yields
  // zeros alone.
  if (copied < count) std::memset(out + copied, 0, count - copied);
  decode->source += copied;
  decode->remaining -= copied;
}

// libpng requires that its error callback does not return. The jump lands at the setjmp in
// DecodeToDib, where the value 1 selects the failure branch.
[[noreturn]] void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng would print warnings; a library prints nothing.
void PngIgnoreWarning(png_structp, png_const_charp) {}

void FillGreys(RGBQUAD* table, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // A count of 1 would divide by zero; the callers' counts are 0, 4 and other powers of two up
    // to 256. Four entries give 0, 85, 170 and 255.
    const auto level = static_cast<BYTE>(255 * i / (count - 1));
    table[i] = RGBQUAD{level, level, level, 0};
  }
}

// Steps 3 to 9 of the decoding into `decode`; false after a libpng error or
// a failed allocation. Holds no object with a destructor.
bool DecodeToDib(PngDecode* decode) {
  // Set before the first read, because any libpng call below may jump back here. Locals changed
  // after this point are indeterminate after a jump, so buffers are stored in `decode` as soon as
  // they are allocated.
  if (setjmp(png_jmpbuf(decode->png)) != 0) return false;
  png_structp png = decode->png;
  png_infop info = decode->info;
  png_set_read_fn(png, decode, PngReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  decode->width = width;
  decode->height = height;

  // The bitmap has no alpha channel. The samples are dropped without blending, so a transparent
  // pixel shows its stored colour.
  if ((color_type & PNG_COLOR_MASK_ALPHA) != 0) png_set_strip_alpha(png);
  decode->header = static_cast<BITMAPINFO*>(FilterHeapAlloc(kDibHeaderBytes, HEAP_ZERO_MEMORY));
  if (decode->header == nullptr) return false;
  RGBQUAD* table = decode->header->bmiColors;
  int bit_count = bit_depth;
  if (color_type == PNG_COLOR_TYPE_RGB || color_type == PNG_COLOR_TYPE_RGB_ALPHA) {
    // Bitmaps store blue first, PNG stores red first.
    png_set_bgr(png);
    if (bit_depth == 16) png_set_strip_16(png);
    bit_count = 24;
  } else {
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int entries = 0;
      if (png_get_PLTE(png, info, &palette, &entries) != 0 && palette != nullptr) {
        const uint32_t kept = entries < 0 ? 0
                              : static_cast<uint32_t>(entries) > kColorTableEntries
                                  ? kColorTableEntries
                                  : static_cast<uint32_t>(entries);
        for (uint32_t i = 0; i < kept; ++i) {
          table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
        }
        decode->colorCount = kept;
      }
    } else if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      switch (bit_depth) {
        case 1:
        case 2:
        case 4:
          decode->colorCount = 1u << bit_depth;
          break;
        case 16:
          png_set_strip_16(png);
          // The bit count below is taken from this variable, so it must follow the stripping to 8
          // bits.
          bit_depth = 8;
          decode->colorCount = kColorTableEntries;
          break;
        case 8:
          decode->colorCount = kColorTableEntries;
          break;
        default:
          break;
      }
      FillGreys(table, decode->colorCount);
    }
    bit_count = bit_depth;
    // Of the indexed and grey depths only 2 gets here, as the bitmap format used has no such
    // depth. Packing spreads the pixels to one per byte with values 0 to 3, which still index the
    // table. Depths 1 and 4 stay as they are, since both formats put the leftmost pixel in the
    // high bits.
    if (bit_depth < 8 && bit_depth != 1 && bit_depth != 4) {
      png_set_packing(png);
      bit_count = 8;
    }
  }

  // Must follow all the transformations above and precede the row size query, which otherwise
  // would describe the untransformed rows.
  png_read_update_info(png, info);
  // Bitmap rows end on a 4-byte boundary: 5 pixels of 24 bits take 15 bytes and get a stride of
  // 16.
  const uint64_t stride = (uint64_t{png_get_rowbytes(png, info)} + 3) / 4 * 4;
  const uint64_t image_bytes = stride * height;
  // The bitmap's size is a 32-bit field.
  if (image_bytes > UINT32_MAX || height > INT32_MAX || width > INT32_MAX) return false;
  BITMAPINFOHEADER& head = decode->header->bmiHeader;
  head.biSize = sizeof(BITMAPINFOHEADER);
  head.biWidth = static_cast<LONG>(width);
  // A negative height marks the rows as top-down, the order in which libpng delivers them.
  head.biHeight = -static_cast<LONG>(height);
  head.biPlanes = 1;
  head.biBitCount = static_cast<WORD>(bit_count);
  head.biCompression = BI_RGB;
  head.biSizeImage = static_cast<DWORD>(image_bytes);

  decode->pixels = static_cast<uint8_t*>(
      FilterHeapAlloc(static_cast<SIZE_T>(image_bytes == 0 ? 1 : image_bytes), HEAP_ZERO_MEMORY));
  if (decode->pixels == nullptr) return false;
  decode->rows =
      static_cast<png_bytep*>(FilterHeapAlloc(sizeof(png_bytep) * (height == 0 ? 1 : height), 0));
  if (decode->rows == nullptr) return false;
  // libpng writes through these pointers, so the padding between its row size and the stride stays
  // zero.
  for (uint32_t i = 0; i < height; ++i) decode->rows[i] = decode->pixels + i * stride;
  png_read_image(png, decode->rows);
  // Reads the chunks behind the pixels; an error there fails the whole decoding even though the
  // pixels are complete.
  png_read_end(png, info);
  return true;
}

// Step 9: the resolution from pHYs in metres (x := x, or y when x is 0),
// else 96 dots per inch.
void TakeResolution(PngDecode* decode, PictureRecord& picture) {
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  BITMAPINFOHEADER& head = decode->header->bmiHeader;
  if (png_get_pHYs(decode->png, decode->info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER &&
      y != 0 && x <= INT32_MAX && y <= INT32_MAX) {
    if (x == 0) x = y;
    head.biXPelsPerMeter = static_cast<LONG>(x);
    head.biYPelsPerMeter = static_cast<LONG>(y);
    // Ten inches are 0.254 metres, and MulDiv rounds to nearest: 11811 pixels per metre become
    // 3000 units.
    picture.unitsPerTenInches = {MulDiv(static_cast<int>(x), 254, 1000),
                                 MulDiv(static_cast<int>(y), 254, 1000)};
    return;
  }
  head.biXPelsPerMeter = kDefaultPixelsPerMetre;
  head.biYPelsPerMeter = kDefaultPixelsPerMetre;
  picture.unitsPerTenInches = {kDefaultUnitsPerTenInches, kDefaultUnitsPerTenInches};
}

// Steps 10 to 12: the bitmap drawn into a new memory metafile.
HMETAFILE DrawIntoMetafile(const PngDecode& decode) {
  HDC dc = CreateMetaFileW(nullptr);
  if (dc == nullptr) return nullptr;
  SetStretchBltMode(dc, COLORONCOLOR);
  HPALETTE palette = nullptr;
  // True colour images have a count of 0 and take the default palette, as does a one-entry table.
  // The bitmap still carries its own colour table either way.
  if (decode.colorCount >= 2) {
    palette = CreateLogPaletteFromColorTable(decode.header->bmiColors, decode.colorCount);
  }
  if (palette == nullptr) palette = CreateDefaultLogPalette();
  bool selected = false;
  if (palette != nullptr && SelectPalette(dc, palette, TRUE) != nullptr) {
    selected = true;
    RealizePalette(dc);
  }
  const int width = static_cast<int>(decode.width);
  const int height = static_cast<int>(decode.height);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // One logical unit is one pixel, so the drawing fills the window exactly and playback can scale
  // it through the viewport.
  SetWindowExtEx(dc, width, height, nullptr);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, decode.pixels, decode.header,
                DIB_RGB_COLORS, SRCCOPY);
  if (selected) {
    // The palette must leave the device context before it is deleted.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
  }
  if (palette != nullptr) DeleteObject(palette);
  // Closing also ends the device context; the handle returned, null on failure, passes to the
  // caller.
  return CloseMetaFile(dc);
}

// A logical palette of `count` entries filled by `fill(index, entry)`.
template <typename Fill>
HPALETTE MakePalette(uint32_t count, Fill fill) {
  // The entry count is stored in a 16-bit field.
  if (count == 0 || count > 0xFFFF) return nullptr;
  // LOGPALETTE already contains one entry, hence count - 1.
  const size_t bytes = sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY);
  auto* logical = static_cast<LOGPALETTE*>(FilterHeapAlloc(bytes, HEAP_ZERO_MEMORY));
  if (logical == nullptr) return nullptr;
  logical->palVersion = kPaletteVersion;
  logical->palNumEntries = static_cast<WORD>(count);
  for (uint32_t i = 0; i < count; ++i) fill(i, logical->palPalEntry[i]);
  HPALETTE palette = CreatePalette(logical);
  // CreatePalette has made its own copy, so the description can go whether or not it succeeded.
  FilterHeapFree(logical);
  return palette;
}

}  // namespace

HPALETTE CreateLogPaletteFromColorTable(const RGBQUAD* table, uint32_t count) {
  if (table == nullptr) return nullptr;
  return MakePalette(count, [table](uint32_t i, PALETTEENTRY& entry) {
    entry = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  });
}

HPALETTE CreateDefaultLogPalette() {
  return MakePalette(kColorTableEntries, [](uint32_t i, PALETTEENTRY& entry) {
    if (i < kDefaultPaletteGreys) {
      const auto level = static_cast<BYTE>(255 * i / (kDefaultPaletteGreys - 1));
      entry = PALETTEENTRY{level, level, level, 0};
      return;
    }
    const uint32_t cube = i - kDefaultPaletteGreys;
    if (cube >= kCubeLevels * kCubeLevels * kCubeLevels) {
      entry = PALETTEENTRY{0, 0, 0, 0};
      return;
    }
    // Reads the index as three base-6 digits. Entry 71 is cube position 51, digits 1, 2 and 3, so
    // red 51, green 102 and blue 153.
    entry = PALETTEENTRY{static_cast<BYTE>(cube / (kCubeLevels * kCubeLevels) * kCubeStep),
                         static_cast<BYTE>(cube / kCubeLevels % kCubeLevels * kCubeStep),
                         static_cast<BYTE>(cube % kCubeLevels * kCubeStep), 0};
  });
}

HMETAFILE ConvertPngToWmf(const uint8_t* bytes, size_t size, PictureRecord& picture) {
  picture.bounds = {};
  picture.unitsPerTenInches = {};
  // The size test comes first because the signature check reads 8 bytes.
  if (bytes == nullptr || size < kSignatureBytes ||
      png_sig_cmp(const_cast<png_bytep>(bytes), 0, kSignatureBytes) != 0) {
    return nullptr;
  }
  PngDecode decode;
  // Starts at the signature again, since libpng reads and checks it itself.
  decode.source = bytes;
  decode.remaining = size;
  decode.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit,
                                        PngIgnoreWarning, nullptr, PngAlloc, PngFree);
  if (decode.png == nullptr) return nullptr;
  decode.info = png_create_info_struct(decode.png);
  HMETAFILE metafile = nullptr;
  if (decode.info != nullptr && DecodeToDib(&decode)) {
    picture.bounds = {0, 0, static_cast<int32_t>(decode.width),
                      static_cast<int32_t>(decode.height)};
    TakeResolution(&decode, picture);
    FilterHeapFree(decode.rows);
    // Cleared so that the common release below does not free the row table twice.
    decode.rows = nullptr;
    metafile = DrawIntoMetafile(decode);
  } else if (decode.width != 0 || decode.height != 0) {
    // Decoding failed after the image header was read: the size is still reported, while the units
    // stay 0 and the result is null.
    picture.bounds = {0, 0, static_cast<int32_t>(decode.width),
                      static_cast<int32_t>(decode.height)};
  }
  FilterHeapFree(decode.pixels);
  FilterHeapFree(decode.header);
  FilterHeapFree(decode.rows);
  png_destroy_read_struct(&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr);
  return metafile;
}

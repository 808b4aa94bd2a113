#include "runtime/metafile.h"

#include <climits>
#include <cstring>

#include "gdi.h"
#include "runtime/memory/checked_math.h"

namespace {

constexpr uint32_t kPlaceholderBytes = 58;
// Formats considered: those of the first enumeration call.
constexpr ULONG kFormatBatch = 20;

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Where the parts of a packed DIB lie in its block.
struct PackedDib {
  int32_t width = 0;
  int32_t rows = 0;          // |height|
  uint64_t pixelOffset = 0;  // header and colour table
};

// Reads the bitmap information header at the start of `block` and checks
// that the header (at least 40 bytes), the colour table (biClrUsed entries,
// or 2^n for n of 1 to 8 bits per pixel, after three masks for BI_BITFIELDS
// with a 40-byte header) and the pixels (stride x |height| bytes, or
// biSizeImage for run-length compression) all lie within it.
bool LocatePackedDib(const uint8_t* block, SIZE_T block_size, PackedDib* dib) {
  if (block_size < 40) return false;
  const uint32_t header_size = Get32(block);
  if (header_size < 40 || header_size > block_size) return false;
  const auto width = static_cast<int32_t>(Get32(block + 4));
  const auto height = static_cast<int32_t>(Get32(block + 8));
  const uint16_t bit_count = Get16(block + 14);
  const uint32_t compression = Get32(block + 16);
  const uint32_t image_size = Get32(block + 20);
  const uint32_t colors_used = Get32(block + 32);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  const int32_t rows = height < 0 ? -height : height;

  bool valid_bits = false;
  switch (compression) {
    case BI_RGB:
      valid_bits = bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 16 ||
                   bit_count == 24 || bit_count == 32;
      break;
    case BI_BITFIELDS:
      valid_bits = bit_count == 16 || bit_count == 32;
      break;
    case BI_RLE8:
      valid_bits = bit_count == 8 && image_size > 0;
      break;
    case BI_RLE4:
      valid_bits = bit_count == 4 && image_size > 0;
      break;
    default:
      break;
  }
  if (!valid_bits) return false;

  uint64_t entries = colors_used;
  if (entries == 0 && bit_count >= 1 && bit_count <= 8) entries = uint64_t{1} << bit_count;
  const uint64_t masks = compression == BI_BITFIELDS && header_size == 40 ? 12 : 0;
  const uint64_t pixel_offset = uint64_t{header_size} + masks + entries * 4;

  uint64_t image_bytes = image_size;
  if (compression == BI_RGB || compression == BI_BITFIELDS) {
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bit_count + 31) / 32 * 4;
    const auto product = CheckedMul<uint64_t>(stride, static_cast<uint64_t>(rows));
    if (!product) return false;
    image_bytes = *product;
  }
  const auto end = CheckedAdd<uint64_t>(pixel_offset, image_bytes);
  if (!end || *end > block_size) return false;

  dib->width = width;
  dib->rows = rows;
  dib->pixelOffset = pixel_offset;
  return true;
}

// Everything DibToMetafile holds, released in every case.
struct ConversionResources {
  IEnumFORMATETC* formats = nullptr;
  STGMEDIUM medium{};
  bool haveMedium = false;
  bool locked = false;
  HMETAFILE metafile = nullptr;

  ConversionResources() = default;
  ConversionResources(const ConversionResources&) = delete;
  ConversionResources& operator=(const ConversionResources&) = delete;
  ~ConversionResources() {
    if (metafile != nullptr) DeleteMetaFile(metafile);
    if (locked) GlobalUnlock(medium.hGlobal);
    if (haveMedium) ReleaseStgMedium(&medium);
    if (formats != nullptr) formats->Release();
  }
};

// The first description of the first batch that offers CF_DIB in exactly a
// movable block; the target-device blocks of the batch are freed. False when
// there is none.
bool FindDibFormat(IEnumFORMATETC* formats, FORMATETC* chosen) {
  FORMATETC batch[kFormatBatch] = {};
  ULONG fetched = 0;
  if (FAILED(formats->Next(kFormatBatch, batch, &fetched))) return false;
  if (fetched > kFormatBatch) fetched = kFormatBatch;
  bool found = false;
  for (ULONG i = 0; i < fetched; ++i) {
    if (batch[i].ptd != nullptr) {
      CoTaskMemFree(batch[i].ptd);
      batch[i].ptd = nullptr;
    }
    if (!found && batch[i].cfFormat == CF_DIB && batch[i].tymed == TYMED_HGLOBAL) {
      *chosen = batch[i];
      found = true;
    }
  }
  return found;
}

uint32_t RecordDib(IDataObject* data_object, SharedBuffer& buffer, ConversionResources& held) {
  if (FAILED(data_object->EnumFormatEtc(DATADIR_GET, &held.formats)) || held.formats == nullptr) {
    return 0;
  }
  FORMATETC format{};
  if (!FindDibFormat(held.formats, &format)) return 0;
  if (FAILED(data_object->GetData(&format, &held.medium))) return 0;
  held.haveMedium = true;
  if (held.medium.tymed != TYMED_HGLOBAL || held.medium.hGlobal == nullptr) return 0;

  auto* block = static_cast<const uint8_t*>(GlobalLock(held.medium.hGlobal));
  if (block == nullptr) return 0;
  held.locked = true;
  PackedDib dib;
  if (!LocatePackedDib(block, GlobalSize(held.medium.hGlobal), &dib)) return 0;

  HDC recorder = CreateMetaFileW(nullptr);
  if (recorder == nullptr) return 0;
  SetWindowOrgEx(recorder, 0, 0, nullptr);
  SetWindowExtEx(recorder, dib.width, dib.rows, nullptr);
  SetStretchBltMode(recorder, COLORONCOLOR);
  // The block begins with the bitmap information, as the call expects it.
  const int drawn = StretchDIBits(
      recorder, 0, 0, dib.width, dib.rows, 0, 0, dib.width, dib.rows, block + dib.pixelOffset,
      reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
  held.metafile = CloseMetaFile(recorder);
  if (held.metafile == nullptr || drawn == 0) return 0;

  const UINT size = GetMetaFileBitsEx(held.metafile, 0, nullptr);
  if (size == 0) return 0;
  buffer.Resize(size, 0u);
  if (GetMetaFileBitsEx(held.metafile, size, buffer.data) != size) {
    buffer.Release();
    return 0;
  }
  return size;
}

}  // namespace

void MakePlaceholderMetafile(SharedBuffer& buffer, int32_t width, int32_t height) {
  const auto w = static_cast<uint16_t>(width);
  const auto h = static_cast<uint16_t>(height);
  // clang-format off
  const uint16_t words[kPlaceholderBytes / 2] = {
      1, 9, 0x0300, 29, 0, 0, 7, 0, 0,  // header: memory, 9 words, 29 words, largest record 7
      5, 0, 0x020B, 0, 0,               // SetWindowOrg y, x
      5, 0, 0x020C, h, w,               // SetWindowExt height, width
      7, 0, 0x041B, h, w, 0, 0,         // Rectangle bottom, right, top, left
      3, 0, 0x0000,                     // end of file
  };
  // clang-format on
  uint32_t flags = kResizeKeepSpareZero | kResizeExact | kResizeDiscard;
  uint8_t* data = buffer.Resize(kPlaceholderBytes, flags);
  for (uint32_t i = 0; i < kPlaceholderBytes / 2; ++i) Put16(data + 2 * i, words[i]);
}

uint32_t DibToMetafile(IDataObject* data_object, SharedBuffer& buffer) {
  if (data_object == nullptr) return 0;
  try {
    ConversionResources held;
    return RecordDib(data_object, buffer, held);
  } catch (...) {
    buffer.Release();
    return 0;
  }
}

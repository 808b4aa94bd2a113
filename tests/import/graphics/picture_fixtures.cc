/*
 * Makes PNG images with predictable pixels and takes metafiles apart, so that tests can compare a
 * converted picture with its source. Sample is the one source of pixel values: MakePng packs them
 * into rows for libpng, and a test can call it again for the value to expect. ReplaceChunk edits a
 * finished PNG in place and renews the checksum. MetafileBytes copies a metafile handle into
 * bytes, the form that Walk checks record by record. Bad input is reported as a test failure, and
 * the caller gets an empty result or unchanged bytes.
 */
#include "import/graphics/picture_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

int Channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// libpng's writer into a byte vector.
void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

// The mask keeps a value within the bit depth, and the factor 601 makes 16-bit samples use their
// high byte too. For x 1, y 2, c 1 the sum is 272: 16 at 8 bits, 32400 at 16 bits.
uint32_t Sample(const PngSpec& picture, uint32_t x, uint32_t y, int c) {
  const uint32_t limit = (1u << picture.bitDepth) - 1;
  const uint32_t spread = picture.bitDepth == 16 ? 601 : 1;
  uint32_t value = ((x * 37 + y * 91 + static_cast<uint32_t>(c) * 53) * spread) & limit;
  // An index has to stay inside the palette, which may have fewer entries than the bit depth
  // allows.
  if (picture.colorType == PNG_COLOR_TYPE_PALETTE)
    value %= static_cast<uint32_t>(picture.paletteEntries);
  return value;
}

Bytes MakePng(const PngSpec& picture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a non-zero value, since no error handler was
  // given above.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused to write the test image";
    return {};
  }
  png_set_write_fn(png, &out, WriteToBytes, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (picture.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < picture.paletteEntries; ++i) {
      palette.push_back(png_color{static_cast<png_byte>(i * 10), static_cast<png_byte>(i * 20),
                                  static_cast<png_byte>(i * 30)});
    }
    png_set_PLTE(png, info, palette.data(), picture.paletteEntries);
  }
  if (picture.phys) {
    png_set_pHYs(png, info, picture.phys->first, picture.phys->second, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  const int channels = Channels(picture.colorType);
  // Rows are padded to whole bytes: five 1-bit pixels take one byte.
  const size_t row_bytes = (size_t{picture.width} * channels * picture.bitDepth + 7) / 8;
  std::vector<Bytes> rows(picture.height, Bytes(row_bytes, 0));
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t value = Sample(picture, x, y, c);
        const size_t bit = (size_t{x} * channels + c) * picture.bitDepth;
        if (picture.bitDepth == 16) {
          rows[y][bit / 8] = static_cast<uint8_t>(value >> 8);
          rows[y][bit / 8 + 1] = static_cast<uint8_t>(value);
        } else {
          // Samples narrower than a byte fill it from the high bits down. At 2 bits, the pixel at
          // x 1 is shifted left by 4. The OR relies on rows that start as zeros.
          rows[y][bit / 8] |= static_cast<uint8_t>(value << (8 - picture.bitDepth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Replaces the first chunk of this type; the new data may have another length. Each step skips 12
// bytes of length, type and checksum plus the data, starting after the 8-byte signature.
void ReplaceChunk(Bytes& png, const char* type, const Bytes& data) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length =
        static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      Bytes chunk(12 + data.size());
      for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(data.size() >> (24 - 8 * i));
      std::memcpy(&chunk[4], type, 4);
      std::memcpy(&chunk[8], data.data(), data.size());
      // The checksum covers type and data but not the length field.
      const uint32_t crc =
          static_cast<uint32_t>(crc32(0, &chunk[4], static_cast<uInt>(4 + data.size())));
      for (int i = 0; i < 4; ++i)
        chunk[8 + data.size() + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      png.erase(png.begin() + static_cast<ptrdiff_t>(at),
                png.begin() + static_cast<ptrdiff_t>(at + 12 + length));
      png.insert(png.begin() + static_cast<ptrdiff_t>(at), chunk.begin(), chunk.end());
      return;
    }
    at += 12 + length;
  }
  ADD_FAILURE() << "no chunk " << type;
}

std::optional<WalkedMetafile> Walk(const Bytes& wmf) {
  WalkedMetafile walked;
  // The header states its own size, 9, and the file's size in 16-bit words, hence the doubling.
  if (wmf.size() < 18 || Get16(&wmf[0]) != 1 || Get16(&wmf[2]) != 9 ||
      Get32(&wmf[6]) * 2 != wmf.size()) {
    ADD_FAILURE() << "bad metafile header";
    return std::nullopt;
  }
  walked.objects = Get16(&wmf[10]);
  uint32_t largest = 0;
  size_t at = 18;
  for (;;) {
    if (wmf.size() - at < 6) {
      ADD_FAILURE() << "record head past the end at " << at;
      return std::nullopt;
    }
    const uint64_t bytes = uint64_t{Get32(&wmf[at])} * 2;
    const uint16_t function = Get16(&wmf[at + 4]);
    // A record under 6 bytes cannot hold its own head, and a size of 0 would keep the loop in
    // place forever. The upper limit keeps `at` within the data, so size() - at cannot wrap.
    if (bytes < 6 || bytes > wmf.size() - at) {
      ADD_FAILURE() << "record size out of range at " << at;
      return std::nullopt;
    }
    largest = std::max(largest, Get32(&wmf[at]));
    walked.functions.push_back(function);
    const uint8_t* p = &wmf[at + 6];
    const size_t params = static_cast<size_t>(bytes) - 6;
    switch (function) {
      case 0x0107:
        walked.stretchMode = Get16(p);
        break;
      case 0x020C:
        // Metafile parameters are stored last argument first, so the height precedes the width.
        walked.windowHeight = static_cast<int16_t>(Get16(p));
        walked.windowWidth = static_cast<int16_t>(Get16(p + 2));
        break;
      case 0x00F7:
        walked.paletteEntries = Get16(p + 2);
        if (Get16(p) != 0x300 || params < 4 + 4u * walked.paletteEntries) {
          ADD_FAILURE() << "bad palette record";
          return std::nullopt;
        }
        walked.paletteBytes.assign(p + 4, p + 4 + 4 * walked.paletteEntries);
        break;
      case 0x0F43: {
        // The bitmap follows 22 bytes of parameters: a 4-byte raster operation, a 2-byte colour
        // usage and eight 16-bit coordinates.
        const uint8_t* dib = p + 22;
        if (params < 22 + 40 || Get32(dib) != 40) {
          ADD_FAILURE() << "bad StretchDIB record";
          return std::nullopt;
        }
        walked.dibWidth = static_cast<int32_t>(Get32(dib + 4));
        walked.dibHeight = static_cast<int32_t>(Get32(dib + 8));
        walked.bitCount = Get16(dib + 14);
        const uint32_t used = Get32(dib + 32);
        // A count of 0 means a full table at up to 8 bits, such as 16 entries at 4 bits, and none
        // above that.
        const size_t entries = used != 0              ? used
                               : walked.bitCount <= 8 ? size_t{1} << walked.bitCount
                                                      : 0;
        // Rows are padded to 32 bits: five pixels at 24 bits are 120 bits, so 16 bytes.
        const size_t stride = (size_t(walked.dibWidth) * walked.bitCount + 31) / 32 * 4;
        const size_t rows = size_t(walked.dibHeight < 0 ? -walked.dibHeight : walked.dibHeight);
        if (params < 22 + 40 + entries * 4 + stride * rows) {
          ADD_FAILURE() << "StretchDIB record shorter than its bitmap";
          return std::nullopt;
        }
        walked.colorTable.assign(dib + 40, dib + 40 + entries * 4);
        walked.pixels.assign(dib + 40 + entries * 4, dib + 40 + entries * 4 + stride * rows);
        break;
      }
      default:
        break;
    }
    at += static_cast<size_t>(bytes);
    // Tested after `at` has moved, so that the check below sees bytes left behind the end record.
    if (function == 0) break;
  }
  EXPECT_EQ(at, wmf.size()) << "bytes after the end record";
  EXPECT_EQ(Get32(&wmf[12]), largest) << "largest record";
  return walked;
}

Bytes MetafileBytes(HMETAFILE metafile) {
  // With a null buffer the call returns the size needed; the second call fills the vector. The
  // handle stays the caller's.
  Bytes bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

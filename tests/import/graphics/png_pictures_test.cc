// PNG previews decoded into memory metafiles: a table of generated PNGs, each
// metafile walked record by record by a reader of the test's own.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "import/graphics/png_pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

// ---- Making PNGs -----------------------------------------------------------

struct PngSpec {
  uint32_t width = 3;
  uint32_t height = 2;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  int paletteEntries = 0;
  std::optional<std::pair<uint32_t, uint32_t>> phys;  // pixels per metre
};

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

// Sample `c` of pixel (x, y): a pattern that fits the bit depth.
uint32_t Sample(const PngSpec& spec, uint32_t x, uint32_t y, int c) {
  const uint32_t limit = (1u << spec.bitDepth) - 1;
  const uint32_t spread = spec.bitDepth == 16 ? 601 : 1;
  uint32_t value = ((x * 37 + y * 91 + static_cast<uint32_t>(c) * 53) * spread) & limit;
  if (spec.colorType == PNG_COLOR_TYPE_PALETTE) value %= static_cast<uint32_t>(spec.paletteEntries);
  return value;
}

void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes MakePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused to write the test image";
    return {};
  }
  png_set_write_fn(png, &out, WriteToBytes, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < spec.paletteEntries; ++i) {
      palette.push_back(png_color{static_cast<png_byte>(i * 10), static_cast<png_byte>(i * 20),
                                  static_cast<png_byte>(i * 30)});
    }
    png_set_PLTE(png, info, palette.data(), spec.paletteEntries);
  }
  if (spec.phys) {
    png_set_pHYs(png, info, spec.phys->first, spec.phys->second, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  const int channels = Channels(spec.colorType);
  const size_t row_bytes = (size_t{spec.width} * channels * spec.bitDepth + 7) / 8;
  std::vector<Bytes> rows(spec.height, Bytes(row_bytes, 0));
  for (uint32_t y = 0; y < spec.height; ++y) {
    for (uint32_t x = 0; x < spec.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t value = Sample(spec, x, y, c);
        const size_t bit = (size_t{x} * channels + c) * spec.bitDepth;
        if (spec.bitDepth == 16) {
          rows[y][bit / 8] = static_cast<uint8_t>(value >> 8);
          rows[y][bit / 8 + 1] = static_cast<uint8_t>(value);
        } else {
          rows[y][bit / 8] |= static_cast<uint8_t>(value << (8 - spec.bitDepth - bit % 8));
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

// Replaces the data of the first chunk of `type` and recomputes its CRC.
void ReplaceChunk(Bytes& png, const char* type, const Bytes& data) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length =
        static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      Bytes chunk(12 + data.size());
      for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(data.size() >> (24 - 8 * i));
      std::memcpy(&chunk[4], type, 4);
      std::memcpy(&chunk[8], data.data(), data.size());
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

// ---- Reading the metafiles back ----------------------------------------------

// What a walk over a Windows metafile's records found.
struct WalkedMetafile {
  std::vector<uint16_t> functions;
  uint16_t objects = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  uint16_t stretchMode = 0;
  uint16_t paletteEntries = 0;
  Bytes paletteBytes;  // red, green, blue, flags per entry
  // The bitmap of the StretchDIB record.
  uint16_t bitCount = 0;
  int32_t dibWidth = 0;
  int32_t dibHeight = 0;
  Bytes colorTable;  // blue, green, red, reserved per entry
  Bytes pixels;
};

// Walks the records, checking every size against the file; fails the test
// and returns nothing on any inconsistency.
std::optional<WalkedMetafile> Walk(const Bytes& wmf) {
  WalkedMetafile walked;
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
        const uint8_t* dib = p + 22;
        if (params < 22 + 40 || Get32(dib) != 40) {
          ADD_FAILURE() << "bad StretchDIB record";
          return std::nullopt;
        }
        walked.dibWidth = static_cast<int32_t>(Get32(dib + 4));
        walked.dibHeight = static_cast<int32_t>(Get32(dib + 8));
        walked.bitCount = Get16(dib + 14);
        const uint32_t used = Get32(dib + 32);
        const size_t entries = used != 0              ? used
                               : walked.bitCount <= 8 ? size_t{1} << walked.bitCount
                                                      : 0;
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
    if (function == 0) break;
  }
  EXPECT_EQ(at, wmf.size()) << "bytes after the end record";
  EXPECT_EQ(Get32(&wmf[12]), largest) << "largest record";
  return walked;
}

Bytes MetafileBytes(HMETAFILE metafile) {
  Bytes bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

// ---- The table ---------------------------------------------------------------

struct Case {
  const char* name;
  PngSpec spec;
  uint16_t bitCount;
  uint32_t colorEntries;  // expected colour-table entries that are filled
  uint16_t paletteEntries;
  int32_t unitsX;
  int32_t unitsY;
};

PngSpec Gray(int depth) {
  PngSpec spec;
  spec.bitDepth = depth;
  spec.colorType = PNG_COLOR_TYPE_GRAY;
  return spec;
}

PngSpec Palette(int depth, int entries) {
  PngSpec spec;
  spec.bitDepth = depth;
  spec.colorType = PNG_COLOR_TYPE_PALETTE;
  spec.paletteEntries = entries;
  return spec;
}

PngSpec Rgb(int color_type, int depth, bool interlaced = false) {
  PngSpec spec;
  spec.bitDepth = depth;
  spec.colorType = color_type;
  spec.interlaced = interlaced;
  spec.width = 9;
  spec.height = 7;
  return spec;
}

PngSpec WithPhys(PngSpec spec, uint32_t x, uint32_t y) {
  spec.phys = std::make_pair(x, y);
  return spec;
}

TEST(ConvertPngToWmf, DecodesEachKindOfPngIntoAWalkableMetafile) {
  const Case cases[] = {
      {"gray 1", Gray(1), 1, 2, 2, 960, 960},
      {"gray 2", Gray(2), 8, 4, 4, 960, 960},
      {"gray 4", Gray(4), 4, 16, 16, 960, 960},
      {"gray 8", Gray(8), 8, 256, 256, 960, 960},
      {"gray 16", Gray(16), 8, 256, 256, 960, 960},
      {"gray with alpha",
       [] {
         PngSpec spec = Gray(8);
         spec.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
         return spec;
       }(),
       8, 256, 256, 960, 960},
      {"palette 8", Palette(8, 5), 8, 5, 5, 960, 960},
      {"palette 2", Palette(2, 3), 8, 3, 3, 960, 960},
      {"palette 1 of one entry", Palette(1, 1), 1, 1, 256, 960, 960},
      {"rgb", Rgb(PNG_COLOR_TYPE_RGB, 8), 24, 0, 256, 960, 960},
      {"rgba", Rgb(PNG_COLOR_TYPE_RGB_ALPHA, 8), 24, 0, 256, 960, 960},
      {"rgb 16", Rgb(PNG_COLOR_TYPE_RGB, 16), 24, 0, 256, 960, 960},
      {"rgb interlaced", Rgb(PNG_COLOR_TYPE_RGB, 8, true), 24, 0, 256, 960, 960},
      {"pHYs 3780 x 3780", WithPhys(Gray(8), 3780, 3780), 8, 256, 256, 960, 960},
      {"pHYs 0 x 2835", WithPhys(Gray(8), 0, 2835), 8, 256, 256, 720, 720},
      {"pHYs 2835 x 5670", WithPhys(Gray(8), 2835, 5670), 8, 256, 256, 720, 1440},
      {"pHYs 2835 x 0", WithPhys(Gray(8), 2835, 0), 8, 256, 256, 960, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes png = MakePng(c.spec);
    PictureRecord picture;
    HMETAFILE metafile = ConvertPngToWmf(png.data(), png.size(), picture);
    ASSERT_NE(metafile, nullptr);
    const Bytes wmf = MetafileBytes(metafile);
    DeleteMetaFile(metafile);
    const auto walked = Walk(wmf);
    ASSERT_TRUE(walked.has_value());

    EXPECT_EQ(picture.bounds,
              (std::array<int32_t, 4>{0, 0, int32_t(c.spec.width), int32_t(c.spec.height)}));
    EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{c.unitsX, c.unitsY}));
    const std::vector<uint16_t> functions = {0x0107, 0x00F7, 0x0234, 0x0035, 0x020B,
                                             0x020C, 0x0F43, 0x01F0, 0x0000};
    EXPECT_EQ(walked->functions, functions);
    EXPECT_EQ(walked->objects, 1);
    EXPECT_EQ(walked->stretchMode, COLORONCOLOR);
    EXPECT_EQ(walked->windowWidth, int(c.spec.width));
    EXPECT_EQ(walked->windowHeight, int(c.spec.height));
    EXPECT_EQ(walked->bitCount, c.bitCount);
    EXPECT_EQ(walked->dibWidth, int32_t(c.spec.width));
    EXPECT_EQ(walked->dibHeight, -int32_t(c.spec.height));
    EXPECT_EQ(walked->paletteEntries, c.paletteEntries);

    // The colour table and the palette built from it.
    const bool gray =
        c.spec.colorType == PNG_COLOR_TYPE_GRAY || c.spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    for (uint32_t i = 0; i < c.colorEntries; ++i) {
      uint8_t blue = 0, green = 0, red = 0;
      if (gray) {
        blue = green = red = static_cast<uint8_t>(255 * i / (c.colorEntries - 1));
      } else {
        red = static_cast<uint8_t>(i * 10);
        green = static_cast<uint8_t>(i * 20);
        blue = static_cast<uint8_t>(i * 30);
      }
      ASSERT_LT(4 * i + 2, walked->colorTable.size());
      EXPECT_EQ(walked->colorTable[4 * i], blue) << i;
      EXPECT_EQ(walked->colorTable[4 * i + 1], green) << i;
      EXPECT_EQ(walked->colorTable[4 * i + 2], red) << i;
      if (c.paletteEntries == c.colorEntries) {
        EXPECT_EQ(walked->paletteBytes[4 * i], red) << i;
        EXPECT_EQ(walked->paletteBytes[4 * i + 2], blue) << i;
      }
    }

    // Pixels: the first and the last of each image, as the DIB holds them.
    const size_t stride = (size_t(c.spec.width) * c.bitCount + 31) / 32 * 4;
    ASSERT_EQ(walked->pixels.size(), stride * c.spec.height);
    const uint32_t last_x = c.spec.width - 1;
    const uint32_t last_y = c.spec.height - 1;
    const uint8_t* last_row = &walked->pixels[stride * last_y];
    if (c.bitCount == 24) {
      // BGR, alpha stripped, 16-bit samples cut to their high byte.
      const int shift = c.spec.bitDepth == 16 ? 8 : 0;
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(last_row[3 * last_x + 2 - channel],
                  static_cast<uint8_t>(Sample(c.spec, last_x, last_y, channel) >> shift));
      }
    } else if (c.bitCount == 8) {
      const int shift = c.spec.bitDepth == 16 ? 8 : 0;
      EXPECT_EQ(last_row[last_x], static_cast<uint8_t>(Sample(c.spec, last_x, last_y, 0) >> shift));
    } else {
      const uint32_t bit = last_x * c.bitCount;
      const uint32_t value =
          (last_row[bit / 8] >> (8 - c.bitCount - bit % 8)) & ((1u << c.bitCount) - 1);
      EXPECT_EQ(value, Sample(c.spec, last_x, last_y, 0));
    }
  }
}

TEST(ConvertPngToWmf, DefaultPaletteIsGreysThenTheColourCubeThenBlack) {
  const Bytes png = MakePng(Rgb(PNG_COLOR_TYPE_RGB, 8));
  PictureRecord picture;
  HMETAFILE metafile = ConvertPngToWmf(png.data(), png.size(), picture);
  ASSERT_NE(metafile, nullptr);
  const auto walked = Walk(MetafileBytes(metafile));
  DeleteMetaFile(metafile);
  ASSERT_TRUE(walked.has_value());
  ASSERT_EQ(walked->paletteBytes.size(), 1024u);
  auto entry = [&](int i) {
    return std::vector<int>{walked->paletteBytes[4 * i], walked->paletteBytes[4 * i + 1],
                            walked->paletteBytes[4 * i + 2], walked->paletteBytes[4 * i + 3]};
  };
  EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(1), (std::vector<int>{13, 13, 13, 0}));
  EXPECT_EQ(entry(19), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(entry(20), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(21), (std::vector<int>{0, 0, 51, 0}));  // blue fastest
  EXPECT_EQ(entry(26), (std::vector<int>{0, 51, 0, 0}));
  EXPECT_EQ(entry(56), (std::vector<int>{51, 0, 0, 0}));  // red slowest
  EXPECT_EQ(entry(235), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(entry(236), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(entry(255), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ConvertPngToWmf, InterlacingGivesTheSamePixels) {
  const Bytes plain = MakePng(Rgb(PNG_COLOR_TYPE_RGB, 8));
  const Bytes interlaced = MakePng(Rgb(PNG_COLOR_TYPE_RGB, 8, true));
  ASSERT_NE(plain, interlaced);
  PictureRecord picture;
  HMETAFILE a = ConvertPngToWmf(plain.data(), plain.size(), picture);
  HMETAFILE b = ConvertPngToWmf(interlaced.data(), interlaced.size(), picture);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(MetafileBytes(a), MetafileBytes(b));
  DeleteMetaFile(a);
  DeleteMetaFile(b);
}

TEST(ConvertPngToWmf, InputsThatAreNotWholePngsFailCleanly) {
  const Bytes good = MakePng(Rgb(PNG_COLOR_TYPE_RGB, 8));
  Bytes corrupt_crc = good;
  corrupt_crc[8 + 8 + 13] ^= 0xFF;  // the IHDR chunk's CRC
  Bytes corrupt_data_crc = good;
  corrupt_data_crc[good.size() - 12 - 1] ^= 0xFF;  // the last IDAT chunk's CRC
  Bytes huge = good;
  ReplaceChunk(huge, "IHDR", Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8, 2, 0, 0, 0});
  Bytes wide_palette = MakePng(Palette(8, 256));
  ReplaceChunk(wide_palette, "PLTE", Bytes(300 * 3, 0x40));  // more than 256 entries
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0};
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"7 bytes", Bytes(good.begin(), good.begin() + 7)},
      {"a JPEG", jpeg},
      {"the signature alone", Bytes(good.begin(), good.begin() + 8)},
      {"truncated in the image data", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"corrupt header CRC", corrupt_crc},
      {"corrupt image data CRC", corrupt_data_crc},
      {"header of 2^31 - 1 square pixels", huge},
      {"palette of 300 entries", wide_palette},
  };
  for (const auto& c : cases) {
    PictureRecord picture;
    picture.unitsPerTenInches = {5, 5};
    EXPECT_EQ(ConvertPngToWmf(c.bytes.data(), c.bytes.size(), picture), nullptr) << c.name;
    EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{0, 0})) << c.name;
  }
}

}  // namespace

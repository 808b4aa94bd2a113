// PNG previews decoded into memory metafiles: a table of generated PNGs, each
// metafile walked record by record by a reader of the test's own.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "import/graphics/picture_fixtures.h"
#include "import/graphics/png_pictures.h"

namespace {

// ---- The table ---------------------------------------------------------------

struct Case {
  const char* name;
  PngSpec picture;
  uint16_t bitCount;
  uint32_t colorEntries;  // expected colour-table entries that are filled
  // Entries in the metafile's own palette. This is 256 where the default palette is used, which
  // can differ from `colorEntries`.
  uint16_t paletteEntries;
  // Expected resolution in units per ten inches, so 960 means 96 per inch.
  int32_t unitsX;
  int32_t unitsY;
};

// Keeps the default size of 3 x 2, so at 1 and 4 bits a row ends partway through a byte.
PngSpec Gray(int depth) {
  PngSpec picture;
  picture.bitDepth = depth;
  picture.colorType = PNG_COLOR_TYPE_GRAY;
  return picture;
}

PngSpec Palette(int depth, int entries) {
  PngSpec picture;
  picture.bitDepth = depth;
  picture.colorType = PNG_COLOR_TYPE_PALETTE;
  picture.paletteEntries = entries;
  return picture;
}

// Nine pixels of three bytes make 27, which is not a multiple of four, so the rows need padding in
// the DIB. The size also runs past the 8-pixel tile of PNG interlacing in width.
PngSpec Rgb(int color_type, int depth, bool interlaced = false) {
  PngSpec picture;
  picture.bitDepth = depth;
  picture.colorType = color_type;
  picture.interlaced = interlaced;
  picture.width = 9;
  picture.height = 7;
  return picture;
}

// Works on its own copy of the picture, so a builder's result can be passed straight in.
PngSpec WithPhys(PngSpec picture, uint32_t x, uint32_t y) {
  picture.phys = std::make_pair(x, y);
  return picture;
}

TEST(ConvertPngToWmf, DecodesEachKindOfPngIntoAWalkableMetafile) {
  // Two-bit images widen to 8 bits, since Windows DIBs have no 2-bit format. Images without a
  // colour table, and the palette of one entry, get the default 256-entry palette. Pixels per
  // metre become units per ten inches by a factor of 0.254: 2835 gives 720 and 3780 gives 960. A
  // zero x takes the y value, but a zero y sends both axes back to 960.
  const Case cases[] = {
      {"gray 1", Gray(1), 1, 2, 2, 960, 960},
      {"gray 2", Gray(2), 8, 4, 4, 960, 960},
      {"gray 4", Gray(4), 4, 16, 16, 960, 960},
      {"gray 8", Gray(8), 8, 256, 256, 960, 960},
      {"gray 16", Gray(16), 8, 256, 256, 960, 960},
      {"gray with alpha",
       [] {
         PngSpec picture = Gray(8);
         picture.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
         return picture;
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
    const Bytes png = MakePng(c.picture);
    PictureRecord picture;
    HMETAFILE metafile = ConvertPngToWmf(png.data(), png.size(), picture);
    ASSERT_NE(metafile, nullptr);
    // The bytes are copied out first, so the handle can be deleted before the assertions below,
    // which may leave the test early.
    const Bytes wmf = MetafileBytes(metafile);
    DeleteMetaFile(metafile);
    const auto walked = Walk(wmf);
    ASSERT_TRUE(walked.has_value());

    EXPECT_EQ(picture.bounds,
              (std::array<int32_t, 4>{0, 0, int32_t(c.picture.width), int32_t(c.picture.height)}));
    EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{c.unitsX, c.unitsY}));
    // In order: set the stretch mode; create, select and realize the palette; set the window
    // origin and extent; draw the DIB; delete the palette; end. The order matters on playback,
    // because the palette and the window mapping have to be in place before the bitmap is drawn.
    const std::vector<uint16_t> functions = {0x0107, 0x00F7, 0x0234, 0x0035, 0x020B,
                                             0x020C, 0x0F43, 0x01F0, 0x0000};
    EXPECT_EQ(walked->functions, functions);
    // The palette is the one object the metafile creates, so a single slot in the handle table is
    // enough.
    EXPECT_EQ(walked->objects, 1);
    EXPECT_EQ(walked->stretchMode, COLORONCOLOR);
    EXPECT_EQ(walked->windowWidth, int(c.picture.width));
    EXPECT_EQ(walked->windowHeight, int(c.picture.height));
    EXPECT_EQ(walked->bitCount, c.bitCount);
    EXPECT_EQ(walked->dibWidth, int32_t(c.picture.width));
    // A negative height marks a top-down DIB, so its rows keep the order of the PNG and the last
    // row in memory is the bottom of the picture.
    EXPECT_EQ(walked->dibHeight, -int32_t(c.picture.height));
    EXPECT_EQ(walked->paletteEntries, c.paletteEntries);

    // The colour table and the palette built from it.
    const bool gray = c.picture.colorType == PNG_COLOR_TYPE_GRAY ||
                      c.picture.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    for (uint32_t i = 0; i < c.colorEntries; ++i) {
      uint8_t blue = 0, green = 0, red = 0;
      if (gray) {
        // Spreads the grey levels over 0 to 255: steps of 85 for four entries, 17 for sixteen and
        // 1 for 256.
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
      // Compared only where the palette was built from the colour table; the one-entry case has
      // the default palette instead. Red and blue swap places because a palette entry starts with
      // red and a colour-table entry with blue.
      if (c.paletteEntries == c.colorEntries) {
        EXPECT_EQ(walked->paletteBytes[4 * i], red) << i;
        EXPECT_EQ(walked->paletteBytes[4 * i + 2], blue) << i;
      }
    }

    // Pixels: the first and the last of each image, as the DIB holds them.
    const size_t stride = (size_t(c.picture.width) * c.bitCount + 31) / 32 * 4;
    ASSERT_EQ(walked->pixels.size(), stride * c.picture.height);
    const uint32_t last_x = c.picture.width - 1;
    const uint32_t last_y = c.picture.height - 1;
    // A wrong stride or row order moves the last row furthest, so its last pixel is a sharp test.
    const uint8_t* last_row = &walked->pixels[stride * last_y];
    if (c.bitCount == 24) {
      // BGR, alpha stripped, 16-bit samples cut to their high byte.
      const int shift = c.picture.bitDepth == 16 ? 8 : 0;
      for (int channel = 0; channel < 3; ++channel) {
        // Channel 0 is red and lies at offset 2 of the pixel, channel 2 is blue at offset 0. For x
        // = 8 the pixel covers bytes 24 to 26.
        EXPECT_EQ(last_row[3 * last_x + 2 - channel],
                  static_cast<uint8_t>(Sample(c.picture, last_x, last_y, channel) >> shift));
      }
    } else if (c.bitCount == 8) {
      const int shift = c.picture.bitDepth == 16 ? 8 : 0;
      // The byte is the raw sample, not a scaled grey, even when a 2-bit image was widened; the
      // colour table does the scaling.
      EXPECT_EQ(last_row[last_x],
                static_cast<uint8_t>(Sample(c.picture, last_x, last_y, 0) >> shift));
    } else {
      // Pixels are packed from the high bits down. At 4 bits, x = 2 starts at bit 8, which is the
      // high half of byte 1, so the shift is 8 - 4 - 0 = 4.
      const uint32_t bit = last_x * c.bitCount;
      const uint32_t value =
          (last_row[bit / 8] >> (8 - c.bitCount - bit % 8)) & ((1u << c.bitCount) - 1);
      EXPECT_EQ(value, Sample(c.picture, last_x, last_y, 0));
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
  // Reads one entry as red, green, blue and flags.
  auto entry = [&](int i) {
    return std::vector<int>{walked->paletteBytes[4 * i], walked->paletteBytes[4 * i + 1],
                            walked->paletteBytes[4 * i + 2], walked->paletteBytes[4 * i + 3]};
  };
  EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0, 0}));
  // The first 20 entries are greys, 255 * i / 19 rounded down, so entry 1 is 13. The cube then has
  // six levels per channel in steps of 51, at index 20 + 36 r + 6 g + b; its last entry is 20 +
  // 215 = 235.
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
  // Makes sure the two inputs really differ; otherwise the comparison below would prove nothing.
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
  // Signature, chunk length and type, then 13 bytes of header data: this is byte 29, the first of
  // the CRC.
  corrupt_crc[8 + 8 + 13] ^= 0xFF;  // the IHDR chunk's CRC
  Bytes corrupt_data_crc = good;
  // The closing IEND chunk is 12 bytes with no data, so the byte before it is the last of the
  // preceding CRC.
  corrupt_data_crc[good.size() - 12 - 1] ^= 0xFF;  // the last IDAT chunk's CRC
  Bytes huge = good;
  // The CRC is recomputed, so the failure has to come from the dimensions and not from a checksum.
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
    // Starts with stale values, so the test can tell that a failed conversion clears them as well
    // as returning null.
    picture.unitsPerTenInches = {5, 5};
    EXPECT_EQ(ConvertPngToWmf(c.bytes.data(), c.bytes.size(), picture), nullptr) << c.name;
    EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{0, 0})) << c.name;
  }
}

}  // namespace

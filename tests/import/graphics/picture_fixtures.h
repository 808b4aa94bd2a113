// Pictures for the graphics tests: PNG images made with libpng, and a
// reader of Windows metafiles of the test's own that walks every record.
#ifndef ZR_TESTS_IMPORT_GRAPHICS_PICTURE_FIXTURES_H_
#define ZR_TESTS_IMPORT_GRAPHICS_PICTURE_FIXTURES_H_

#include <png.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "gdi.h"

using Bytes = std::vector<uint8_t>;

struct PngSpec {
  uint32_t width = 3;
  uint32_t height = 2;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  int paletteEntries = 0;                             // palette entry i is (10 i, 20 i, 30 i)
  std::optional<std::pair<uint32_t, uint32_t>> phys;  // pixels per metre
};

// Sample `c` of pixel (x, y) in the images MakePng makes.
uint32_t Sample(const PngSpec& picture, uint32_t x, uint32_t y, int c);
// A PNG of `picture`; empty (and a test failure) when libpng refuses it.
Bytes MakePng(const PngSpec& picture);
// Replaces the data of the first chunk of `type` and recomputes its CRC.
void ReplaceChunk(Bytes& png, const char* type, const Bytes& data);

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

// Walks the records of `wmf` (no placeable header), checking every size
// against the bytes; records a test failure and returns nothing on any
// inconsistency.
std::optional<WalkedMetafile> Walk(const Bytes& wmf);

// The bytes of a metafile.
Bytes MetafileBytes(HMETAFILE metafile);

#endif  // ZR_TESTS_IMPORT_GRAPHICS_PICTURE_FIXTURES_H_

// The host object records of pictures: embedded, linked and missing
// pictures, each measured exactly as written, with the type letters the
// bytes decide and the placeable header made for a bare metafile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "import/graphics/drawing_probe.h"
#include "import/graphics/picture_objects.h"
#include "runtime/memory/little_endian.h"
#include "support/cf_error_code.h"

namespace {

using drawing_text::DrawingParagraph;
using drawing_text::PictureGraphic;

// The eight signature bytes decide the type letters. The ten digits after them only give the
// picture a length, 18 bytes in all, that the size checks can count on.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "0123456789";
// A metafile without a placeable header (its bytes are not read further).
const std::string kBareWmf = std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(30, 'w');
// The explicit length of 22 keeps the zero bytes inside the literal; without it the string would
// stop at the first zero. With the ten bytes of filler the picture is 32 bytes long, and as it
// brings its own header the writer has to add none.
const std::string kPlaceableWmf =
    std::string(
        "\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00\x40\x01\xA0\x00\xE8\x03\x00\x00\x00\x00"
        "\x00\x00",
        22) +
    std::string(10, 'w');

// Wraps one inline drawing in a paragraph. `blip` is pasted in as the attributes that name the
// picture, r:embed, r:link or both, so each test picks the kind of reference while the rest of the
// markup stays the same.
std::string InlinePicture(const std::string& blip) {
  return DrawingParagraph(
      "<wp:inline><wp:extent cx=\"635000\" cy=\"635000\"/>"
      "<wp:docPr id=\"1\" name=\"p\"/>" +
      PictureGraphic(blip) + "</wp:inline>");
}

struct ObjectBytes {
  std::vector<uint8_t> bytes;  // the inline objects of the first block
  WideString text;
};

// Runs a whole import of a one-picture document and copies the object bytes out of the first main
// block. When the import yields no block the result is empty, so the callers' size assertions fail
// before they read at an offset.
ObjectBytes ImportInline(const std::string& blip, const std::vector<RelationshipSpec>& rels,
                         const std::vector<PicturePart>& parts) {
  DrawingProbe probe(DrawingProbe::Package(InlinePicture(blip), rels, parts));
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  ObjectBytes out;
  if (image.mainBlocks.empty()) return out;
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(image.mainBlocks[0], probe.imageBytes.data() + probe.imageSize), 0);
  // The objects and the text are copied here, before the view that points at them is reset.
  out.bytes.assign(view.inlineObjects, view.inlineObjects + view.inlineObjectsSize);
  out.text.assign(view.text, view.text + view.textLength);
  view.Reset();
  return out;
}

// Skips the 20-byte inline object head and 20 bytes of the picture head, then reads up to a zero
// byte. The letters have four bytes at most, since a linked path begins at offset 24. Callers must
// assert the size first, as nothing here checks that the bytes exist.
std::string Letters(const std::vector<uint8_t>& objects) {
  return std::string(reinterpret_cast<const char*>(objects.data() + 20 + 20));
}

TEST(PictureObjects, EmbeddedPicturesByContentTypeAndBytes) {
  struct Case {
    std::string name;
    std::string contentType;
    std::string bytes;
    std::string letters;
    uint32_t madeHeader;  // bytes of a placeable header made for the picture
  };
  // The bytes win over the content type: a PNG declared as a JPEG or a metafile is still "png".
  // The metafile content type counts only when the bytes are not recognised, and then a 22-byte
  // header is made, even for 22 bytes that merely repeat the first byte of the placeable key.
  // Unrecognised bytes of another type get empty letters.
  const Case cases[] = {
      {"png", "image/png", kPng, "png", 0},
      {"jpeg holding a png", "image/jpeg", kPng, "png", 0},
      {"gif holding a bitmap", "image/gif", "BM" + std::string(20, 'b'), "bmp", 0},
      {"bare metafile", "image/x-wmf", kBareWmf, "wmf", 22},
      {"placeable metafile", "image/x-wmf", kPlaceableWmf, "wmf", 0},
      {"unknown holding a placeable metafile", "image/unknown", kPlaceableWmf, "wmf", 0},
      {"metafile holding a png", "image/x-wmf", kPng, "png", 0},
      {"short metafile", "image/x-wmf", std::string(22, '\xD7'), "wmf", 22},
      {"tiff", "image/tiff", "II*", "tif", 0},
      {"no letters", "application/octet-stream", "data", "", 0},
  };
  for (const Case& c : cases) {
    const ObjectBytes o =
        ImportInline("r:embed=\"rId7\"", {Relationship("rId7", "image", "media/p.bin")},
                     {{"media/p.bin", c.contentType, c.bytes}});
    // For the bare metafile this is 26 + 22 + 36 = 84, and the whole object is 104 bytes; for the
    // PNG it is 26 + 0 + 18 = 44.
    const uint32_t data = 26 + c.madeHeader + static_cast<uint32_t>(c.bytes.size());
    // An assertion and not an expectation, because the reads below go to fixed offsets in these
    // bytes.
    ASSERT_EQ(o.bytes.size(), 20 + data) << c.name;
    EXPECT_EQ(HostInlineObjectHead::Read(o.bytes.data()).dataSize, data) << c.name;
    const uint8_t* head = o.bytes.data() + 20;
    EXPECT_EQ(GetU16(head + 2), 220) << c.name;
    EXPECT_EQ(GetU32(head + 4), data) << c.name;
    EXPECT_EQ(GetU16(head + 8), 100) << c.name;
    // This field holds the length of the path, so it is zero for an embedded picture;
    // `ExpectLinked` checks the same offset against the path's size.
    EXPECT_EQ(GetU16(head + 16), 0) << c.name;
    EXPECT_EQ(Letters(o.bytes), c.letters) << c.name;
    const uint8_t* picture = head + 26 + c.madeHeader;
    EXPECT_EQ(std::memcmp(picture, c.bytes.data(), c.bytes.size()), 0) << c.name;
    if (c.madeHeader != 0) {
      const uint8_t* h = head + 26;
      EXPECT_EQ(GetU32(h), 0x9AC6CDD7u);
      // The right and bottom edges of the made header: 192 units at the 96 per inch checked below,
      // or two inches from the origin.
      EXPECT_EQ(GetI16(h + 10), 192);
      EXPECT_EQ(GetI16(h + 12), 192);
      EXPECT_EQ(GetU16(h + 14), 96);
      uint16_t checksum = 0;
      // The placeable checksum is the XOR of the ten 16-bit words before it, bytes 0 to 19, and is
      // stored at byte 20.
      for (int i = 0; i < 10; ++i) checksum ^= GetU16(h + 2 * i);
      EXPECT_EQ(GetU16(h + 20), checksum);
    }
  }
}

// The 8-bit path, its length, the UTF-16 path with its terminator.
void ExpectLinked(const ObjectBytes& o, const std::string& path) {
  // With n characters, the path takes n bytes and its wide copy 2n. "Unknown Format" has 14, so
  // the data is 3 * 14 + 52 = 94 bytes and the object 114.
  const uint32_t data = static_cast<uint32_t>(3 * path.size() + 52);  // e + 2n + 52
  ASSERT_EQ(o.bytes.size(), 20 + data) << path;
  const uint8_t* head = o.bytes.data() + 20;
  EXPECT_EQ(GetU32(head + 4), data);
  EXPECT_EQ(GetU16(head + 16), path.size());
  EXPECT_EQ(Letters(o.bytes), "");
  const uint8_t* p = head + 24;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), path.size()), path);
  p += path.size();
  EXPECT_EQ(GetU16(p), 0);
  EXPECT_EQ(GetU32(p + 2), 1u);
  // A length in bytes that includes the wide terminator: 2 * 14 + 2 = 30 for "Unknown Format".
  EXPECT_EQ(GetU32(p + 6), 2 * path.size() + 2);
  EXPECT_EQ(GetU32(p + 10), 0u);
  // Each character is compared with one 16-bit unit, so `path` has to be ASCII.
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(GetU16(p + 14 + 2 * i), path[i]);
  EXPECT_EQ(GetU16(p + 14 + 2 * path.size()), 0);
}

TEST(PictureObjects, LinkedAndMissingPictures) {
  // Linked: the external target is the path.
  ExpectLinked(
      ImportInline("r:link=\"rId8\"",
                   {Relationship("rId8", "image", "http://example.com/a.png", "External")}, {}),
      "http://example.com/a.png");
  // Embedded and linked with the part present: embedded, the link dropped.
  const ObjectBytes both =
      ImportInline("r:embed=\"rId7\" r:link=\"rId8\"",
                   {Relationship("rId7", "image", "media/a.png"),
                    Relationship("rId8", "image", "file:///c:/a.png", "External")},
                   {{"media/a.png", "image/png", kPng}});
  // The exact size, 20 + 26 + 18 = 64, shows that no byte of the link's path was written.
  EXPECT_EQ(both.bytes.size(), 20 + 26 + kPng.size());
  // Missing part, missing relationship and an over-long path: the marker.
  ExpectLinked(
      ImportInline("r:embed=\"rId7\"", {Relationship("rId7", "image", "media/gone.png")}, {}),
      "Unknown Format");
  ExpectLinked(ImportInline("r:embed=\"rIdX\"", {}, {}), "Unknown Format");
  // A real link whose target equals the marker text gives the same record as a missing picture.
  ExpectLinked(ImportInline("r:link=\"rId8\"",
                            {Relationship("rId8", "image", "Unknown Format", "External")}, {}),
               "Unknown Format");
  // The path has 19 + 65536 = 65555 characters, more than the 65535 that its 16-bit length field
  // can hold.
  ExpectLinked(
      ImportInline("r:link=\"rId8\"",
                   {Relationship("rId8", "image", "http://example.com/" + std::string(65536, 'a'),
                                 "External")},
                   {}),
      "Unknown Format");
}

TEST(PictureObjects, MeasuredSizeIsWrittenForEveryKindAndHead) {
  Bytes package =
      DrawingProbe::Package("<w:p/>", {}, {{"media/a.wmf", "image/x-wmf", kBareWmf}}).Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(package));
  uint64_t inflated = 0;
  PictureObjectWriter writer(zip, &inflated, 255, {});

  std::vector<PictureRecord> pictures(4);
  pictures[0].partName = WTEXT("/word/media/a.wmf");  // embedded, header made
  pictures[0].contentType = kContentTypeImageXWmf;
  // `Write` compares this size with the part it reads, so it has to be exact; the end of this test
  // makes it wrong on purpose.
  pictures[0].size = static_cast<uint32_t>(kBareWmf.size());
  pictures[1].linkPath = WTEXT("c:\\x\u00e9.png");       // linked, one 8-bit unit per unit
  pictures[2].linkPath = WideString(70000, WTEXT('a'));  // too long: missing
  pictures[3].nameId = 1;                                // no bytes and no path
  for (bool anchored : {false, true}) {
    bool has_names = false;
    const uint64_t size = writer.Measure(pictures, anchored, &has_names);
    EXPECT_TRUE(has_names);
    // The extra bytes hold a known value, so a write past the measured size shows up just after
    // it.
    std::vector<uint8_t> out(size + 8, 0xEE);
    uint8_t* end = writer.Write(out.data(), pictures, anchored);
    EXPECT_EQ(static_cast<uint64_t>(end - out.data()), size) << anchored;
    EXPECT_EQ(out[size], 0xEE);
  }
  // Without the names feature no names are reported.
  bool has_names = true;
  // The flag starts out true, so the check passes only if `Measure` clears it.
  PictureObjectWriter(zip, &inflated, 127, {}).Measure(pictures, false, &has_names);
  EXPECT_FALSE(has_names);

  // A part whose size is not the record's is an internal error.
  pictures.resize(1);
  // The record now claims 37 bytes for a part of 36. `Measure` runs outside `CodeOf`, so it has to
  // accept the claim; `Write` is the one that must report the mismatch.
  pictures[0].size += 1;
  std::vector<uint8_t> out(writer.Measure(pictures, false, nullptr));
  EXPECT_EQ(CodeOf([&] { writer.Write(out.data(), pictures, false); }), 9);
}

TEST(PictureObjects, AnchoredHeadKeepsThePlacementsFields) {
  Bytes package = DrawingProbe::Package("<w:p/>").Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(package));
  uint64_t inflated = 0;
  std::vector<PictureRecord> pictures(1);
  pictures[0].linkPath = WTEXT("a");
  pictures[0].scaleX = 50;
  pictures[0].flags = PictureRecord::kPositionLocked | PictureRecord::kSizeLocked;
  // A 60-byte anchored head, then the data for a path of one character: 3 * 1 + 52 = 55.
  std::vector<uint8_t> out(60 + 55, 0);
  // These two values stand for what placement has already put in the head. `Write` must add the
  // lock flags to the wrap code, 0x0003 | 0x0300 = 0x0303, and leave x alone; storing a fresh head
  // would lose both.
  PutU16(out.data() + 30, 0x0003);  // a wrap code the placement wrote
  PutI32(out.data() + 10, 1234);
  PictureObjectWriter(zip, &inflated, 255, {}).Write(out.data(), pictures, true);
  const HostAnchoredObjectHead head = HostAnchoredObjectHead::Read(out.data());
  EXPECT_EQ(head.type, 0x8000);
  EXPECT_EQ(head.x, 1234);
  EXPECT_EQ(head.scaleX, 50);
  EXPECT_EQ(head.scaleY, 100);
  EXPECT_EQ(head.flags, 0x0303);
  EXPECT_EQ(head.dataSize, 55u);
}

}  // namespace

// Embedded objects rebuilt for the host: the storage with the preview as its
// cached presentation (or the embedding unchanged), the host's OLE record,
// and the conversion of enhanced metafiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_object_types.h"
#include "import/graphics/drawing_probe.h"
#include "import/graphics/ole_objects.h"
#include "import/graphics/picture_fixtures.h"
#include "runtime/names/name_tables.h"
#include "support/ole_storage_support.h"
#include "support/zip_fixture.h"
#include "zrdox/filter_params.h"

#include "gdi.h"
#include "user.h"

namespace {

// The stream name begins with the byte 2. The hex escape ends by itself here, because O is not a
// hex digit.
constexpr const char* kPresentation = "\x02OlePres000";

// Built on the first call and handed out by const reference, so the tree written into the
// embedding is also the one that rebuilt storages are compared with.
const StorageTree& EmbeddingTree() {
  // CompObj stands in a literal of its own because C is a hex digit: joined up, the escape would
  // swallow it and the name would start with a different character.
  static const StorageTree tree = {
      {"\x01Ole", Bytes(20, 1)},
      {"\x01"
       "CompObj",
       Bytes(80, 2)},
      {"CONTENTS", Bytes(1500, 3)},
  };
  return tree;
}

// A placeable header for a metafile of 100 x 50 units.
Bytes PlaceableHeader() {
  // The left and top edges at offsets 6 and 8 stay 0, so right 100 and bottom 50 are also the
  // width and height. The word at 14 is the units per inch.
  Bytes header(22, 0);
  PutLe32(header, 0, 0x9AC6CDD7);
  PutLe16(header, 10, 100);
  PutLe16(header, 12, 50);
  PutLe16(header, 14, 1440);
  // The checksum is the XOR of the ten words before it, so it is computed after the other fields
  // are set. Here 0xCDD7 ^ 0x9AC6 ^ 100 ^ 50 ^ 1440 gives 0x52E7.
  uint16_t checksum = 0;
  for (size_t i = 0; i < 20; i += 2) checksum ^= GetLe16(header, i);
  PutLe16(header, 20, checksum);
  return header;
}

// A 108-byte enhanced-metafile header followed by the end record.
Bytes SmallEmf() {
  // The lengths have to agree: 108 for the header record and 20 for the end record make the 128
  // bytes stated at offset 48, and the two records are counted at 52.
  Bytes emf(108 + 20, 0);
  PutLe32(emf, 0, 1);    // EMR_HEADER
  PutLe32(emf, 4, 108);  // its size
  PutLe32(emf, 8, 0);    // rclBounds: 0, 0, 99, 49
  PutLe32(emf, 12, 0);
  // The bounds include their last unit, so 99 and 49 describe 100 x 50 units, which is what the
  // conversion test expects back.
  PutLe32(emf, 16, 99);
  PutLe32(emf, 20, 49);
  PutLe32(emf, 24, 0);  // rclFrame in 0.01 mm: 0, 0, 2645, 1322
  PutLe32(emf, 28, 0);
  PutLe32(emf, 32, 2645);
  PutLe32(emf, 36, 1322);
  // The signature. A test zeroes it to turn this metafile into data that must be refused.
  PutLe32(emf, 40, 0x464D4520);
  PutLe32(emf, 44, 0x10000);
  PutLe32(emf, 48, static_cast<uint32_t>(emf.size()));
  PutLe32(emf, 52, 2);     // records
  PutLe32(emf, 72, 1920);  // szlDevice
  PutLe32(emf, 76, 1080);
  PutLe32(emf, 80, 508);  // szlMillimeters
  PutLe32(emf, 84, 285);
  PutLe32(emf, 108, 14);  // EMR_EOF
  PutLe32(emf, 112, 20);
  return emf;
}

// A package of the embedding and the preview parts.
struct ObjectPackage {
  // Members are initialized in this order, so the embedding exists before the constructor body
  // copies it into the zip. On destruction the package goes first, before the bytes it was opened
  // on.
  Bytes embedding =
      WriteStorage(EmbeddingTree(), CLSID{0x00020906, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}});
  Bytes zip;
  ZipPackage package;

  // Packs one usable embedding, three unusable ones and five previews, then whatever is in
  // `extra`. A zip that does not open is reported with EXPECT, because ASSERT returns from the
  // function and cannot be used in a constructor.
  explicit ObjectPackage(std::vector<ZipEntryRecipe> extra = {}) {
    ZipArchiveRecipe recipe;
    recipe.entries.push_back(Entry("word/embeddings/oleObject1.bin", embedding));
    recipe.entries.push_back(
        Entry("word/embeddings/small.bin", Bytes(embedding.begin(), embedding.begin() + 512)));
    // 2000 bytes are well over the 512 of the short part, so this one is refused for its content
    // and not for its length.
    Bytes not_compound(2000, 0x55);
    recipe.entries.push_back(Entry("word/embeddings/plain.bin", not_compound));
    // Length and signature stay those of the usable embedding, so neither of them can be the
    // reason why this part is refused.
    Bytes damaged = embedding;
    PutLe32(damaged, 0x30, 0xFFFFFF00);  // directory sector out of range
    recipe.entries.push_back(Entry("word/embeddings/damaged.bin", damaged));
    // image1 and image2 hold the same metafile, the first behind the 22-byte header, so both must
    // yield the same cached bytes.
    Bytes wmf = SmallMetafile();
    Bytes placeable = PlaceableHeader();
    placeable.insert(placeable.end(), wmf.begin(), wmf.end());
    recipe.entries.push_back(Entry("word/media/image1.wmf", placeable));
    recipe.entries.push_back(Entry("word/media/image2.wmf", wmf));
    PngSpec picture;
    picture.width = 5;
    picture.height = 4;
    recipe.entries.push_back(Entry("word/media/image3.png", MakePng(picture)));
    recipe.entries.push_back(Entry("word/media/image4.emf", SmallEmf()));
    // Eight bytes with a GIF signature and no image. The tests use the part under its own type and
    // also declared as a PNG.
    recipe.entries.push_back(
        Entry("word/media/image5.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    for (auto& entry : extra) recipe.entries.push_back(std::move(entry));
    zip = BuildZip(recipe);
    EXPECT_TRUE(package.Open(zip));
  }
};

// A preview picture of 1440 x 720 twips of the part `name`.
PictureRecord Preview(const WCHAR* name, ContentTypeId type, uint32_t size) {
  // kind and data keep their defaults, which the tests expect to be kPicture and null until an
  // object is built. size starts as the caller's figure for the preview and becomes the storage's
  // length after a rebuild.
  PictureRecord picture;
  picture.partName = name;
  picture.contentType = type;
  picture.size = size;
  picture.width = 1440;
  picture.height = 720;
  return picture;
}

// size counts the storage's bytes once the object is rebuilt, so call this after
// BuildOleObjectData has returned a non-zero size. The result is a copy and does not depend on the
// record afterwards.
Bytes HeldData(const PictureRecord& picture) {
  return Bytes(picture.data.data, picture.data.data + picture.size);
}

// Each case takes a fresh record over the same package. The result is read back twice: as a tree
// of streams, and through LoadMetafilePresentation, which also gives the extent.
TEST(BuildOleObjectData, MetafilePreviewsBecomeTheStoragesCachedPresentation) {
  ObjectPackage fixture;
  const Bytes wmf = SmallMetafile();
  const struct {
    const char* name;
    const WCHAR* part;
    ContentTypeId type;
  } cases[] = {
      {"WMF with a placeable header", WTEXT("/word/media/image1.wmf"), kContentTypeImageXWmf},
      {"WMF without one", WTEXT("/word/media/image2.wmf"), kContentTypeImageXWmf},
      {"PNG", WTEXT("/word/media/image3.png"), kContentTypeImagePng},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 100 is not a measured length: image1 and image2 differ by 22 bytes and get the same number.
    // It has to be non-zero, since a preview of size 0 is left out of the storage.
    PictureRecord picture = Preview(c.part, c.type, 100);
    const uint32_t measured =
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture);
    ASSERT_NE(measured, 0u);
    EXPECT_EQ(picture.kind, PictureRecord::kRebuiltObject);
    // The record adds 58 bytes around the storage, 42 before it and 16 after. By now picture.size
    // is the storage's length and no longer the preview's.
    EXPECT_EQ(measured, picture.size + 58);
    StorageTree rebuilt;
    ASSERT_EQ(ReadStorage(HeldData(picture), &rebuilt, nullptr), S_OK);
    ASSERT_EQ(rebuilt.count(kPresentation), 1u);
    // Taking the added stream out again and comparing the rest shows that the rebuild changed
    // neither the names nor the bytes of the streams that were there before.
    StorageTree original = rebuilt;
    original.erase(kPresentation);
    EXPECT_EQ(original, EmbeddingTree());

    StorageOnMemory storage(HeldData(picture), STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    Bytes cached;
    LONG width = 0;
    LONG height = 0;
    ASSERT_EQ(LoadMetafilePresentation(storage.root, &cached, &width, &height), S_OK);
    EXPECT_EQ(width, 2540);  // 1440 twips in 0.01 mm
    EXPECT_EQ(height, 1270);
    // A WMF is cached as it is, less a placeable header, so both WMF cases must give the bare
    // metafile. A PNG is turned into a metafile first and is checked through the bitmap inside it.
    if (c.type == kContentTypeImageXWmf) {
      EXPECT_EQ(cached, wmf);
    } else {
      const auto walked = Walk(cached);
      ASSERT_TRUE(walked.has_value());
      EXPECT_EQ(walked->dibWidth, 5);
      // The bounds of a PNG are its 5 x 4 pixels, not the 1440 x 720 twips it is shown at.
      EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 5, 4}));
    }
    // Measured once: a second measure gives the same size and keeps the data.
    EXPECT_EQ(
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture),
        measured);
  }
}

// The preview is unusable for a different reason in each case: a type that is not converted, a
// size of 0 for a part that exists, a part that does not exist, and GIF bytes declared as PNG.
TEST(BuildOleObjectData, OtherPreviewsLeaveTheEmbeddingUnchanged) {
  ObjectPackage fixture;
  const struct {
    const char* name;
    PictureRecord picture;
  } cases[] = {
      {"GIF", Preview(WTEXT("/word/media/image5.gif"), kContentTypeImageGif, 8)},
      {"no preview bytes", Preview(WTEXT("/word/media/image1.wmf"), kContentTypeImageXWmf, 0)},
      {"missing preview part", Preview(WTEXT("/word/media/none.png"), kContentTypeImagePng, 10)},
      {"preview that is not a PNG",
       Preview(WTEXT("/word/media/image5.gif"), kContentTypeImagePng, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRecord& picture = const_cast<PictureRecord&>(c.picture);
    // The object is still rebuilt here and does not fall back to the picture: the size is the
    // embedding's plus the 58 bytes of the record.
    EXPECT_EQ(
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture),
        fixture.embedding.size() + 58);
    EXPECT_EQ(picture.kind, PictureRecord::kRebuiltObject);
    EXPECT_EQ(HeldData(picture), fixture.embedding);
  }
}

// Whether an enhanced metafile converts depends on the system, so the test tries the conversion
// itself first and then expects the builder to come to the same outcome.
TEST(BuildOleObjectData, AnEmfPreviewIsCachedOnlyWhereTheSystemConvertsIt) {
  ObjectPackage fixture;
  PictureRecord picture = Preview(WTEXT("/word/media/image4.emf"), kContentTypeImageXEmf, 128);
  const Bytes emf = SmallEmf();
  // A separate record takes the bounds and units that ConvertEmfToWmf writes, so the picture under
  // test starts untouched.
  PictureRecord probe;
  HMETAFILE converted = ConvertEmfToWmf(emf.data(), emf.size(), probe);
  // The caller owns the handle and frees it at once; further down it is just compared with null.
  if (converted != nullptr) DeleteMetaFile(converted);
  ASSERT_NE(BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture),
            0u);
  StorageTree rebuilt;
  ASSERT_EQ(ReadStorage(HeldData(picture), &rebuilt, nullptr), S_OK);
  if (converted == nullptr) {
    EXPECT_EQ(HeldData(picture), fixture.embedding);
  } else {
    EXPECT_EQ(rebuilt.count(kPresentation), 1u);
  }
}

// A result of 0 must leave kind and data as they were, so that the preview can still be written as
// a plain picture.
TEST(BuildOleObjectData, UnusableEmbeddingsLeaveThePicture) {
  ObjectPackage fixture;
  const struct {
    const char* name;
    const WCHAR* embedding;
  } cases[] = {
      {"missing part", WTEXT("/word/embeddings/none.bin")},
      {"exactly 512 bytes", WTEXT("/word/embeddings/small.bin")},
      {"not a compound file", WTEXT("/word/embeddings/plain.bin")},
      {"damaged compound file", WTEXT("/word/embeddings/damaged.bin")},
  };
  for (const auto& c : cases) {
    PictureRecord picture = Preview(WTEXT("/word/media/image1.wmf"), kContentTypeImageXWmf, 100);
    EXPECT_EQ(BuildOleObjectData(fixture.package, c.embedding, picture), 0u) << c.name;
    EXPECT_EQ(picture.kind, PictureRecord::kPicture) << c.name;
    EXPECT_EQ(picture.data.data, nullptr) << c.name;
  }
}

TEST(WriteOleObjectData, TheRecordWrapsTheStorageWithItsHeadAndPixelSize) {
  ObjectPackage fixture;
  // A GIF preview adds no stream, which lets the test compare the wrapped storage with the
  // embedding byte for byte.
  PictureRecord picture = Preview(WTEXT("/word/media/image5.gif"), kContentTypeImageGif, 8);
  const uint32_t measured =
      BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture);
  // Kept in a local because the offsets below need the length after picture.Reset().
  const uint32_t storage = picture.size;
  ASSERT_EQ(measured, storage + 58);
  // Filled with 0xEE so that a field the writer skipped cannot pass for one of the zeros expected
  // below.
  Bytes record(measured, 0xEE);
  ScreenResolution resolution;
  // Different resolutions show whether the axes are kept apart: swapped, the pixel sizes would be
  // 144 and 48 where 96 and 72 are expected.
  resolution.x = 96;
  resolution.y = 144;
  EXPECT_EQ(WriteOleObjectData(record.data(), picture, 2, resolution), measured);
  // The storage goes with the record.
  EXPECT_NE(picture.data.data, nullptr);
  picture.Reset();
  EXPECT_EQ(picture.data.data, nullptr);

  // The first field counts the 42 bytes ahead of the storage, itself included, and the storage,
  // but not the 16 bytes that follow. With a storage of 3072 bytes it holds 3114 and the whole
  // record has 3130.
  EXPECT_EQ(GetLe32(record, 0), storage + 42);
  EXPECT_EQ(GetLe16(record, 4), 0xFFFF);
  EXPECT_EQ(GetLe16(record, 6), 0);
  // The length of the name that follows. The name has no terminator: it fills bytes 10 to 19 and
  // the next field starts at 20.
  EXPECT_EQ(GetLe16(record, 8), 10);
  EXPECT_EQ(std::string(record.begin() + 10, record.begin() + 20), "CZrobjItem");
  EXPECT_EQ(GetLe32(record, 20), 256u);
  EXPECT_EQ(GetLe32(record, 24), 2u);  // the object number
  EXPECT_EQ(GetLe32(record, 28), 1u);
  EXPECT_EQ(GetLe16(record, 32), 0);
  EXPECT_EQ(GetLe32(record, 34), 1u);
  EXPECT_EQ(GetLe32(record, 38), storage);
  EXPECT_EQ(Bytes(record.begin() + 42, record.begin() + 42 + storage), fixture.embedding);
  // The tail is four 32-bit fields: two zeros, then the width and height in pixels.
  EXPECT_EQ(GetLe32(record, 42 + storage), 0u);
  EXPECT_EQ(GetLe32(record, 46 + storage), 0u);
  EXPECT_EQ(GetLe32(record, 50 + storage), 96u);  // 1440 twips at 96 dpi
  EXPECT_EQ(GetLe32(record, 54 + storage), 72u);  // 720 twips at 144 dpi
  // The export's recognition finds the storage in it.
  EXPECT_EQ(HostOleStorageSize(record), storage);
}

TEST(ConvertEmfToWmf, ReadsTheHeadersBoundsAndUnits) {
  const Bytes emf = SmallEmf();
  PictureRecord picture;
  HMETAFILE converted = ConvertEmfToWmf(emf.data(), emf.size(), picture);
#ifndef _WIN32
  EXPECT_EQ(converted, nullptr);  // the stand-in has no conversion
#endif
  if (converted != nullptr) DeleteMetaFile(converted);
  // Bounds and units come from the header, so they are expected even where the conversion returns
  // no handle.
  EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 100, 50}));
  // 100 units over a frame of 26.45 mm: 960 per ten inches; 50 over 13.22 mm.
  EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{960, 961}));

  Bytes no_frame = emf;
  // With right and bottom at 0 the frame is empty, and the units have to come from the device's
  // size instead.
  PutLe32(no_frame, 32, 0);
  PutLe32(no_frame, 36, 0);
  converted = ConvertEmfToWmf(no_frame.data(), no_frame.size(), picture);
  if (converted != nullptr) DeleteMetaFile(converted);
  // From the device: 1920 pixels over 508 mm, 1080 over 285 mm.
  EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{960, 963}));

  Bytes not_emf = emf;
  PutLe32(not_emf, 40, 0);
  // Preset to ones so that the test can tell bounds reset to 0 from bounds left alone.
  picture.bounds = {1, 1, 1, 1};
  EXPECT_EQ(ConvertEmfToWmf(not_emf.data(), not_emf.size(), picture), nullptr);
  EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(ConvertEmfToWmf(emf.data(), 100, picture), nullptr);  // shorter than stated
}

// The embedded objects of documents: o:OLEObject read, each object tied to
// its preview and written as the host's OLE record or as its picture.

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A w:object whose shape `shape_id` shows the image of relationship
// `image_rel`, with an o:OLEObject of `ole_attributes` naming that shape.
std::string ObjectXml(const std::string& shape_id, const std::string& image_rel,
                      const std::string& ole_attributes) {
  // 72pt x 36pt is 1440 x 720 twips, the same as the stated original size. An empty `shape_id`
  // empties both the shape's id and the object's reference to it, which one of the fallback cases
  // needs.
  return "<w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"" + shape_id +
         "\" style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"" + image_rel +
         "\"/></v:shape><o:OLEObject ShapeID=\"" + shape_id + "\" " + ole_attributes +
         "/></w:object>";
}

// An import whose filter flags a test sets.
class ObjectProbe : public DrawingProbe {
 public:
  using CFImport::m_hostFlags;
  using DrawingProbe::DrawingProbe;
};

// One inline object of a written block: its head and data.
struct InlineObject {
  HostInlineObjectHead head;
  Bytes data;
};

// Imports a paragraph of `objects` from a package with the embeddings and
// previews of the fixture; the inline objects of the first block, and its
// anchored records (head and data) into `*anchored` when given.
std::vector<InlineObject> ImportObjects(const std::string& objects, uint32_t host_flags = 0,
                                        std::vector<Bytes>* anchored = nullptr) {
  // The embedding is all that is used from here; its zip is not imported. The part names below
  // differ from the fixture's: image2 is the PNG here and a bare metafile there.
  const ObjectPackage parts;
  const Bytes small(parts.embedding.begin(), parts.embedding.begin() + 512);
  PngSpec png;
  png.width = 5;
  png.height = 4;
  const std::string ole = "application/vnd.openxmlformats-officedocument.oleObject";
  // rIdN and rIdM name parts that the package does not contain, and rIdE points outside it. They
  // serve the cases of missing and external parts.
  ObjectProbe probe(DrawingProbe::Package(
      "<w:p><w:r>" + objects + "</w:r></w:p>",
      {Relationship("rIdO", "oleObject", "embeddings/oleObject1.bin"),
       Relationship("rIdS", "oleObject", "embeddings/small.bin"),
       Relationship("rIdN", "oleObject", "embeddings/none.bin"),
       Relationship("rIdE", "oleObject", "http://example.com/o.bin", "External"),
       Relationship("rIdW", "image", "media/image1.wmf"),
       Relationship("rIdP", "image", "media/image2.png"),
       Relationship("rIdF", "image", "media/image3.emf"),
       Relationship("rIdG", "image", "media/image4.gif"),
       Relationship("rIdM", "image", "media/missing.png")},
      {{"embeddings/oleObject1.bin", ole, AsText(parts.embedding)},
       {"embeddings/small.bin", ole, AsText(small)},
       {"media/image1.wmf", "image/x-wmf", AsText(SmallMetafile())},
       {"media/image2.png", "image/png", AsText(MakePng(png))},
       {"media/image3.emf", "image/x-emf", AsText(SmallEmf())},
       {"media/image4.gif", "image/gif", "GIF89a\0\0"}}));
  // The flags have to be in place before RunImport, which reads the objects.
  probe.m_hostFlags = host_flags;
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  std::vector<InlineObject> found;
  if (image.mainBlocks.empty()) return found;
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(image.mainBlocks[0], probe.imageBytes.data() + probe.imageSize), 0);
  const uint8_t* p = view.inlineObjects;
  const uint8_t* end = p + view.inlineObjectsSize;
  // Objects lie back to back, each a head and then dataSize bytes. A remainder too short for a
  // head ends the loop and is caught by the comparison of p with end.
  while (p + HostInlineObjectHead::kSize <= end) {
    InlineObject object{HostInlineObjectHead::Read(p), {}};
    p += HostInlineObjectHead::kSize;
    // Checked against the bytes left before p moves, so a wrong size is reported instead of being
    // read past the section.
    if (object.head.dataSize > static_cast<size_t>(end - p)) {
      ADD_FAILURE() << "an object runs past its section";
      break;
    }
    object.data.assign(p, p + object.head.dataSize);
    p += object.head.dataSize;
    found.push_back(std::move(object));
  }
  EXPECT_EQ(p, end);  // the section holds exactly its objects
  p = view.anchoredObjects;
  // An anchored head holds the length of its data at offset 56, so a record is the head plus that
  // count. Without `anchored` the loop does not start.
  for (uint16_t i = 0; anchored != nullptr && i < view.anchoredObjectCount; ++i) {
    const uint32_t size = HostAnchoredObjectHead::kSize + GetU32(p + 56);
    anchored->emplace_back(p, p + size);
    p += size;
  }
  view.Reset();
  return found;
}

// The storage of an OLE record in the import's layout.
Bytes StorageOf(const InlineObject& object) {
  // The size comes from the export's own recognition and is checked against the 42 bytes before
  // and 16 after the storage. EXPECT is used because ASSERT needs a function that returns void.
  const uint32_t size = HostOleStorageSize(object.data);
  EXPECT_EQ(size + 58, object.data.size());
  return Bytes(object.data.begin() + 42, object.data.begin() + 42 + size);
}

// The screen's resolution, or 0 where there is no screen (the stand-in's,
// unless a test gives it one).
POINT ScreenDpi() {
  // A null window asks for the whole screen's context, which has to go back through ReleaseDC.
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return {0, 0};
  const POINT dpi = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(EmbeddedObjects, AnEmbeddedObjectBecomesTheHostsOleRecordWithItsPreview) {
  const ObjectPackage parts;
  // An EMF preview is converted against the screen; sizes in pixels are at
  // the screen's resolution, 120 dpi without one.
  const POINT dpi = ScreenDpi();
  const bool have_screen = dpi.x > 0 && dpi.y > 0;
  const struct {
    const char* name;
    const char* image;
    bool cached;  // the storage gains the preview as its presentation
  } cases[] = {
      {"WMF preview", "rIdW", true},
      {"PNG preview", "rIdP", true},
      {"EMF preview, converted only against a screen", "rIdF", have_screen},
      {"GIF preview", "rIdG", false},
      {"missing preview", "rIdM", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<InlineObject> objects =
        ImportObjects(ObjectXml("_x0000_i1025", c.image, "Type=\"Embed\" r:id=\"rIdO\""));
    ASSERT_EQ(objects.size(), 1u);
    const InlineObject& object = objects[0];
    EXPECT_EQ(object.head.type, static_cast<uint16_t>(HostObjectType::Ole));
    // An inline OLE object carries exactly this flag word, while an object that falls back to its
    // picture carries 0.
    EXPECT_EQ(object.head.flags, 0x4000);
    EXPECT_EQ(object.head.width, 1440);
    EXPECT_EQ(object.head.height, 720);
    EXPECT_EQ(GetLe32(object.data, 24), 1u);  // the first object
    const Bytes storage = StorageOf(object);
    StorageTree tree;
    ASSERT_EQ(ReadStorage(storage, &tree, nullptr), S_OK);
    EXPECT_EQ(tree.count(kPresentation), c.cached ? 1u : 0u);
    tree.erase(kPresentation);
    EXPECT_EQ(tree, EmbeddingTree());
#ifndef _WIN32
    // The stand-in leaves a storage it adds nothing to byte for byte as it
    // was; the system's storage may lay the same streams out afresh.
    if (!c.cached) {
      EXPECT_EQ(storage, parts.embedding);
    }
#endif
    // 1440 x 720 twips: one inch by half an inch.
    EXPECT_EQ(GetLe32(object.data, object.data.size() - 8), have_screen ? dpi.x : 120u);
    EXPECT_EQ(GetLe32(object.data, object.data.size() - 4), have_screen ? dpi.y / 2 : 60u);
  }
}

// A case without a Type attribute is not refused for that: the numbering test below leaves it out
// too and gets OLE records. Likewise the last case differs from a working object just by its
// filter flag.
TEST(EmbeddedObjects, ObjectsThatCannotBeRebuiltKeepTheirPicture) {
  const struct {
    const char* name;
    std::string objects;
    uint32_t hostFlags;
    const char* letters;  // of the picture written instead
  } cases[] = {
      {"linked object", ObjectXml("s", "rIdW", "Type=\"Link\" r:id=\"rIdO\""), 0, "wmf"},
      {"shown as an icon", ObjectXml("s", "rIdP", "DrawAspect=\"Icon\" r:id=\"rIdO\""), 0, "png"},
      {"unknown type word", ObjectXml("s", "rIdW", "Type=\"embed\" r:id=\"rIdO\""), 0, "wmf"},
      {"missing embedding part", ObjectXml("s", "rIdW", "r:id=\"rIdN\""), 0, "wmf"},
      {"external embedding", ObjectXml("s", "rIdW", "r:id=\"rIdE\""), 0, "wmf"},
      {"embedding of 512 bytes", ObjectXml("s", "rIdW", "r:id=\"rIdS\""), 0, "wmf"},
      {"relationship of a picture", ObjectXml("s", "rIdW", "r:id=\"rIdP\""), 0, "wmf"},
      {"no shape id", ObjectXml("", "rIdW", "r:id=\"rIdO\""), 0, "wmf"},
      {"objects not imported", ObjectXml("s", "rIdW", "r:id=\"rIdO\""), FilterFlagNoOleObjects,
       "wmf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<InlineObject> objects = ImportObjects(c.objects, c.hostFlags);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].head.type, static_cast<uint16_t>(HostObjectType::Picture));
    EXPECT_EQ(objects[0].head.flags, 0);
    // The letters are read as a C string at offset 20, so three letters and their terminator need
    // 24 bytes.
    ASSERT_GE(objects[0].data.size(), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objects[0].data.data()) + 20), c.letters);
  }
  // Without a preview part either: the missing-picture link.
  const std::vector<InlineObject> missing = ImportObjects(ObjectXml("s", "rIdM", "r:id=\"rIdN\""));
  ASSERT_EQ(missing.size(), 1u);
  const std::optional<HostPictureData> picture = ReadHostPictureData(missing[0].data);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(std::string(picture->linkPath.begin(), picture->linkPath.end()), "Unknown Format");
}

TEST(EmbeddedObjects, ObjectsAreNumberedAndFoundByTheirShape) {
  // The o:OLEObject before its shape is found when the shape's picture is
  // read; two objects take the numbers 1 and 2.
  const std::string before =
      "<w:object><o:OLEObject ShapeID=\"b\" r:id=\"rIdO\"/><v:shape id=\"b\" "
      "style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdP\"/></v:shape></w:object>";
  // The first object has its shape before the o:OLEObject and the second has it after, so one
  // import covers both orders.
  const std::vector<InlineObject> objects =
      ImportObjects(ObjectXml("a", "rIdW", "r:id=\"rIdO\"") + before);
  ASSERT_EQ(objects.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(objects[i].head.type, static_cast<uint16_t>(HostObjectType::Ole)) << i;
    EXPECT_EQ(GetLe32(objects[i].data, 24), i + 1);
  }
}

// The absolute position moves the shape out of the inline section, so the object has to turn up
// among the anchored records and nowhere else.
TEST(EmbeddedObjects, AnAnchoredObjectIsPlacedAsAnOleRecord) {
  std::vector<Bytes> anchored;
  const std::vector<InlineObject> objects = ImportObjects(
      "<w:pict><v:shape id=\"a\" style=\"position:absolute;margin-left:10pt;width:72pt;"
      "height:36pt\"><v:imagedata r:id=\"rIdP\"/><w10:wrap type=\"square\"/></v:shape>"
      "<o:OLEObject ShapeID=\"a\" r:id=\"rIdO\"/></w:pict>",
      0, &anchored);
  EXPECT_TRUE(objects.empty());
  ASSERT_EQ(anchored.size(), 1u);
  const Bytes& record = anchored[0];
  EXPECT_EQ(GetLe16(record, 4), static_cast<uint16_t>(HostObjectType::Ole));
  // Masked, because the other bits of this word are not under test here; the inline head's flags
  // are compared whole.
  EXPECT_EQ(GetLe16(record, 30) & 0x4000, 0x4000);
  // The data starts after a 60-byte head whose last four bytes are its length. Inside it the
  // offsets are those of an inline record: the number at 24, the storage at 42.
  const Bytes data(record.begin() + 60, record.end());
  EXPECT_EQ(GetLe32(record, 56), data.size());
  EXPECT_EQ(GetLe32(data, 24), 1u);
  const uint32_t storage = HostOleStorageSize(data);
  ASSERT_EQ(storage + 58, data.size());
  StorageTree tree;
  EXPECT_EQ(ReadStorage(Bytes(data.begin() + 42, data.begin() + 42 + storage), &tree, nullptr),
            S_OK);
  EXPECT_EQ(tree.count(kPresentation), 1u);
}

}  // namespace

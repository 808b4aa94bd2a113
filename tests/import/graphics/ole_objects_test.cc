// Embedded objects rebuilt for the host: the storage with the preview as its
// cached presentation (or the embedding unchanged), the host's OLE record,
// and the conversion of enhanced metafiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostimage/host_object_data.h"
#include "import/graphics/ole_objects.h"
#include "import/graphics/picture_fixtures.h"
#include "runtime/names/name_tables.h"
#include "support/ole_storage_support.h"
#include "support/zip_fixture.h"

namespace {

constexpr const char* kPresentation = "\x02OlePres000";

const StorageTree& EmbeddingTree() {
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
  Bytes header(22, 0);
  PutLe32(header, 0, 0x9AC6CDD7);
  PutLe16(header, 10, 100);
  PutLe16(header, 12, 50);
  PutLe16(header, 14, 1440);
  uint16_t checksum = 0;
  for (size_t i = 0; i < 20; i += 2) checksum ^= GetLe16(header, i);
  PutLe16(header, 20, checksum);
  return header;
}

// A 108-byte enhanced-metafile header followed by the end record.
Bytes SmallEmf() {
  Bytes emf(108 + 20, 0);
  PutLe32(emf, 0, 1);    // EMR_HEADER
  PutLe32(emf, 4, 108);  // its size
  PutLe32(emf, 8, 0);    // rclBounds: 0, 0, 99, 49
  PutLe32(emf, 12, 0);
  PutLe32(emf, 16, 99);
  PutLe32(emf, 20, 49);
  PutLe32(emf, 24, 0);  // rclFrame in 0.01 mm: 0, 0, 2645, 1322
  PutLe32(emf, 28, 0);
  PutLe32(emf, 32, 2645);
  PutLe32(emf, 36, 1322);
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
  Bytes embedding =
      WriteStorage(EmbeddingTree(), CLSID{0x00020906, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}});
  Bytes zip;
  ZipPackage package;

  explicit ObjectPackage(std::vector<ZipEntryRecipe> extra = {}) {
    ZipArchiveRecipe recipe;
    recipe.entries.push_back(Entry("word/embeddings/oleObject1.bin", embedding));
    recipe.entries.push_back(
        Entry("word/embeddings/small.bin", Bytes(embedding.begin(), embedding.begin() + 512)));
    Bytes not_compound(2000, 0x55);
    recipe.entries.push_back(Entry("word/embeddings/plain.bin", not_compound));
    Bytes damaged = embedding;
    PutLe32(damaged, 0x30, 0xFFFFFF00);  // directory sector out of range
    recipe.entries.push_back(Entry("word/embeddings/damaged.bin", damaged));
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
    recipe.entries.push_back(
        Entry("word/media/image5.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}));
    for (auto& entry : extra) recipe.entries.push_back(std::move(entry));
    zip = BuildZip(recipe);
    EXPECT_TRUE(package.Open(zip));
  }
};

// A preview picture of 1440 x 720 twips of the part `name`.
PictureRecord Preview(const WCHAR* name, ContentTypeId type, uint32_t size) {
  PictureRecord picture;
  picture.partName = name;
  picture.contentType = type;
  picture.size = size;
  picture.width = 1440;
  picture.height = 720;
  return picture;
}

Bytes HeldData(const PictureRecord& picture) {
  return Bytes(picture.data.data, picture.data.data + picture.size);
}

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
    PictureRecord picture = Preview(c.part, c.type, 100);
    const uint32_t measured =
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture);
    ASSERT_NE(measured, 0u);
    EXPECT_EQ(picture.kind, PictureRecord::kRebuiltObject);
    EXPECT_EQ(measured, picture.size + 58);
    StorageTree rebuilt;
    ASSERT_EQ(ReadStorage(HeldData(picture), &rebuilt, nullptr), S_OK);
    ASSERT_EQ(rebuilt.count(kPresentation), 1u);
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
    if (c.type == kContentTypeImageXWmf) {
      EXPECT_EQ(cached, wmf);
    } else {
      const auto walked = Walk(cached);
      ASSERT_TRUE(walked.has_value());
      EXPECT_EQ(walked->dibWidth, 5);
      EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 5, 4}));
    }
    // Measured once: a second measure gives the same size and keeps the data.
    EXPECT_EQ(
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture),
        measured);
  }
}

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
    EXPECT_EQ(
        BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture),
        fixture.embedding.size() + 58);
    EXPECT_EQ(picture.kind, PictureRecord::kRebuiltObject);
    EXPECT_EQ(HeldData(picture), fixture.embedding);
  }
}

TEST(BuildOleObjectData, AnEmfPreviewIsCachedOnlyWhereTheSystemConvertsIt) {
  ObjectPackage fixture;
  PictureRecord picture = Preview(WTEXT("/word/media/image4.emf"), kContentTypeImageXEmf, 128);
  const Bytes emf = SmallEmf();
  PictureRecord probe;
  HMETAFILE converted = ConvertEmfToWmf(emf.data(), emf.size(), probe);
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
  PictureRecord picture = Preview(WTEXT("/word/media/image5.gif"), kContentTypeImageGif, 8);
  const uint32_t measured =
      BuildOleObjectData(fixture.package, WTEXT("/word/embeddings/oleObject1.bin"), picture);
  const uint32_t storage = picture.size;
  ASSERT_EQ(measured, storage + 58);
  Bytes record(measured, 0xEE);
  ScreenResolution resolution;
  resolution.x = 96;
  resolution.y = 144;
  EXPECT_EQ(WriteOleObjectData(record.data(), picture, 2, resolution), measured);
  EXPECT_EQ(picture.data.data, nullptr);  // released once written

  EXPECT_EQ(GetLe32(record, 0), storage + 42);
  EXPECT_EQ(GetLe16(record, 4), 0xFFFF);
  EXPECT_EQ(GetLe16(record, 6), 0);
  EXPECT_EQ(GetLe16(record, 8), 10);
  EXPECT_EQ(std::string(record.begin() + 10, record.begin() + 20), "CZrobjItem");
  EXPECT_EQ(GetLe32(record, 20), 256u);
  EXPECT_EQ(GetLe32(record, 24), 2u);  // the object number
  EXPECT_EQ(GetLe32(record, 28), 1u);
  EXPECT_EQ(GetLe16(record, 32), 0);
  EXPECT_EQ(GetLe32(record, 34), 1u);
  EXPECT_EQ(GetLe32(record, 38), storage);
  EXPECT_EQ(Bytes(record.begin() + 42, record.begin() + 42 + storage), fixture.embedding);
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
  EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 100, 50}));
  // 100 units over a frame of 26.45 mm: 960 per ten inches; 50 over 13.22 mm.
  EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{960, 961}));

  Bytes no_frame = emf;
  PutLe32(no_frame, 32, 0);
  PutLe32(no_frame, 36, 0);
  converted = ConvertEmfToWmf(no_frame.data(), no_frame.size(), picture);
  if (converted != nullptr) DeleteMetaFile(converted);
  // From the device: 1920 pixels over 508 mm, 1080 over 285 mm.
  EXPECT_EQ(picture.unitsPerTenInches, (std::array<int32_t, 2>{960, 963}));

  Bytes not_emf = emf;
  PutLe32(not_emf, 40, 0);
  picture.bounds = {1, 1, 1, 1};
  EXPECT_EQ(ConvertEmfToWmf(not_emf.data(), not_emf.size(), picture), nullptr);
  EXPECT_EQ(picture.bounds, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(ConvertEmfToWmf(emf.data(), 100, picture), nullptr);  // shorter than stated
}

}  // namespace

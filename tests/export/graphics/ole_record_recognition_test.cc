// The export's recognition of OLE object records: both the host's own layout
// and the one the import writes.
#include <gtest/gtest.h>

#include <vector>

#include "export/export_fixture.h"
#include "hostimage/host_object_data.h"
#include "support/host_image_writer.h"

namespace {

// An image of one main block, for an export object to read.
Bytes SmallImage() {
  // The tests below need only an export that can be constructed; the content of this image plays
  // no part in their results.
  TestImage image;
  image.blocks = {BuildBlock(SimpleBlock(WTEXT("body")))};
  image.sections = {BuildSection(TestSection{})};
  return BuildImage(image);
}

TEST(FindObjItemStorage, FindsTheStorageInTheRecordTheImportWrites) {
  std::vector<uint8_t> storage(1536);
  // The values differ from byte to byte and repeat only after 256, so a storage found a few bytes
  // off would not compare equal.
  for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> record(storage.size() + HostOleRecordHead::kSize +
                              HostOleRecordHead::kTailSize);
  const uint8_t* end = WriteHostOleRecord(record.data(), storage, 1, 96, 48);
  // The writer returns the end of what it wrote, which must be exactly the buffer's end.
  ASSERT_EQ(end, record.data() + record.size());

  const Bytes image = SmallImage();
  ExportProbe exporter(image, nullptr);
  const auto size = static_cast<uint32_t>(record.size());
  EXPECT_EQ(exporter.FindObjItemStorage(record.data(), size), storage.size());
  // The storage begins directly after the head.
  const std::vector<uint8_t> found(record.begin() + HostOleRecordHead::kSize,
                                   record.begin() + HostOleRecordHead::kSize + storage.size());
  EXPECT_EQ(found, storage);
  // One byte more or less agrees with neither layout.
  EXPECT_EQ(exporter.FindObjItemStorage(record.data(), size - 1), 0u);
  record.push_back(0);
  EXPECT_EQ(exporter.FindObjItemStorage(record.data(), size + 1), 0u);
}

TEST(HostOleStorageSize, AcceptsEitherLayoutAndNothingElse) {
  // Sets just the two sizes that are compared with the data's length; the other bytes stay zero.
  // The head is 42 bytes. In the host layout the stated size is the length less 4, 100 - 4 = 96,
  // leaving 100 - 42 = 58 for the storage. In the import's it is head plus storage, 42 + 100 =
  // 142, and a 16-byte tail makes 158.
  auto record = [](uint32_t stated, uint32_t storage, size_t size) {
    std::vector<uint8_t> data(size, 0);
    PokeLe32(data, 0, stated);
    PokeLe32(data, HostOleRecordHead::kStorageSizeOffset, storage);
    return data;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t expected;
  } cases[] = {
      {"host layout", record(96, 58, 100), 58},
      {"host layout, storage past the data", record(96, 59, 100), 0},
      {"import layout", record(142, 100, 158), 100},
      {"import layout without its tail", record(142, 100, 142), 0},
      {"import layout with a wrong size word", record(143, 100, 158), 0},
      {"no more than the head", record(38, 0, 42), 0},
      {"storage count near 2^32", record(0xFFFFFFFF, 0xFFFFFFF0, 200), 0},
  };
  // In the last case 42 + 0xFFFFFFF0 would wrap to 26 in 32 bits and seem to fit.
  for (const auto& c : cases) EXPECT_EQ(HostOleStorageSize(c.data), c.expected) << c.name;
}

}  // namespace

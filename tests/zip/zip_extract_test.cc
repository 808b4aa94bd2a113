// Reading entry headers and extracting entries, with the status of each fault.
#include <gtest/gtest.h>

#include <string>

#include "support/zip_fixture.h"
#include "zip/zip_package.h"

namespace {

// Each test builds a small archive around one document entry and checks how a Part reads it. The
// status table turns a recipe into bytes with BuildZip, opens them as a ZipPackage, looks the part
// up and extracts it, so damage in an entry has to surface at Extract. The descriptor test takes
// the same path but looks at the header copy the Part holds. The last test goes round the package
// and hands raw pointers into one archive to Part::ReadHeaders. The entries share this text, 64
// bytes long, under a name of 17 bytes.
const Bytes kText = BytesOf("<w:document><w:body>some words, some words</w:body></w:document>");

// One row of the status table. The recipe carries both the content expected back and the overrides
// that damage the entry, so a row needs no separate expected bytes.
struct ExtractCase {
  const char* what;
  ZipEntryRecipe entry;
  ZipResult expected;  // on success the entry's content comes out
};

ZipEntryRecipe Deflated() { return Entry("word/document.xml", kText); }
// Sets the version to 10 explicitly; rows that need another version for a stored entry override it
// again through With.
ZipEntryRecipe Stored() {
  ZipEntryRecipe entry = Entry("word/document.xml", kText, 0);
  entry.versionNeeded = 10;
  return entry;
}
// Takes the recipe by value and returns the changed copy, so a row is one expression and no change
// leaks into the next row. The change must take its argument by reference, or the edit is lost.
template <typename Change>
ZipEntryRecipe With(ZipEntryRecipe entry, Change change) {
  change(entry);
  return entry;
}

TEST(ZipExtract, StatusTable) {
  // The true length, 64. The rows one byte off declare 63 and 65, and both must fail: inflating
  // has to yield exactly the declared size, neither more nor less.
  const uint32_t size = static_cast<uint32_t>(kText.size());
  const Bytes deflated = RawDeflate(kText);
  const ExtractCase cases[] = {
      {"deflated", Deflated(), ZipResult::Ok},
      {"stored, version 10", Stored(), ZipResult::Ok},
      {"stored, version 20", With(Stored(), [](auto& e) { e.versionNeeded = 20; }), ZipResult::Ok},
      {"uncompressed size one byte short",
       With(Deflated(), [&](auto& e) { e.uncompressedSize = size - 1; }), ZipResult::DataError},
      {"uncompressed size one byte long",
       With(Deflated(), [&](auto& e) { e.uncompressedSize = size + 1; }), ZipResult::DataError},
      {"compressed data cut short",
       With(Deflated(), [&](auto& e) { e.data = Bytes(deflated.begin(), deflated.end() - 1); }),
       ZipResult::DataError},
      {"compressed size 0", With(Deflated(), [](auto& e) { e.compressedSize = 0; }),
       ZipResult::DataError},
      {"not deflate data", With(Deflated(), [](auto& e) { e.data = Bytes(40, 0xFF); }),
       ZipResult::DataError},
      {"deflated, wrong CRC", With(Deflated(), [](auto& e) { e.crc = 0x12345678; }),
       ZipResult::CrcMismatch},
      {"stored, wrong CRC", With(Stored(), [](auto& e) { e.crc = 0x12345678; }),
       ZipResult::CrcMismatch},
      {"deflated, version 45", With(Deflated(), [](auto& e) { e.versionNeeded = 45; }),
       ZipResult::Unsupported},
      // Writers put 1.0, or 0, for deflated entries too.
      {"deflated, version 10", With(Deflated(), [](auto& e) { e.versionNeeded = 10; }),
       ZipResult::Ok},
      {"deflated, version 0", With(Deflated(), [](auto& e) { e.versionNeeded = 0; }),
       ZipResult::Ok},
      {"stored, version 0", With(Stored(), [](auto& e) { e.versionNeeded = 0; }), ZipResult::Ok},
      {"deflated, version 21", With(Deflated(), [](auto& e) { e.versionNeeded = 21; }),
       ZipResult::Unsupported},
      {"stored, version 45", With(Stored(), [](auto& e) { e.versionNeeded = 45; }),
       ZipResult::Unsupported},
      // Some writers put their host system (3, Unix) into the high byte.
      {"deflated, version 20 from a Unix host",
       With(Deflated(), [](auto& e) { e.versionNeeded = 0x0314; }), ZipResult::Ok},
      {"deflated, version 45 from a Unix host",
       With(Deflated(), [](auto& e) { e.versionNeeded = 0x032D; }), ZipResult::Unsupported},
      {"method 12",
       With(Deflated(),
            [](auto& e) {
              // Method and data change together. The expected status is Unsupported, not the
              // DataError that bytes which are no deflate stream get under the deflate method, so
              // the method decides the result.
              e.method = 12;
              e.data = BytesOf("BZh91AY&SY");
            }),
       ZipResult::Unsupported},
      {"stored, compressed size above uncompressed",
       With(Stored(),
            [&](auto& e) {
              // Stored data must be exactly as long as the content. Here 65 bytes stand against a
              // declared 64; the next row has 63 against 64.
              e.data = kText;
              e.data->push_back('!');
            }),
       ZipResult::DataError},
      {"stored, compressed size below uncompressed",
       With(Stored(), [&](auto& e) { e.data = Bytes(kText.begin(), kText.end() - 1); }),
       ZipResult::DataError},
      {"local extra field and directory comment",
       With(Deflated(),
            [](auto& e) {
              // The two extra fields differ in length, 8 bytes locally and 4 in the directory. The
              // data starts at 30 + 17 + 8 = 55 from the local header; using the directory's
              // length would start 4 bytes early and feed the wrong bytes to inflate.
              e.localExtra = {0xFE, 0xCA, 4, 0, 1, 2, 3, 4};
              e.directoryExtra = {0xFE, 0xCA, 0, 0};
              e.comment = BytesOf("an entry comment");
            }),
       ZipResult::Ok},
      {"data descriptor", With(Deflated(), [](auto& e) { e.dataDescriptor = true; }),
       ZipResult::Ok},
      {"stored with data descriptor", With(Stored(), [](auto& e) { e.dataDescriptor = true; }),
       ZipResult::Ok},
      {"data descriptor, wrong directory CRC",
       With(Deflated(),
            [](auto& e) {
              // With a descriptor the directory supplies the CRC, so a wrong value there must be
              // noticed even though the data itself is intact.
              e.dataDescriptor = true;
              e.crc = 1;
            }),
       ZipResult::CrcMismatch},
      {"deflated empty entry",
       With(Entry("word/document.xml", {}),
            [](auto& e) {
              // Two bytes of deflate data that inflate to nothing. An empty entry can thus have a
              // compressed size above 0, while compressed size 0 for a non-empty deflated entry is
              // an error.
              e.data = Bytes{0x03, 0x00};
            }),
       ZipResult::Ok},
      {"deflated to nothing, declared one byte",
       With(Entry("word/document.xml", {}),
            [](auto& e) {
              e.data = Bytes{0x03, 0x00};
              e.uncompressedSize = 1;
            }),
       ZipResult::DataError},
      {"declared empty but inflates to bytes",
       With(Deflated(), [](auto& e) { e.uncompressedSize = 0; }), ZipResult::DataError},
  };
  // Each row gets its own archive and package. Open and GetPart must succeed even for damaged
  // entries, because these faults are reported by Extract alone; a failed ASSERT ends the whole
  // table, a failed EXPECT only marks the row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipArchiveRecipe recipe;
    recipe.entries.push_back(c.entry);
    const Bytes archive = BuildZip(recipe);
    ZipPackage package;
    ASSERT_TRUE(package.Open(archive));
    Part part;
    ASSERT_TRUE(package.GetPart(WTEXT("word/document.xml"), &part));
    // A non-null marker that is never dereferenced: it shows that a failing Extract writes null to
    // the output and doesn't just leave it alone.
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(part.Extract(&array), c.expected);
    if (c.expected == ZipResult::Ok) {
      ASSERT_NE(array, nullptr);
      EXPECT_EQ(TakeArrayBytes(array), c.entry.content);
    } else {
      EXPECT_EQ(array, nullptr);
    }
  }
}

// Offsets 14, 18 and 22 of a local header are the CRC, the compressed size and the uncompressed
// size. With a descriptor their real values come from the directory, and the Part's copy must hold
// them.
TEST(ZipExtract, DataDescriptorPutsDirectoryValuesIntoTheLocalCopy) {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(With(Deflated(), [](auto& e) { e.dataDescriptor = true; }));
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  ASSERT_TRUE(package.Open(archive));
  Part part;
  ASSERT_TRUE(package.GetPart(WTEXT("word/document.xml"), &part));
  const Bytes local(part.local_header().begin(), part.local_header().end());
  EXPECT_EQ(GetLe32(local, 14), Crc32Of(kText));
  EXPECT_EQ(GetLe32(local, 18), RawDeflate(kText).size());
  EXPECT_EQ(GetLe32(local, 22), kText.size());
}

TEST(ZipExtract, ReadHeadersStatusTable) {
  ZipLayout layout;
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Deflated());
  Bytes archive = BuildZip(recipe, &layout);
  // Both pointers, and those in the table, point into the archive's buffer, so it must not be
  // resized while the rows run.
  const uint8_t* directory = archive.data() + layout.directoryEntries[0];
  const uint8_t* local = archive.data() + layout.localHeaders[0];
  // Counts from the local header to the end of the archive, so it includes the directory and the
  // end record behind the data.
  const uint64_t available = archive.size() - layout.localHeaders[0];
  // The 46 fixed bytes of a directory entry are enough here, since the row is expected to fail on
  // the signature.
  Bytes bad_directory(directory, directory + 46);
  bad_directory[0] = 'X';
  // Copies everything available, so that the signature is the only thing wrong with this row.
  Bytes bad_local(local, local + available);
  bad_local[3] = 'X';
  // Gives the exact limit for the cut rows: 30 header bytes, 17 of name and the deflated data.
  // That many bytes just fit and one fewer is MissingData; likewise 29 cuts the header and 30 + 16
  // cuts the name.
  const Bytes deflated = RawDeflate(kText);
  const struct {
    const char* what;
    const uint8_t* directory;
    const uint8_t* local;
    uint64_t available;
    ZipResult expected;
  } cases[] = {
      {"complete", directory, local, available, ZipResult::Ok},
      {"no directory entry", nullptr, local, available, ZipResult::MissingEntry},
      {"directory signature", bad_directory.data(), local, available, ZipResult::BadSignature},
      {"no local header", directory, nullptr, available, ZipResult::MissingData},
      {"local signature", directory, bad_local.data(), available, ZipResult::BadSignature},
      {"local header cut", directory, local, 29, ZipResult::MissingData},
      {"name cut", directory, local, 30 + 16, ZipResult::MissingData},
      {"data cut by one", directory, local, 30 + 17 + deflated.size() - 1, ZipResult::MissingData},
      {"data just fits", directory, local, 30 + 17 + deflated.size(), ZipResult::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Part part;
    EXPECT_EQ(part.ReadHeaders(c.directory, c.local, c.available), c.expected);
    // Success must leave a usable part: the name has been read from the headers and the content
    // extracts without a ZipPackage.
    if (c.expected == ZipResult::Ok) {
      EXPECT_EQ(part.GetName(), "word/document.xml");
      SAFEARRAY* array = nullptr;
      EXPECT_EQ(part.Extract(&array), ZipResult::Ok);
      EXPECT_EQ(TakeArrayBytes(array), kText);
    }
  }
}

}  // namespace

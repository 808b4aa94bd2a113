// Finding and validating the end record and the directory of an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/zip_fixture.h"
#include "zip/zip_package.h"

namespace {

ZipArchiveRecipe TwoEntries() {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry("[Content_Types].xml", BytesOf("<Types/>")));
  recipe.entries.push_back(Entry("word/document.xml", BytesOf("<w:document/>"), 0));
  return recipe;
}

std::vector<std::string> Names(const ZipPackage& package) {
  std::vector<std::string> names;
  for (const auto& entry : package.parts()) names.push_back(entry.first);
  return names;
}

Bytes ExtractUtf8(const ZipPackage& package, const std::string& name) {
  Part part;
  if (!package.GetPartUtf8(name, &part)) return BytesOf("<not found>");
  SAFEARRAY* array = nullptr;
  if (part.Extract(&array) != ZipResult::Ok) return BytesOf("<failed>");
  return TakeArrayBytes(array);
}

// A 22-byte end record, for candidates placed in an archive comment.
Bytes EndRecord(uint16_t entries, uint32_t directory_size, uint32_t directory_offset) {
  Bytes record(22, 0);
  PutLe32(record, 0, 0x06054b50);
  PutLe16(record, 8, entries);
  PutLe16(record, 10, entries);
  PutLe32(record, 12, directory_size);
  PutLe32(record, 16, directory_offset);
  return record;
}

TEST(ZipOpen, RefusesMissingAndTinyInput) {
  ZipPackage package;
  EXPECT_FALSE(package.Open({}));
  const Bytes archive = BuildZip(TwoEntries());
  EXPECT_FALSE(package.Open({archive.data(), 0}));
  // A bare end record of an empty archive is 22 bytes: not a package.
  const Bytes empty = EndRecord(0, 0, 0);
  EXPECT_FALSE(package.Open(empty));
  ASSERT_TRUE(package.Open(archive));
  EXPECT_EQ(Names(package), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml"}));
}

TEST(ZipOpen, ArchiveCommentIsSkippedByTheBackwardScan) {
  ZipArchiveRecipe recipe = TwoEntries();
  recipe.archiveComment = Bytes(100, 'c');
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  ASSERT_TRUE(package.Open(archive));
  EXPECT_EQ(ExtractUtf8(package, "word/document.xml"), BytesOf("<w:document/>"));
}

// Only a comment follows the end record, and a comment is at most 65535
// bytes: the scan looks no further back than that.
TEST(ZipOpen, EndRecordIsSoughtWithinTheLongestComment) {
  const Bytes archive = BuildZip(TwoEntries());
  for (const size_t trailing : {size_t{65535}, size_t{65536}}) {
    Bytes padded = archive;
    padded.resize(archive.size() + trailing, 'c');
    ZipPackage package;
    EXPECT_EQ(package.Open(padded), trailing <= 65535) << trailing;
  }
}

// Each change to the only end record makes the archive unreadable.
TEST(ZipOpen, EndRecordFieldsThatAreRefused) {
  const struct {
    const char* what;
    size_t offset;  // within the end record
    int width;
    uint32_t value;
  } cases[] = {
      {"second disk", 4, 2, 1},
      {"directory on another disk", 6, 2, 1},
      {"no entries", 10, 2, 0},
      {"directory size 0", 12, 4, 0},
      {"directory size reaches the end record", 12, 4, 0xFFFF},
      {"directory offset at the end record", 16, 4, 0},  // patched to E below
      {"directory offset past the end record", 16, 4, 0x7FFFFFFF},
      {"directory overlaps the end record", 16, 4, 1},  // patched to D + 1 below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    Bytes archive = BuildZip(TwoEntries(), &layout);
    const size_t at = layout.endRecord + c.offset;
    uint32_t value = c.value;
    if (std::string(c.what) == "directory offset at the end record")
      value = static_cast<uint32_t>(layout.endRecord);
    if (std::string(c.what) == "directory overlaps the end record")
      value = static_cast<uint32_t>(layout.directoryOffset + 1);
    if (c.width == 2)
      PutLe16(archive, at, static_cast<uint16_t>(value));
    else
      PutLe32(archive, at, value);
    ZipPackage package;
    EXPECT_FALSE(package.Open(archive));
  }
}

// A bad candidate at the end (inside the archive comment) is passed over and
// the scan goes on to the real end record before it.
TEST(ZipOpen, BackwardScanContinuesPastRejectedCandidates) {
  ZipLayout layout;
  BuildZip(TwoEntries(), &layout);
  const uint32_t d = static_cast<uint32_t>(layout.directoryOffset);
  const uint32_t s = static_cast<uint32_t>(layout.endRecord - layout.directoryOffset);
  const uint32_t fake_at = static_cast<uint32_t>(layout.endRecord + 22 + 8);
  const struct {
    const char* what;
    Bytes candidate;
  } cases[] = {
      {"directory size 0", EndRecord(2, 0, d)},
      {"directory offset at the candidate", EndRecord(2, s, fake_at)},
      {"directory offset after the candidate", EndRecord(2, s, fake_at + 5)},
      {"directory offset on a local header", EndRecord(2, s, 0)},
      {"counts no entries", EndRecord(0, s, d)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipArchiveRecipe recipe = TwoEntries();
    recipe.archiveComment = Bytes(8, 'x');
    recipe.archiveComment.insert(recipe.archiveComment.end(), c.candidate.begin(),
                                 c.candidate.end());
    const Bytes archive = BuildZip(recipe);
    ASSERT_EQ(archive.size(), fake_at + 22u);
    ZipPackage package;
    ASSERT_TRUE(package.Open(archive));
    EXPECT_EQ(Names(package).size(), 2u);
  }
  // A valid candidate in the comment is taken first: here it counts one entry.
  ZipArchiveRecipe recipe = TwoEntries();
  Bytes later = EndRecord(1, s, d);
  recipe.archiveComment = later;
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  ASSERT_TRUE(package.Open(archive));
  EXPECT_EQ(Names(package), std::vector<std::string>{"[Content_Types].xml"});
}

// Directory entries that make the whole candidate unacceptable.
TEST(ZipOpen, DirectoryEntriesThatAreRefused) {
  const struct {
    const char* what;
    size_t offset;  // within the first directory entry
    int width;
    uint32_t value;
  } cases[] = {
      {"wrong signature", 0, 4, 0x02014b51},
      {"local header offset in the directory", 42, 4, 0},   // patched to D below
      {"local header offset at the end record", 42, 4, 0},  // patched to E below
      {"local header offset past the package", 42, 4, 0xFFFFFF00},
      {"local header offset on no local header", 42, 4, 1},
      {"name length past the directory", 28, 2, 0xFFFF},
      {"comment length past the directory", 32, 2, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    Bytes archive = BuildZip(TwoEntries(), &layout);
    uint32_t value = c.value;
    const std::string what = c.what;
    if (what == "local header offset in the directory")
      value = static_cast<uint32_t>(layout.directoryOffset);
    if (what == "local header offset at the end record")
      value = static_cast<uint32_t>(layout.endRecord);
    const size_t at = layout.directoryEntries[0] + c.offset;
    if (c.width == 2)
      PutLe16(archive, at, static_cast<uint16_t>(value));
    else
      PutLe32(archive, at, value);
    ZipPackage package;
    EXPECT_FALSE(package.Open(archive));
  }
}

TEST(ZipOpen, DuplicateNamesKeepTheFirstEntry) {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry("a.xml", BytesOf("first")));
  recipe.entries.push_back(Entry("a.xml", BytesOf("second")));
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  ASSERT_TRUE(package.Open(archive));
  EXPECT_EQ(package.parts().size(), 1u);
  EXPECT_EQ(ExtractUtf8(package, "a.xml"), BytesOf("first"));
}

// An end record counting more entries than there are: the walk may end on a
// digital-signature record, on nothing else.
TEST(ZipOpen, ExtraEntryCountEndsOnlyAtADigitalSignature) {
  Bytes signature_record = {0x50, 0x4b, 0x05, 0x05, 4, 0, 's', 'i', 'g', 'n'};
  Bytes other_record = {0x50, 0x4b, 0x06, 0x06, 4, 0, 's', 'i', 'g', 'n'};
  const struct {
    const char* what;
    Bytes trailer;
    bool opens;
  } cases[] = {
      {"digital signature", signature_record, true},
      {"another record", other_record, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipArchiveRecipe recipe = TwoEntries();
    recipe.directoryTrailer = c.trailer;
    recipe.entryCount = 3;
    const Bytes archive = BuildZip(recipe);
    ZipPackage package;
    EXPECT_EQ(package.Open(archive), c.opens);
    if (c.opens) {
      EXPECT_EQ(Names(package).size(), 2u);
    }
  }
}

// Entries whose local header, name or data would pass the end of the package
// are left out; the others stay readable.
TEST(ZipOpen, EntriesReachingPastThePackageAreSkipped) {
  const struct {
    const char* what;
    bool inDirectory;
    size_t offset;
    int width;
    uint32_t value;
  } cases[] = {
      {"compressed size past the end", true, 20, 4, 0xFFFFFF00},
      {"compressed size one past the end", true, 20, 4, 0},  // patched below
      {"local name length past the end", false, 26, 2, 0xFFFF},
      {"local extra length past the end", false, 28, 2, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    Bytes archive = BuildZip(TwoEntries(), &layout);
    // Damage the second entry, whose local header lies right before the
    // directory.
    size_t at = (c.inDirectory ? layout.directoryEntries[1] : layout.localHeaders[1]) + c.offset;
    uint32_t value = c.value;
    if (std::string(c.what) == "compressed size one past the end") {
      const size_t data_start = layout.localHeaders[1] + 30 + 17;
      value = static_cast<uint32_t>(archive.size() - data_start + 1);
    }
    if (c.width == 2)
      PutLe16(archive, at, static_cast<uint16_t>(value));
    else
      PutLe32(archive, at, value);
    ZipPackage package;
    ASSERT_TRUE(package.Open(archive));
    EXPECT_EQ(Names(package), std::vector<std::string>{"[Content_Types].xml"});
    EXPECT_EQ(ExtractUtf8(package, "[Content_Types].xml"), BytesOf("<Types/>"));
  }
}

}  // namespace

// Damaged archives: every outcome is a documented status, and nothing outside
// the package bytes is read (the asan preset checks the latter; each archive
// lives in a buffer of exactly its size).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zip/zip_package.h"

namespace {

ZipArchiveRecipe ThreeEntries() {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry("[Content_Types].xml", BytesOf("<Types></Types>")));
  recipe.entries.push_back(Entry("_rels/.rels", BytesOf("<R/>"), 0));
  ZipEntryRecipe document =
      Entry("word/document.xml", BytesOf("<w:document>words words words</w:document>"));
  document.localExtra = {0xFE, 0xCA, 2, 0, 7, 7};
  recipe.entries.push_back(document);
  return recipe;
}

// Opens a copy of `bytes` held in a block of exactly their size and
// extracts every part found. Returns the status of each part by name, or
// nothing when the archive does not open.
std::optional<std::map<std::string, ZipResult>> OpenAndExtractAll(const uint8_t* bytes,
                                                                  size_t size) {
  auto copy = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
  if (size != 0) std::memcpy(copy.get(), bytes, size);
  ZipPackage package;
  if (!package.Open({copy.get(), size})) return std::nullopt;
  std::map<std::string, ZipResult> results;
  for (const auto& [name, stored] : package.parts()) {
    Part part;
    EXPECT_TRUE(package.GetPartUtf8(name, &part));
    SAFEARRAY* array = nullptr;
    const ZipResult result = part.Extract(&array);
    EXPECT_GE(static_cast<int>(result), 0);
    EXPECT_LE(static_cast<int>(result), 8);
    EXPECT_EQ(array != nullptr, result == ZipResult::Ok) << name;
    if (result == ZipResult::Ok) {
      EXPECT_EQ(TakeArrayBytes(array).size(), part.UncompressedSize());
    }
    results[name] = result;
  }
  return results;
}

// Any cut removes (part of) the end record, and nothing earlier looks like
// one: only the whole archive opens.
TEST(ZipDamage, EveryTruncationIsRefused) {
  const Bytes archive = BuildZip(ThreeEntries());
  for (size_t cut = 0; cut < archive.size(); ++cut)
    EXPECT_FALSE(OpenAndExtractAll(archive.data(), cut).has_value()) << cut;
  const auto whole = OpenAndExtractAll(archive.data(), archive.size());
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), 3u);
  for (const auto& [name, result] : *whole) EXPECT_EQ(result, ZipResult::Ok) << name;
}

// The directory and end record intact, the entries before them cut away at
// every length: the directory's offsets now point at the wrong bytes.
TEST(ZipDamage, EntriesCutFromTheFront) {
  ZipLayout layout;
  const Bytes archive = BuildZip(ThreeEntries(), &layout);
  for (size_t drop = 1; drop <= layout.directoryOffset; ++drop) {
    SCOPED_TRACE(drop);
    const Bytes rest(archive.begin() + drop, archive.end());
    const auto results = OpenAndExtractAll(rest.data(), rest.size());
    EXPECT_FALSE(results.has_value());
  }
}

// Every byte of a small archive changed in turn, and every byte of its
// directory and end record set to 0xFF: whatever opens extracts to a status.
TEST(ZipDamage, EveryByteFlipped) {
  ZipLayout layout;
  const Bytes archive = BuildZip(ThreeEntries(), &layout);
  for (size_t at = 0; at < archive.size(); ++at) {
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes damaged = archive;
      damaged[at] ^= mask;
      OpenAndExtractAll(damaged.data(), damaged.size());
    }
  }
}

// Lies in single fields: the documented outcome for each.
TEST(ZipDamage, LyingFields) {
  ZipLayout layout;
  const Bytes archive = BuildZip(ThreeEntries(), &layout);
  enum Where { kDirectory, kLocal };
  const struct {
    const char* what;
    Where where;
    size_t entry;
    size_t offset;
    uint32_t value;
    bool opens;
    std::map<std::string, ZipResult> expected;  // when it opens
  } cases[] = {
      {"directory compressed size huge",
       kDirectory,
       2,
       20,
       0xFFFFFFF0,
       true,
       {{"[Content_Types].xml", ZipResult::Ok}, {"_rels/.rels", ZipResult::Ok}}},
      {"directory uncompressed size smaller",
       kDirectory,
       0,
       24,
       3,
       true,
       {{"[Content_Types].xml", ZipResult::DataError},
        {"_rels/.rels", ZipResult::Ok},
        {"word/document.xml", ZipResult::Ok}}},
      {"stored sizes differ",
       kDirectory,
       1,
       24,
       3,
       true,
       {{"[Content_Types].xml", ZipResult::Ok},
        {"_rels/.rels", ZipResult::DataError},
        {"word/document.xml", ZipResult::Ok}}},
      {"wrong CRC",
       kLocal,
       2,
       14,
       0xDEADBEEF,
       true,
       {{"[Content_Types].xml", ZipResult::Ok},
        {"_rels/.rels", ZipResult::Ok},
        {"word/document.xml", ZipResult::CrcMismatch}}},
      {"local compressed size lies (directory counts)",
       kLocal,
       0,
       18,
       0xFFFFFFFF,
       true,
       {{"[Content_Types].xml", ZipResult::Ok},
        {"_rels/.rels", ZipResult::Ok},
        {"word/document.xml", ZipResult::Ok}}},
      {"local name length past the end",
       kLocal,
       2,
       26,
       0xFFFF,
       true,
       {{"[Content_Types].xml", ZipResult::Ok}, {"_rels/.rels", ZipResult::Ok}}},
      {"local name length into the data",
       kLocal,
       1,
       26,
       13,
       true,
       {{"[Content_Types].xml", ZipResult::Ok},
        {"_rels/.rels<R", ZipResult::CrcMismatch},
        {"word/document.xml", ZipResult::Ok}}},
      {"directory name length past the directory", kDirectory, 2, 28, 0xFFFF, false, {}},
      {"directory extra length past the directory", kDirectory, 1, 30, 0x8000, false, {}},
      {"local header offset past the end", kDirectory, 0, 42, 0x7FFFFFFF, false, {}},
      {"local header offset inside data", kDirectory, 2, 42, 3, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = archive;
    const size_t base = c.where == kDirectory ? layout.directoryEntries.at(c.entry)
                                              : layout.localHeaders.at(c.entry);
    const bool wide =
        c.offset == 14 || c.offset == 18 || c.offset == 20 || c.offset == 24 || c.offset == 42;
    if (wide)
      PutLe32(damaged, base + c.offset, c.value);
    else
      PutLe16(damaged, base + c.offset, static_cast<uint16_t>(c.value));
    const auto results = OpenAndExtractAll(damaged.data(), damaged.size());
    ASSERT_EQ(results.has_value(), c.opens);
    if (c.opens) {
      EXPECT_EQ(*results, c.expected);
    }
  }
}

// Damaged documents from the corpus, read in place.
TEST(ZipDamage, BrokenCorpusDocuments) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::filesystem::path folder = std::filesystem::path(CorpusDir()) / "broken";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "the corpus has no " << folder;
  const struct {
    const char* file;
    bool opens;
    std::map<std::string, ZipResult> failing;  // parts not giving 0
  } cases[] = {
      {"truncated62886.docx", false, {}},
      {"clusterfuzz-testcase-minimized-POIXWPFFuzzer-5313273089884160.docx", false, {}},
      {"clusterfuzz-testcase-minimized-POIXWPFFuzzer-6120975439364096.docx", false, {}},
      {"clusterfuzz-testcase-minimized-POIXWPFFuzzer-6733884933668864.docx",
       true,
       {{"word/theme/theme1.xml", ZipResult::CrcMismatch}}},
      {"bug53475-password-is-pass.docx", false, {}},
      {"protected_agile.docx", false, {}},
      {"missing_relationships.docx", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path path = folder / c.file;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << "missing " << path;
      continue;
    }
    const Bytes bytes = ReadFileBytes(path);
    const auto results = OpenAndExtractAll(bytes.data(), bytes.size());
    ASSERT_EQ(results.has_value(), c.opens);
    if (!c.opens) continue;
    EXPECT_FALSE(results->empty());
    std::map<std::string, ZipResult> failing;
    for (const auto& [name, result] : *results)
      if (result != ZipResult::Ok) failing[name] = result;
    EXPECT_EQ(failing, c.failing);
  }
}

}  // namespace

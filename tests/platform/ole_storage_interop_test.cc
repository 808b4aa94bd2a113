// Our compound files against Python's olefile: what our layer writes opens
// there with the same streams, and the corpus's embedded objects open in our
// layer with the streams olefile finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/ole_storage_support.h"
#include "support/run_command.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// A folder of its own under the system's temporary folder, removed with
// what it holds.
class ScratchDir {
 public:
  ScratchDir() {
    // The object's address keeps folders apart when several exist at once in one process.
    path_ = fs::temp_directory_path() /
            ("zr_ole_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    // The overload taking an error code doesn't throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // another process opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

bool HaveOlefile() { return RunCommand(Python() + " -c 'import olefile'").status == 0; }

// The common reflected CRC-32, as zlib computes it, one bit at a time. 0u - (crc & 1) is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch. Empty
// input gives 0.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The listing ole_list.py prints for `tree`.
std::string Listing(const StorageTree& tree) {
  // Compared as a whole string, so the order in which the tree is walked matters as well as sizes
  // and checksums.
  std::ostringstream out;
  for (const auto& [path, data] : tree)
    out << path << '\t' << data.size() << '\t' << Crc32(data) << '\n';
  return out.str();
}

// olefile's listing of the compound file at `path`.
CommandResult OlefileListing(const fs::path& path) {
  return RunCommand(Python() + " " + SourceDir() + "/tests/platform/ole_list.py '" + path.string() +
                    "'");
}

TEST(CompoundStorageInterop, OlefileReadsTheStreamsWeWrite) {
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  // The first name is split into two literals because a hex escape takes every hex digit after it:
  // "\x01C" would be the single character 0x1C.
  StorageTree tree;
  tree
      ["\x01"
       "CompObj"] = std::vector<uint8_t>(76, 0x01);
  tree["Small"] = std::vector<uint8_t>(100, 0x11);
  // Compound files keep streams under 4096 bytes in the mini stream, so this one and Inner/Deep
  // take the regular sectors while the others are small.
  std::vector<uint8_t> large(70000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 31);
  tree["Large"] = large;
  tree["Inner/Deep"] = std::vector<uint8_t>(5000, 0x22);
  // Sizes run from 0 to 1170 bytes, so S0 covers the empty stream.
  for (int i = 0; i < 40; ++i) tree["Many/S" + std::to_string(i)] = std::vector<uint8_t>(30 * i, 7);
  std::vector<uint8_t> file = WriteStorage(tree, CLSID_NULL);
  {
    // And the presentation a data cache keeps.
    StorageOnMemory storage(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_EQ(SaveMetafilePresentation(storage.root, SmallMetafile(), 100, 50), S_OK);
    // Commits before the bytes are taken, so the image includes the new presentation.
    ASSERT_EQ(storage.root->Commit(STGC_DEFAULT), S_OK);
    file = storage.Bytes();
  }
  // The expected listing comes from reading the file back, not from tree, which lacks the
  // presentation stream added above.
  StorageTree ours;
  ASSERT_EQ(ReadStorage(file, &ours, nullptr), S_OK);
  ASSERT_EQ(ours.count("\x02OlePres000"), 1u);

  ScratchDir dir;
  WriteBytes(dir.path() / "written.bin", file);
  const CommandResult listed = OlefileListing(dir.path() / "written.bin");
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output, Listing(ours));
}

TEST(CompoundStorageInterop, CorpusEmbeddingsOpenWithTheStreamsOlefileFinds) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  ScratchDir dir;
  // Packages without embeddings and files olefile refuses are skipped, so this count keeps the
  // test from passing without having compared anything.
  int compared = 0;
  for (const fs::path& path : CorpusDocxPaths(BrokenDocuments::LeftOut)) {
    const std::string package = path.string();
    const CommandResult names = RunCommand("unzip -Z1 '" + package + "' 'word/embeddings/*.bin'");
    // unzip also reports a nonzero status when no name matches the pattern.
    if (names.status != 0) continue;
    std::istringstream lines(names.output);
    for (std::string name; std::getline(lines, name);) {
      // One file name serves every object, as the redirection below overwrites the previous
      // content.
      const fs::path bin = dir.path() / "object.bin";
      ASSERT_EQ(
          RunCommand("unzip -p '" + package + "' '" + name + "' > '" + bin.string() + "'").status,
          0);
      const CommandResult listed = OlefileListing(bin);
      if (listed.status != 0) continue;  // not a compound file: olefile refuses it too
      StorageTree ours;
      ASSERT_EQ(ReadStorage(ReadBytes(bin), &ours, nullptr), S_OK) << package << " " << name;
      EXPECT_EQ(Listing(ours), listed.output) << package << " " << name;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace

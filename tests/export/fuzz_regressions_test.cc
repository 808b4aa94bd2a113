// The export's fuzzing regressions (fuzz/regressions/export/): each input a
// fuzzer found crashing, by name with the result it must now give, nothing
// handed to the caller. Every input of the folder must be named here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/package_builder.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

const std::map<std::string, int16_t> kRegressions = {
    // A block whose byte count is below its counts record: its sections were
    // read past the block.
    {"block-byte-count-below-counts.image", 1},
};

TEST(ExportFuzzRegressionsTest, EachFoundInputGivesItsResultAndHandsNothingOver) {
  const std::filesystem::path folder = SourceDir() + "/fuzz/regressions/export";
  size_t named = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto found = kRegressions.find(name);
    ASSERT_NE(found, kRegressions.end()) << "a regression input without its expected result";
    ++named;
    HGLOBAL image = BytesToGlobal(ReadFileBytes(entry.path()));
    const auto kUntouchedCell = reinterpret_cast<HGLOBAL>(uintptr_t{0x5A5A5A5A});
    HGLOBAL cell = kUntouchedCell;
    int32_t size = -7;
    EXPECT_EQ(ZR_Export(image, INVALID_HANDLE_VALUE, &cell, nullptr, &size), found->second);
    if (found->second != 0) {
      EXPECT_EQ(cell, kUntouchedCell);
      EXPECT_EQ(size, -7);
    } else {
      GlobalFree(cell);
    }
    GlobalFree(image);
  }
  EXPECT_EQ(named, kRegressions.size()) << "a named regression input is missing";
}

}  // namespace

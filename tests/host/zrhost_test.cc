// The command-line host and the library's export surface, as a host sees them.
#include <gtest/gtest.h>

#include <string>

#include "run_command.h"
#include "test_paths.h"

namespace {

TEST(Zrhost, InfoPrintsTheAcceptedHostVersions) {
  CommandResult run = RunCommand(BuildDir() + "/zrhost info");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("lowest host version: 1400"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("highest host version: 1510"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("fixed values: 4 0 31 33"), std::string::npos) << run.output;
}

TEST(Zrhost, UnknownCommandIsAUsageError) {
  CommandResult run = RunCommand(BuildDir() + "/zrhost frobnicate");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.output.find("usage"), std::string::npos);
}

// The library exports its entries by name and nothing else: no C++ symbols,
// no allocation operators.
TEST(LibraryExports, OnlyTheEntriesAreVisible) {
  CommandResult run = RunCommand("nm -D --defined-only " + BuildDir() + "/libzrdox.so");
  ASSERT_EQ(run.status, 0) << run.output;
  std::string names;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(start, end - start);
    start = end + 1;
    size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    std::string type = line.substr(space - 1, 1);
    std::string name = line.substr(space + 1);
    if (type == "A") continue;  // version nodes
    names += name + "\n";
  }
  EXPECT_EQ(names, "GetFilterInfo\n");
}

}  // namespace

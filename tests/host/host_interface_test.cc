// The facts of the host interface that host and converter share: result
// codes and their names, the accepted host versions, the record layouts.
#include "zrdox/zrdox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilterErrorName, NamesEveryResultCodeAndOnlyThose) {
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {
      {0, "None"},       {1, "InvalidFormat"}, {2, "InvalidContent"}, {3, "OutOfMemory"},
      {4, "ReadFailed"}, {5, "WriteFailed"},   {9, "Internal"},       {10, "UnsupportedVersion"},
      {6, "Unknown"},    {8, "Unknown"},       {11, "Unknown"},       {-1, "Unknown"},
      {64, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FilterErrorName(c.code)), c.name) << c.code;
}

TEST(HostInterface, VersionsAndLayoutsAreTheHostsOwn) {
  EXPECT_EQ(kLowestHostVersion, 1400);
  EXPECT_EQ(kHighestHostVersion, 1510);
  EXPECT_EQ(filter_params::kSize, 514u);
  EXPECT_EQ(filter_params::kFlags, 194u);
  EXPECT_EQ(filter_params::kTitleBlock, 36u);
  EXPECT_EQ(filter_params::kBackground, 44u);
  EXPECT_EQ(filter_params::kNoBackground, static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(import_result_slot::kSize, 8u);
  EXPECT_EQ(filter_info::kSize, 56u);
  EXPECT_EQ(filter_info::kFixedValues + 2 * filter_info::kFixedValueCount, 24u);
}

}  // namespace

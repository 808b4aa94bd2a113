/*
 * Allocates, fills and frees task memory of 0, 1 and 4096 bytes, so a zero-byte request must still
 * give a block, and expects null from an armed failure.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "com.h"
#include "testing.h"

namespace {

TEST(ComTaskAllocatorTest, AllocatesUsableBlocksAndFailsOnRequest) {
  for (SIZE_T bytes : {SIZE_T{0}, SIZE_T{1}, SIZE_T{4096}}) {
    void* block = CoTaskMemAlloc(bytes);
    ASSERT_NE(block, nullptr) << bytes;
    std::memset(block, 0x5A, bytes);
    CoTaskMemFree(block);
  }
  CoTaskMemFree(nullptr);
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
  EXPECT_FALSE(ZrTestAllocationFailurePending());
}

}  // namespace

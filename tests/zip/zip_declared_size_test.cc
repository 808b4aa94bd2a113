// The declared uncompressed size is judged before the result array is made:
// a small part declaring gigabytes is refused without a large allocation.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/zip_fixture.h"
#include "testing.h"
#include "zip/zip_package.h"

namespace {

// More than any test here allocates legitimately, far less than the sizes
// the crafted entries declare.
constexpr SIZE_T kPeakBound = 256 * 1024;

struct Outcome {
  ZipResult result;
  SIZE_T allocated;  // bytes requested by Extract: a bound on its peak
};

// Extracts the one entry of an archive built from `entry`, counting what
// Extract allocates.
Outcome ExtractCounting(const ZipEntryRecipe& entry) {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(entry);
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  EXPECT_TRUE(package.Open(archive));
  Part part;
  EXPECT_TRUE(package.GetPartUtf8(entry.name, &part));
  SAFEARRAY* array = nullptr;
  ZrTestResetAllocationStatistics();
  const ZipResult result = part.Extract(&array);
  const SIZE_T allocated = ZrTestAllocatedBytes();
  SafeArrayDestroy(array);
  return {result, allocated};
}

TEST(ZipDeclaredSize, FourGigabytesForASmallPartAreRefusedBeforeAllocating) {
  const Bytes text = RandomBytes(200, 7);
  ZipEntryRecipe deflated = Entry("word/document.xml", text);
  deflated.uncompressedSize = UINT32_MAX;
  ZipEntryRecipe stored = Entry("word/document.xml", text, 0);
  stored.uncompressedSize = UINT32_MAX;
  for (const ZipEntryRecipe& entry : {deflated, stored}) {
    SCOPED_TRACE(entry.method);
    const Outcome outcome = ExtractCounting(entry);
    EXPECT_EQ(outcome.result, ZipResult::DataError);
    EXPECT_LT(outcome.allocated, kPeakBound);
  }
}

// A deflated entry may declare up to 1032 times its compressed size plus 64:
// at the bound the array is made (and inflating finds the lie), one byte
// beyond it is refused first.
TEST(ZipDeclaredSize, TheDeflateBoundIsTheLimit) {
  const Bytes text = RandomBytes(100, 3);
  const uint32_t compressed = static_cast<uint32_t>(RawDeflate(text).size());
  const uint32_t bound = compressed * 1032 + 64;
  ZipEntryRecipe at_bound = Entry("a.bin", text);
  at_bound.uncompressedSize = bound;
  const Outcome allowed = ExtractCounting(at_bound);
  EXPECT_EQ(allowed.result, ZipResult::DataError);
  EXPECT_GE(allowed.allocated, bound);
  ZipEntryRecipe beyond = at_bound;
  beyond.uncompressedSize = bound + 1;
  const Outcome refused = ExtractCounting(beyond);
  EXPECT_EQ(refused.result, ZipResult::DataError);
  EXPECT_LT(refused.allocated, bound);
}

// Real data of the highest ratio deflate reaches still extracts.
TEST(ZipDeclaredSize, HighlyCompressedDataStillExtracts) {
  const Bytes zeros(4 * 1024 * 1024, 0);
  const Outcome outcome = ExtractCounting(Entry("zeros.bin", zeros));
  EXPECT_EQ(outcome.result, ZipResult::Ok);
}

}  // namespace

// The conversion budget: a package whose parts would inflate to more than
// kMaxInflatedBytes in all is refused with 3 as it is opened, before anything
// grows with it; each extraction is charged, so that parts read again and
// again cannot pass the budget either.
#include "import/package/inflate_budget.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/memory/pointer_field.h"
#include "support/cf_error_code.h"
#include "support/package_builder.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zip/zip_format.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

// The fewest compressed bytes from which deflate can produce `size` bytes.
size_t CompressedBytesFor(uint64_t size) {
  return static_cast<size_t>((size + zip_format::kMaxDeflateExpansion - 1) /
                             zip_format::kMaxDeflateExpansion);
}

// A deflated entry of `compressed` bytes (not real deflate data) declaring
// `declared` uncompressed bytes.
ZipEntryRecipe DeclaringEntry(std::string name, size_t compressed, uint32_t declared) {
  ZipEntryRecipe entry = Entry(std::move(name), {});
  entry.data = RandomBytes(compressed, 7);
  entry.compressedSize = static_cast<uint32_t>(compressed);
  entry.uncompressedSize = declared;
  return entry;
}

// The sum of the true sizes of the minimal document's parts.
uint64_t MinimalDocumentSize() {
  uint64_t size = 0;
  for (const ZipEntryRecipe& entry : PackageBuilder::MinimalDocument().Recipe().entries)
    size += entry.content.size();
  return size;
}

// ZR_Import of `archive` as a movable block; `allocated` takes the bytes
// the conversion requested.
int16_t Import(const Bytes& archive, SIZE_T* allocated) {
  HGLOBAL input = BytesToGlobal(archive);
  std::array<uint8_t, import_result_slot::kSize> slot{};
  PutU16(slot.data(), kHighestHostVersion);
  ZrTestResetAllocationStatistics();
  const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0);
  *allocated = ZrTestAllocatedBytes();
  auto* result =
      static_cast<HGLOBAL>(GetPointerField(slot.data(), import_result_slot::kResultHandle));
  if (code == 0 && result != nullptr) GlobalFree(result);
  GlobalFree(input);
  return code;
}

// Parts that are never read, added to the minimal document: only their
// declared sizes can refuse the package.
struct BudgetCase {
  const char* what;
  std::vector<uint64_t> declared;  // one unread part each
  int16_t expected;
};

TEST(InflateBudgetTest, DeclaredSizesOfAllPartsAreCheckedBeforeInflating) {
  const uint64_t room = kMaxInflatedBytes - MinimalDocumentSize();
  const BudgetCase cases[] = {
      {"exactly the budget in all", {room}, 0},
      {"one byte more", {room + 1}, 3},
      {"two parts passing it together", {room / 2 + 1, room / 2 + 1}, 3},
  };
  SIZE_T sound_peak = 0;
  ASSERT_EQ(Import(PackageBuilder::MinimalDocument().Build(), &sound_peak), 0);
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.what);
    ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
    for (size_t i = 0; i < c.declared.size(); ++i) {
      recipe.entries.push_back(DeclaringEntry("word/media/big" + std::to_string(i) + ".bin",
                                              CompressedBytesFor(c.declared[i]),
                                              static_cast<uint32_t>(c.declared[i])));
    }
    SIZE_T peak = 0;
    EXPECT_EQ(Import(BuildZip(recipe), &peak), c.expected);
    // Refused before anything of the declared sizes is allocated.
    if (c.expected != 0) {
      EXPECT_LE(peak, sound_peak);
    }
  }
}

TEST(InflateBudgetTest, ASizeNoDeflateDataCanReachCountsOnlyWhatTheDataCouldGive) {
  // 100 bytes declaring 4 GiB: damaged, and refused with 4 only if read.
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  recipe.entries.push_back(DeclaringEntry("word/media/lying.bin", 100, UINT32_MAX));
  SIZE_T peak = 0;
  EXPECT_EQ(Import(BuildZip(recipe), &peak), 0);
}

TEST(InflateBudgetTest, EachExtractionIsChargedUntilTheBudgetIsSpent) {
  constexpr uint32_t kDeclared = 1000;
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry("part.xml", Bytes(kDeclared, 'x')));
  const Bytes archive = BuildZip(recipe);
  ZipPackage package;
  ASSERT_TRUE(package.Open(archive));
  Part part;
  ASSERT_TRUE(package.GetPartUtf8("part.xml", &part));

  uint64_t inflated = kMaxInflatedBytes - 2 * kDeclared;
  EXPECT_EQ(CodeOf([&] { ChargeInflatedBytes(part, &inflated); }), 0);
  EXPECT_EQ(CodeOf([&] { ChargeInflatedBytes(part, &inflated); }), 0);
  EXPECT_EQ(inflated, kMaxInflatedBytes);
  EXPECT_EQ(CodeOf([&] { ChargeInflatedBytes(part, &inflated); }), 3);
  EXPECT_EQ(inflated, kMaxInflatedBytes);
}

}  // namespace

// A package whose main document declares 4 GiB for a part of a few hundred
// bytes: the import ends with result 4 (read failed) without allocating
// anything of that size.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/memory/pointer_field.h"
#include "support/package_builder.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

// The minimal package with `size` declared as the uncompressed size of its
// main document, in its local header and its directory entry.
Bytes DeclaringMainDocumentSize(uint32_t size) {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  for (ZipEntryRecipe& entry : recipe.entries) {
    if (entry.name == "word/document.xml") entry.uncompressedSize = size;
  }
  return BuildZip(recipe);
}

// ZR_Import of `archive` as a movable block; `allocated` takes the bytes
// the conversion requested, a bound on its peak memory.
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

TEST(DeclaredSizeTest, AMainDocumentDeclaringFourGigabytesGivesReadFailed) {
  SIZE_T sound_peak = 0;
  ASSERT_EQ(Import(PackageBuilder::MinimalDocument().Build(), &sound_peak), 0);
  SIZE_T peak = 0;
  EXPECT_EQ(Import(DeclaringMainDocumentSize(UINT32_MAX), &peak), 4);
  // No more than the sound package needs: nothing of the declared size.
  EXPECT_LE(peak, sound_peak);
}

}  // namespace

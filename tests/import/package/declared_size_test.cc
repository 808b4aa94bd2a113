// A package whose main document declares 4 GiB for a part of a few hundred
// bytes: the import ends with result 4 (read failed) without allocating
// anything of that size.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "runtime/memory/pointer_field.h"
#include "support/package_builder.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

// Sets the uncompressed size of the entry `name` to `size` in its local
// header and its directory entry.
void DeclareUncompressedSize(Bytes& archive, const std::string& name, uint32_t size) {
  int patched = 0;
  for (size_t at = 0; at + name.size() <= archive.size(); ++at) {
    if (std::memcmp(archive.data() + at, name.data(), name.size()) != 0) continue;
    if (at >= 30 && GetLe32(archive, at - 30) == 0x04034b50) {
      PutLe32(archive, at - 30 + 22, size);
      ++patched;
    } else if (at >= 46 && GetLe32(archive, at - 46) == 0x02014b50) {
      PutLe32(archive, at - 46 + 24, size);
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2);
}

// ZR_Import of `archive` as a movable block; `allocated` takes the bytes
// the conversion requested, a bound on its peak memory.
int16_t Import(const Bytes& archive, SIZE_T* allocated) {
  HGLOBAL input = BytesToGlobal(archive);
  std::array<uint8_t, import_result_slot::kSize> slot{};
  PutU16(slot.data(), 1510);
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
  Bytes archive = PackageBuilder::MinimalDocument().Build();
  SIZE_T sound_peak = 0;
  ASSERT_EQ(Import(archive, &sound_peak), 0);
  DeclareUncompressedSize(archive, "word/document.xml", UINT32_MAX);
  SIZE_T peak = 0;
  EXPECT_EQ(Import(archive, &peak), 4);
  // No more than the sound package needs: nothing of the declared size.
  EXPECT_LE(peak, sound_peak);
}

}  // namespace

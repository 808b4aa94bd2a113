// The out-of-memory sweep over corpus documents and their images: each
// allocation of an import, then of an export, is failed in turn (the
// platform's allocation control: heaps, global memory, BSTRs, arrays and the
// COM task allocator). Every run returns 3, or 0 where the failure is one the
// converter absorbs; on failure the caller's result slot, output cell and
// size cell are left as they were; no global block and no COM
// initialisation outlives the call (AddressSanitizer's leak check covers the
// rest at exit); and a conversion after the sweep succeeds.
// By default a small sample runs (the CI budget); ZRDOX_OOM_SWEEP=full runs
// every document of the table (scripts/oom_sweep.sh).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/memory/pointer_field.h"
#include "support/package_builder.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "testing_user_gdi.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

struct SweepDocument {
  const char* path;  // below the corpus folder
  const char* kind;  // what it stands for in the sample
  bool inCiSample;
};

constexpr SweepDocument kSweepDocuments[] = {
    {"mammoth.js/empty.docx", "small", true},
    {"pydocx/nested_table_rowspan.docx", "tables", true},
    {"mammoth.js/tiny-picture-target-base-relative.docx", "pictures", true},
    {"docx4j/tables.docx", "tables", false},
    {"docx4j/WMF.docx", "pictures", false},
    {"docx4j/Docx4j_GettingStarted.docx", "large", false},
};

// Ends a sweep that never reaches its end.
constexpr long kMaxAllocations = 2'000'000;

bool FullSweep() {
  const char* value = std::getenv("ZRDOX_OOM_SWEEP");
  return value != nullptr && std::strcmp(value, "full") == 0;
}

// The slot as a host hands it: the host version, then bytes the import must
// not touch unless it succeeds.
std::array<uint8_t, import_result_slot::kSize> FreshSlot() {
  std::array<uint8_t, import_result_slot::kSize> slot;
  slot.fill(0xA5);
  PutU16(slot.data(), kHighestHostVersion);
  return slot;
}

HGLOBAL ResultOf(const std::array<uint8_t, import_result_slot::kSize>& slot) {
  return static_cast<HGLOBAL>(GetPointerField(slot.data(), import_result_slot::kResultHandle));
}

// Fails allocation n = 1, 2, ... of `run` until a run no longer reaches the
// armed failure; `run` returns the result code and checks the caller's
// cells itself. Returns the number of allocations failed.
template <typename Run>
long Sweep(const std::string& what, Run run) {
  const SIZE_T blocks = ZrTestLiveGlobalBlocks();
  const ULONG com = ZrTestComInitializeCount();
  long n = 1;
  for (; n < kMaxAllocations; ++n) {
    ZrTestFailNthAllocation(n);
    const int16_t code = run();
    const bool reached = !ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (!reached) break;
    EXPECT_TRUE(code == 3 || code == 0) << what << ": allocation " << n << " gave " << code;
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks) << what << ": allocation " << n;
    EXPECT_EQ(ZrTestComInitializeCount(), com) << what << ": allocation " << n;
    if (::testing::Test::HasFailure()) break;
  }
  return n - 1;
}

TEST(OomSweepCorpusTest, EveryFailedAllocationOfImportAndExportIsOutOfMemory) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const bool full = FullSweep();
  for (const SweepDocument& document : kSweepDocuments) {
    if (!document.inCiSample && !full) continue;
    SCOPED_TRACE(std::string(document.path) + " (" + document.kind + ")");
    const Bytes bytes = ReadFileBytes(CorpusDir() + "/" + document.path);
    HGLOBAL package = BytesToGlobal(bytes);

    const long import_allocations = Sweep("import", [&] {
      std::array<uint8_t, import_result_slot::kSize> slot = FreshSlot();
      const int16_t code =
          ZR_Import(package, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0);
      if (code == 0) {
        GlobalFree(ResultOf(slot));
      } else {
        EXPECT_EQ(slot, FreshSlot()) << "the result slot was written on failure";
      }
      return code;
    });
    EXPECT_GT(import_allocations, 10);

    // The image the sweep's export runs over, from a conversion after the
    // sweep: it must succeed.
    std::array<uint8_t, import_result_slot::kSize> slot = FreshSlot();
    ASSERT_EQ(ZR_Import(package, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0), 0);
    HGLOBAL image = ResultOf(slot);

    const auto kUntouchedCell = reinterpret_cast<HGLOBAL>(uintptr_t{0x5A5A5A5A});
    constexpr int32_t kUntouchedSize = -7;
    const long export_allocations = Sweep("export", [&] {
      HGLOBAL cell = kUntouchedCell;
      int32_t size = kUntouchedSize;
      const int16_t code = ZR_Export(image, INVALID_HANDLE_VALUE, &cell, nullptr, &size);
      if (code == 0) {
        GlobalFree(cell);
      } else {
        EXPECT_EQ(cell, kUntouchedCell) << "the output cell was written on failure";
        EXPECT_EQ(size, kUntouchedSize) << "the size cell was written on failure";
      }
      return code;
    });
    EXPECT_GT(export_allocations, 10);

    HGLOBAL exported = nullptr;
    int32_t size = 0;
    EXPECT_EQ(ZR_Export(image, INVALID_HANDLE_VALUE, &exported, nullptr, &size), 0);
    if (exported != nullptr) GlobalFree(exported);
    GlobalFree(image);
    GlobalFree(package);
    std::printf("oom sweep %s: %ld import and %ld export allocations\n", document.path,
                import_allocations, export_allocations);
  }
}

}  // namespace

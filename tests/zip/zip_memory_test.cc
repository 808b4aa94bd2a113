// Allocation failures during a small round trip: each is reported and
// nothing leaks (LeakSanitizer under the asan preset, global blocks here).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/text/wide_string.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zip/zip_package.h"

namespace {

// A complete package round trip is repeated with the first allocation made to fail, then the
// second, and so on, until the chosen number lies beyond the last allocation. RoundTrip turns any
// failure into false, and the holders release arrays and blocks on each early return. That lets
// the test compare the count of live global blocks after every run with the count before the loop.
struct ArrayHolder {
  SAFEARRAY* array = nullptr;
  ~ArrayHolder() { SafeArrayDestroy(array); }
};

struct BlockHolder {
  HGLOBAL block = nullptr;
  ~BlockHolder() {
    if (block != nullptr) GlobalFree(block);
  }
};

// Builds, saves, reopens and extracts a three-part package. False at the
// first failure reported by any step (a status, a false or std::bad_alloc).
bool RoundTrip() {
  try {
    // Built inside the try, so that a std::bad_alloc from the test's own strings also comes back
    // as false.
    const std::vector<std::pair<WideString, std::string>> parts = {
        {WTEXT("word/document.xml"), "<w:document>body body body body</w:document>"},
        {WTEXT("[Content_Types].xml"), "<Types/>"},
        {WTEXT("word/media/Bild \u00e4 with a long name.png"), std::string(3000, 'p')},
    };
    ZipPackage package;
    for (const auto& [name, content] : parts) {
      Part part;
      if (!part.SetName(name)) return false;
      if (part.SetData(reinterpret_cast<const uint8_t*>(content.data()), content.size()) !=
          ZipResult::Ok)
        return false;
      if (!package.AddPart(std::move(part))) return false;
    }
    BlockHolder saved;
    const uint32_t size = package.SaveToGlobal(&saved.block);
    if (size == 0) return false;
    const void* bytes = GlobalLock(saved.block);
    if (bytes == nullptr) return false;
    ZipPackage reader;
    const bool opened = reader.Open({static_cast<const uint8_t*>(bytes), size});
    // Unlocked before the result is looked at, so a failed Open leaves no lock behind.
    GlobalUnlock(saved.block);
    if (!opened) return false;
    for (const auto& [name, content] : parts) {
      Part part;
      if (!reader.GetPart(name, &part)) return false;
      ArrayHolder extracted;
      if (part.Extract(&extracted.array) != ZipResult::Ok) return false;
      void* data = nullptr;
      if (FAILED(SafeArrayAccessData(extracted.array, &data))) return false;
      const bool same = extracted.array->rgsabound[0].cElements == content.size() &&
                        std::memcmp(data, content.data(), content.size()) == 0;
      SafeArrayUnaccessData(extracted.array);
      if (!same) return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

TEST(ZipMemory, EveryAllocationFailureIsReported) {
  ASSERT_TRUE(RoundTrip());
  // Taken after one full run, so blocks that a first run may keep for good don't count as leaks.
  const SIZE_T live = ZrTestLiveGlobalBlocks();
  long n = 1;
  for (; n < 10000; ++n) {
    ZrTestFailNthAllocation(n);
    const bool succeeded = RoundTrip();
    // Must be read before the next line disarms the failure. If a run makes 40 allocations, n = 41
    // is still pending afterwards: nothing failed, the run must have succeeded, and the loop ends.
    const bool still_pending = ZrTestAllocationFailurePending() != FALSE;
    ZrTestFailNthAllocation(0);
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), live) << n;
    if (still_pending) {
      EXPECT_TRUE(succeeded) << n;
      break;
    }
    EXPECT_FALSE(succeeded) << "allocation " << n << " failed unreported";
  }
  EXPECT_GT(n, 5);  // the run did allocate
}

}  // namespace

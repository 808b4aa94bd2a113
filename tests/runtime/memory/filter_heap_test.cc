/*
 * Covers two things: deciding whether a caller's memory block can be read or written, and the
 * filter heap with its choice between the run-time heap and a private one. Two of the block tests
 * run against a made-up region map that a RegionMap installs for its lifetime, so the layouts need
 * no real mapping. The heap tests change process-wide state, namely the allocation failure
 * counter, the heap query and the heap itself, and put it back before they end.
 */
#include "runtime/memory/filter_heap.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "testing.h"

namespace {

// Regions of a substituted map, laid out from a fixed base.
struct Region {
  uintptr_t size;
  DWORD state;
  DWORD protect;
};

constexpr uintptr_t kBase = 0x10000000;

// Installs a region map for as long as the object lives. The hook is handed the vector's own
// storage, so the vector is not changed after the constructor, and the destructor withdraws the
// map before the vector is freed.
class RegionMap {
 public:
  explicit RegionMap(std::initializer_list<Region> regions) {
    uintptr_t at = kBase;
    for (const Region& r : regions) {
      MEMORY_BASIC_INFORMATION info{};
      info.BaseAddress = reinterpret_cast<void*>(at);
      info.AllocationBase = info.BaseAddress;
      info.RegionSize = r.size;
      info.State = r.state;
      info.Protect = r.protect;
      info.Type = MEM_PRIVATE;
      m_map.push_back(info);
      // Regions lie end to end without gaps, so with sizes of 0x1000 the fourth one starts at
      // offset 0x3000.
      at += r.size;
    }
    ZrTestSetRegionMap(m_map.data(), m_map.size());
  }
  ~RegionMap() { ZrTestSetRegionMap(nullptr, 0); }

 private:
  std::vector<MEMORY_BASIC_INFORMATION> m_map;
};

const void* At(uintptr_t offset) { return reinterpret_cast<const void*>(kBase + offset); }

TEST(CallerBlockChecks, EmptyAndNullBlocks) {
  // A block of length 0 passes even at null, since it has no byte to check; one byte at null
  // fails.
  EXPECT_FALSE(IsBadReadBlock(nullptr, 0));
  EXPECT_FALSE(IsBadWriteBlock(nullptr, 0));
  EXPECT_TRUE(IsBadReadBlock(nullptr, 1));
  EXPECT_TRUE(IsBadWriteBlock(nullptr, 1));
}

TEST(CallerBlockChecks, RegionWalkOverSubstitutedMap) {
  RegionMap map({
      {0x1000, MEM_COMMIT, PAGE_READWRITE},                 // 0x0000
      {0x1000, MEM_COMMIT, PAGE_READONLY},                  // 0x1000
      {0x1000, MEM_RESERVE, PAGE_NOACCESS},                 // 0x2000
      {0x1000, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD},    // 0x3000
      {0x1000, MEM_COMMIT, PAGE_EXECUTE},                   // 0x4000
      {0x1000, MEM_COMMIT, PAGE_EXECUTE_READ},              // 0x5000
      {0x1000, MEM_COMMIT, PAGE_WRITECOPY},                 // 0x6000
      {0x1000, MEM_COMMIT, PAGE_EXECUTE_READWRITE},         // 0x7000
      {0x1000, MEM_COMMIT, PAGE_READWRITE | PAGE_NOCACHE},  // 0x8000
  });
  // A block is bad as soon as one region it touches is. Twenty bytes at 0x0FF8 put 8 in the
  // read-write region and 12 in the read-only one, so reading passes and writing fails. The block
  // of 0x2000 bytes at 0 ends exactly where the reserved region begins, which therefore does not
  // count.
  const struct {
    uintptr_t offset;
    SIZE_T length;
    bool badRead;
    bool badWrite;
  } cases[] = {
      {0x0100, 20, false, false},                              // inside one read-write region
      {0x0FF8, 20, false, true},                               // read-write, then read-only
      {0x1FF8, 20, true, true},                                // read-only, then reserved
      {0x3000, 4, true, true},                                 // guard page
      {0x4000, 4, true, true},                                 // execute only
      {0x5000, 4, false, true},                                // execute and read
      {0x6000, 4, false, false},                               // copy on write passes both
      {0x7000, 4, false, false},                               // execute, read and write
      {0x8000, 4, false, false},                               // modifiers are ignored
      {0x0000, 0x2000, false, true}, {0x9000, 1, true, true},  // past the map: free
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBadReadBlock(At(c.offset), c.length), c.badRead) << std::hex << c.offset;
    EXPECT_EQ(IsBadWriteBlock(At(c.offset), c.length), c.badWrite) << std::hex << c.offset;
  }
}

TEST(CallerBlockChecks, ReadableExtentStopsAtItsOwnRegion) {
  RegionMap map({
      {0x1000, MEM_COMMIT, PAGE_READONLY},
      {0x1000, MEM_COMMIT, PAGE_READONLY},
      {0x1000, MEM_RESERVE, PAGE_NOACCESS},
  });
  // The next region is just as readable, yet only the 100 bytes up to the region's end count.
  EXPECT_EQ(GetReadableExtent(At(0x1000 - 100)), 100u);
  EXPECT_EQ(GetReadableExtent(At(0x2000)), 0u);
  // The map is 0x3000 bytes long, so this address lies outside it.
  EXPECT_EQ(GetReadableExtent(At(0x5000)), 0u);
}

TEST(CallerBlockChecks, RealMemory) {
  std::vector<uint8_t> bytes(64);
  EXPECT_FALSE(IsBadReadBlock(bytes.data(), bytes.size()));
  EXPECT_FALSE(IsBadWriteBlock(bytes.data(), bytes.size()));
  // A static constant array is placed in read-only memory, so reading passes and writing fails.
  static const char kConstant[] = "read only";
  EXPECT_FALSE(IsBadReadBlock(kConstant, sizeof kConstant));
  EXPECT_TRUE(IsBadWriteBlock(kConstant, sizeof kConstant));
  // The extent runs to the end of the region, which can lie well beyond the 64 bytes.
  EXPECT_GE(GetReadableExtent(bytes.data()), bytes.size());
}

TEST(FilterHeap, AllocationsAreZeroFilledAndFailuresReported) {
  auto* block = static_cast<uint8_t*>(FilterHeapAllocOrThrow(64, HEAP_ZERO_MEMORY));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  FilterHeapFree(block);
  FilterHeapFree(nullptr);

  // A count of 1 makes the next allocation fail. It is armed again for the second call, so that
  // the null result and the exception are each checked against a failure of their own.
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(FilterHeapAlloc(16, HEAP_ZERO_MEMORY), nullptr);
  ZrTestFailNthAllocation(1);
  try {
    FilterHeapAllocOrThrow(16, HEAP_ZERO_MEMORY);
    ADD_FAILURE() << "no exception";
  } catch (const std::bad_alloc& error) {
    EXPECT_STREQ(error.what(), "bad allocation");
  }
  ZrTestFailNthAllocation(0);
}

// The private heap is used only when the run-time library has none; then it
// is owned and destroyed on detach, while the run-time heap never is.
TEST(FilterHeap, PrivateHeapWhenTheRuntimeHasNone) {
  // Starts from no heap, so that FilterHeapInit makes its choice with the substituted query in
  // place.
  FilterHeapDestroy();
  SetRuntimeHeapQuery([]() -> HANDLE { return nullptr; });
  ASSERT_TRUE(FilterHeapInit(1));
  void* block = FilterHeapAllocOrThrow(32, HEAP_ZERO_MEMORY);
  EXPECT_NE(block, nullptr);
  FilterHeapFree(block);
  FilterHeapDestroy();
  EXPECT_FALSE(FilterHeapAvailable());
  SetRuntimeHeapQuery(nullptr);
  ASSERT_TRUE(FilterHeapInit(1));
  HANDLE process_heap = GetProcessHeap();
  FilterHeapDestroy();
  // The process heap still works: detach destroyed nothing.
  void* still = HeapAlloc(process_heap, 0, 8);
  EXPECT_NE(still, nullptr);
  HeapFree(process_heap, 0, still);
  // Leaves a heap set up for the tests that follow.
  EXPECT_TRUE(FilterHeapInit(1));
}

}  // namespace

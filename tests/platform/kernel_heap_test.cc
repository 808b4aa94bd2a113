/*
 * Checks process and private heaps, and the test control that makes a chosen allocation fail.
 * Blocks belong to the heap that made them: freeing needs the same handle, and destroying a
 * private heap releases what is left in it, which several tests rely on for cleanup. The process
 * heap is shared by the whole program and refuses destruction. The failure control is a global
 * countdown across heap, global and local allocations, so a test that arms it must also disarm it
 * before ordinary code runs again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "testing.h"
#include "win32.h"

namespace {

// Stops at the first non-zero byte. An empty range counts as zero.
bool AllZero(const void* block, size_t bytes) {
  const auto* p = static_cast<const BYTE*>(block);
  for (size_t i = 0; i < bytes; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

TEST(ProcessHeap, ZeroFillsOnRequestAndIsNeverDestroyed) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  // Dirty a block of the same size first, so that a reused block would show.
  for (int round = 0; round < 4; ++round) {
    void* dirty = HeapAlloc(heap, 0, 4096);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xA5, 4096);
    EXPECT_TRUE(HeapFree(heap, 0, dirty));
    void* clean = HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096);
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(AllZero(clean, 4096));
    EXPECT_TRUE(HeapFree(heap, 0, clean));
  }
  void* empty = HeapAlloc(heap, 0, 0);
  EXPECT_NE(empty, nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, empty));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  // Refused, and without side effects: the allocation that follows must still work.
  EXPECT_FALSE(HeapDestroy(heap));
  void* after = HeapAlloc(heap, 0, 8);
  EXPECT_NE(after, nullptr) << "still usable";
  HeapFree(heap, 0, after);
}

TEST(PrivateHeap, DestroyFreesEveryBlockAndRetiresTheHandle) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  std::vector<void*> blocks;
  for (int i = 0; i < 2000; ++i) {
    // Sizes run from 16 to 115 bytes, so the 16 bytes written below fit even the smallest block.
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 16 + i % 100);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(AllZero(block, 16 + i % 100));
    std::memset(block, 0x5A, 16);
    blocks.push_back(block);
  }
  // Frees the 1000 blocks at even indices, which leaves 1000 for HeapDestroy.
  for (size_t i = 0; i < blocks.size(); i += 2) EXPECT_TRUE(HeapFree(heap, 0, blocks[i]));
  EXPECT_FALSE(HeapFree(heap, 0, blocks[0])) << "already freed";
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  // The odd blocks are left for HeapDestroy (a leak check under the sanitizer
  // catches it if it does not free them).
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  // This block was never freed on its own, but it went away with its heap. The stale heap handle
  // is refused before the block could matter.
  EXPECT_FALSE(HeapFree(heap, 0, blocks[1]));
}

TEST(PrivateHeap, RefusesForeignBlocksAndUnknownHeaps) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  void* foreign = HeapAlloc(GetProcessHeap(), 0, 8);
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(HeapFree(heap, 0, foreign));
  // The failed attempt through the wrong heap must leave the block intact, so its real owner can
  // still free it.
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, foreign));
  int not_a_heap = 0;
  EXPECT_EQ(HeapAlloc(&not_a_heap, 0, 8), nullptr);
  // Freeing null succeeds on a valid heap, as tested above, but the heap handle is checked even
  // then.
  EXPECT_FALSE(HeapFree(&not_a_heap, 0, nullptr));
  EXPECT_FALSE(HeapDestroy(&not_a_heap));
  EXPECT_TRUE(HeapDestroy(heap));
}

TEST(PrivateHeap, FixedSizeHeapKeepsToItsMaximum) {
  HANDLE heap = HeapCreate(0, 0, 4096);
  ASSERT_NE(heap, nullptr);
  void* big = HeapAlloc(heap, 0, 4000);
  ASSERT_NE(big, nullptr);
  // 4000 + 200 = 4200 bytes would exceed the maximum of 4096. Once the big block is freed the same
  // request fits, so freed space counts again.
  EXPECT_EQ(HeapAlloc(heap, 0, 200), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, big));
  void* small = HeapAlloc(heap, 0, 200);
  EXPECT_NE(small, nullptr);
  EXPECT_TRUE(HeapDestroy(heap));
  // An initial size above the maximum is contradictory and yields no heap.
  EXPECT_EQ(HeapCreate(0, 8192, 4096), nullptr);
}

TEST(PrivateHeap, ConcurrentUse) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  std::vector<std::thread> threads;
  std::array<int, 4> failures{};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([heap, t, &failures] {
      std::vector<void*> mine;
      mine.reserve(500);
      for (int i = 0; i < 500; ++i) {
        void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 32);
        if (block == nullptr) ++failures[t];
        mine.push_back(block);
      }
      // Each thread frees 250 of its 500 blocks; the other 1000 in total are left to HeapDestroy,
      // which must run after the joins.
      for (size_t i = 0; i < mine.size(); i += 2) {
        if (!HeapFree(heap, 0, mine[i])) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, (std::array<int, 4>{}));
  EXPECT_TRUE(HeapDestroy(heap));
}

// Each counted service in turn is the nth allocation; exactly that one fails,
// and the control is spent afterwards.
TEST(FailNthAllocation, HitsExactlyTheNthCountedAllocation) {
  HANDLE heap = GetProcessHeap();
  HGLOBAL grown = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(grown, nullptr);
  std::vector<void*> heap_blocks;
  std::vector<HGLOBAL> global_blocks;
  // Reserved up front so that the vectors do not reallocate while a failure is armed. The five
  // cases store 10 heap and 15 global entries.
  heap_blocks.reserve(64);
  global_blocks.reserve(64);
  const std::array<std::function<bool()>, 6> operations = {
      [&] {
        void* block = HeapAlloc(heap, 0, 16);
        heap_blocks.push_back(block);
        return block != nullptr;
      },
      [&] {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
        global_blocks.push_back(block);
        return block != nullptr;
      },
      [&] {
        HGLOBAL block = LocalAlloc(LPTR, 16);
        global_blocks.push_back(block);
        return block != nullptr;
      },
      [&] {  // shrinking: not counted, never fails
        // The size is read anew each time because both resize steps change it: 8 shrinks to 4,
        // then grows to 4 * 4 + 8 = 24, and the next case begins at 24. The second step is thus a
        // true growth in each case.
        return GlobalReAlloc(grown, GlobalSize(grown) / 2, GMEM_MOVEABLE) != nullptr;
      },
      [&] {  // growing: counted
        return GlobalReAlloc(grown, GlobalSize(grown) * 4 + 8, GMEM_MOVEABLE) != nullptr;
      },
      [&] {
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
        global_blocks.push_back(block);
        return block != nullptr;
      },
  };
  // The counted operation numbers (1-based, skipping the shrink at index 3).
  const struct {
    long n;
    // For n=4 the allocations at indices 0, 1 and 2 use up three counts, the shrink at index 3
    // none, so the growth at index 4 fails.
    int failingIndex;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 5}};
  for (const auto& c : cases) {
    std::array<bool, 6> succeeded{};
    std::array<BOOL, 6> pending{};
    ZrTestFailNthAllocation(c.n);
    for (size_t i = 0; i < operations.size(); ++i) {
      succeeded[i] = operations[i]();
      // Sampled right after each operation: the failure stays pending until the chosen operation
      // has consumed it.
      pending[i] = ZrTestAllocationFailurePending();
    }
    // Run before the control is reset, so its success shows that the failure was spent, not
    // switched off.
    const bool after = operations[0]();
    // Disarmed before the checks, so a failure left over from a broken countdown cannot reach
    // later allocations.
    ZrTestFailNthAllocation(0);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(succeeded[i], i != c.failingIndex) << "n=" << c.n << " operation " << i;
      EXPECT_EQ(pending[i] != FALSE, i < c.failingIndex) << "n=" << c.n << " operation " << i;
    }
    EXPECT_TRUE(after) << "n=" << c.n;
  }
  // The vectors also hold the nulls from the failed calls; both free functions accept null.
  for (void* block : heap_blocks) HeapFree(heap, 0, block);
  for (HGLOBAL block : global_blocks) GlobalFree(block);
  GlobalFree(grown);
}

TEST(FailNthAllocation, ZeroDisarms) {
  ZrTestFailNthAllocation(1);
  EXPECT_TRUE(ZrTestAllocationFailurePending());
  ZrTestFailNthAllocation(0);
  EXPECT_FALSE(ZrTestAllocationFailurePending());
  void* block = HeapAlloc(GetProcessHeap(), 0, 8);
  EXPECT_NE(block, nullptr);
  HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace

/*
 * Exercises the GlobalAlloc family, then LocalAlloc and the interlocked counters. The tests follow
 * a block from allocation through lock, resize and free, and compare two kinds: a movable block,
 * whose handle must be locked to obtain its data address, and a fixed one, whose handle is that
 * address. Failures are read from both the return value and the thread's last error, so the error
 * is preset before a checked call. A fixture compares the count of live blocks around each
 * GlobalMemory test, which means those tests must free what they allocate even when a call under
 * test refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "testing.h"
#include "win32.h"

namespace {

uintptr_t Value(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Leaves no block behind: every test starts and ends with the same count.
class GlobalMemory : public ::testing::Test {
 protected:
  void SetUp() override { m_live = ZrTestLiveGlobalBlocks(); }
  void TearDown() override { EXPECT_EQ(ZrTestLiveGlobalBlocks(), m_live); }
  SIZE_T m_live = 0;
};

TEST_F(GlobalMemory, MovableHandleIsNotThePointer) {
  HGLOBAL handle = GlobalAlloc(GHND, 64);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), m_live + 1);
  // The limit is 2^47, the end of the lower half of the x86-64 address space, so dereferencing a
  // handle by mistake faults instead of reading some other data.
  EXPECT_GE(Value(handle), 0x800000000000u) << "a handle must not be a usable address";
  auto* data = static_cast<BYTE*>(GlobalLock(handle));
  ASSERT_NE(data, nullptr);
  EXPECT_NE(static_cast<void*>(data), handle);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(data[i], 0) << i;
  EXPECT_EQ(GlobalHandle(data), handle);
  EXPECT_EQ(GlobalSize(handle), 64u);
  // The data address is not a handle of its own.
  EXPECT_EQ(GlobalSize(data), 0u);
  GlobalUnlock(handle);
  EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST_F(GlobalMemory, LockCountsAndUnlockResults) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(handle, nullptr);
  void* first = GlobalLock(handle);
  EXPECT_EQ(GlobalLock(handle), first);
  // Two locks are now outstanding, and the table below takes them off again: 2 to 1, 1 to 0, then
  // one unlock too many.
  EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 2u);
  const struct {
    BOOL result;
    DWORD error;  // checked when the result is FALSE
    UINT lockCount;
  } steps[] = {
      {TRUE, 0, 1},
      {FALSE, ERROR_SUCCESS, 0},
      {FALSE, ERROR_NOT_LOCKED, 0},
  };
  for (const auto& s : steps) {
    // An arbitrary non-zero preset. The second step expects ERROR_SUCCESS, which shows up only if
    // GlobalUnlock itself clears the error when the count reaches zero. FALSE alone is ambiguous:
    // it means either "now unlocked" or "was not locked".
    SetLastError(12345);
    EXPECT_EQ(GlobalUnlock(handle), s.result);
    if (!s.result) {
      EXPECT_EQ(GetLastError(), s.error);
    }
    // Compares the whole flags word, not just the count bits, so no other flag may be set on this
    // block.
    EXPECT_EQ(GlobalFlags(handle), s.lockCount);
  }
  // A locked block may still be freed.
  GlobalLock(handle);
  EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST_F(GlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL block = GlobalAlloc(GPTR, 24);
  ASSERT_NE(block, nullptr);
  // Locking a fixed block hands back the same address and leaves no count behind, which is why the
  // flags stay 0 and the unlock below reports ERROR_NOT_LOCKED.
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_EQ(GlobalFlags(block), 0u);
  EXPECT_EQ(GlobalHandle(block), block);
  EXPECT_EQ(GlobalSize(block), 24u);
  SetLastError(0);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  auto* bytes = static_cast<BYTE*>(block);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemory, FreedAndUnknownHandlesAreRefused) {
  HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 8);
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_NE(movable, nullptr);
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(GlobalFree(movable), nullptr);
  ASSERT_EQ(GlobalFree(fixed), nullptr);
  // The freed movable slot is reused with a new generation.
  HGLOBAL successor = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(successor, nullptr);
  EXPECT_NE(successor, movable);
  int local = 0;
  const HGLOBAL refused[] = {
      movable,
      fixed,
      &local,
      reinterpret_cast<HGLOBAL>(0x1234),
      reinterpret_cast<HGLOBAL>(Value(movable) + 8 * 1000),  // shaped like a handle
      reinterpret_cast<HGLOBAL>(Value(movable) ^ (uintptr_t{1} << 40)),
  };
  for (HGLOBAL h : refused) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(h), nullptr) << h;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << h;
    EXPECT_FALSE(GlobalUnlock(h)) << h;
    EXPECT_EQ(GlobalSize(h), 0u) << h;
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE) << h;
    EXPECT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE), nullptr) << h;
    // The calls above have already set an error, so it is cleared again to see what GlobalFree
    // itself reports. On failure GlobalFree and LocalFree return the handle they were given, on
    // success null.
    SetLastError(0);
    EXPECT_EQ(GlobalFree(h), h) << h;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << h;
    EXPECT_EQ(LocalFree(h), h) << h;
  }
  EXPECT_EQ(GlobalHandle(&local), nullptr);
  EXPECT_EQ(GlobalHandle(nullptr), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalFree(successor), nullptr);
}

TEST_F(GlobalMemory, ReallocKeepsContentAndZeroFillsGrowth) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(handle, nullptr);
  std::memcpy(GlobalLock(handle), "abcd", 4);
  GlobalUnlock(handle);
  constexpr SIZE_T kLarge = 1 << 20;
  // The zero-fill flag covers only the bytes gained, here offsets 4 up to 1 MiB; the first four
  // must survive. The handle stays the same even if the data moves, so an address from an earlier
  // lock must not be reused.
  ASSERT_EQ(GlobalReAlloc(handle, kLarge, GMEM_ZEROINIT), handle);
  EXPECT_EQ(GlobalSize(handle), kLarge);
  const auto* data = static_cast<const BYTE*>(GlobalLock(handle));
  EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
  // Folded into one flag so that a failure gives a single report instead of up to a million.
  bool zero = true;
  for (SIZE_T i = 4; i < kLarge; ++i) zero = zero && data[i] == 0;
  EXPECT_TRUE(zero);
  GlobalUnlock(handle);
  ASSERT_EQ(GlobalReAlloc(handle, 2, 0), handle);
  EXPECT_EQ(GlobalSize(handle), 2u);
  EXPECT_EQ(std::memcmp(GlobalLock(handle), "ab", 2), 0);
  GlobalUnlock(handle);
  EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST_F(GlobalMemory, LockedOrFixedBlocksMoveOnlyWhenAllowed) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(handle, nullptr);
  void* locked = GlobalLock(handle);
  std::memcpy(locked, "locked!", 8);
  // In place (it fits): allowed although locked.
  EXPECT_EQ(GlobalReAlloc(handle, 6, 0), handle);
  // This second lock is undone on the next line, but the first one is still held, so the block
  // counts as locked for the growth attempts that follow.
  EXPECT_EQ(GlobalLock(handle), locked);
  GlobalUnlock(handle);
  // Growing past the block while locked needs GMEM_MOVEABLE.
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(handle, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // A refused resize leaves the block as it was: still 6 bytes, still valid, still locked.
  EXPECT_EQ(GlobalSize(handle), 6u);
  EXPECT_EQ(GlobalReAlloc(handle, 1 << 20, GMEM_MOVEABLE), handle);
  EXPECT_EQ(std::memcmp(GlobalLock(handle), "locked", 6), 0);
  // One lock held since the start plus the one taken in the comparison above. The count has
  // survived the move.
  EXPECT_EQ(GlobalFlags(handle), 2u);
  EXPECT_EQ(GlobalFree(handle), nullptr);

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_NE(fixed, nullptr);
  std::memcpy(fixed, "fixed!!", 8);
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
  // For a fixed block the flag permits a new address, and since the address is the handle, the
  // caller must continue with the returned value.
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "fixed!!", 8), 0);
  EXPECT_EQ(GlobalSize(moved), SIZE_T{1} << 20);
  EXPECT_EQ(GlobalHandle(moved), moved);
  // The block may also have grown where it was, and then the old address is still the valid
  // handle. Only after a real move must it be unknown.
  if (moved != fixed) {
    EXPECT_EQ(GlobalSize(fixed), 0u);
  }
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST_F(GlobalMemory, EmptyMovableBlockAndLocalBlocks) {
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  // Even with zero bytes the lock yields a non-null address, so null keeps its meaning of failure.
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalUnlock(empty);
  EXPECT_EQ(GlobalFree(empty), nullptr);

  HLOCAL local = LocalAlloc(LPTR, 32);
  ASSERT_NE(local, nullptr);
  const auto* bytes = static_cast<const BYTE*>(local);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(LocalFree(local), nullptr);
  // The second free uses just the pointer value. It is refused by returning the handle, and the
  // live count checked in TearDown must not drop twice.
  EXPECT_EQ(LocalFree(local), local);
}

TEST_F(GlobalMemory, ConcurrentAllocationAndFree) {
  std::vector<std::thread> threads;
  // One element per thread, so the counters need no lock; they are read after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        // Odd rounds take a movable block and even rounds a fixed one, so both kinds are allocated
        // and freed at the same time by different threads.
        HGLOBAL h = GlobalAlloc(i % 2 ? GMEM_MOVEABLE : GMEM_FIXED, 16);
        void* p = GlobalLock(h);
        if (h == nullptr || p == nullptr || GlobalHandle(p) != h) ++failures[t];
        GlobalUnlock(h);
        if (GlobalFree(h) != nullptr) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Interlocked, ReturnsTheNewValueAndIsAtomic) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&value] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&value);
    });
  }
  for (auto& thread : threads) thread.join();
  // The start value 5 plus 4 threads times 10000 increments. A lost update would make it smaller;
  // volatile alone would not prevent that.
  EXPECT_EQ(value, 40005);
}

}  // namespace

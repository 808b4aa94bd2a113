/*
 * Checks who locks, unlocks and frees a global memory block, and what happens when there is
 * nothing to allocate or allocation fails. Lock counts are read with GlobalFlags and leaks show in
 * ZrTestLiveGlobalBlocks, so the tests look at the handle itself rather than at what GlobalBlock
 * reports.
 */
#include "runtime/memory/global_block.h"

#include <gtest/gtest.h>

#include <new>

#include "testing.h"

namespace {

TEST(GlobalBlock, LocksOnceAndFreesOnRelease) {
  SIZE_T live = ZrTestLiveGlobalBlocks();
  {
    GlobalBlock block;
    block.Allocate(16, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(block.flags() & GlobalBlock::Fixed, 0u);
    void* first = block.Lock();
    // A second Lock returns the same pointer without raising the count, so a single Unlock brings
    // it back to 0.
    EXPECT_EQ(block.Lock(), first);
    EXPECT_EQ(GlobalFlags(block.handle()) & GMEM_LOCKCOUNT, 1u);
    block.Unlock();
    EXPECT_EQ(GlobalFlags(block.handle()) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), live + 1);
  }
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
}

TEST(GlobalBlock, FixedAllocationAndEmptyRequest) {
  GlobalBlock block;
  block.Allocate(8, GMEM_ZEROINIT);
  EXPECT_NE(block.flags() & GlobalBlock::Fixed, 0u);
  // Asking for 0 bytes also gives up the 8-byte block held so far.
  block.Allocate(0, GMEM_MOVEABLE);
  EXPECT_EQ(block.handle(), nullptr);
  EXPECT_EQ(block.flags(), 0u);
}

TEST(GlobalBlock, BorrowedBlockIsUnlockedButNotFreed) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 4);
  {
    GlobalBlock block(handle, GlobalBlock::Borrowed);
    // No Unlock follows: the destructor has to undo this lock and still leave the handle valid.
    block.Lock();
  }
  EXPECT_EQ(GlobalFlags(handle), 0u);  // valid, unlocked
  EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST(GlobalBlock, FailuresThrowBadAlloc) {
  GlobalBlock block;
  ZrTestFailNthAllocation(1);
  EXPECT_THROW(block.Allocate(16, GMEM_MOVEABLE), std::bad_alloc);
  ZrTestFailNthAllocation(0);
  EXPECT_EQ(block.handle(), nullptr);
}

TEST(WideStringToGlobal, EmptyGivesNullTextGivesUnlockedBlock) {
  EXPECT_EQ(WideStringToGlobal(WTEXT(""), 0), nullptr);
  HGLOBAL handle = WideStringToGlobal(WTEXT("ab"), 2);
  ASSERT_NE(handle, nullptr);
  // Two characters and the terminator, 2 bytes each.
  EXPECT_EQ(GlobalSize(handle), 6u);
  EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 0u);
  auto* text = static_cast<const WCHAR*>(GlobalLock(handle));
  EXPECT_EQ(text[0], WTEXT('a'));
  EXPECT_EQ(text[1], WTEXT('b'));
  EXPECT_EQ(text[2], 0);
  GlobalUnlock(handle);
  GlobalFree(handle);
}

TEST(WideStringToGlobal, AllocationFailureGivesNull) {
  SIZE_T live = ZrTestLiveGlobalBlocks();
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(WideStringToGlobal(WTEXT("title"), 5), nullptr);
  ZrTestFailNthAllocation(0);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
}

}  // namespace

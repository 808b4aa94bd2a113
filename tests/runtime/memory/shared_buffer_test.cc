/*
 * Pins down how SharedBuffer shares, copies and resizes its block. AssignShared makes two holders
 * point at the same counted bytes, CopyFrom gives separate bytes, and the moves pass a reference
 * on. The Resize tests vary the flags and look at address, capacity and content, which together
 * tell whether the block was kept, replaced or cleared.
 */
#include "runtime/memory/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Writes straight through data, which reaches the bytes of all holders that share the block, so
// the tests fill a buffer before they share it.
void Fill(SharedBuffer& buffer, uint32_t n, uint8_t value) {
  buffer.Resize(n, 0u);
  std::memset(buffer.data, value, n);
}

// The range is half-open: `to` itself is not compared.
bool AllEqual(const uint8_t* bytes, uint32_t from, uint32_t to, uint8_t value) {
  for (uint32_t i = from; i < to; ++i)
    if (bytes[i] != value) return false;
  return true;
}

TEST(SharedBuffer, EmptyHolder) {
  SharedBuffer buffer{};
  EXPECT_EQ(buffer.RefCount(), 0);
  EXPECT_EQ(buffer.data, nullptr);
  buffer.Release();
}

// Each holder owns one reference: the destructor drops it, and the block
// goes with the last one (the test run's leak check sees the rest).
TEST(SharedBuffer, DestructorDropsTheHoldersReference) {
  SharedBuffer a;
  Fill(a, 6, 0x42);
  {
    SharedBuffer b;
    b.AssignShared(a);
    EXPECT_EQ(a.RefCount(), 2);
  }
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_TRUE(AllEqual(a.data, 0, 6, 0x42));
  static_assert(!std::is_copy_constructible_v<SharedBuffer>);
  static_assert(!std::is_copy_assignable_v<SharedBuffer>);
  static_assert(std::is_nothrow_move_constructible_v<SharedBuffer>);
}

// Moving hands the reference over: the source is empty, the count unchanged,
// and a move assignment drops the target's own reference first.
TEST(SharedBuffer, MovesHandTheReferenceOver) {
  SharedBuffer a;
  Fill(a, 4, 7);
  uint8_t* data = a.data;
  SharedBuffer moved(std::move(a));
  EXPECT_EQ(moved.data, data);
  EXPECT_EQ(moved.RefCount(), 1);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.length, 0u);
  SharedBuffer target, other;
  Fill(target, 3, 1);
  // This second holder keeps the old block alive, so its count can show that the move assignment
  // gave up target's reference.
  other.AssignShared(target);
  target = std::move(moved);
  EXPECT_EQ(target.data, data);
  EXPECT_EQ(other.RefCount(), 1);
  EXPECT_TRUE(AllEqual(other.data, 0, 3, 1));
}

TEST(SharedBuffer, UnshareOnResizeGivesPrivateCopy) {
  SharedBuffer a, b;
  Fill(a, 10, 0xAB);
  b.AssignShared(a);
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(a.data, b.data);

  // The length stays 10, so it is the flag alone that makes b take a copy.
  b.Resize(10, kResizeUnshare);
  EXPECT_NE(a.data, b.data);
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(b.RefCount(), 1);
  std::memset(b.data, 0x11, 10);
  EXPECT_TRUE(AllEqual(a.data, 0, 10, 0xAB));
}

TEST(SharedBuffer, SharedShrinkWithUnshareKeepsPrefix) {
  SharedBuffer a, b;
  Fill(a, 10, 0);
  for (uint8_t i = 0; i < 10; ++i) a.data[i] = i;
  b.AssignShared(a);
  b.Resize(4, kResizeUnshare);
  ASSERT_EQ(b.length, 4u);
  EXPECT_NE(a.data, b.data);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(b.data[i], i);
  EXPECT_EQ(a.length, 10u);
  EXPECT_EQ(a.data[9], 9);
}

TEST(SharedBuffer, EmptyingASharedBufferDropsOnlyItsReference) {
  SharedBuffer a, b;
  Fill(a, 8, 0x5A);
  b.AssignShared(a);
  // The block must not be cleared here even though the flag asks for zeroed spare bytes, because a
  // still reads those 8 bytes.
  b.Resize(0, kResizeKeepSpareZero);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_TRUE(AllEqual(a.data, 0, 8, 0x5A));
}

TEST(SharedBuffer, ShrinkWithSpareZeroThenRegrowShowsZeros) {
  SharedBuffer a;
  Fill(a, 10, 0xFF);
  uint8_t* before = a.data;
  // Bytes 4 to 9 drop out here and come back with the next Resize in the same block; by then they
  // must be 0, not the old 0xFF.
  a.Resize(4, kResizeKeepSpareZero);
  EXPECT_EQ(a.data, before);
  a.Resize(10, kResizeKeepSpareZero);
  EXPECT_EQ(a.data, before);
  EXPECT_TRUE(AllEqual(a.data, 0, 4, 0xFF));
  EXPECT_TRUE(AllEqual(a.data, 4, 10, 0));
}

TEST(SharedBuffer, ExactFreshShrinkSetsZeroContentFlag) {
  SharedBuffer a;
  Fill(a, 100, 0x77);
  uint32_t flags = kResizeKeepSpareZero | kResizeExact | kResizeDiscard;  // 13
  // The flags go in as a variable because Resize changes them: it adds kResizeZeroContent when the
  // new content is all zeros.
  a.Resize(58, flags);
  EXPECT_EQ(a.length, 58u);
  EXPECT_EQ(a.capacity, 58u);
  EXPECT_TRUE(AllEqual(a.data, 0, 58, 0));
  EXPECT_EQ(flags, 13u | kResizeZeroContent);
}

TEST(SharedBuffer, ExactShrinkKeepingContent) {
  SharedBuffer a;
  Fill(a, 100, 0x33);
  a.Resize(20, kResizeExact);
  EXPECT_EQ(a.capacity, 20u);
  EXPECT_TRUE(AllEqual(a.data, 0, 20, 0x33));
}

TEST(SharedBuffer, GrowthReservesSpareCapacity) {
  SharedBuffer a;
  a.growth = 64;
  a.Resize(10, 0u);
  // 10 + 64 = 74, so the later 70 fits and the block stays where it is.
  EXPECT_EQ(a.capacity, 74u);
  uint8_t* before = a.data;
  a.Resize(70, 0u);
  EXPECT_EQ(a.data, before);
}

TEST(SharedBuffer, ZeroContentFlagClearsExistingBytes) {
  SharedBuffer a;
  a.growth = 16;
  Fill(a, 8, 0x44);
  // The 8 old bytes are cleared too, not just the 4 new ones.
  a.Resize(12, kResizeZeroContent);
  EXPECT_TRUE(AllEqual(a.data, 0, 12, 0));
}

TEST(SharedBuffer, HugeLengthWithGrowthThrowsInsteadOfWrapping) {
  SharedBuffer a;
  a.growth = 16;
  // In 32 bits, UINT32_MAX - 4 plus 16 would wrap to 11, a capacity far below the length.
  EXPECT_THROW(a.Resize(UINT32_MAX - 4, 0u), std::bad_alloc);
  EXPECT_EQ(a.data, nullptr);
}

TEST(SharedBuffer, CopyFromIsUnsharedAndTakesGrowth) {
  SharedBuffer a, b;
  a.growth = 32;
  Fill(a, 12, 0x21);
  b.CopyFrom(a);
  EXPECT_NE(a.data, b.data);
  EXPECT_EQ(b.length, 12u);
  // The spare room is not copied: a has 12 + 32 = 44 bytes of capacity, b just what its length
  // needs.
  EXPECT_EQ(b.capacity, 12u);
  EXPECT_EQ(b.growth, 32u);
  EXPECT_EQ(b.RefCount(), 1);
  EXPECT_TRUE(AllEqual(b.data, 0, 12, 0x21));
}

TEST(SharedBuffer, AssignMoveEmptiesTheOther) {
  SharedBuffer a, b;
  a.growth = 8;
  Fill(a, 5, 1);
  uint8_t* data = a.data;
  b.AssignMove(a);
  EXPECT_EQ(b.data, data);
  EXPECT_EQ(b.growth, 8u);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.growth, 0u);
  EXPECT_EQ(b.RefCount(), 1);
}

}  // namespace

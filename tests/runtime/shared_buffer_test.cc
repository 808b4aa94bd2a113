/*
 * Drives the reference-counted byte buffer through resizing, sharing, copying and moving, and
 * checks its pointer, length, capacity and count along the way. Equal data pointers show that
 * storage was shared or reused, different ones that a private copy was made. Most buffers sit in a
 * Holder, which gives up the reference when the test ends, even if an assertion leaves it early.
 */
#include "runtime/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Owns the holders a test makes: the buffer has no destructor of its own.
struct Holder {
  SharedBuffer buffer;
  // Also runs on buffers that a test has emptied or moved from, which hold no data; EmptyHolder
  // covers that release.
  ~Holder() { buffer.Release(); }
};

void Fill(SharedBuffer& buffer, uint32_t n, uint8_t value) {
  buffer.Resize(n, 0u);
  // Resize has to come first, since it provides the n bytes that memset writes.
  std::memset(buffer.data, value, n);
}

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

TEST(SharedBuffer, UnshareOnResizeGivesPrivateCopy) {
  Holder a, b;
  Fill(a.buffer, 10, 0xAB);
  b.buffer.AssignShared(a.buffer);
  EXPECT_EQ(a.buffer.RefCount(), 2);
  EXPECT_EQ(a.buffer.data, b.buffer.data);

  // The length stays 10, so the flag alone forces the copy.
  b.buffer.Resize(10, kResizeUnshare);
  EXPECT_NE(a.buffer.data, b.buffer.data);
  EXPECT_EQ(a.buffer.RefCount(), 1);
  EXPECT_EQ(b.buffer.RefCount(), 1);
  std::memset(b.buffer.data, 0x11, 10);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 10, 0xAB));
}

TEST(SharedBuffer, SharedShrinkWithUnshareKeepsPrefix) {
  Holder a, b;
  Fill(a.buffer, 10, 0);
  for (uint8_t i = 0; i < 10; ++i) a.buffer.data[i] = i;
  b.buffer.AssignShared(a.buffer);
  b.buffer.Resize(4, kResizeUnshare);
  ASSERT_EQ(b.buffer.length, 4u);
  EXPECT_NE(a.buffer.data, b.buffer.data);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(b.buffer.data[i], i);
  EXPECT_EQ(a.buffer.length, 10u);
  EXPECT_EQ(a.buffer.data[9], 9);
}

TEST(SharedBuffer, EmptyingASharedBufferDropsOnlyItsReference) {
  Holder a, b;
  Fill(a.buffer, 8, 0x5A);
  b.buffer.AssignShared(a.buffer);
  // Length 0 detaches b, but the block must stay untouched because a still uses it.
  b.buffer.Resize(0, kResizeKeepSpareZero);
  EXPECT_EQ(b.buffer.data, nullptr);
  EXPECT_EQ(a.buffer.RefCount(), 1);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 8, 0x5A));
}

TEST(SharedBuffer, ShrinkWithSpareZeroThenRegrowShowsZeros) {
  Holder a;
  Fill(a.buffer, 10, 0xFF);
  uint8_t* before = a.buffer.data;
  a.buffer.Resize(4, kResizeKeepSpareZero);
  EXPECT_EQ(a.buffer.data, before);
  // Bytes 4 to 9 held 0xFF before the shrink, so zeros here show that the flag cleared them.
  a.buffer.Resize(10, kResizeKeepSpareZero);
  EXPECT_EQ(a.buffer.data, before);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 4, 0xFF));
  EXPECT_TRUE(AllEqual(a.buffer.data, 4, 10, 0));
}

TEST(SharedBuffer, ExactFreshShrinkSetsZeroContentFlag) {
  Holder a;
  Fill(a.buffer, 100, 0x77);
  // A variable rather than a constant, because Resize adds kResizeZeroContent to it for the caller
  // to read.
  uint32_t flags = kResizeKeepSpareZero | kResizeExact | kResizeDiscard;  // 13
  a.buffer.Resize(58, flags);
  EXPECT_EQ(a.buffer.length, 58u);
  EXPECT_EQ(a.buffer.capacity, 58u);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 58, 0));
  EXPECT_EQ(flags, 13u | kResizeZeroContent);
}

TEST(SharedBuffer, ExactShrinkKeepingContent) {
  Holder a;
  Fill(a.buffer, 100, 0x33);
  a.buffer.Resize(20, kResizeExact);
  EXPECT_EQ(a.buffer.capacity, 20u);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 20, 0x33));
}

TEST(SharedBuffer, GrowthReservesSpareCapacity) {
  Holder a;
  a.buffer.growth = 64;
  a.buffer.Resize(10, 0u);
  // The 10 bytes asked for plus a growth of 64 give 74, which is why the resize to 70 below stays
  // in place.
  EXPECT_EQ(a.buffer.capacity, 74u);
  uint8_t* before = a.buffer.data;
  a.buffer.Resize(70, 0u);
  EXPECT_EQ(a.buffer.data, before);
}

TEST(SharedBuffer, ZeroContentFlagClearsExistingBytes) {
  Holder a;
  a.buffer.growth = 16;
  Fill(a.buffer, 8, 0x44);
  // 12 bytes fit into the 8 plus 16 reserved before, so the old 0x44 bytes have to be cleared too.
  a.buffer.Resize(12, kResizeZeroContent);
  EXPECT_TRUE(AllEqual(a.buffer.data, 0, 12, 0));
}

TEST(SharedBuffer, HugeLengthWithGrowthThrowsInsteadOfWrapping) {
  Holder a;
  a.buffer.growth = 16;
  // In 32 bits, 4294967291 plus 16 would wrap to 11 and allocate far too little.
  EXPECT_THROW(a.buffer.Resize(UINT32_MAX - 4, 0u), std::bad_alloc);
  EXPECT_EQ(a.buffer.data, nullptr);
}

TEST(SharedBuffer, CopyFromIsUnsharedAndTakesGrowth) {
  Holder a, b;
  a.buffer.growth = 32;
  Fill(a.buffer, 12, 0x21);
  b.buffer.CopyFrom(a.buffer);
  EXPECT_NE(a.buffer.data, b.buffer.data);
  EXPECT_EQ(b.buffer.length, 12u);
  // The copy takes the growth of 32 along but no spare room: 12 bytes, not 44.
  EXPECT_EQ(b.buffer.capacity, 12u);
  EXPECT_EQ(b.buffer.growth, 32u);
  EXPECT_EQ(b.buffer.RefCount(), 1);
  EXPECT_TRUE(AllEqual(b.buffer.data, 0, 12, 0x21));
}

TEST(SharedBuffer, AssignMoveEmptiesTheOther) {
  Holder a, b;
  a.buffer.growth = 8;
  Fill(a.buffer, 5, 1);
  uint8_t* data = a.buffer.data;
  b.buffer.AssignMove(a.buffer);
  EXPECT_EQ(b.buffer.data, data);
  EXPECT_EQ(b.buffer.growth, 8u);
  EXPECT_EQ(a.buffer.data, nullptr);
  EXPECT_EQ(a.buffer.growth, 0u);
  EXPECT_EQ(b.buffer.RefCount(), 1);
}

}  // namespace

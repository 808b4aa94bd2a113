/*
 * Checks that a buffer passes as a compound file only with all eight signature bytes and at least
 * one byte beyond the 512-byte header, and that null is refused whatever length is given.
 */
#include "runtime/compound_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(IsCompoundFile, NeedsTheSignatureAndMoreThanTheHeader) {
  std::vector<uint8_t> bytes(513, 0);
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(bytes.data(), signature, sizeof signature);
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 512));
  EXPECT_TRUE(IsCompoundFile(bytes.data(), 513));
  bytes[7] = 0xE0;
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 513));
  EXPECT_FALSE(IsCompoundFile(nullptr, 1000));
}

}  // namespace

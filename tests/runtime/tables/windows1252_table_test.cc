/*
 * Compares all 256 bytes of the table with the system's own conversion from code page 1252, then
 * pins seven entries by value, five of which map to themselves.
 */
#include "runtime/tables/windows1252_table.h"

#include <gtest/gtest.h>

#include "win32.h"

namespace {

TEST(Windows1252, AgreesWithTheCodePageConversion) {
  for (int byte = 0; byte < 256; ++byte) {
    const char narrow = static_cast<char>(byte);
    WCHAR wide = 0;
    ASSERT_EQ(MultiByteToWideChar(1252, 0, &narrow, 1, &wide, 1), 1);
    EXPECT_EQ(kWindows1252[byte], wide) << byte;
  }
  for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(kWindows1252[byte], byte);
  EXPECT_EQ(kWindows1252[0x80], 0x20AC);
  EXPECT_EQ(kWindows1252[0x9F], 0x0178);
}

}  // namespace

/*
 * Checks the reported system version and the per-thread last error. GetVersionExA fills the
 * structure only when the caller has set its size field exactly.
 */
#include <gtest/gtest.h>

#include <thread>

#include "testing.h"
#include "win32.h"

namespace {

TEST(GetVersionExA, ReportsNtTenAndChecksTheSizeField) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  info.szCSDVersion[0] = 'x';
  // Five 4-byte fields plus a 128-character string make 148 bytes.
  ASSERT_EQ(sizeof info, 148u);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwBuildNumber, 19041u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.szCSDVersion[0], '\0');
  for (DWORD size : {0u, 147u, 149u, 156u}) {
    OSVERSIONINFOA wrong{};
    wrong.dwOSVersionInfoSize = size;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&wrong)) << size;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << size;
    EXPECT_EQ(wrong.dwMajorVersion, 0u) << size;
  }
  EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // 99 is neither expected value, so the thread must really have stored its readings. They are
  // read after the join.
  DWORD seen = 99;
  DWORD after = 99;
  std::thread other([&] {
    seen = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
    after = GetLastError();
  });
  other.join();
  // A new thread starts with no error, whatever its creator has set.
  EXPECT_EQ(seen, ERROR_SUCCESS);
  EXPECT_EQ(after, ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace

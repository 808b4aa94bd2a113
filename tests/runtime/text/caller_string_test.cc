#include "runtime/text/caller_string.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "runtime/text/wide_string.h"

namespace {

// Two pages, the second one not readable.
class GuardedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* memory =
        mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    m_base = static_cast<uint8_t*>(memory);
    std::memset(m_base, 'a', 2 * m_page);
    ASSERT_EQ(mprotect(m_base + m_page, m_page, PROT_NONE), 0);
  }
  void TearDown() override { munmap(m_base, 2 * m_page); }

  // A string of `units` 'a' units (each two bytes 'a', 'a') ending
  // `before_end` bytes before the guard page, written without alignment.
  const WCHAR* StringEndingAt(size_t before_end, size_t units) {
    return reinterpret_cast<const WCHAR*>(m_base + m_page - before_end - 2 * units);
  }

  size_t m_page = 0;
  uint8_t* m_base = nullptr;
};

TEST_F(GuardedPages, SafeWideStringLengthStopsAtUnreadableMemory) {
  EXPECT_EQ(SafeWideStringLength(nullptr), -1);

  // No terminator before the guard page.
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(0, 100)), -1);
  // An odd address whose last unit straddles into the guard page.
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(m_base + m_page - 3)), -1);

  // A terminator in the last unit of the readable page.
  m_base[m_page - 2] = 0;
  m_base[m_page - 1] = 0;
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(2, 100)), 100);
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(2, m_page / 2 - 1)),
            static_cast<int32_t>(m_page / 2 - 1));
  // An odd address: units read across the alignment.
  m_base[m_page - 3] = 0;
  m_base[m_page - 4] = 0;
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(m_base + m_page - 4 - 2 * 7)), 7);
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(m_base + m_page - 4 - 2 * 7 + 1)),
            7);
}

TEST(SafeWideStringLength, CrossesReadablePages) {
  WideString text(10000, WTEXT('x'));
  EXPECT_EQ(SafeWideStringLength(text.c_str()), 10000);
  EXPECT_EQ(SafeWideStringLength(WTEXT("")), 0);
}

}  // namespace

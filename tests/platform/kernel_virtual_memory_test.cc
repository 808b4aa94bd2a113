/*
 * Tests VirtualQuery against real mappings made with mmap and against a substituted table. The
 * fixture builds a small run of pages with known protections and holes, and the tests check that a
 * query from an address inside a region reports the whole region: its base, size, state and
 * protection. Gaps between mappings are reported as free regions, which lets a caller walk the
 * address space by adding each size to its base. The substituted table is global state and must be
 * reset after use.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "testing.h"
#include "win32.h"

namespace {

// 2^47, the exclusive end of user addresses; queries at or above it are expected to fail.
constexpr uintptr_t kUserTop = 0x800000000000;

MEMORY_BASIC_INFORMATION Query(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info{};
  // EXPECT instead of ASSERT because the function returns a value, and ASSERT works only in void
  // functions. After a failure the caller gets whatever is in the structure, which starts zeroed.
  EXPECT_EQ(VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info), sizeof info)
      << std::hex << address;
  return info;
}

uintptr_t Base(const MEMORY_BASIC_INFORMATION& info) {
  return reinterpret_cast<uintptr_t>(info.BaseAddress);
}

// Pages of one anonymous mapping, each given its own protection, between two
// unmapped guard pages (so that no neighbour merges with them).
class ProtectedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    m_page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* at =
        mmap(nullptr, m_page * kPages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(at, MAP_FAILED);
    m_base = reinterpret_cast<uintptr_t>(at);
    // Unmapping the first and last of the 12 pages makes the guards, so tests may use pages 1 to
    // 10.
    ASSERT_EQ(munmap(Page(0), m_page), 0);
    ASSERT_EQ(munmap(Page(kPages - 1), m_page), 0);
  }
  // Covers the 10 inner pages in one call. Holes that a test has made in between are no error for
  // munmap.
  void TearDown() override { munmap(Page(1), m_page * (kPages - 2)); }

  void* Page(size_t index) const { return reinterpret_cast<void*>(m_base + index * m_page); }
  uintptr_t PageAddress(size_t index) const { return m_base + index * m_page; }

  static constexpr size_t kPages = 12;
  uintptr_t m_page = 0;
  uintptr_t m_base = 0;
};

TEST_F(ProtectedPages, EachPageReportsItsProtection) {
  const struct {
    int prot;
    DWORD protect;
  } cases[] = {
      {PROT_NONE, PAGE_NOACCESS},
      {PROT_READ, PAGE_READONLY},
      {PROT_READ | PROT_WRITE, PAGE_READWRITE},
      {PROT_EXEC, PAGE_EXECUTE},
      {PROT_READ | PROT_EXEC, PAGE_EXECUTE_READ},
      {PROT_READ | PROT_WRITE | PROT_EXEC, PAGE_EXECUTE_READWRITE},
      {PROT_WRITE, PAGE_READWRITE},
      {PROT_WRITE | PROT_EXEC, PAGE_EXECUTE_READWRITE},
      {PROT_READ, PAGE_READONLY},
  };
  // Neighbours differ, so every page is a mapping of its own.
  size_t index = 1;
  for (const auto& c : cases) {
    // The system may refuse a protection, such as writable and executable together; that says
    // nothing about VirtualQuery, so the test is skipped.
    if (mprotect(Page(index), m_page, c.prot) != 0) GTEST_SKIP() << "mprotect " << c.prot;
    ++index;
  }
  index = 1;
  for (const auto& c : cases) {
    // The offset of 17 bytes shows that the address is rounded down to the start of its region.
    // The nine cases occupy pages 1 to 9.
    const MEMORY_BASIC_INFORMATION info = Query(PageAddress(index) + 17);
    EXPECT_EQ(Base(info), PageAddress(index)) << "prot " << c.prot;
    EXPECT_EQ(info.RegionSize, m_page) << "prot " << c.prot;
    EXPECT_EQ(info.State, MEM_COMMIT) << "prot " << c.prot;
    EXPECT_EQ(info.Protect, c.protect) << "prot " << c.prot;
    EXPECT_EQ(info.Type, MEM_PRIVATE) << "prot " << c.prot;
    ++index;
  }
}

TEST_F(ProtectedPages, HoleIsFreeUpToTheNextMapping) {
  ASSERT_EQ(mprotect(Page(1), m_page * 2, PROT_READ), 0);
  ASSERT_EQ(munmap(Page(3), m_page * 2), 0);
  // Pages 1-2: one read-only mapping; 3-4: a hole; 5 on: read-write.
  const MEMORY_BASIC_INFORMATION read_only = Query(PageAddress(2));
  // Queried at the second page of the mapping, yet the base is the first: a region reaches back
  // before the queried address.
  EXPECT_EQ(Base(read_only), PageAddress(1));
  EXPECT_EQ(read_only.RegionSize, 2 * m_page);
  EXPECT_EQ(read_only.Protect, PAGE_READONLY);

  const MEMORY_BASIC_INFORMATION hole = Query(PageAddress(4) + 5);
  EXPECT_EQ(hole.State, MEM_FREE);
  EXPECT_EQ(hole.Protect, PAGE_NOACCESS);
  EXPECT_EQ(Base(hole), PageAddress(3));
  EXPECT_EQ(hole.RegionSize, 2 * m_page);

  const MEMORY_BASIC_INFORMATION guard = Query(PageAddress(0));
  EXPECT_EQ(guard.State, MEM_FREE);
  // The free space around the guard page may begin well below it, so only its end is known: where
  // page 1 starts.
  EXPECT_EQ(Base(guard) + guard.RegionSize, PageAddress(1));
}

// Walking the whole address space region by region gives contiguous regions
// that reach the top of the user space.
TEST(VirtualQuery, WalkCoversTheAddressSpace) {
  uintptr_t at = 0;
  int steps = 0;
  int committed = 0;
  // The step limit only bounds the test; the loop normally ends when the top is reached.
  while (at < kUserTop && steps < 1000000) {
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info), sizeof info)
        << std::hex << at;
    ASSERT_LE(Base(info), at);
    // The region must end beyond the queried address. Without this, a zero size would leave the
    // walk standing still.
    ASSERT_GT(Base(info) + info.RegionSize, at);
    if (info.State == MEM_COMMIT) ++committed;
    at = Base(info) + info.RegionSize;
    ++steps;
  }
  // The last region must end exactly at the top, neither short of it nor past it.
  EXPECT_EQ(at, kUserTop);
  EXPECT_GT(committed, 3);
}

TEST(VirtualQuery, KnownRegionsAndBadArguments) {
  static const char kConstant[] = "constant";
  int local = 0;
  const struct {
    const void* address;
    DWORD protect;
  } cases[] = {
      {kConstant, PAGE_READONLY},
      {&local, PAGE_READWRITE},
      {reinterpret_cast<const void*>(&VirtualQuery), PAGE_EXECUTE_READ},
  };
  for (const auto& c : cases) {
    const MEMORY_BASIC_INFORMATION info = Query(reinterpret_cast<uintptr_t>(c.address));
    EXPECT_EQ(info.State, MEM_COMMIT);
    EXPECT_EQ(info.Protect, c.protect);
  }
  MEMORY_BASIC_INFORMATION info{};
  // Bad arguments are answered with 0 bytes written: a buffer one byte too small, a null buffer,
  // and an address above the user range.
  EXPECT_EQ(VirtualQuery(&local, &info, sizeof info - 1), 0u);
  EXPECT_EQ(VirtualQuery(&local, nullptr, sizeof info), 0u);
  EXPECT_EQ(VirtualQuery(reinterpret_cast<const void*>(kUserTop + 0x1000), &info, sizeof info), 0u);
  const MEMORY_BASIC_INFORMATION zero = Query(0);
  EXPECT_EQ(zero.State, MEM_FREE);
  EXPECT_EQ(Base(zero), 0u);
}

TEST(VirtualQuery, SubstitutedMapAndItsGaps) {
  const auto region = [](uintptr_t base, SIZE_T size, DWORD state, DWORD protect) {
    MEMORY_BASIC_INFORMATION info{};
    info.BaseAddress = reinterpret_cast<void*>(base);
    info.AllocationBase = info.BaseAddress;
    info.RegionSize = size;
    info.State = state;
    info.Protect = protect;
    info.Type = MEM_PRIVATE;
    return info;
  };
  // Two adjacent entries, then a gap. They touch at 0x11000 but differ in state, so they must be
  // reported separately.
  std::vector<MEMORY_BASIC_INFORMATION> map = {
      region(0x10000, 0x1000, MEM_COMMIT, PAGE_READWRITE),
      region(0x11000, 0x2000, MEM_RESERVE, PAGE_NOACCESS),
      region(0x20000, 0x1000, MEM_COMMIT, PAGE_EXECUTE_READ),
  };
  ZrTestSetRegionMap(map.data(), map.size());
  map[0].Protect = PAGE_READONLY;  // the table was copied
  const struct {
    uintptr_t address;
    uintptr_t base;
    SIZE_T size;
    DWORD state;
    DWORD protect;
  } cases[] = {
      {0x10800, 0x10000, 0x1000, MEM_COMMIT, PAGE_READWRITE},
      {0x11000, 0x11000, 0x2000, MEM_RESERVE, PAGE_NOACCESS},
      {0x12FFF, 0x11000, 0x2000, MEM_RESERVE, PAGE_NOACCESS},
      {0x13000, 0x13000, 0xD000, MEM_FREE, PAGE_NOACCESS},
      {0x20010, 0x20000, 0x1000, MEM_COMMIT, PAGE_EXECUTE_READ},
      {0x100, 0, 0x10000, MEM_FREE, PAGE_NOACCESS},
      {0x21000, 0x21000, kUserTop - 0x21000, MEM_FREE, PAGE_NOACCESS},
  };
  for (const auto& c : cases) {
    const MEMORY_BASIC_INFORMATION info = Query(c.address);
    EXPECT_EQ(Base(info), c.base) << std::hex << c.address;
    EXPECT_EQ(info.RegionSize, c.size) << std::hex << c.address;
    EXPECT_EQ(info.State, c.state) << std::hex << c.address;
    EXPECT_EQ(info.Protect, c.protect) << std::hex << c.address;
  }
  // Returns to the real mappings; otherwise later queries in this process would still be answered
  // from the table. The stack query below confirms it.
  ZrTestSetRegionMap(nullptr, 0);
  int local = 0;
  const MEMORY_BASIC_INFORMATION real = Query(reinterpret_cast<uintptr_t>(&local));
  EXPECT_EQ(real.State, MEM_COMMIT);
  EXPECT_EQ(real.Protect, PAGE_READWRITE);
}

}  // namespace

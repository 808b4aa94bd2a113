/*
 * Exercises the library's entry points from the caller's side: how much of a caller's record
 * GetFilterInfo fills, and what DllMain sets up on attach and takes back on detach. The record
 * tests put 0xEE bytes or pages of limited access around the declared part, so a write that goes
 * too far shows as a changed byte or a fault. The DllMain test depends on its order, attach, then
 * thread attach, then detach, because the later checks look at what the earlier calls left.
 */
#include "runtime/library_entry.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "runtime/memory/filter_heap.h"
#include "runtime/text/wide_string.h"
#include "runtime/zr_version.h"

namespace {

int32_t Get32(const uint8_t* at) {
  int32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

TEST(GetFilterInfo, WritesAsMuchAsTheCallerDeclares) {
  const struct {
    int32_t declared;
    int32_t written;  // bytes written; the size field becomes min(declared, 56)
  } cases[] = {{3, 0}, {-5, 0}, {0, 0}, {4, 4}, {10, 10}, {24, 24}, {56, 56}, {57, 56}, {1000, 56}};
  for (const auto& c : cases) {
    uint8_t record[64];
    std::memset(record, 0xEE, sizeof record);
    std::memcpy(record, &c.declared, 4);
    GetFilterInfo(record);
    // With nothing written, the four size bytes still hold the declared value, so the sentinel
    // scan starts behind them. For a declared 57 it starts at 56 and covers the last 8 bytes.
    int first_untouched = c.written == 0 ? 4 : c.written;
    if (c.written == 0) {
      EXPECT_EQ(Get32(record), c.declared);
    } else {
      EXPECT_EQ(Get32(record), c.written) << c.declared;
    }
    for (int i = first_untouched; i < 64; ++i) ASSERT_EQ(record[i], 0xEE) << c.declared << " " << i;
  }

  uint8_t full[56] = {56};
  GetFilterInfo(full);
  EXPECT_EQ(Get32(full + 4), 1400);
  EXPECT_EQ(Get32(full + 8), 1510);
  EXPECT_EQ(Get32(full + 12), 1);
  const uint8_t fixed[] = {4, 0, 0, 0, 31, 0, 33, 0};
  EXPECT_EQ(std::memcmp(full + 16, fixed, sizeof fixed), 0);
  for (int i = 24; i < 56; ++i) EXPECT_EQ(full[i], 0);

  uint8_t ten[12];
  std::memset(ten, 0xEE, sizeof ten);
  ten[0] = 10, ten[1] = ten[2] = ten[3] = 0;
  GetFilterInfo(ten);
  // A declared 10 cuts the third field in half: 1400 (0x0578) arrives whole, 1510 (0x05E6) fills
  // just bytes 8 and 9, and the two bytes after it keep 0xEE.
  const uint8_t expected_ten[] = {10, 0, 0, 0, 0x78, 0x05, 0, 0, 0xE6, 0x05, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(ten, expected_ten, sizeof ten), 0);
}

// A readable size field whose record runs onto a read-only page: nothing is
// written, not even the size.
TEST(GetFilterInfo, ReadOnlyRemainderWritesNothing) {
  const long page = sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<uint8_t*>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  // Eight bytes of the record are on the writable page, the other 48 on the second one.
  uint8_t* record = pages + page - 8;
  const int32_t declared = 56;
  std::memcpy(record, &declared, 4);
  // The fill has to come before mprotect, which takes write access away.
  std::memset(pages + page, 0xEE, page);
  ASSERT_EQ(mprotect(pages + page, page, PROT_READ), 0);
  GetFilterInfo(record);
  EXPECT_EQ(Get32(record), 56);
  // Anonymous pages start zeroed, so 0 shows that the writable second field was not touched
  // either.
  EXPECT_EQ(Get32(record + 4), 0);
  munmap(pages, 2 * page);
}

TEST(GetFilterInfo, UnreadableRecordIsLeftAlone) {
  GetFilterInfo(nullptr);
  const long page = sysconf(_SC_PAGESIZE);
  void* none = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(none, MAP_FAILED);
  GetFilterInfo(none);
  munmap(none, page);
}

// Its address serves as a unique, non-null module handle.
char g_test_module;

TEST(DllMain, AttachRegistersTheIdentifierAndDetachForgetsIt) {
  auto* module = reinterpret_cast<HINSTANCE>(&g_test_module);
  ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(FilterModule(), module);
  EXPECT_TRUE(IsNtPlatform());
  EXPECT_TRUE(FilterHeapAvailable());
  WCHAR text[64] = {};
  int length = LoadStringW(module, kFilterIdentifierResource, text, 64);
  EXPECT_EQ(WideString(text, length), WideString(WTEXT("ZR_DOX ")) + ZR_VERSION_TEXT);
  EXPECT_TRUE(DllMain(module, DLL_THREAD_ATTACH, nullptr));
  EXPECT_TRUE(DllMain(module, DLL_PROCESS_DETACH, nullptr));
  EXPECT_EQ(LoadStringW(module, kFilterIdentifierResource, text, 64), 0);
  EXPECT_EQ(FilterModule(), nullptr);
  // The run-time heap was in use: detach destroyed nothing, and allocation
  // sets the heap up again.
  void* block = FilterHeapAllocOrThrow(8, HEAP_ZERO_MEMORY);
  FilterHeapFree(block);
}

}  // namespace

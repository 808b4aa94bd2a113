/*
 * Checks how failures become numeric filter codes, in both directions: results turned into thrown
 * errors, and exceptions turned back into codes. The file tests write to a real temporary file and
 * shorten single writes on purpose.
 */
#include "runtime/filter_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "testing.h"

#include "runtime/text/wide_string.h"

namespace {

// The 9 is the fallback code, used when the result has no mapping of its own.
int32_t CodeOfThrowFromHResult(HRESULT result) {
  return RunAndMapExceptions([&] { ThrowCFErrorFromHResult(result, 9); });
}

// The function throws whatever it is given: even S_OK ends in the fallback code.
TEST(ThrowCFErrorFromHResult, MapsMemoryAndExistenceResults) {
  const struct {
    HRESULT result;
    int32_t code;
  } cases[] = {
      {E_OUTOFMEMORY, 3},
      {STG_E_INSUFFICIENTMEMORY, 3},
      {STG_E_FILEALREADYEXISTS, 1},
      {E_FAIL, 9},
      {E_INVALIDARG, 9},
      {S_OK, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOfThrowFromHResult(c.result), c.code) << c.result;
  EXPECT_EQ(RunAndMapExceptions([] { ThrowCFErrorFromHResult(E_FAIL, 5); }), 5);
}

// Exceptions outside the known types, even a plain int, end as 9 and do not escape.
TEST(ResultFromCurrentException, MapsEveryKindOfException) {
  EXPECT_EQ(RunAndMapExceptions([] {}), 0);
  EXPECT_EQ(RunAndMapExceptions([] { ThrowCFError(FilterError::InvalidContent); }), 2);
  EXPECT_EQ(RunAndMapExceptions([] { ThrowCFError(10); }), 10);
  EXPECT_EQ(RunAndMapExceptions([] { throw std::bad_alloc(); }), 3);
  EXPECT_EQ(RunAndMapExceptions([] { throw ComError(E_OUTOFMEMORY); }), 3);
  EXPECT_EQ(RunAndMapExceptions([] { throw ComError(E_FAIL); }), 9);
  EXPECT_EQ(RunAndMapExceptions([] { throw std::out_of_range("index"); }), 9);
  EXPECT_EQ(RunAndMapExceptions([] { throw 42; }), 9);
}

class WriteFileOrThrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = ::testing::TempDir() + "write_file_or_throw.bin";
    WideString wide(m_path.begin(), m_path.end());
    m_file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(m_file, INVALID_HANDLE_VALUE);
  }
  // The handle is closed before the file is removed, since Windows does not delete a file that is
  // open without sharing.
  void TearDown() override {
    CloseHandle(m_file);
    std::remove(m_path.c_str());
  }
  std::string m_path;
  HANDLE m_file = INVALID_HANDLE_VALUE;
};

TEST_F(WriteFileOrThrowTest, FullWriteSucceeds) {
  EXPECT_TRUE(WriteFileOrThrow(m_file, "abcdef", 6, 5));
  EXPECT_EQ(GetFileSize(m_file, nullptr), 6u);
}

TEST_F(WriteFileOrThrowTest, ShortWriteReturnsFalseOrThrowsTheCode) {
  // Only the next write is cut, here to 2 of 6 bytes, so it is armed again for the second call.
  // Code 0 asks for a false return; any other code used here is thrown.
  ZrTestShortNextWrite(2);
  EXPECT_FALSE(WriteFileOrThrow(m_file, "abcdef", 6, 0));
  ZrTestShortNextWrite(2);
  EXPECT_EQ(RunAndMapExceptions([&] { WriteFileOrThrow(m_file, "abcdef", 6, 5); }), 5);
}

TEST(WriteFileOrThrow, UnknownHandleFails) {
  EXPECT_EQ(RunAndMapExceptions([] { WriteFileOrThrow(INVALID_HANDLE_VALUE, "a", 1, 5); }), 5);
}

}  // namespace

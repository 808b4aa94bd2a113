/*
 * Exercises the BSTR functions from allocation through inspection to release, comparing the
 * reported lengths and the contents with what went in. Two helpers read the raw memory around the
 * text, so the layout is checked independently of what the length functions answer. The last test
 * arms an allocation failure before each call and expects null back.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "com.h"
#include "testing.h"

#include "runtime/text/wide_string.h"

namespace {

uint32_t PrefixOf(BSTR text) {
  uint32_t prefix = 0;
  // The BSTR points at its first character and the four bytes before it hold the length, counted
  // in bytes and without the terminator.
  std::memcpy(&prefix, reinterpret_cast<const BYTE*>(text) - 4, sizeof prefix);
  return prefix;
}

// The two bytes that follow `byte_length` bytes of text.
uint16_t TerminatorAfter(BSTR text, size_t byte_length) {
  // Starts non-zero so that a zero result can only have come from the memory read.
  uint16_t terminator = 0xFFFF;
  // Copied bytewise because after an odd byte count the terminator lies at an odd offset, such as
  // 3.
  std::memcpy(&terminator, reinterpret_cast<const BYTE*>(text) + byte_length, sizeof terminator);
  return terminator;
}

TEST(ComBstrTest, AllocStringKeepsLengthPrefixAndTerminator) {
  const WideString cases[] = {WTEXT(""), WTEXT("a"), WTEXT("hello"),
                              WideString(1000, WTEXT('\u00e9'))};
  for (const WideString& text : cases) {
    BSTR value = SysAllocString(text.c_str());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(SysStringLen(value), text.size());
    // Characters take two bytes: "hello" has length 5, byte length and prefix 10, and its
    // terminator at byte offset 10.
    EXPECT_EQ(SysStringByteLen(value), text.size() * 2);
    EXPECT_EQ(PrefixOf(value), text.size() * 2);
    EXPECT_EQ(WideString(value, SysStringLen(value)), text);
    EXPECT_EQ(TerminatorAfter(value, text.size() * 2), 0);
    SysFreeString(value);
  }
}

TEST(ComBstrTest, AllocStringLenKeepsEmbeddedNulsAndZeroesWithoutText) {
  // The array has no terminator and a zero in the middle, so the length can only come from the
  // argument 3.
  const WCHAR text[] = {WTEXT('a'), 0, WTEXT('b')};
  BSTR copy = SysAllocStringLen(text, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(WideString(copy, 3), WideString(text, 3));
  SysFreeString(copy);

  BSTR blank = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(SysStringLen(blank), 4u);
  EXPECT_EQ(WideString(blank, 4), WideString(4, WTEXT('\0')));
  EXPECT_EQ(TerminatorAfter(blank, 8), 0);
  SysFreeString(blank);
}

TEST(ComBstrTest, ByteLenKeepsAnOddByteCount) {
  BSTR value = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(SysStringByteLen(value), 3u);
  // The character count rounds down: 3 bytes / 2 = 1.
  EXPECT_EQ(SysStringLen(value), 1u);
  EXPECT_EQ(std::memcmp(value, "abc", 3), 0);
  EXPECT_EQ(TerminatorAfter(value, 3), 0);
  SysFreeString(value);

  BSTR blank = SysAllocStringByteLen(nullptr, 5);
  ASSERT_NE(blank, nullptr);
  // Five data bytes and two terminator bytes make 7; the literal supplies six zeros and its own
  // closing one.
  EXPECT_EQ(std::memcmp(blank, "\0\0\0\0\0\0", 7), 0);
  SysFreeString(blank);
}

TEST(ComBstrTest, NullIsTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(ComBstrTest, FailedAllocationGivesNull) {
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SysAllocString(WTEXT("text")), nullptr);
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SysAllocStringLen(nullptr, 2), nullptr);
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SysAllocStringByteLen("ab", 2), nullptr);
  EXPECT_FALSE(ZrTestAllocationFailurePending());
}

}  // namespace

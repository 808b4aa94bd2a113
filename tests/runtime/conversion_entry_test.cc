/*
 * Runs small callables through the entry wrapper and checks the code it returns: 0 on success, a
 * filter error's own number, 3 for lack of memory and 9 for other COM failures.
 */
#include "runtime/conversion_entry.h"

#include <gtest/gtest.h>

#include <new>

#include "com.h"

namespace {

// What both entries return: the conversion's failures mapped to their codes.
TEST(RunConversionEntry, MapsWhatTheConversionThrows) {
  EXPECT_EQ(RunConversionEntry([] {}), 0);
  EXPECT_EQ(RunConversionEntry([] { ThrowCFError(FilterError::WriteFailed); }), 5);
  EXPECT_EQ(RunConversionEntry([] { ThrowCFError(FilterError::UnsupportedVersion); }), 10);
  EXPECT_EQ(RunConversionEntry([] { throw std::bad_alloc(); }), 3);
  EXPECT_EQ(RunConversionEntry([] { throw ComError(E_OUTOFMEMORY); }), 3);
  EXPECT_EQ(RunConversionEntry([] { throw ComError(E_FAIL); }), 9);
}

TEST(RunConversionEntry, RefusesAnUnusableFilterHeapWithoutRunning) {
  bool ran = false;
  FilterHeapDestroy();
  const int16_t code = RunConversionEntry([&] { ran = true; });
  // The heap is restored before the checks, so the second run can succeed and later tests find it
  // usable.
  ASSERT_TRUE(FilterHeapInit(1));
  EXPECT_EQ(code, 9);
  EXPECT_FALSE(ran);
  EXPECT_EQ(RunConversionEntry([&] { ran = true; }), 0);
  EXPECT_TRUE(ran);
}

}  // namespace

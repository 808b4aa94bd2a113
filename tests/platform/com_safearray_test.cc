/*
 * Covers one-dimensional byte arrays: creation, bounds, locking, copying and release. Access to
 * the data raises a lock count on the array, and destruction is refused until that count is back
 * at zero, so the order of access, unaccess and destroy matters throughout. Other element types
 * and dimension counts are expected to be refused with null.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "com.h"
#include "testing.h"

namespace {

TEST(ComSafeArrayTest, VectorHasBoundsAndZeroedData) {
  // The arguments are the type, the lower bound and the count, so the last index is 5 + 3 - 1 = 7.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 5, 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(array->cbElements, 1u);
  EXPECT_EQ(array->rgsabound[0].cElements, 3u);
  LONG lower = 0;
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 7);
  const BYTE zeros[3] = {};
  EXPECT_EQ(std::memcmp(array->pvData, zeros, 3), 0);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(ComSafeArrayTest, CreateTakesOneBoundAndEmptyArraysAreValid) {
  // The count comes first in the bound: no elements from -2 on, so the upper bound is -2 + 0 - 1 =
  // -3, one below the lower.
  SAFEARRAYBOUND bound = {0, -2};
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
  ASSERT_NE(array, nullptr);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(upper, -3);
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(ComSafeArrayTest, RefusesOtherTypesAndShapes) {
  // Both bounds are valid, so a refusal below is due to the type, the dimension count or the null
  // pointer.
  SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
  for (VARTYPE type : {VT_I4, VT_BSTR, VT_VARIANT, VT_UNKNOWN}) {
    EXPECT_EQ(SafeArrayCreateVector(type, 0, 4), nullptr) << type;
    EXPECT_EQ(SafeArrayCreate(type, 1, bounds), nullptr) << type;
  }
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 0, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 1, nullptr), nullptr);
}

TEST(ComSafeArrayTest, LockingGuardsDestroy) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 8);
  ASSERT_NE(array, nullptr);
  // An unaccess without a matching access is an error and must not take the count below zero.
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &first), S_OK);
  ASSERT_EQ(SafeArrayAccessData(array, &second), S_OK);
  EXPECT_EQ(first, array->pvData);
  EXPECT_EQ(second, first);
  // Locks are counted, not flagged: after two accesses, one unaccess still leaves the array
  // locked.
  EXPECT_EQ(array->cLocks, 2u);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(ComSafeArrayTest, BoundsOfOtherDimensionsAreBadIndexes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 1, 2);
  ASSERT_NE(array, nullptr);
  // Keeps its value through the failing calls, which must not store a bound. Dimensions count from
  // 1, so 0 and 2 are both outside a vector.
  LONG bound = 42;
  for (UINT dim : {0u, 2u, 100u}) {
    EXPECT_EQ(SafeArrayGetLBound(array, dim, &bound), DISP_E_BADINDEX) << dim;
    EXPECT_EQ(SafeArrayGetUBound(array, dim, &bound), DISP_E_BADINDEX) << dim;
  }
  EXPECT_EQ(bound, 42);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  SafeArrayDestroy(array);
}

TEST(ComSafeArrayTest, CopyIsDeepAndUnlocked) {
  SAFEARRAY* source = SafeArrayCreateVector(VT_UI1, 3, 4);
  ASSERT_NE(source, nullptr);
  void* data = nullptr;
  // The source stays locked during the copy, so the copy's lock count of 0 shows that locks are
  // not carried over.
  ASSERT_EQ(SafeArrayAccessData(source, &data), S_OK);
  std::memcpy(data, "\x01\x02\x03\x04", 4);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(source, &copy), S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->pvData, source->pvData);
  EXPECT_EQ(std::memcmp(copy->pvData, "\x01\x02\x03\x04", 4), 0);
  EXPECT_EQ(copy->cLocks, 0u);
  LONG lower = 0;
  EXPECT_EQ(SafeArrayGetLBound(copy, 1, &lower), S_OK);
  EXPECT_EQ(lower, 3);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

  SafeArrayUnaccessData(source);
  SafeArrayDestroy(source);

  // The source is already destroyed; its old address serves only as a non-null value that copying
  // a null array must replace with null.
  copy = source;
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
}

TEST(ComSafeArrayTest, FailedAllocationGivesNullOrOutOfMemory) {
  SAFEARRAY* source = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_NE(source, nullptr);
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0, 4), nullptr);
  SAFEARRAYBOUND bound = {4, 0};
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 1, &bound), nullptr);
  // Starts non-null to show that a failed copy clears the output instead of leaving it.
  SAFEARRAY* copy = source;
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(SafeArrayCopy(source, &copy), E_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);
  EXPECT_FALSE(ZrTestAllocationFailurePending());
  SafeArrayDestroy(source);
}

}  // namespace

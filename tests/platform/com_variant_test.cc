/*
 * Follows the ownership of what a VARIANT holds through VariantInit, VariantCopy and VariantClear.
 * Strings and byte arrays are duplicated by a copy, while interfaces gain a reference, which a
 * counting object makes visible. The Make helpers return variants that own their content, so each
 * must be cleared by the test or replaced by a copy into it.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "com.h"
#include "testing.h"

#include "runtime/text/wide_string.h"

namespace {

// An object that only counts its references.
class CountedUnknown final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Counts without ever deleting, so the object can live on the stack and be inspected after its
  // last release.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  // The first reference stands for the test itself; a count of 1 means that no variant holds the
  // object.
  ULONG references = 1;
};

VARIANT MakeBstr(const WCHAR* text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text);
  return value;
}

VARIANT MakeUnknown(IUnknown* object) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = object;
  // The reference belongs to the variant, and VariantClear gives it back.
  object->AddRef();
  return value;
}

TEST(ComVariantTest, InitAndClearLeaveEmpty) {
  VARIANT value;
  // Filled with junk because VariantInit must not depend on, or try to free, what was there
  // before.
  std::memset(&value, 0xAB, sizeof value);
  VariantInit(&value);
  EXPECT_EQ(value.vt, VT_EMPTY);

  value.vt = VT_I4;
  value.lVal = 7;
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);

  value = MakeBstr(WTEXT("owned"));
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(ComVariantTest, CopyDuplicatesBstr) {
  VARIANT source = MakeBstr(WTEXT("text"));
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  // Separate strings are what allow both variants to be cleared below without freeing one string
  // twice.
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(WideString(copy.bstrVal, SysStringLen(copy.bstrVal)), WTEXT("text"));
  VariantClear(&source);
  VariantClear(&copy);
}

TEST(ComVariantTest, CopyDuplicatesByteArray) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_ARRAY | VT_UI1;
  source.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  ASSERT_NE(source.parray, nullptr);
  std::memcpy(source.parray->pvData, "xyz", 3);

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_UI1);
  ASSERT_NE(copy.parray, source.parray);
  EXPECT_EQ(copy.parray->rgsabound[0].cElements, 3u);
  EXPECT_EQ(std::memcmp(copy.parray->pvData, "xyz", 3), 0);
  VariantClear(&source);
  VariantClear(&copy);
}

TEST(ComVariantTest, InterfacesAreReferencedNotCopied) {
  CountedUnknown object;
  VARIANT source = MakeUnknown(&object);
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.punkVal, &object);
  // One reference each for the test, the source and the copy.
  EXPECT_EQ(object.references, 3u);
  VariantClear(&copy);
  EXPECT_EQ(object.references, 2u);
  VariantClear(&source);
  EXPECT_EQ(object.references, 1u);
}

TEST(ComVariantTest, CopyClearsTheDestinationFirst) {
  CountedUnknown held;
  VARIANT destination = MakeUnknown(&held);
  VARIANT source = MakeBstr(WTEXT("new"));
  ASSERT_EQ(VariantCopy(&destination, &source), S_OK);
  // The overwritten variant gave up its reference, which leaves the test's own.
  EXPECT_EQ(held.references, 1u);
  EXPECT_EQ(destination.vt, VT_BSTR);

  // A BSTR held by the destination is freed (LeakSanitizer checks it).
  ASSERT_EQ(VariantCopy(&destination, &source), S_OK);
  // Copying a variant onto itself must not clear it first, or the string would be gone before it
  // could be copied.
  EXPECT_EQ(VariantCopy(&destination, &destination), S_OK);
  EXPECT_EQ(WideString(destination.bstrVal, 3), WTEXT("new"));
  VariantClear(&source);
  VariantClear(&destination);
}

TEST(ComVariantTest, FailedCopyLeavesTheDestinationEmpty) {
  VARIANT bstr = MakeBstr(WTEXT("text"));
  VARIANT array;
  VariantInit(&array);
  array.vt = VT_ARRAY | VT_UI1;
  array.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
  CountedUnknown held;
  for (const VARIANT* source : {&bstr, &array}) {
    VARIANT destination = MakeUnknown(&held);
    ZrTestFailNthAllocation(1);
    EXPECT_EQ(VariantCopy(&destination, source), E_OUTOFMEMORY);
    EXPECT_EQ(destination.vt, VT_EMPTY);
    // The old content is released even though the copy failed, so the destination ends up empty
    // and does not keep its previous value.
    EXPECT_EQ(held.references, 1u);
  }
  EXPECT_FALSE(ZrTestAllocationFailurePending());
  VariantClear(&bstr);
  VariantClear(&array);
}

TEST(ComVariantTest, ClearKeepsALockedArray) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreateVector(VT_UI1, 0, 1);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
  // A refused clear leaves type and array in place, so the variant still owns the array and can be
  // cleared once it is unlocked.
  EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
  SafeArrayUnaccessData(value.parray);
  EXPECT_EQ(VariantClear(&value), S_OK);
}

}  // namespace

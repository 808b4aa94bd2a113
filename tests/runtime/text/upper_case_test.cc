#include "runtime/text/upper_case.h"

#include <gtest/gtest.h>

#include "runtime/library_entry.h"
#include "runtime/memory/filter_heap.h"

namespace {

char g_module;

TEST(ToUpperChar, AsciiDirectlyOthersThroughTheSystem) {
  // Attaching notes the NT platform, which upper-cases through CharUpperW.
  ASSERT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(&g_module), DLL_PROCESS_ATTACH, nullptr));
  ASSERT_TRUE(IsNtPlatform());
  const struct {
    WCHAR unit;
    WCHAR upper;
  } cases[] = {
      {u'a', u'A'},
      {u'z', u'Z'},
      {u'A', u'A'},
      {u'`', u'`'},
      {u'{', u'{'},
      {u'0', u'0'},
      {0, 0},
      {u'\u00E9', u'\u00C9'},
      {u'\u00FF', u'\u0178'},
      {u'\u00B5', u'\u039C'},
      {u'\u00DF', u'\u00DF'},
      {u'\u0450', u'\u0400'},
      {u'\uFF41', u'\uFF21'},
      {u'\u00C9', u'\u00C9'},
      {static_cast<WCHAR>(0xD800), static_cast<WCHAR>(0xD800)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(ToUpperChar(c.unit)), static_cast<int>(c.upper))
        << static_cast<int>(c.unit);
  }
  EXPECT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(&g_module), DLL_PROCESS_DETACH, nullptr));
  // Detaching forgets the filter heap, which still holds the test's objects.
  EXPECT_TRUE(FilterHeapInit(1));
}

TEST(ToUpperChar, ThroughTheCodePageOnlyWhenBothCasesAreInIt) {
  const struct {
    WCHAR unit;
    WCHAR upper;
  } cases[] = {
      {u'\u00E9', u'\u00C9'},  // both Latin-1
      {u'\u00FF', u'\u0178'},  // 0xFF becomes 0x9F
      {u'\u0161', u'\u0160'},  // 0x9A becomes 0x8A
      {u'\u00B5', u'\u00B5'},  // its upper case is not in the code page
      {u'\u0450', u'\u0450'},  // not in the code page
      {u'\u20AC', u'\u20AC'},  // no case
      {u'\u00DF', u'\u00DF'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(ToUpperCharThroughCodePage(c.unit)), static_cast<int>(c.upper))
        << static_cast<int>(c.unit);
  }
}

}  // namespace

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
      {WTEXT('a'), WTEXT('A')},
      {WTEXT('z'), WTEXT('Z')},
      {WTEXT('A'), WTEXT('A')},
      {WTEXT('`'), WTEXT('`')},
      {WTEXT('{'), WTEXT('{')},
      {WTEXT('0'), WTEXT('0')},
      {0, 0},
      {WTEXT('\u00E9'), WTEXT('\u00C9')},
      {WTEXT('\u00FF'), WTEXT('\u0178')},
      {WTEXT('\u00B5'), WTEXT('\u039C')},
      {WTEXT('\u00DF'), WTEXT('\u00DF')},
      {WTEXT('\u0450'), WTEXT('\u0400')},
      {WTEXT('\uFF41'), WTEXT('\uFF21')},
      {WTEXT('\u00C9'), WTEXT('\u00C9')},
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
      {WTEXT('\u00E9'), WTEXT('\u00C9')},  // both Latin-1
      {WTEXT('\u00FF'), WTEXT('\u0178')},  // 0xFF becomes 0x9F
      {WTEXT('\u0161'), WTEXT('\u0160')},  // 0x9A becomes 0x8A
      {WTEXT('\u00B5'), WTEXT('\u00B5')},  // its upper case is not in the code page
      {WTEXT('\u0450'), WTEXT('\u0450')},  // not in the code page
      {WTEXT('\u20AC'), WTEXT('\u20AC')},  // no case
      {WTEXT('\u00DF'), WTEXT('\u00DF')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(ToUpperCharThroughCodePage(c.unit)), static_cast<int>(c.upper))
        << static_cast<int>(c.unit);
  }
}

}  // namespace

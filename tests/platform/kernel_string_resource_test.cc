/*
 * Tests loading strings from tables registered per module handle, through the wide and the ANSI
 * entry points. The fixture registers one table under module 1 before each test and removes it
 * afterwards; a test that uses another module has to clean up itself. Results count characters
 * without the terminator, while the size argument includes it, and a string that does not fit is
 * cut instead of refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing.h"
#include "win32.h"

#include "runtime/text/wide_string.h"

namespace {

// The entries cover plain text, an empty string, characters with and without an ANSI equivalent,
// and a character that takes two UTF-16 units.
const ZR_STRING_RESOURCE kStrings[] = {
    {101, WTEXT("ZR_DOX filter")},
    {102, WTEXT("")},
    {103, WTEXT("\u00C4pfel \u20AC5 \u4E2D")},
    {104, WTEXT("ab\U0001F600")},
};

// A module handle for the test: string tables are looked up by handle only.
HINSTANCE TestModule(uintptr_t n) { return reinterpret_cast<HINSTANCE>(0x70000000 + n); }

class StringResources : public ::testing::Test {
 protected:
  void SetUp() override { ZrRegisterStringResources(TestModule(1), kStrings, 4); }
  void TearDown() override { ZrUnregisterStringResources(TestModule(1)); }
};

TEST_F(StringResources, LoadStringWCopiesCutsOrPoints) {
  const struct {
    UINT id;
    int size;
    WideString text;
    int result;
  } cases[] = {
      {101, 64, WTEXT("ZR_DOX filter"), 13},
      {101, 14, WTEXT("ZR_DOX filter"), 13},
      {101, 7, WTEXT("ZR_DOX"), 6},
      {101, 1, WTEXT(""), 0},
      {103, 64, WTEXT("\u00C4pfel \u20AC5 \u4E2D"), 10},
  };
  for (const auto& c : cases) {
    WCHAR buffer[64];
    // A leftover 'x' would show that the terminator was not written in the size 1 case.
    buffer[0] = WTEXT('x');
    EXPECT_EQ(LoadStringW(TestModule(1), c.id, buffer, c.size), c.result) << c.id << " " << c.size;
    EXPECT_EQ(WideString(buffer), c.text) << c.id << " " << c.size;
  }
  LPCWSTR text = nullptr;
  // With size 0 the buffer argument is taken as the address of a pointer, and the result is still
  // the length. The text is not copied, so the table must outlive its use.
  EXPECT_EQ(LoadStringW(TestModule(1), 101, reinterpret_cast<LPWSTR>(&text), 0), 13);
  EXPECT_EQ(text, kStrings[0].text) << "size 0 hands out the text itself";
}

TEST_F(StringResources, LoadStringAConvertsThroughTheAnsiPage) {
  const struct {
    UINT id;
    int size;
    std::string text;
  } cases[] = {
      {101, 32, "ZR_DOX filter"},
      {103, 32,
       "\xC4pfel \x80"
       "5 ?"},
      {103, 4, "\xC4pf"},
      {104, 32, "ab?"},
      {104, 4, "ab"},  // the pair is not split
      {101, 1, ""},
  };
  for (const auto& c : cases) {
    char buffer[32];
    buffer[0] = 'x';
    EXPECT_EQ(LoadStringA(TestModule(1), c.id, buffer, c.size), static_cast<int>(c.text.size()))
        << c.id << " " << c.size;
    EXPECT_EQ(std::string(buffer), c.text) << c.id << " " << c.size;
  }
}

TEST_F(StringResources, MissingStringsAndModules) {
  const struct {
    HINSTANCE module;
    // An unknown id, an id whose text is empty, a module without a table, and a null module. An
    // empty string cannot be told from a missing one.
    UINT id;
  } cases[] = {{TestModule(1), 999}, {TestModule(1), 102}, {TestModule(2), 101}, {nullptr, 101}};
  for (const auto& c : cases) {
    WCHAR wide[8] = {WTEXT('x')};
    char narrow[8] = {'x'};
    SetLastError(0);
    EXPECT_EQ(LoadStringW(c.module, c.id, wide, 8), 0) << c.id;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND) << c.id;
    EXPECT_EQ(wide[0], 0) << c.id;
    SetLastError(0);
    EXPECT_EQ(LoadStringA(c.module, c.id, narrow, 8), 0) << c.id;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND) << c.id;
    EXPECT_EQ(narrow[0], 0) << c.id;
  }
}

TEST_F(StringResources, RegisteringAgainReplacesAndUnregisteringRemoves) {
  const ZR_STRING_RESOURCE other[] = {{101, WTEXT("other")}};
  ZrRegisterStringResources(TestModule(3), other, 1);
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(TestModule(3), 101, buffer, 16), 5);
  EXPECT_EQ(LoadStringW(TestModule(1), 101, buffer, 16), 13) << "modules are separate";
  // The same module registered a second time: id 101 changes from "other" (5) to the first shared
  // string (13).
  ZrRegisterStringResources(TestModule(3), kStrings, 1);
  EXPECT_EQ(LoadStringW(TestModule(3), 101, buffer, 16), 13);
  // TearDown removes just module 1, so this table must be removed here.
  ZrUnregisterStringResources(TestModule(3));
  EXPECT_EQ(LoadStringW(TestModule(3), 101, buffer, 16), 0);
  EXPECT_EQ(LoadStringW(TestModule(1), 101, buffer, 16), 13);
}

}  // namespace

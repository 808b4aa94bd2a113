/*
 * Runs StripObjectIdPrefix over a table of names and feature masks. Each case interns its name in
 * a new pool, lets the call rewrite the id in place, then checks either that the id became 0 or
 * which string it now names.
 */
#include <gtest/gtest.h>

#include "hostimage/object_id_prefix.h"
#include "runtime/text/wide_string.h"

namespace {

TEST(StripObjectIdPrefix, MarkedNamesLoseTheirPrefixForNewHostsOnly) {
  struct Case {
    const WCHAR* name;
    uint32_t features;
    const WCHAR* expected;  // null: id 0
  };
  const Case cases[] = {
      {WTEXT("_zr_id_12_Rest"), 0x80, WTEXT("Rest")},
      {WTEXT("_zr_id_12_Rest"), 0x20, nullptr},
      {WTEXT("_zr_id_"), 0x80, nullptr},
      {WTEXT("_zr_id_12"), 0x80, WTEXT("12")},
      {WTEXT("_zr_id_3_"), 0x80, nullptr},
      {WTEXT("Plain name"), 0x80, WTEXT("Plain name")},
      {WTEXT("x_zr_id_1_y"), 0xFF, WTEXT("x_zr_id_1_y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideString(c.name).size());
    StringPool pool;
    // Takes id 1, so the name under test gets id 2.
    pool.Intern(WTEXT("other"));
    int32_t id = static_cast<int32_t>(pool.Intern(c.name));
    const int32_t original = id;
    StripObjectIdPrefix(id, pool, c.features);
    if (c.expected == nullptr) {
      EXPECT_EQ(id, 0);
    } else {
      ASSERT_NE(id, 0);
      EXPECT_EQ(pool.at(static_cast<uint32_t>(id)), c.expected);
      // An unmarked name must keep its own id, not just resolve to equal text.
      if (WideString(c.expected) == c.name) {
        EXPECT_EQ(id, original);
      }
    }
  }
  StringPool pool;
  int32_t none = 0;
  StripObjectIdPrefix(none, pool, 0x80);
  EXPECT_EQ(none, 0);
  int32_t beyond = 5;  // an empty name: no marker, the id stays
  StripObjectIdPrefix(beyond, pool, 0x80);
  EXPECT_EQ(beyond, 5);
}

}  // namespace

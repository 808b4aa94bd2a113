// FindElementId and FindAttributeId answer from a hash index: every answer
// must be the one the binary search over the sorted table gives, for listed
// names and for the near misses around them.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

struct IndexedTable {
  const char* what;
  std::span<const WCHAR* const> names;
  int32_t (*lookup)(const WCHAR*, size_t);
};

const IndexedTable kTables[] = {
    {"elements", kElementNames, FindElementId},
    {"attributes", kAttributeNames, FindAttributeId},
};

TEST(NameLookup, EveryNameAndItsNearMissesAnswerAsTheBinarySearch) {
  for (const IndexedTable& table : kTables) {
    SCOPED_TRACE(table.what);
    for (size_t i = 0; i < table.names.size(); ++i) {
      const WideString name = table.names[i];
      SCOPED_TRACE(i);
      // Counted keys in buffers that go on past them: the name, the name
      // cut by one unit, the name and one more unit, the name and a 0 unit.
      const WideString buffer = name + WideString(1, WTEXT('\0')) + WTEXT("x");
      const WideString longer = name + WTEXT("x");
      const struct {
        const WCHAR* units;
        size_t length;
      } keys[] = {{buffer.data(), name.size()},
                  {buffer.data(), name.size() - 1},
                  {longer.data(), longer.size()},
                  {buffer.data(), name.size() + 1}};
      for (const auto& key : keys) {
        EXPECT_EQ(table.lookup(key.units, key.length),
                  FindNameCounted(key.units, key.length, table.names))
            << key.length;
      }
      EXPECT_EQ(table.lookup(name.data(), name.size()), static_cast<int32_t>(i));
    }
  }
}

TEST(NameLookup, NullEmptyAndUnlistedKeysAreNotFound) {
  for (const IndexedTable& table : kTables) {
    SCOPED_TRACE(table.what);
    EXPECT_EQ(table.lookup(nullptr, 0), -1);
    EXPECT_EQ(table.lookup(nullptr, 5), -1);
    EXPECT_EQ(table.lookup(WTEXT("p"), 0), -1);
    EXPECT_EQ(table.lookup(WTEXT("no-such-name"), 12), -1);
    // The same units as a listed name but for one in the middle.
    WideString changed = table.names[table.names.size() / 2];
    changed[changed.size() / 2] = WTEXT('\x2603');
    EXPECT_EQ(table.lookup(changed.data(), changed.size()), -1);
  }
}

}  // namespace

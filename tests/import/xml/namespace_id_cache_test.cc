// NamespaceIdCache answers as the namespace table does, whatever the order of
// the names asked for, however often they change, and when the caller's
// buffer is reused for another name.
#include "import/xml/namespace_id_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/wide_string.h"

namespace {

std::vector<WideString> Names() {
  std::vector<WideString> names;
  for (const NamespaceRecord& record : kNamespaceTable) names.emplace_back(record.name);
  // Unlisted names, one a prefix and one an extension of a listed one.
  names.emplace_back(WTEXT("http://schemas.microsoft.com/office/word/2010/wordml"));
  names.emplace_back(WTEXT("urn:other"));
  names.emplace_back(WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/mai"));
  names.emplace_back(WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/mainx"));
  return names;
}

TEST(NamespaceIdCache, AnswersAsTheTableInEveryOrder) {
  const std::vector<WideString> names = Names();
  NamespaceIdCache cache;
  WideString buffer;
  // A walk that returns to recent names, strays beyond the cache's size and
  // alternates listed and unlisted names.
  uint32_t state = 12345;
  for (int step = 0; step < 4000; ++step) {
    state = state * 1103515245u + 12345u;
    const size_t span = step % 3 == 0 ? names.size() : 3;
    const WideString& name = names[(state >> 16) % span + (step % 3 == 0 ? 0 : step % 20)];
    buffer = name;  // the same storage holds each name in turn
    ASSERT_EQ(cache.Find(buffer.data(), buffer.size()), FindNamespaceId(name.data(), name.size()))
        << step;
  }
}

TEST(NamespaceIdCache, NullAndEmptyNamesAreUnlisted) {
  NamespaceIdCache cache;
  const WideString main = kNamespaceTable[kNsWordprocessingMain].name;
  EXPECT_EQ(cache.Find(main.data(), main.size()), 17);
  EXPECT_EQ(cache.Find(nullptr, 0), -1);
  EXPECT_EQ(cache.Find(main.data(), 0), -1);
  EXPECT_EQ(cache.Find(main.data(), main.size() - 1), -1);
  EXPECT_EQ(cache.Find(main.data(), main.size()), 17);
}

}  // namespace

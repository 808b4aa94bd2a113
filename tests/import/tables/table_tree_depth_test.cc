// The recursive walks over a table tree end with result 2 below their depth
// bound; the text edits walk it without recursion.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/tables/table_test_support.h"
#include "import/tables/table_tree_depth.h"
#include "support/cf_error_code.h"

namespace {

using table_test::Cell;
using table_test::Row;
using table_test::TreeHarness;

// A chain of `depth` tables below the root, each in the one cell of its
// parent (grid column 0 of a one-column grid), all at positions 1..2.
void BuildChain(TreeHarness& h, int depth) {
  TableState* table = &h.Root(1, 2, {Row({Cell(1, 2, 0, 1)})});
  table->m_grid = {GridColumn{1000, 1000, 0}};
  for (int i = 0; i < depth; ++i) {
    table = &h.Nest(*table, 0, 0, 1, 2, {Row({Cell(1, 2, 0, 1)})});
    table->m_grid = {GridColumn{1000, 1000, 0}};
  }
}

TEST(TableTreeDepth, WalksPastTheBoundEndWithInvalidContent) {
  const int32_t kInvalidContent = 2;
  TreeHarness h;
  h.AddText(WTEXT("a\n"));
  BuildChain(h, kMaxTableTreeDepth + 1);
  EXPECT_EQ(CodeOf([&] { h.root().ResolveGrid(); }), kInvalidContent);
  h.root().m_flags |= kVMergeContinue;
  EXPECT_EQ(CodeOf([&] { h.root().RegularizeGrid(); }), kInvalidContent);
  std::vector<int32_t> key_map(h.builder.m_tables.m_keys.size() + 1, 0);
  EXPECT_EQ(CodeOf([&] { h.root().EmitRows(h.builder.m_tables.m_keys, key_map); }),
            kInvalidContent);
  // Text edits walk the tree without recursion, to any depth.
  EXPECT_EQ(CodeOf([&] { h.root().RemoveTextRange(1, 1); }), 0);
  EXPECT_EQ(h.root().m_end, 1u);

  TreeHarness shallow;
  shallow.AddText(WTEXT("a\n"));
  BuildChain(shallow, kMaxTableTreeDepth);
  EXPECT_EQ(CodeOf([&] { shallow.root().ResolveGrid(); }), 0);
}

}  // namespace

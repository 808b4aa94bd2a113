// The storage pool of the element-tree writer's nodes.
#include "export/xml/xml_writer_node_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(XmlWriterNodePoolTest, SlotsAreReusedAndOutliveTheCreatorsHold) {
  XmlWriterNodePool* pool = XmlWriterNodePool::Create(40);
  void* first = pool->Take();
  void* second = pool->Take();
  EXPECT_NE(first, second);
  EXPECT_GE(static_cast<char*>(second) - static_cast<char*>(first), 40);
  pool->Give(first);
  EXPECT_EQ(pool->Take(), first);
  // Hundreds of slots span several blocks.
  std::vector<void*> many;
  for (int i = 0; i < 600; ++i) many.push_back(pool->Take());
  pool->Drop();
  // The slots still held keep the pool: writing them stays valid.
  for (void* slot : many) std::memset(slot, 0xAB, 40);
  for (void* slot : many) pool->Give(slot);
  std::memset(second, 0, 40);
  pool->Give(first);
  pool->Give(second);
}

}  // namespace

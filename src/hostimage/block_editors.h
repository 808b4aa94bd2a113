// Editors of story blocks already written: they change a block in its
// SharedBuffer in place and keep every count, byte count, position and flag
// consistent, re-parsing after each change of size (growing the buffer may
// move it). Each throws as HostImageView::Parse for a block that does not
// parse, CFError 9 where a 16-bit count or position would overflow, and
// std::bad_alloc when memory runs out.
#ifndef ZR_HOSTIMAGE_BLOCK_EDITORS_H_
#define ZR_HOSTIMAGE_BLOCK_EDITORS_H_

#include <cstdint>
#include <span>

#include "hostimage/string_pool.h"
#include "runtime/memory/shared_buffer.h"

// One object anchor of the block, as the inline insertion moves it: the
// anchor's text position and its drawing object's own anchor position, both
// updated in place. The owner copies them back into its own records.
struct BlockObjectAnchor {
  enum Flags : uint32_t { kSkip = 0x1 };

  uint32_t flags = 0;
  int32_t anchorPosition = 0;
  int32_t objectPosition = 0;
  // A top-level inline text frame with content that has not been placed yet.
  bool unplacedInlineFrame = false;
};

// For `n` above 60: adds a HostAnchoredObject of n bytes (head and data) as
// the last entry of the block's AnchoredObjects section, creating the section
// when absent, and returns its address for the caller to fill. The entry is
// zero but for its data size (n - 60). For n up to 60 nothing changes and
// the result is null.
uint8_t* AddAnchoredObjectToBlock(SharedBuffer& block, uint32_t n);

// Inserts the anchor character 1 at text position `p` (text length + 1 when
// p lies beyond the text; 1 for 0) and a HostInlineObject of `n` bytes (zero
// but for its data size n - 20) among the inline objects in anchor order,
// with its ObjectExt entry when the block has that section or `name_id` is
// nonzero. Runs, paragraphs, table cells, section spans, the anchor
// positions of the block's anchored objects and `anchors` are moved on. Returns the address of the
// new object record. Throws CFError 9 for UTF-16 text not being in use, n below 20, or when the
// last paragraph would end beyond position 65534.
uint8_t* InsertInlineObjectInBlock(SharedBuffer& block, uint32_t n, uint32_t p,
                                   std::span<BlockObjectAnchor> anchors, uint16_t name_id);

// Makes the block's NameList hold exactly the pool's strings (removing the
// section for an empty pool). Throws CFError 9 for more than 65535 strings.
void ReplaceBlockNameList(SharedBuffer& block, const StringPool& pool);

// Interns the block's NameList strings into `pool` in their order and
// returns the pool's size.
uint32_t CollectBlockNames(std::span<const uint8_t> block, StringPool& pool);

#endif  // ZR_HOSTIMAGE_BLOCK_EDITORS_H_

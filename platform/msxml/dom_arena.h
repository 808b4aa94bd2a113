// DomArena: the storage of one DOM document's libxml2 nodes and their texts.
// Node and attribute records are carved out of large blocks, in the order
// they are made, and reused once taken back; names and texts are copied into
// the blocks and stay until the arena goes. The arena frees everything at
// once when its document goes, so a finished tree is never freed node by
// node.
//
// Records made here must never reach libxml2's own freeing functions
// (xmlFreeNode, xmlFreeProp, xmlFreeDoc on a document still holding them,
// xmlNodeSetContent): dom_tree.h frees and changes them instead.
#ifndef ZR_PLATFORM_MSXML_DOM_ARENA_H_
#define ZR_PLATFORM_MSXML_DOM_ARENA_H_

#include <libxml/tree.h>

#include <cstddef>
#include <string_view>

namespace zr::platform::msxml {

class DomArena {
 public:
  DomArena() = default;
  ~DomArena();
  DomArena(const DomArena&) = delete;
  DomArena& operator=(const DomArena&) = delete;

  // A zero-filled record for an element, text or processing instruction,
  // or for an attribute; null when memory runs out.
  xmlNodePtr NewNode();
  xmlAttrPtr NewAttribute();
  // Takes back a record that nothing refers to any longer, for reuse.
  void FreeNode(xmlNodePtr node);
  void FreeAttribute(xmlAttrPtr attribute);

  // A NUL-terminated copy of `text` that lives as long as the arena; null
  // when memory runs out.
  xmlChar* CopyText(std::string_view text);

 private:
  // A block of storage; the blocks form a list through `next`, and their
  // bytes follow the header.
  struct Block {
    Block* next;
  };

  // `bytes` (a multiple of 8) from the newest block, or from a new one;
  // null when memory runs out.
  void* Allocate(size_t bytes);

  Block* blocks_ = nullptr;
  unsigned char* next_byte_ = nullptr;  // the unused bytes of the newest block
  size_t bytes_left_ = 0;
  // Records taken back: each size's form a list through their first bytes.
  void* free_nodes_ = nullptr;
  void* free_attributes_ = nullptr;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_ARENA_H_

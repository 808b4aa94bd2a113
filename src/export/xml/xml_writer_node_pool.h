// XmlWriterNodePool: the storage of the child nodes of one element tree.
// Node-sized slots are carved out of blocks and reused once given back, so
// that building and destroying a tree of many elements costs a block
// allocation now and then rather than one per node.
//
// The pool is shared: its creator (the root) and every node taken from it
// each hold it, and it frees its blocks when the last of them lets go. A
// node that was taken out of its tree may so outlive the root safely.
// Not for concurrent use.
#ifndef ZR_EXPORT_XML_XML_WRITER_NODE_POOL_H_
#define ZR_EXPORT_XML_XML_WRITER_NODE_POOL_H_

#include <cstddef>
#include <memory>
#include <vector>

class XmlWriterNodePool {
 public:
  // A new pool, held once by the caller (let go with Drop). Throws
  // std::bad_alloc.
  static XmlWriterNodePool* Create(size_t slot_size);

  XmlWriterNodePool(const XmlWriterNodePool&) = delete;
  XmlWriterNodePool& operator=(const XmlWriterNodePool&) = delete;

  // Storage for one node (slot_size bytes, aligned for any object); the
  // storage holds the pool until it is given back. Throws std::bad_alloc.
  void* Take();
  // Gives storage from Take back, letting go of its hold.
  void Give(void* storage);
  // Lets go of the creator's hold.
  void Drop();

 private:
  explicit XmlWriterNodePool(size_t slot_size);
  ~XmlWriterNodePool() = default;
  void Release();

  const size_t m_slotSize;
  size_t m_holds = 1;
  std::vector<std::unique_ptr<std::max_align_t[]>> m_blocks;
  unsigned char* m_nextSlot = nullptr;  // the untouched slots of the newest block
  size_t m_slotsLeft = 0;
  void* m_freeSlots = nullptr;  // slots given back, linked through their first bytes
};

#endif  // ZR_EXPORT_XML_XML_WRITER_NODE_POOL_H_

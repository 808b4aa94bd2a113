#include "export/xml/xml_writer_node_pool.h"

#include <cstring>
#include <new>

namespace {

// Slots of the first block; each further block has twice as many as the
// one before, up to kMostSlotsPerBlock, so that the small trees of a package
// (relationships, properties) take little memory to clear.
constexpr size_t kFirstBlockSlots = 16;
constexpr size_t kMostSlotsPerBlock = 256;

}  // namespace

XmlWriterNodePool* XmlWriterNodePool::Create(size_t slot_size) {
  return new XmlWriterNodePool(slot_size);
}

XmlWriterNodePool::XmlWriterNodePool(size_t slot_size)
    : m_slotSize((slot_size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t)) {}

void* XmlWriterNodePool::Take() {
  void* slot = m_freeSlots;
  if (slot != nullptr) {
    std::memcpy(&m_freeSlots, slot, sizeof m_freeSlots);
  } else {
    if (m_slotsLeft == 0) {
      // Room in the list first, so that a new block is never lost.
      m_blocks.reserve(m_blocks.size() + 1 > m_blocks.capacity() ? m_blocks.size() * 2 + 1
                                                                 : m_blocks.capacity());
      size_t slots = kFirstBlockSlots;
      for (size_t i = 0; i < m_blocks.size() && slots < kMostSlotsPerBlock; ++i) slots *= 2;
      const size_t units = m_slotSize * slots / sizeof(std::max_align_t);
      m_blocks.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(units));
      m_nextSlot = reinterpret_cast<unsigned char*>(m_blocks.back().get());
      m_slotsLeft = slots;
    }
    slot = m_nextSlot;
    m_nextSlot += m_slotSize;
    --m_slotsLeft;
  }
  ++m_holds;
  return slot;
}

void XmlWriterNodePool::Give(void* storage) {
  std::memcpy(storage, &m_freeSlots, sizeof m_freeSlots);
  m_freeSlots = storage;
  Release();
}

void XmlWriterNodePool::Drop() { Release(); }

void XmlWriterNodePool::Release() {
  if (--m_holds == 0) delete this;
}

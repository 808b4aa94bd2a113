#include "export/xml/xml_writer_node_pool.h"

#include <cstring>
#include <new>

namespace {

// Slots per block.
constexpr size_t kSlotsPerBlock = 256;

}  // namespace

XmlWriterNodePool* XmlWriterNodePool::Create(size_t slot_size) {
  return new XmlWriterNodePool(slot_size);
}

XmlWriterNodePool::XmlWriterNodePool(size_t slot_size)
    : slot_size_((slot_size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t)) {}

void* XmlWriterNodePool::Take() {
  void* slot = free_slots_;
  if (slot != nullptr) {
    std::memcpy(&free_slots_, slot, sizeof free_slots_);
  } else {
    if (slots_left_ == 0) {
      // Room in the list first, so that a new block is never lost.
      blocks_.reserve(blocks_.size() + 1 > blocks_.capacity() ? blocks_.size() * 2 + 1
                                                              : blocks_.capacity());
      const size_t units = slot_size_ * kSlotsPerBlock / sizeof(std::max_align_t);
      blocks_.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(units));
      next_slot_ = reinterpret_cast<unsigned char*>(blocks_.back().get());
      slots_left_ = kSlotsPerBlock;
    }
    slot = next_slot_;
    next_slot_ += slot_size_;
    --slots_left_;
  }
  ++holds_;
  return slot;
}

void XmlWriterNodePool::Give(void* storage) {
  std::memcpy(storage, &free_slots_, sizeof free_slots_);
  free_slots_ = storage;
  Release();
}

void XmlWriterNodePool::Drop() { Release(); }

void XmlWriterNodePool::Release() {
  if (--holds_ == 0) delete this;
}

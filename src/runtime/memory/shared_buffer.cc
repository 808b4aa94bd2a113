/*
 * Manages byte buffers whose storage block carries its own reference count ahead of the data. A
 * new block starts at count 1, AssignShared adds a reference, and Release drops one and frees the
 * block at zero. Resize chooses between a new block and working in place, and CopyFrom relies on
 * it for a private copy. The count changes atomically but the holder's fields do not, so threads
 * must not change the same holder at once.
 */
#include "runtime/memory/shared_buffer.h"

#include <cstring>
#include <new>

#include "runtime/memory/checked_math.h"
#include "runtime/memory/filter_heap.h"

namespace {

constexpr uint32_t kBlockHead = 8;

volatile LONG* CountOf(uint8_t* block) { return reinterpret_cast<volatile LONG*>(block); }

// A zero-filled block for n data bytes plus the head, count 1.
uint8_t* AllocateBlock(uint64_t n) {
  auto total = CheckedAdd<SIZE_T>(n, kBlockHead);
  if (!total || n > UINT32_MAX) throw std::bad_alloc();
  auto* block = static_cast<uint8_t*>(FilterHeapAllocOrThrow(*total, HEAP_ZERO_MEMORY));
  *CountOf(block) = 1;
  return block;
}

}  // namespace

int32_t SharedBuffer::RefCount() const {
  return block == nullptr ? 0 : *reinterpret_cast<const volatile LONG*>(block);
}

uint8_t* SharedBuffer::NewBlock(uint32_t n) { return AllocateBlock(n); }

void SharedBuffer::Release() {
  // Without a heap the block may be gone along with it, so the count is not touched; the fields
  // are cleared all the same.
  if (FilterHeapAvailable() && block != nullptr) {
    if (InterlockedDecrement(CountOf(block)) <= 0) FilterHeapFree(block);
  }
  data = nullptr;
  block = nullptr;
  length = 0;
  capacity = 0;
}

SharedBuffer& SharedBuffer::AssignShared(const SharedBuffer& other) {
  if (&other == this) return *this;
  // If both holders already share one block, other's own reference keeps it alive until the
  // increment below.
  if (block != nullptr) Release();
  data = other.data;
  block = other.block;
  length = other.length;
  capacity = other.capacity;
  growth = other.growth;
  if (block != nullptr) InterlockedIncrement(CountOf(block));
  return *this;
}

void SharedBuffer::AssignMove(SharedBuffer& other) {
  if (&other == this) return;
  Release();
  data = other.data;
  block = other.block;
  length = other.length;
  capacity = other.capacity;
  growth = other.growth;
  other.data = nullptr;
  other.block = nullptr;
  other.length = 0;
  other.capacity = 0;
  other.growth = 0;
}

uint8_t* SharedBuffer::Resize(uint32_t n, uint32_t& flags) {
  // When n fits the capacity, sharing alone does not force a new block; that also takes
  // kResizeUnshare and n above 0.
  const bool reallocate =
      n > capacity || ((flags & kResizeUnshare) != 0 && n != 0 && RefCount() > 1);
  if (reallocate) {
    // The new capacity is computed wide: n + growth can pass 32 bits.
    const uint64_t new_capacity = uint64_t{n} + growth;
    if (new_capacity > UINT32_MAX) throw std::bad_alloc();
    uint32_t kept = 0;
    if ((flags & (kResizeZeroContent | kResizeDiscard)) != 0) {
      Release();
    } else {
      // Growing keeps the whole old length; unsharing with a smaller n keeps just the first n
      // bytes.
      kept = length < n ? length : n;
    }
    uint8_t* fresh = AllocateBlock(new_capacity);
    // Null after the release above, so discarded content is not copied.
    if (data != nullptr) {
      std::memcpy(fresh + kBlockHead, data, kept);
      // Only after the copy, since this may free the block the bytes come from.
      Release();
    }
    data = fresh + kBlockHead;
    block = fresh;
    length = kept;
    // With n 100 and growth 50 the capacity is 150, so a later growth to 150 fits without
    // reallocating.
    capacity = static_cast<uint32_t>(new_capacity);
  } else if (n < length) {
    if (n == 0) {
      Release();
    } else {
      if ((flags & (kResizeKeepSpareZero | kResizeZeroContent | kResizeDiscard)) ==
          (kResizeKeepSpareZero | kResizeDiscard)) {
        // The old content is not wanted, so all of it is cleared rather than just the tail; the
        // caller sees the added flag.
        flags |= kResizeZeroContent;
      }
      if ((flags & kResizeExact) != 0) {
        if ((flags & (kResizeZeroContent | kResizeDiscard)) != 0) {
          Release();
          uint8_t* fresh = AllocateBlock(n);
          data = fresh + kBlockHead;
          block = fresh;
        } else {
          uint8_t* fresh = AllocateBlock(n);
          std::memcpy(fresh + kBlockHead, data, n);
          Release();
          data = fresh + kBlockHead;
          block = fresh;
        }
        capacity = n;
      } else if ((flags & (kResizeKeepSpareZero | kResizeZeroContent)) != 0) {
        // Shrinking from 100 to 60 clears bytes 60 to 99.
        std::memset(data + n, 0, length - n);
      }
    }
  }
  // Here length is still the old one, or 0 after a new zero-filled block, so this must run before
  // length becomes n.
  if ((flags & kResizeZeroContent) != 0 && length > 0 && n > 0) std::memset(data, 0, length);
  length = n;
  return data;
}

void SharedBuffer::CopyFrom(const SharedBuffer& other) {
  if (&other == this) return;
  // With growth 0 a new block gets exactly other's length.
  growth = 0;
  // Unsharing keeps the copy below from overwriting bytes that other holders still use.
  uint32_t flags = kResizeDiscard | kResizeUnshare;
  Resize(other.length, flags);
  if (other.length > 0) std::memcpy(data, other.data, other.length);
  growth = other.growth;
}

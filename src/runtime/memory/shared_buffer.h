// A growable byte buffer on the filter heap whose storage block is
// reference-counted, so that holders can share bytes instead of copying them.
#ifndef ZR_RUNTIME_MEMORY_SHARED_BUFFER_H_
#define ZR_RUNTIME_MEMORY_SHARED_BUFFER_H_

#include <cstdint>

// Flags of SharedBuffer::Resize.
enum SharedBufferResizeFlags : uint32_t {
  kResizeKeepSpareZero = 0x01,  // zero bytes cut off in place and a new block's spare space
  kResizeZeroContent = 0x02,    // zero the existing content
  kResizeExact = 0x04,          // a shrink reallocates to exactly the new length
  kResizeDiscard = 0x08,        // discard the old content when reallocating
  kResizeUnshare = 0x10,        // reallocate when the block is shared
};

// The storage block holds an int32 reference count at its start and the data
// from its eighth byte on. A holder owns one reference: its destructor drops
// it. Copying is deleted; AssignShared shares the block and counts the
// reference, moving hands the reference over. A default holder is the empty
// buffer. The members are read by users; only the members below change them.
struct SharedBuffer {
  uint8_t* data = nullptr;
  uint8_t* block = nullptr;
  uint32_t length = 0;
  uint32_t capacity = 0;
  uint32_t growth = 0;

  SharedBuffer() = default;
  ~SharedBuffer() { Release(); }
  SharedBuffer(const SharedBuffer&) = delete;
  SharedBuffer& operator=(const SharedBuffer&) = delete;
  // Take other's block and members; other is left empty, growth included.
  SharedBuffer(SharedBuffer&& other) noexcept { AssignMove(other); }
  SharedBuffer& operator=(SharedBuffer&& other) noexcept {
    AssignMove(other);
    return *this;
  }

  // The block's reference count, 0 without a block.
  int32_t RefCount() const;
  // A zero-filled storage block for n data bytes with count 1; throws
  // std::bad_alloc. Does not touch the holder.
  static uint8_t* NewBlock(uint32_t n);
  // Drops this holder's reference (freeing the block with the last one) and
  // clears data, block, length and capacity; growth stays.
  void Release();
  // Shares other's block (one more reference). Returns this holder.
  SharedBuffer& AssignShared(const SharedBuffer& other);
  // Takes other's block and members; other is left empty, growth included.
  void AssignMove(SharedBuffer& other);
  // Sets the length to n, reallocating as `flags` asks (see the flag names);
  // may set kResizeZeroContent in `flags`. Returns the data pointer. Throws
  // std::bad_alloc.
  uint8_t* Resize(uint32_t n, uint32_t& flags);
  uint8_t* Resize(uint32_t n, uint32_t&& flags) { return Resize(n, flags); }
  // Deep copy into an unshared block of exactly other's length; takes
  // other's growth.
  void CopyFrom(const SharedBuffer& other);
};

#endif  // ZR_RUNTIME_MEMORY_SHARED_BUFFER_H_

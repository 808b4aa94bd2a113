// Holder of one movable global memory block, the form in which the host
// exchanges documents with the library.
#ifndef ZR_RUNTIME_MEMORY_GLOBAL_BLOCK_H_
#define ZR_RUNTIME_MEMORY_GLOBAL_BLOCK_H_

#include <cstdint>

#include "win32.h"

class GlobalBlock {
 public:
  enum Flags : uint32_t {
    Borrowed = 0x1,  // belongs to someone else: never freed by this holder
    Fixed = 0x2,     // allocated without GMEM_MOVEABLE: the handle is the pointer
  };

  GlobalBlock() = default;
  // Holds `handle` with the given flags (Borrowed for a caller's block).
  GlobalBlock(HGLOBAL handle, uint32_t flags) : m_handle(handle), m_flags(flags) {}
  ~GlobalBlock() { Release(); }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  // Locks once and keeps the pointer; throws std::bad_alloc when GlobalLock
  // fails. Null when there is no handle.
  void* Lock();
  void Unlock();
  // Unlocks, frees the block unless Borrowed, and clears every member.
  void Release();
  // Releases, then allocates `bytes` (nothing for 0) with `allocation_flags`;
  // throws std::bad_alloc.
  void Allocate(SIZE_T bytes, UINT allocation_flags);

  HGLOBAL handle() const { return m_handle; }
  void* locked_pointer() const { return m_locked; }
  uint32_t flags() const { return m_flags; }
  void set_flags(uint32_t flags) { m_flags = flags; }

 private:
  HGLOBAL m_handle = nullptr;
  void* m_locked = nullptr;
  uint32_t m_flags = 0;
};

// A new movable block holding the string with its NUL, unlocked and owned by
// the caller; null for an empty string or when anything fails.
HGLOBAL WideStringToGlobal(const WCHAR* text, SIZE_T length);

#endif  // ZR_RUNTIME_MEMORY_GLOBAL_BLOCK_H_

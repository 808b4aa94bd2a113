/*
 * Implements the holder's lock, release and allocation steps, and a string copy built on them. The
 * handle decides everything: without one, Lock returns null and Release only resets the fields. A
 * failed allocation or lock is thrown as std::bad_alloc, which WideStringToGlobal turns into a
 * null result.
 */
#include "runtime/memory/global_block.h"

#include <cstring>
#include <new>

#include "runtime/memory/checked_math.h"

void* GlobalBlock::Lock() {
  if (m_handle != nullptr && m_locked == nullptr) {
    m_locked = GlobalLock(m_handle);
    if (m_locked == nullptr) throw std::bad_alloc();
  }
  return m_locked;
}

void GlobalBlock::Unlock() {
  if (m_locked != nullptr && m_handle != nullptr) {
    GlobalUnlock(m_handle);
    m_locked = nullptr;
  }
}

void GlobalBlock::Release() {
  if (m_handle != nullptr) {
    // Must come before the free, as it still needs a valid handle.
    Unlock();
    if ((m_flags & Borrowed) == 0) GlobalFree(m_handle);
  }
  m_handle = nullptr;
  m_locked = nullptr;
  m_flags = 0;
}

void GlobalBlock::Allocate(SIZE_T bytes, UINT allocation_flags) {
  Release();
  if (bytes == 0) return;
  m_handle = GlobalAlloc(allocation_flags, bytes);
  if (m_handle == nullptr) throw std::bad_alloc();
  // Set after Release has cleared the flags, so a new block is never marked Borrowed by its
  // predecessor.
  if ((allocation_flags & GMEM_MOVEABLE) == 0) m_flags |= Fixed;
}

HGLOBAL WideStringToGlobal(const WCHAR* text, SIZE_T length) {
  if (text == nullptr || length == 0) return nullptr;
  auto units = CheckedAdd<SIZE_T>(length, 1);
  auto bytes = units ? CheckedMul<SIZE_T>(*units, sizeof(WCHAR)) : std::nullopt;
  if (!bytes) return nullptr;
  GlobalBlock holder;
  try {
    holder.Allocate(*bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // A fixed block's handle is already its address; a movable one has to be locked to get a
    // pointer.
    void* target = (holder.flags() & GlobalBlock::Fixed) != 0 ? holder.handle() : holder.Lock();
    std::memcpy(target, text, length * sizeof(WCHAR));
    static_cast<WCHAR*>(target)[length] = 0;
  } catch (...) {
    return nullptr;  // the holder frees the block
  }
  HGLOBAL handle = holder.handle();
  // Gives up ownership: Release still undoes the lock but skips GlobalFree, and the destructor
  // then finds no handle.
  holder.set_flags(holder.flags() | GlobalBlock::Borrowed);
  holder.Release();
  return handle;
}

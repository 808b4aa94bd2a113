/*
 * Keeps a global memory handle, its lock pointer and its ownership flags in step. Allocate first
 * releases whatever was held, Lock caches the pointer from GlobalLock so that repeated calls lock
 * once, and Release unlocks before it frees. WideStringToGlobal lets such a holder own the new
 * block while it copies a string, then passes the handle on.
 */
#include "runtime/global_block.h"

#include <cstring>
#include <new>

#include "runtime/checked_math.h"

void* GlobalBlock::Lock() {
  if (handle_ != nullptr && locked_ == nullptr) {
    locked_ = GlobalLock(handle_);
    if (locked_ == nullptr) throw std::bad_alloc();
  }
  return locked_;
}

void GlobalBlock::Unlock() {
  if (locked_ != nullptr && handle_ != nullptr) {
    GlobalUnlock(handle_);
    locked_ = nullptr;
  }
}

void GlobalBlock::Release() {
  if (handle_ != nullptr) {
    Unlock();
    if ((flags_ & Borrowed) == 0) GlobalFree(handle_);
  }
  handle_ = nullptr;
  locked_ = nullptr;
  flags_ = 0;
}

void GlobalBlock::Allocate(SIZE_T bytes, UINT allocation_flags) {
  Release();
  if (bytes == 0) return;
  handle_ = GlobalAlloc(allocation_flags, bytes);
  if (handle_ == nullptr) throw std::bad_alloc();
  if ((allocation_flags & GMEM_MOVEABLE) == 0) flags_ |= Fixed;
}

HGLOBAL WideStringToGlobal(const WCHAR* text, SIZE_T length) {
  if (text == nullptr || length == 0) return nullptr;
  // One extra unit for the NUL: with a 2-byte WCHAR, length 5 asks for (5 + 1) * 2 = 12 bytes.
  auto units = CheckedAdd<SIZE_T>(length, 1);
  auto bytes = units ? CheckedMul<SIZE_T>(*units, sizeof(WCHAR)) : std::nullopt;
  if (!bytes) return nullptr;
  GlobalBlock holder;
  try {
    holder.Allocate(*bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    void* target = (holder.flags() & GlobalBlock::Fixed) != 0 ? holder.handle() : holder.Lock();
    std::memcpy(target, text, length * sizeof(WCHAR));
    static_cast<WCHAR*>(target)[length] = 0;
  } catch (...) {
    return nullptr;  // the holder frees the block
  }
  HGLOBAL handle = holder.handle();
  // Borrowed makes Release unlock the block without freeing it, so the handle read above stays
  // valid.
  holder.set_flags(holder.flags() | GlobalBlock::Borrowed);
  holder.Release();
  return handle;
}

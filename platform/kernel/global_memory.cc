// Global and local memory blocks and the interlocked counters.
//
// Every block has a slot in one table. A movable block's handle encodes its
// slot and the slot's generation in a value that is never a valid address
// (the kernel half), so a handle used as a pointer faults and a stale handle
// is recognised; a fixed block's handle is its address, found through a map
// from data address to slot. Unknown handles are refused, never dereferenced.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/allocation_control.h"
#include "kernel/pointer_map.h"
#include "testing.h"
#include "win32.h"

namespace {

constexpr uint32_t kNoSlot = UINT32_MAX;

// Movable handle layout: tag 0xF in bits 60-63, generation in bits 36-55,
// slot index in bits 3-34, and 0b100 in bits 0-2.
constexpr uintptr_t kHandleTag = 0xF000000000000004;
constexpr uintptr_t kHandleShapeMask = 0xFF00000800000007;
constexpr uint32_t kGenerationMask = 0xFFFFF;

struct Slot {
  void* data;
  SIZE_T size;      // what the caller asked for
  SIZE_T capacity;  // what is allocated (at least 1)
  uint32_t generation;
  uint32_t lock_count;
  uint32_t next_free;
  bool live;
  bool movable;
};

// The block table, guarded by g_mutex.
constinit std::mutex g_mutex;
constinit Slot* g_slots = nullptr;
constinit uint32_t g_slot_count = 0;
constinit uint32_t g_slot_capacity = 0;
constinit uint32_t g_free_head = kNoSlot;
constinit SIZE_T g_live_blocks = 0;
constinit zr::platform::PointerMap g_by_data;  // data address -> slot index

HGLOBAL EncodeHandle(uint32_t index, uint32_t generation) {
  return reinterpret_cast<HGLOBAL>(kHandleTag |
                                   (static_cast<uintptr_t>(generation & kGenerationMask) << 36) |
                                   (static_cast<uintptr_t>(index) << 3));
}

HGLOBAL HandleOf(uint32_t index) {
  const Slot& slot = g_slots[index];
  return slot.movable ? EncodeHandle(index, slot.generation) : slot.data;
}

// The live slot behind `handle`, or null. REQUIRES: g_mutex.
Slot* Resolve(HGLOBAL handle, uint32_t* index_out = nullptr) {
  if (handle == nullptr) return nullptr;
  const auto value = reinterpret_cast<uintptr_t>(handle);
  uint32_t index;
  if ((value & kHandleShapeMask) == kHandleTag) {
    index = static_cast<uint32_t>(value >> 3);
    const auto generation = static_cast<uint32_t>(value >> 36) & kGenerationMask;
    if (index >= g_slot_count) return nullptr;
    Slot& slot = g_slots[index];
    if (!slot.live || !slot.movable || (slot.generation & kGenerationMask) != generation) {
      return nullptr;
    }
  } else {
    uintptr_t found = 0;
    if (!g_by_data.Find(handle, &found)) return nullptr;
    index = static_cast<uint32_t>(found);
    if (g_slots[index].movable) return nullptr;  // the data address of a movable block
  }
  if (index_out != nullptr) *index_out = index;
  return &g_slots[index];
}

// A free slot, or kNoSlot when the table cannot grow. REQUIRES: g_mutex.
uint32_t TakeSlot() {
  if (g_free_head != kNoSlot) {
    const uint32_t index = g_free_head;
    g_free_head = g_slots[index].next_free;
    return index;
  }
  if (g_slot_count == g_slot_capacity) {
    if (g_slot_capacity >= kNoSlot / 2) return kNoSlot;
    const uint32_t capacity = g_slot_capacity == 0 ? 64 : g_slot_capacity * 2;
    void* grown = std::realloc(g_slots, sizeof(Slot) * capacity);
    if (grown == nullptr) return kNoSlot;
    g_slots = static_cast<Slot*>(grown);
    g_slot_capacity = capacity;
  }
  g_slots[g_slot_count] = Slot{nullptr, 0, 0, 0, 0, kNoSlot, false, false};
  return g_slot_count++;
}

// REQUIRES: g_mutex.
void ReleaseSlot(uint32_t index) {
  Slot& slot = g_slots[index];
  slot.live = false;
  slot.data = nullptr;
  ++slot.generation;
  slot.next_free = g_free_head;
  g_free_head = index;
}

HGLOBAL AllocateBlock(SIZE_T bytes, bool movable, bool zero) {
  if (!zr::platform::ConsumeAllocation(bytes)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZE_T capacity = bytes == 0 ? 1 : bytes;
  void* data = zero ? std::calloc(1, capacity) : std::malloc(capacity);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  const uint32_t index = TakeSlot();
  if (index == kNoSlot || !g_by_data.Insert(data, index)) {
    if (index != kNoSlot) ReleaseSlot(index);
    std::free(data);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Slot& slot = g_slots[index];
  slot.data = data;
  slot.size = bytes;
  slot.capacity = capacity;
  slot.lock_count = 0;
  slot.live = true;
  slot.movable = movable;
  ++g_live_blocks;
  return HandleOf(index);
}

HGLOBAL FreeBlock(HGLOBAL handle) {
  if (handle == nullptr) return nullptr;
  void* data = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    uint32_t index = 0;
    Slot* slot = Resolve(handle, &index);
    if (slot == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return handle;
    }
    data = slot->data;
    g_by_data.Erase(data);
    ReleaseSlot(index);
    --g_live_blocks;
  }
  std::free(data);
  return nullptr;
}

}  // namespace

ZR_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  return AllocateBlock(bytes, (flags & GMEM_MOVEABLE) != 0, (flags & GMEM_ZEROINIT) != 0);
}

// Growth counts as an allocation. A block that cannot stay in place moves
// only when it may: a movable block that is unlocked or given GMEM_MOVEABLE,
// a fixed block given GMEM_MOVEABLE (its handle, the address, then changes).
// GMEM_ZEROINIT zero-fills the grown part. GMEM_MODIFY changes nothing here.
ZR_PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uint32_t index = 0;
  Slot* slot = Resolve(handle, &index);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((flags & GMEM_MODIFY) != 0) return handle;
  const bool growing = bytes > slot->size;
  if (growing && !zr::platform::ConsumeAllocation(bytes)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes > slot->capacity) {
    const bool may_move = (flags & GMEM_MOVEABLE) != 0 || (slot->movable && slot->lock_count == 0);
    void* moved = may_move ? std::realloc(slot->data, bytes) : nullptr;
    if (moved == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Erasing first keeps the map's count, so the insertion cannot need to
    // grow it and cannot fail.
    g_by_data.Erase(slot->data);
    g_by_data.Insert(moved, index);
    slot->data = moved;
    slot->capacity = bytes;
  }
  if (growing && (flags & GMEM_ZEROINIT) != 0) {
    std::memset(static_cast<BYTE*>(slot->data) + slot->size, 0, bytes - slot->size);
  }
  slot->size = bytes;
  return HandleOf(index);
}

ZR_PLATFORM_API LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Slot* slot = Resolve(handle);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (slot->movable && slot->lock_count != UINT32_MAX) ++slot->lock_count;
  return slot->data;
}

// A fixed block is never locked, so unlocking it answers ERROR_NOT_LOCKED.
ZR_PLATFORM_API BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Slot* slot = Resolve(handle);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (slot->lock_count == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--slot->lock_count == 0) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

ZR_PLATFORM_API SIZE_T GlobalSize(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Slot* slot = Resolve(handle);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return slot->size;
}

ZR_PLATFORM_API UINT GlobalFlags(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Slot* slot = Resolve(handle);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return slot->lock_count < GMEM_LOCKCOUNT ? slot->lock_count : GMEM_LOCKCOUNT;
}

// A locked block may be freed too.
ZR_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL handle) { return FreeBlock(handle); }

ZR_PLATFORM_API HGLOBAL GlobalHandle(LPCVOID pointer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uintptr_t index = 0;
  if (pointer == nullptr || !g_by_data.Find(pointer, &index)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleOf(static_cast<uint32_t>(index));
}

// Local blocks share the table with global ones (as on Windows, where both
// come from the same heap), so LocalFree refuses unknown handles as well and
// ZrTestLiveGlobalBlocks counts them.
ZR_PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  return AllocateBlock(bytes, false, (flags & LMEM_ZEROINIT) != 0);
}

ZR_PLATFORM_API HLOCAL LocalFree(HLOCAL block) { return FreeBlock(block); }

ZR_PLATFORM_API SIZE_T ZrTestLiveGlobalBlocks(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_live_blocks;
}

ZR_PLATFORM_API LONG InterlockedIncrement(volatile LONG* value) {
  return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

ZR_PLATFORM_API LONG InterlockedDecrement(volatile LONG* value) {
  return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

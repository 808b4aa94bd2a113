// ILockBytes over a movable global block, as CreateILockBytesOnHGlobal makes
// it: the block's size is the size of the lock bytes, and writing past the
// end grows the block to the new end. Live objects are kept in a list so that
// GetHGlobalFromILockBytes recognises its own.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/allocation_control.h"
#include "ole.h"

namespace {

// Serves reads and writes at byte offsets straight from the global block, locking it just for the
// length of a copy. CreateILockBytesOnHGlobal checks or allocates the block and passes it to Make,
// which links the new object into a list under g_live_mutex; the last Release unlinks it again.
// WriteAt grows the block through SetSize, which may replace the handle, so the methods go through
// block_ afresh on each call. GetHGlobalFromILockBytes relies on Find to tell whether an
// ILockBytes pointer is one of these objects.
class HGlobalLockBytes final : public ILockBytes {
 public:
  // Lock bytes over `block` with one reference; null when memory runs out.
  static HGlobalLockBytes* Make(HGLOBAL block, bool delete_on_release);
  // `lock_bytes` if it is one of these and alive, else null.
  static HGlobalLockBytes* Find(ILockBytes* lock_bytes);

  HGLOBAL Block() const { return block_; }

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;

  // ILockBytes:
  HRESULT ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) override;
  HRESULT WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count, ULONG* written) override;
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Stat(STATSTG* stat, DWORD flags) override;

 private:
  HGlobalLockBytes(HGLOBAL block, bool delete_on_release)
      : block_(block), delete_on_release_(delete_on_release) {}
  ~HGlobalLockBytes() = default;

  HGLOBAL block_;
  bool delete_on_release_;
  std::atomic<ULONG> references_{1};
  HGlobalLockBytes* next_ = nullptr;  // the list of live objects
};

constinit std::mutex g_live_mutex;
HGlobalLockBytes* g_live = nullptr;  // guarded by g_live_mutex

HGlobalLockBytes* HGlobalLockBytes::Make(HGLOBAL block, bool delete_on_release) {
  // malloc with placement new reports lack of memory as null rather than by an exception, and
  // obliges Release to run the destructor itself and pair this with free.
  void* memory = std::malloc(sizeof(HGlobalLockBytes));
  if (memory == nullptr) return nullptr;
  auto* lock_bytes = new (memory) HGlobalLockBytes(block, delete_on_release);
  std::lock_guard<std::mutex> guard(g_live_mutex);
  lock_bytes->next_ = g_live;
  g_live = lock_bytes;
  return lock_bytes;
}

HGlobalLockBytes* HGlobalLockBytes::Find(ILockBytes* lock_bytes) {
  std::lock_guard<std::mutex> guard(g_live_mutex);
  for (HGlobalLockBytes* live = g_live; live != nullptr; live = live->next_) {
    // Compares addresses without touching what lock_bytes points to, so null or another
    // implementation's object simply matches nothing. The match comes back without an added
    // reference.
    if (static_cast<ILockBytes*>(live) == lock_bytes) return live;
  }
  return nullptr;
}

HRESULT HGlobalLockBytes::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ILockBytes) {
    *object = static_cast<ILockBytes*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG HGlobalLockBytes::Release() {
  const ULONG remaining = --references_;
  if (remaining != 0) return remaining;
  {
    // The object leaves the list before its memory goes, or a later Find would walk through freed
    // memory. link points at the pointer that leads to the current entry, so the head and a middle
    // entry are cut out the same way.
    std::lock_guard<std::mutex> guard(g_live_mutex);
    for (HGlobalLockBytes** link = &g_live; *link != nullptr; link = &(*link)->next_) {
      if (*link == this) {
        *link = next_;
        break;
      }
    }
  }
  if (delete_on_release_) GlobalFree(block_);
  this->~HGlobalLockBytes();
  std::free(this);
  return 0;
}

HRESULT HGlobalLockBytes::ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) {
  if (read != nullptr) *read = 0;
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  const SIZE_T size = GlobalSize(block_);
  // A read at or past the end succeeds with zero bytes; the test also keeps the subtraction below
  // from wrapping. With a 10-byte block, offset 8 and count 5, length becomes 2.
  if (count == 0 || offset.QuadPart >= size) return S_OK;
  const auto length = static_cast<ULONG>(std::min<ULONGLONG>(count, size - offset.QuadPart));
  auto* data = static_cast<const BYTE*>(GlobalLock(block_));
  if (data == nullptr) return STG_E_READFAULT;
  std::memcpy(buffer, data + offset.QuadPart, length);
  GlobalUnlock(block_);
  if (read != nullptr) *read = length;
  return S_OK;
}

HRESULT HGlobalLockBytes::WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count,
                                  ULONG* written) {
  if (written != nullptr) *written = 0;
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  if (count == 0) return S_OK;
  ULARGE_INTEGER end;
  // An end beyond 64 bits would wrap to a small number and skip the growth below, letting the copy
  // run outside the block.
  if (__builtin_add_overflow(offset.QuadPart, ULONGLONG{count}, &end.QuadPart)) {
    return STG_E_MEDIUMFULL;
  }
  // In a 6-byte block, 4 bytes at offset 10 give end 14: the block grows to 14 and bytes 6 to 9
  // read as zero. Growing comes before GlobalLock because it may move the data.
  if (end.QuadPart > GlobalSize(block_)) {
    const HRESULT result = SetSize(end);
    if (FAILED(result)) return result;
  }
  auto* data = static_cast<BYTE*>(GlobalLock(block_));
  if (data == nullptr) return STG_E_WRITEFAULT;
  std::memcpy(data + offset.QuadPart, buffer, count);
  GlobalUnlock(block_);
  if (written != nullptr) *written = count;
  return S_OK;
}

// Grows (zero-filled) or shrinks the block to exactly `size` bytes.
HRESULT HGlobalLockBytes::SetSize(ULARGE_INTEGER size) {
  const SIZE_T old_size = GlobalSize(block_);
  if (size.QuadPart == old_size) return S_OK;
  if (size.QuadPart > PTRDIFF_MAX) return STG_E_MEDIUMFULL;
  HGLOBAL resized =
      GlobalReAlloc(block_, static_cast<SIZE_T>(size.QuadPart), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (resized == nullptr) return E_OUTOFMEMORY;
  // Replaced only on success, so after a failed resize the object still holds its old block.
  block_ = resized;
  return S_OK;
}

HRESULT HGlobalLockBytes::Stat(STATSTG* stat, DWORD flags) {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  if (flags != STATFLAG_DEFAULT && flags != STATFLAG_NONAME) return STG_E_INVALIDFLAG;
  std::memset(stat, 0, sizeof(*stat));
  stat->type = STGTY_LOCKBYTES;
  stat->cbSize.QuadPart = GlobalSize(block_);
  return S_OK;
}

}  // namespace

ZR_PLATFORM_API HRESULT CreateILockBytesOnHGlobal(HGLOBAL block, BOOL delete_on_release,
                                                  ILockBytes** lock_bytes) {
  if (lock_bytes == nullptr) return E_INVALIDARG;
  *lock_bytes = nullptr;
  // Remembers who owns the block: on failure one allocated here is freed, while one passed in
  // stays with the caller.
  const bool made = block == nullptr;
  if (made) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
  } else if ((GlobalFlags(block) & GMEM_INVALID_HANDLE) != 0) {
    return E_INVALIDARG;
  }
  HGlobalLockBytes* object = zr::platform::ConsumeAllocation()
                                 ? HGlobalLockBytes::Make(block, delete_on_release != 0)
                                 : nullptr;
  if (object == nullptr) {
    if (made) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  *lock_bytes = object;
  return S_OK;
}

ZR_PLATFORM_API HRESULT GetHGlobalFromILockBytes(ILockBytes* lock_bytes, HGLOBAL* block) {
  if (block == nullptr) return E_INVALIDARG;
  *block = nullptr;
  HGlobalLockBytes* object = HGlobalLockBytes::Find(lock_bytes);
  if (object == nullptr) return E_INVALIDARG;
  *block = object->Block();
  return S_OK;
}

// IStream over a movable global block, as CreateStreamOnHGlobal makes it. A
// stream and its clones share one block and one logical size; each has its
// own position. The block grows geometrically as it is written, so it may be
// larger than the stream: its first `size` bytes are the content.
//
// Streams are made and freed with malloc and free, not operator new, so that
// no allocator of the program that loads the platform is involved. Live
// streams are kept in a list so that GetHGlobalFromStream recognises its own
// without asking the object anything.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "com.h"
#include "kernel/allocation_control.h"

namespace {

// The largest block a stream asks for; beyond it a size is refused.
constexpr ULONGLONG kMaxBlockBytes = PTRDIFF_MAX;
// The smallest block that writing makes, so that tiny writes do not each
// reallocate.
constexpr SIZE_T kMinimumGrowth = 256;
// Bytes that CopyTo moves at a time.
constexpr ULONG kCopyChunk = 16 * 1024;

// The block that a stream and its clones share, and the stream's size.
// Not for concurrent use: one block is driven from one thread at a time.
struct SharedBlock {
  HGLOBAL block = nullptr;
  ULONGLONG size = 0;
  bool delete_on_release = false;
  std::atomic<ULONG> streams{0};

  // Makes the block hold at least `needed` bytes: exactly that many when
  // `exact`, else at least twice the present size. E_OUTOFMEMORY on failure
  // (the block is then unchanged).
  HRESULT Reserve(ULONGLONG needed, bool exact) {
    const SIZE_T capacity = GlobalSize(block);
    if (needed <= capacity) return S_OK;
    if (needed > kMaxBlockBytes) return E_OUTOFMEMORY;
    SIZE_T target = static_cast<SIZE_T>(needed);
    if (!exact && capacity <= kMaxBlockBytes / 2)
      target = std::max({target, capacity * 2, kMinimumGrowth});
    if (!zr::platform::ConsumeAllocation()) return E_OUTOFMEMORY;
    HGLOBAL grown = GlobalReAlloc(block, target, GMEM_MOVEABLE);
    if (grown == nullptr) return E_OUTOFMEMORY;
    block = grown;
    return S_OK;
  }

  // Locks the block after checking that it holds `needed` bytes (its owner
  // may have changed it behind the stream). E_HANDLE when it does not.
  HRESULT Lock(ULONGLONG needed, BYTE** data) {
    *data = nullptr;
    if (GlobalSize(block) < needed) return E_HANDLE;
    *data = static_cast<BYTE*>(GlobalLock(block));
    return *data == nullptr ? E_HANDLE : S_OK;
  }

  void Unlock() { GlobalUnlock(block); }

  // Zero-fills [from, to) of the block, which must hold `to` bytes.
  HRESULT Zero(ULONGLONG from, ULONGLONG to) {
    if (from >= to) return S_OK;
    BYTE* data = nullptr;
    const HRESULT result = Lock(to, &data);
    if (FAILED(result)) return result;
    std::memset(data + from, 0, static_cast<SIZE_T>(to - from));
    Unlock();
    return S_OK;
  }
};

class HGlobalStream final : public IStream {
 public:
  // A stream at `position` over `shared`, with one reference; null when the
  // allocation fails. Counts itself among the shared block's streams.
  static HGlobalStream* Make(SharedBlock* shared, ULONGLONG position);
  // The stream `stream` if it is one of these and alive, else null.
  static HGlobalStream* Find(IStream* stream);

  HGLOBAL Block() const { return shared_->block; }

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // ISequentialStream:
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;

  // IStream:
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                 ULARGE_INTEGER* written) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** copy) override;

 private:
  HGlobalStream(SharedBlock* shared, ULONGLONG position) : shared_(shared), position_(position) {}
  ~HGlobalStream() = default;

  void Register();
  void Unregister();

  SharedBlock* shared_;
  ULONGLONG position_;
  std::atomic<ULONG> references_{1};
  // Links of the list of live streams.
  HGlobalStream* previous_ = nullptr;
  HGlobalStream* next_ = nullptr;
};

std::mutex g_live_streams_mutex;
HGlobalStream* g_live_streams = nullptr;

HGlobalStream* HGlobalStream::Make(SharedBlock* shared, ULONGLONG position) {
  void* memory = std::malloc(sizeof(HGlobalStream));
  if (memory == nullptr) return nullptr;
  auto* stream = new (memory) HGlobalStream(shared, position);
  ++shared->streams;
  stream->Register();
  return stream;
}

void HGlobalStream::Register() {
  std::lock_guard<std::mutex> guard(g_live_streams_mutex);
  next_ = g_live_streams;
  if (next_ != nullptr) next_->previous_ = this;
  g_live_streams = this;
}

void HGlobalStream::Unregister() {
  std::lock_guard<std::mutex> guard(g_live_streams_mutex);
  if (previous_ != nullptr)
    previous_->next_ = next_;
  else
    g_live_streams = next_;
  if (next_ != nullptr) next_->previous_ = previous_;
}

HGlobalStream* HGlobalStream::Find(IStream* stream) {
  std::lock_guard<std::mutex> guard(g_live_streams_mutex);
  for (HGlobalStream* live = g_live_streams; live != nullptr; live = live->next_)
    if (static_cast<IStream*>(live) == stream) return live;
  return nullptr;
}

HRESULT HGlobalStream::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG HGlobalStream::AddRef() { return ++references_; }

// With the last reference the stream goes; with the last stream of its block
// the block goes too when it was to be deleted on release.
ULONG HGlobalStream::Release() {
  const ULONG remaining = --references_;
  if (remaining != 0) return remaining;
  Unregister();
  SharedBlock* shared = shared_;
  this->~HGlobalStream();
  std::free(this);
  if (--shared->streams == 0) {
    if (shared->delete_on_release) GlobalFree(shared->block);
    shared->~SharedBlock();
    std::free(shared);
  }
  return 0;
}

HRESULT HGlobalStream::Read(void* buffer, ULONG count, ULONG* read) {
  if (read != nullptr) *read = 0;
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  const ULONGLONG size = shared_->size;
  if (count == 0 || position_ >= size) return S_OK;
  const ULONG length = static_cast<ULONG>(std::min<ULONGLONG>(count, size - position_));
  BYTE* data = nullptr;
  const HRESULT result = shared_->Lock(position_ + length, &data);
  if (FAILED(result)) return result;
  std::memcpy(buffer, data + position_, length);
  shared_->Unlock();
  position_ += length;
  if (read != nullptr) *read = length;
  return S_OK;
}

// Writes at the position, growing the stream; a gap left by seeking past the
// end reads as zeros.
HRESULT HGlobalStream::Write(const void* buffer, ULONG count, ULONG* written) {
  if (written != nullptr) *written = 0;
  if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
  if (count == 0) return S_OK;
  if (position_ > kMaxBlockBytes) return E_OUTOFMEMORY;
  const ULONGLONG end = position_ + count;
  HRESULT result = shared_->Reserve(end, false);
  if (FAILED(result)) return result;
  BYTE* data = nullptr;
  result = shared_->Lock(end, &data);
  if (FAILED(result)) return result;
  if (position_ > shared_->size)
    std::memset(data + shared_->size, 0, static_cast<SIZE_T>(position_ - shared_->size));
  std::memcpy(data + position_, buffer, count);
  shared_->Unlock();
  shared_->size = std::max(shared_->size, end);
  position_ = end;
  if (written != nullptr) *written = count;
  return S_OK;
}

// STG_E_INVALIDFUNCTION for an unknown origin or a position before the start
// (or past 2^64); the position is then unchanged.
HRESULT HGlobalStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) {
  ULONGLONG base = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      break;
    case STREAM_SEEK_CUR:
      base = position_;
      break;
    case STREAM_SEEK_END:
      base = shared_->size;
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  ULONGLONG target = 0;
  if (move.QuadPart < 0) {
    const ULONGLONG back = ULONGLONG{0} - static_cast<ULONGLONG>(move.QuadPart);
    if (back > base) return STG_E_INVALIDFUNCTION;
    target = base - back;
  } else if (__builtin_add_overflow(base, static_cast<ULONGLONG>(move.QuadPart), &target)) {
    return STG_E_INVALIDFUNCTION;
  }
  position_ = target;
  if (new_position != nullptr) new_position->QuadPart = target;
  return S_OK;
}

// Grows (zero-filled) or shrinks the stream; the position stays. The block is
// reallocated to the new size (a shrink that cannot reallocate keeps the
// larger block).
HRESULT HGlobalStream::SetSize(ULARGE_INTEGER size) {
  const ULONGLONG wanted = size.QuadPart;
  const ULONGLONG old_size = shared_->size;
  if (wanted > old_size) {
    HRESULT result = shared_->Reserve(wanted, true);
    if (FAILED(result)) return result;
    result = shared_->Zero(old_size, wanted);
    if (FAILED(result)) return result;
  } else if (wanted < old_size && wanted != 0) {
    HGLOBAL shrunk = GlobalReAlloc(shared_->block, static_cast<SIZE_T>(wanted), GMEM_MOVEABLE);
    if (shrunk != nullptr) shared_->block = shrunk;
  }
  shared_->size = wanted;
  return S_OK;
}

// Copies up to `count` bytes from the position into `destination` through a
// buffer (the destination may share this block). The position advances by
// the bytes read.
HRESULT HGlobalStream::CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                              ULARGE_INTEGER* written) {
  if (read != nullptr) read->QuadPart = 0;
  if (written != nullptr) written->QuadPart = 0;
  if (destination == nullptr) return STG_E_INVALIDPOINTER;
  ULONGLONG remaining = count.QuadPart;
  ULONGLONG total_read = 0;
  ULONGLONG total_written = 0;
  HRESULT result = S_OK;
  BYTE chunk[kCopyChunk];
  while (remaining != 0) {
    ULONG got = 0;
    result = Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(remaining, kCopyChunk)), &got);
    if (FAILED(result) || got == 0) break;
    total_read += got;
    remaining -= got;
    ULONG put = 0;
    result = destination->Write(chunk, got, &put);
    total_written += put;
    if (FAILED(result)) break;
    if (put < got) {
      result = STG_E_MEDIUMFULL;
      break;
    }
  }
  if (read != nullptr) read->QuadPart = total_read;
  if (written != nullptr) written->QuadPart = total_written;
  return result;
}

HRESULT HGlobalStream::Commit(DWORD) { return S_OK; }

HRESULT HGlobalStream::Revert() { return S_OK; }

HRESULT HGlobalStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT HGlobalStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

// A stream has no name: pwcsName is null whatever the flags.
HRESULT HGlobalStream::Stat(STATSTG* stat, DWORD) {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  std::memset(stat, 0, sizeof *stat);
  stat->pwcsName = nullptr;
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = shared_->size;
  return S_OK;
}

// A stream over the same block, starting at this one's position.
HRESULT HGlobalStream::Clone(IStream** copy) {
  if (copy == nullptr) return STG_E_INVALIDPOINTER;
  *copy = Make(shared_, position_);
  return *copy == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

// A null block makes a new movable block of 0 bytes; a given block's size is
// the stream's. E_INVALIDARG for a null `stream` or an unknown block,
// E_OUTOFMEMORY on failure (nothing is then left allocated, a block passed in
// is kept).
ZR_PLATFORM_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release,
                                              IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  const bool made_block = block == nullptr;
  if (made_block) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
  } else if ((GlobalFlags(block) & GMEM_INVALID_HANDLE) != 0) {
    return E_INVALIDARG;
  }

  void* memory = std::malloc(sizeof(SharedBlock));
  if (memory == nullptr) {
    if (made_block) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  auto* shared = new (memory) SharedBlock;
  shared->block = block;
  shared->size = made_block ? 0 : GlobalSize(block);
  shared->delete_on_release = delete_on_release != FALSE;

  HGlobalStream* made = HGlobalStream::Make(shared, 0);
  if (made == nullptr) {
    shared->~SharedBlock();
    std::free(shared);
    if (made_block) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  *stream = made;
  return S_OK;
}

// E_INVALIDARG (and a null block) for a stream not made by
// CreateStreamOnHGlobal or for null arguments.
ZR_PLATFORM_API HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
  if (block == nullptr) return E_INVALIDARG;
  *block = nullptr;
  if (stream == nullptr) return E_INVALIDARG;
  HGlobalStream* ours = HGlobalStream::Find(stream);
  if (ours == nullptr) return E_INVALIDARG;
  *block = ours->Block();
  return S_OK;
}

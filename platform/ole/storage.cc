// IStorage, its streams and element enumerators over a compound file kept in
// memory (ole/compound_file.h). A root storage and every storage and stream
// opened below it share one document, which holds the tree and the lock
// bytes; the root writes the whole file back when it is committed, or
// released after a change. Elements destroyed while open stay alive, cut
// off from the tree, until the document goes; using them gives
// STG_E_REVERTED.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ole.h"
#include "ole/compound_file.h"
#include "ole/guarded_call.h"
#include "ole/snapshot_enumerator.h"

namespace {

using zr::platform::cfb::Node;
using zr::platform::cfb::NodeType;

// Presents a tree of nodes in memory as COM storages and streams. StgOpenStorageOnILockBytes reads
// and parses the lock bytes into such a tree, StgCreateDocfileOnILockBytes starts an empty one,
// and both hand it to MakeRoot. Storage and StorageStream are light handles: a counted reference
// to the Document plus a plain pointer to a node the Document keeps alive. Edits change the nodes
// at once and mark the document dirty; the lock bytes see them when Document::Flush serialises the
// tree, which the root storage starts.
#define STG_E_REVERTED static_cast<HRESULT>(0x80030102u)

// The lock bytes are read and written this many bytes at a time.
constexpr ULONG kTransferChunk = 1u << 20;
// The stand-in keeps a compound file below this size.
constexpr ULONGLONG kMaxFileBytes = 0x7FFFFFFF;

// The access bits hold a number, not separate flags: read is 0, write 1 and read-write 2. The
// value 3 fits the mask but names no access, so the mode checks reject anything above
// STGM_READWRITE.
constexpr DWORD kAccessMask = 0x3;
constexpr DWORD kShareMask = 0x70;

bool CanWrite(DWORD mode) { return (mode & kAccessMask) != STGM_READ; }

// The shared owner of the tree, deleted when its last reference goes. It starts with one
// reference, held by its maker, and each storage or stream object adds its own.
class Document {
 public:
  Document(std::unique_ptr<Node> root, ILockBytes* lock_bytes, DWORD mode)
      : root_(std::move(root)), lock_bytes_(lock_bytes), mode_(mode) {
    // Held until the destructor, so the lock bytes outlive the storages and streams that may still
    // lead to a flush.
    lock_bytes_->AddRef();
  }
  ~Document() { lock_bytes_->Release(); }

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

  Node* Root() { return root_.get(); }
  DWORD Mode() const { return mode_; }
  bool Writable() const { return CanWrite(mode_); }
  void MarkDirty() { dirty_ = true; }
  bool Dirty() const { return dirty_; }

  // Cuts `child` out of `parent`, keeping it alive for open holders.
  void Detach(Node* parent, Node* child) {
    auto& children = parent->children;
    for (auto it = children.begin(); it != children.end(); ++it) {
      if (it->get() != child) continue;
      Mark(child);
      // Open objects hold plain Node pointers, so the node moves here instead of being destroyed.
      // Its address stays the same because just the unique_ptr moves, and its children come along
      // with it.
      detached_.push_back(std::move(*it));
      // Erasing ends the validity of the iterator, hence the return right after it.
      children.erase(it);
      return;
    }
  }

  // Writes the whole file into the lock bytes.
  HRESULT Flush() {
    std::vector<uint8_t> file;
    // The file is built completely in memory first, so a tree that cannot be serialised leaves the
    // lock bytes untouched.
    HRESULT result = zr::platform::cfb::Write(*root_, &file);
    if (FAILED(result)) return result;
    ULARGE_INTEGER size;
    size.QuadPart = file.size();
    // Sizing before writing cuts off the tail of a longer old file and finds out early when the
    // lock bytes cannot grow.
    result = lock_bytes_->SetSize(size);
    if (FAILED(result)) return result;
    // A file of 2.5 MiB goes out in three writes: two of 1 MiB and one of 512 KiB. An error stops
    // the loop with the earlier chunks already written.
    for (size_t done = 0; done < file.size();) {
      const auto count = static_cast<ULONG>(std::min<size_t>(kTransferChunk, file.size() - done));
      ULARGE_INTEGER offset;
      offset.QuadPart = done;
      ULONG written = 0;
      result = lock_bytes_->WriteAt(offset, file.data() + done, count, &written);
      if (FAILED(result)) return result;
      if (written != count) return STG_E_WRITEFAULT;
      done += count;
    }
    // Reached once all chunks are in; the returns above leave a dirty document dirty, so the
    // root's last Release tries again.
    dirty_ = false;
    return lock_bytes_->Flush();
  }

 private:
  // Marks the whole subtree, because an object open on a grandchild checks the flag of its own
  // node and never looks at the parents.
  static void Mark(Node* node) {
    node->detached = true;
    for (auto& child : node->children) Mark(child.get());
  }

  std::unique_ptr<Node> root_;
  // Nodes cut from the tree, freed with the document; Flush starts at root_ and so leaves them out
  // of the file.
  std::vector<std::unique_ptr<Node>> detached_;
  ILockBytes* lock_bytes_;
  DWORD mode_;
  bool dirty_ = false;
  std::atomic<ULONG> references_{1};
};

// Copies a name for STATSTG (CoTaskMemAlloc); false when memory runs out.
bool CopyName(const std::u16string& name, LPOLESTR* out) {
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (*out == nullptr) return false;
  std::memcpy(*out, name.data(), name.size() * sizeof(OLECHAR));
  (*out)[name.size()] = 0;
  return true;
}

// Both checks come before the first write to *stat. The caller owns the copied name and frees it
// with CoTaskMemFree; under STATFLAG_NONAME the cleared structure leaves pwcsName null.
HRESULT FillStat(const Node& node, DWORD mode, DWORD flags, STATSTG* stat) {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  if (flags != STATFLAG_DEFAULT && flags != STATFLAG_NONAME) return STG_E_INVALIDFLAG;
  std::memset(stat, 0, sizeof(*stat));
  stat->type = node.type == NodeType::kStream ? STGTY_STREAM : STGTY_STORAGE;
  stat->cbSize.QuadPart = node.data.size();
  stat->mtime = node.modified;
  stat->ctime = node.created;
  stat->grfMode = mode;
  stat->clsid = node.clsid;
  stat->grfStateBits = node.stateBits;
  if (flags == STATFLAG_DEFAULT && !CopyName(node.name, &stat->pwcsName)) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

// Runs `work`, turning a failed allocation into STG_E_INSUFFICIENTMEMORY.
template <typename Work>
HRESULT Guarded(Work work) {
  return zr::platform::GuardedCall(STG_E_INSUFFICIENTMEMORY, work);
}

// The view borrows the caller's characters, so it is good for the length of the call; Create makes
// its own copy for the node. Null is tested first because building the view reads up to the
// terminator.
HRESULT CheckName(const OLECHAR* name, std::u16string_view* view) {
  if (name == nullptr) return STG_E_INVALIDPOINTER;
  *view = std::u16string_view(name);
  return zr::platform::cfb::IsValidName(*view) ? S_OK : STG_E_INVALIDNAME;
}

// A stream handle with its own position and access mode; the bytes themselves live in the node.
// The plain node pointer stays valid because the handle's document reference keeps attached and
// detached nodes alike.
class StorageStream final : public IStream {
 public:
  StorageStream(Document* document, Node* node, DWORD mode)
      : document_(document), node_(node), mode_(mode) {
    document_->AddRef();
  }

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG remaining = --references_;
    if (remaining == 0) delete this;
    return remaining;
  }

  // ISequentialStream:
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read != nullptr) *read = 0;
    if (node_->detached) return STG_E_REVERTED;
    if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
    const std::vector<uint8_t>& data = node_->data;
    // Seek may leave the position beyond the end. Such a read succeeds with zero bytes, and
    // returning here keeps the subtraction below from wrapping.
    if (position_ >= data.size()) return S_OK;
    const auto length = static_cast<ULONG>(std::min<ULONGLONG>(count, data.size() - position_));
    if (length != 0) std::memcpy(buffer, data.data() + position_, length);
    position_ += length;
    if (read != nullptr) *read = length;
    return S_OK;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written != nullptr) *written = 0;
    if (node_->detached) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    if (buffer == nullptr && count != 0) return STG_E_INVALIDPOINTER;
    if (count == 0) return S_OK;
    // The sum cannot wrap: Seek keeps the position within the positive signed 64-bit range and
    // count has 32 bits. At position 0x7FFFFFFF even one more byte is refused.
    if (position_ + count > kMaxFileBytes) return STG_E_MEDIUMFULL;
    return Guarded([&] {
      std::vector<uint8_t>& data = node_->data;
      const size_t end = static_cast<size_t>(position_ + count);
      // Writing past the end fills the gap with zeros: with 4 bytes of data, position 10 and count
      // 3, end is 13 and bytes 4 to 9 become 0. The resize is the step that can throw, and it runs
      // before the position or the dirty flag changes.
      if (end > data.size()) data.resize(end, 0);
      std::memcpy(data.data() + position_, buffer, count);
      position_ = end;
      document_->MarkDirty();
      if (written != nullptr) *written = count;
      return S_OK;
    });
  }

  // IStream:
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) override {
    if (node_->detached) return STG_E_REVERTED;
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(node_->data.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target = 0;
    // In a 100-byte stream, STREAM_SEEK_END with -20 gives 80, while -101 would give -1 and fails
    // with the position unchanged. A target past the end is accepted; the data grows only when
    // something is written there.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) {
      return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<ULONGLONG>(target);
    if (new_position != nullptr) new_position->QuadPart = position_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (node_->detached) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    if (size.QuadPart > kMaxFileBytes) return STG_E_MEDIUMFULL;
    return Guarded([&] {
      // New bytes are zero. The position stays where it is, even when shrinking leaves it beyond
      // the new end.
      node_->data.resize(static_cast<size_t>(size.QuadPart), 0);
      document_->MarkDirty();
      return S_OK;
    });
  }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return STG_E_INVALIDFUNCTION;
  }
  // Writes nothing to the lock bytes: the data is already in the shared node, and the root storage
  // takes it from there.
  HRESULT Commit(DWORD) override { return node_->detached ? STG_E_REVERTED : S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (node_->detached) return STG_E_REVERTED;
    return FillStat(*node_, mode_, flags, stat);
  }
  HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }

 private:
  // Private so that an object ends through Release alone. Dropping the document reference may free
  // the tree, so node_ must not be used after it.
  ~StorageStream() { document_->Release(); }

  Document* document_;
  Node* node_;
  DWORD mode_;
  ULONGLONG position_ = 0;
  std::atomic<ULONG> references_{1};
};

// A snapshot of a storage's elements, in the format's name order.
class ElementEnumerator final
    : public zr::platform::SnapshotEnumerator<ElementEnumerator, IEnumSTATSTG, IID_IEnumSTATSTG,
                                              const Node*> {
 public:
  using SnapshotEnumerator::SnapshotEnumerator;

  HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) override {
    if (fetched != nullptr) *fetched = 0;
    if (elements == nullptr) return STG_E_INVALIDPOINTER;
    ULONG done = 0;
    while (done < count && next_ < items_.size()) {
      const HRESULT result = FillStat(*items_[next_], 0, STATFLAG_DEFAULT, &elements[done]);
      if (FAILED(result)) {
        // A failed call reports no elements, so the names copied into the caller's array so far
        // are freed here rather than left for the caller, who would not know of them.
        for (ULONG i = 0; i < done; ++i) CoTaskMemFree(elements[i].pwcsName);
        return result;
      }
      ++done;
      ++next_;
    }
    if (fetched != nullptr) *fetched = done;
    // Asking for 5 with 3 left fills three entries, sets *fetched to 3 and returns S_FALSE; asking
    // for exactly 3 returns S_OK.
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Clone(IEnumSTATSTG**) override { return E_NOTIMPL; }

 private:
  // Lets the base's Release reach the private destructor when it deletes the object as its derived
  // type.
  friend SnapshotEnumerator;
  ~ElementEnumerator() = default;
};

// A handle on a storage node. The root and the storages below it share this class; root_ decides
// whether Commit and the last Release write the lock bytes.
class Storage final : public IStorage {
 public:
  Storage(Document* document, Node* node, DWORD mode, bool root)
      : document_(document), node_(node), mode_(mode), root_(root) {
    document_->AddRef();
  }

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStorage) {
      *object = static_cast<IStorage*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG remaining = --references_;
    if (remaining != 0) return remaining;
    // Direct mode: what was changed is written when the root goes.
    if (root_ && document_->Dirty() && document_->Writable()) document_->Flush();
    // Comes after the flush because the destructor gives up the document reference, which may be
    // the last one.
    delete this;
    return 0;
  }

  // IStorage:
  HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** stream) override {
    return Create(name, mode, NodeType::kStream, reinterpret_cast<void**>(stream));
  }
  HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** stream) override {
    return Open(name, mode, NodeType::kStream, reinterpret_cast<void**>(stream));
  }
  HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD,
                        IStorage** storage) override {
    return Create(name, mode, NodeType::kStorage, reinterpret_cast<void**>(storage));
  }
  HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude, DWORD,
                      IStorage** storage) override {
    // Neither a priority storage nor an exclusion list is supported. The result is cleared here
    // because this path returns before Open would do it.
    if (priority != nullptr || exclude != nullptr) {
      if (storage != nullptr) *storage = nullptr;
      return STG_E_INVALIDFUNCTION;
    }
    return Open(name, mode, NodeType::kStorage, reinterpret_cast<void**>(storage));
  }
  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_INVALIDFUNCTION; }
  HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Commit(DWORD) override {
    if (node_->detached) return STG_E_REVERTED;
    // Committing a nested storage succeeds without writing, as its changes are already in the
    // shared tree. The root writes even when nothing is dirty, which StgCreateDocfileOnILockBytes
    // needs to store its empty file.
    if (!root_ || !document_->Writable()) return S_OK;
    return Guarded([&] { return document_->Flush(); });
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override {
    if (elements == nullptr) return STG_E_INVALIDPOINTER;
    *elements = nullptr;
    if (node_->detached) return STG_E_REVERTED;
    return Guarded([&] {
      std::vector<const Node*> list;
      // Elements added later do not show up in this enumerator, since it walks its own list and
      // not the live children.
      for (const auto& child : node_->children) list.push_back(child.get());
      *elements = new ElementEnumerator(std::move(list));
      return S_OK;
    });
  }
  HRESULT DestroyElement(const OLECHAR* name) override {
    std::u16string_view view;
    const HRESULT result = CheckName(name, &view);
    if (FAILED(result)) return result;
    if (node_->detached) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    Node* child = zr::platform::cfb::FindChild(*node_, view);
    if (child == nullptr) return STG_E_FILENOTFOUND;
    return Guarded([&] {
      // Destroying a storage takes everything below it along; objects still open on any of those
      // nodes then answer STG_E_REVERTED where they check the flag.
      document_->Detach(node_, child);
      document_->MarkDirty();
      return S_OK;
    });
  }
  HRESULT RenameElement(const OLECHAR*, const OLECHAR*) override { return STG_E_INVALIDFUNCTION; }
  HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                          const FILETIME*) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT SetClass(REFCLSID clsid) override {
    if (node_->detached) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    node_->clsid = clsid;
    document_->MarkDirty();
    return S_OK;
  }
  HRESULT SetStateBits(DWORD bits, DWORD mask) override {
    if (node_->detached) return STG_E_REVERTED;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    // Only bits set in mask change. With old bits 0xC, bits 0x5 and mask 0x3, the kept part is 0xC
    // and the new part 0x1, giving 0xD.
    node_->stateBits = (node_->stateBits & ~mask) | (bits & mask);
    document_->MarkDirty();
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (node_->detached) return STG_E_REVERTED;
    const HRESULT result = FillStat(*node_, mode_, flags, stat);
    // FillStat reports the length of the node's data, which has meaning for streams; a storage
    // reports size zero.
    if (SUCCEEDED(result)) stat->cbSize.QuadPart = 0;
    return result;
  }

 private:
  ~Storage() { document_->Release(); }

  // Elements below a storage are opened exclusively, and written only
  // through a storage that may write.
  HRESULT CheckChildMode(DWORD mode) const {
    // STGM_READWRITE with STGM_SHARE_EXCLUSIVE is 0x12 and passes: share bits 0x10, access 2. A
    // plain 0x2 fails for lack of the share bits, and 0x13 fails on its access value.
    if ((mode & kShareMask) != STGM_SHARE_EXCLUSIVE || (mode & STGM_TRANSACTED) != 0 ||
        (mode & kAccessMask) > STGM_READWRITE) {
      return STG_E_INVALIDFLAG;
    }
    if (CanWrite(mode) && !CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  // Wraps `node` into a new stream or storage object.
  void* Wrap(Node* node, DWORD mode, NodeType type) {
    // The cast to the interface comes before the pointer turns into void*, because CreateStream,
    // OpenStorage and the like pass their typed result pointers as void** and the caller uses the
    // stored address as that interface. The new object's initial reference belongs to the caller.
    if (type == NodeType::kStream) {
      return static_cast<IStream*>(new StorageStream(document_, node, mode));
    }
    return static_cast<IStorage*>(new Storage(document_, node, mode, false));
  }

  // The checks before an element named `name` is created or opened with
  // `mode` into `*object` (cleared first): S_OK with the name in `*view`,
  // else the failure.
  HRESULT BeginElement(const OLECHAR* name, DWORD mode, void** object,
                       std::u16string_view* view) const {
    if (object == nullptr) return STG_E_INVALIDPOINTER;
    *object = nullptr;
    // The order decides which error wins: a bad name is reported before a destroyed storage, and
    // that before a bad mode. The result is already cleared, so these failures leave null behind.
    const HRESULT result = CheckName(name, view);
    if (FAILED(result)) return result;
    if (node_->detached) return STG_E_REVERTED;
    return CheckChildMode(mode);
  }

  HRESULT Create(const OLECHAR* name, DWORD mode, NodeType type, void** object) {
    std::u16string_view view;
    const HRESULT result = BeginElement(name, mode, object, &view);
    if (FAILED(result)) return result;
    // Adding an element changes this storage, so the storage itself must be writable even if the
    // new element is requested for reading alone.
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return Guarded([&] {
      Node* existing = zr::platform::cfb::FindChild(*node_, view);
      if (existing != nullptr) {
        // Without STGM_CREATE an existing name is an error. With it the old element is replaced
        // whatever its type, so a stream can take the place of a storage.
        if ((mode & STGM_CREATE) == 0) return STG_E_FILEALREADYEXISTS;
        document_->Detach(node_, existing);
      }
      auto node = std::make_unique<Node>();
      node->type = type;
      node->name = std::u16string(view);
      // Taken before the move empties node. It stays valid when the children vector reallocates,
      // because the vector holds pointers and the node itself does not move.
      Node* added = node.get();
      node_->children.push_back(std::move(node));
      document_->MarkDirty();
      *object = Wrap(added, mode, type);
      return S_OK;
    });
  }

  HRESULT Open(const OLECHAR* name, DWORD mode, NodeType type, void** object) {
    std::u16string_view view;
    const HRESULT result = BeginElement(name, mode, object, &view);
    if (FAILED(result)) return result;
    Node* child = zr::platform::cfb::FindChild(*node_, view);
    // An element of the other type counts as missing, so opening a storage as a stream gives
    // STG_E_FILENOTFOUND.
    if (child == nullptr || child->type != type) return STG_E_FILENOTFOUND;
    return Guarded([&] {
      *object = Wrap(child, mode, type);
      return S_OK;
    });
  }

  Document* document_;
  Node* node_;
  DWORD mode_;
  bool root_;
  std::atomic<ULONG> references_{1};
};

// The root storage over `root` on `lock_bytes`.
HRESULT MakeRoot(std::unique_ptr<Node> root, ILockBytes* lock_bytes, DWORD mode,
                 IStorage** storage) {
  // The document starts at one reference and the root storage raises it to two; the Release below
  // drops the maker's, leaving the storage as sole holder.
  auto* document = new Document(std::move(root), lock_bytes, mode);
  Storage* made = nullptr;
  try {
    made = new Storage(document, document->Root(), mode, true);
  } catch (...) {
    // Without a storage this is the last reference, so the tree goes and the lock bytes are
    // released. The exception travels on to the Guarded call around MakeRoot, which turns
    // std::bad_alloc into an error code.
    document->Release();
    throw;
  }
  document->Release();
  *storage = made;
  return S_OK;
}

// Looser than CheckChildMode: the share bits of a root are not examined, while transacted mode and
// access value 3 are refused in both.
HRESULT CheckRootMode(DWORD mode) {
  if ((mode & STGM_TRANSACTED) != 0 || (mode & kAccessMask) > STGM_READWRITE) {
    return STG_E_INVALIDFLAG;
  }
  return S_OK;
}

}  // namespace

ZR_PLATFORM_API HRESULT StgOpenStorageOnILockBytes(ILockBytes* lock_bytes, IStorage* priority,
                                                   DWORD mode, SNB exclude, DWORD reserved,
                                                   IStorage** storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (lock_bytes == nullptr) return STG_E_INVALIDPOINTER;
  if (priority != nullptr || exclude != nullptr || reserved != 0) return STG_E_INVALIDPARAMETER;
  HRESULT result = CheckRootMode(mode);
  if (FAILED(result)) return result;
  STATSTG stat;
  // Asking without the name means there is no string to free afterwards.
  result = lock_bytes->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(result)) return result;
  // Empty lock bytes hold no file at all, which is reported apart from a damaged one. The upper
  // limit is tested before the buffer is allocated, so a huge size costs no memory.
  if (stat.cbSize.QuadPart == 0) return STG_E_FILENOTFOUND;
  if (stat.cbSize.QuadPart > kMaxFileBytes) return STG_E_DOCFILECORRUPT;
  return Guarded([&] {
    std::vector<uint8_t> file(static_cast<size_t>(stat.cbSize.QuadPart));
    for (size_t done = 0; done < file.size();) {
      const auto count = static_cast<ULONG>(std::min<size_t>(kTransferChunk, file.size() - done));
      ULARGE_INTEGER offset;
      offset.QuadPart = done;
      ULONG read = 0;
      const HRESULT step = lock_bytes->ReadAt(offset, file.data() + done, count, &read);
      if (FAILED(step)) return step;
      // ReadAt may succeed with fewer bytes than asked, for instance if the lock bytes shrank
      // after Stat; parsing a partly filled buffer is avoided by failing here.
      if (read != count) return STG_E_READFAULT;
      done += count;
    }
    std::unique_ptr<Node> root;
    const HRESULT parsed = zr::platform::cfb::Read(file, &root);
    if (FAILED(parsed)) return parsed;
    return MakeRoot(std::move(root), lock_bytes, mode, storage);
  });
}

ZR_PLATFORM_API HRESULT StgCreateDocfileOnILockBytes(ILockBytes* lock_bytes, DWORD mode,
                                                     DWORD reserved, IStorage** storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (lock_bytes == nullptr) return STG_E_INVALIDPOINTER;
  if (reserved != 0) return STG_E_INVALIDPARAMETER;
  HRESULT result = CheckRootMode(mode);
  if (FAILED(result)) return result;
  // The new file is written before this function returns, so a read-only mode makes no sense for
  // it.
  if (!CanWrite(mode)) return STG_E_INVALIDFLAG;
  return Guarded([&] {
    auto root = std::make_unique<Node>();
    root->type = NodeType::kRoot;
    root->name = u"Root Entry";
    HRESULT made = MakeRoot(std::move(root), lock_bytes, mode, storage);
    if (FAILED(made)) return made;
    // Writes the empty compound file at once, so the lock bytes can be opened again even if the
    // caller changes nothing. Commit runs its own guarded call and so asks the allocation counter
    // a second time.
    made = (*storage)->Commit(STGC_DEFAULT);
    // Nothing has marked the new document dirty, so the Release here does not try the failed write
    // again.
    if (FAILED(made)) {
      (*storage)->Release();
      *storage = nullptr;
    }
    return made;
  });
}

// The data cache of CreateDataCache: content-aspect metafile pictures kept
// in memory, saved into and loaded from the presentation streams of a
// storage, and the content-aspect bitmap (CF_DIB) a loaded storage may hold
// beside them. A presentation stream holds: the clipboard format (u32 marker
// 0xFFFFFFFF, u32 format), the target device size (u32 4: none), the aspect,
// lindex, advise flags, a reserved u32, the extents in 0.01 mm, the byte
// count of the data, then the data (for CF_METAFILEPICT, the Windows
// metafile's records; for CF_DIB, the bitmap's header, colours and bits).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "com_classes.h"
#include "ole.h"
#include "ole/guarded_call.h"
#include "ole/snapshot_enumerator.h"

namespace {

// Keeps up to two pictures in memory, one metafile and one bitmap, and moves them between a
// storage, a data object and the caller's mediums. A metafile slot is opened with Cache and filled
// with SetData, while Load replaces the whole list from numbered streams and Save writes the list
// back in order. GetData builds a fresh block from the stored bytes on each call, so callers never
// share memory with the cache. All the interfaces work on one entry list and one dirty flag, and
// work that can run out of memory goes through Guarded, which turns that into an error code.
constexpr uint32_t kStandardFormatMarker = 0xFFFFFFFF;
// Accepted when parsing only; FormatPresentation writes the other marker.
constexpr uint32_t kStandardFormatMarkerAlternative = 0xFFFFFFFE;
// The size field counts its own four bytes, so 4 means that no device data follows and 20 means
// that 16 bytes do.
constexpr uint32_t kNoTargetDevice = 4;
// Fields after the clipboard format and the target device: aspect, lindex,
// advise flags, reserved, width, height, data size.
constexpr size_t kPresentationFields = 7;
// Presentation streams are "\2OlePres000" to "\2OlePres999".
constexpr int kMaxPresentations = 1000;

// The exclusive, read-write access elements of a storage are opened with.
constexpr DWORD kElementMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// One picture slot. It can exist without data: Cache adds it blank, and it stays so until SetData
// fills it. The format decides how the bytes are to be read.
struct CacheEntry {
  CLIPFORMAT format = CF_METAFILEPICT;
  DWORD connection = 0;
  // Only stored and written back with the entry; nothing here acts on it.
  DWORD advise = 0;
  bool hasData = false;
  LONG width = 0;  // 0.01 mm
  LONG height = 0;
  std::vector<uint8_t> bytes;  // the metafile's records or the bitmap
};

// Appends the low byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01,
// the order ParsePresentation reads.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The name of presentation stream `index`.
void PresentationName(int index, OLECHAR name[12]) {
  // Room for three digits and the terminator, which holds for indexes 0 to 999. Eight prefix
  // characters, three digits and the zero fill the twelve units of the name exactly; index 7 ends
  // in "007".
  char digits[4];
  std::snprintf(digits, sizeof(digits), "%03d", index);
  const char* text = "\2OlePres";
  int at = 0;
  for (; text[at] != 0; ++at) name[at] = static_cast<OLECHAR>(text[at]);
  for (int i = 0; i < 3; ++i) name[at++] = static_cast<OLECHAR>(digits[i]);
  name[at] = 0;
}

// The formats this cache keeps: content-aspect metafile pictures.
bool IsCachedFormat(const FORMATETC& format) {
  // tymed is a mask, so a caller may offer several mediums as long as the metafile picture is
  // among them; the other fields must match exactly.
  return format.cfFormat == CF_METAFILEPICT && format.ptd == nullptr &&
         format.dwAspect == DVASPECT_CONTENT && format.lindex == -1 &&
         (format.tymed & TYMED_MFPICT) != 0;
}

// The loaded bitmap it hands out: a content-aspect DIB in a movable block.
bool IsBitmapFormat(const FORMATETC& format) {
  return format.cfFormat == CF_DIB && format.ptd == nullptr &&
         format.dwAspect == DVASPECT_CONTENT && format.lindex == -1 &&
         (format.tymed & TYMED_HGLOBAL) != 0;
}

HRESULT ReadAll(IStream* stream, std::vector<uint8_t>* bytes) {
  STATSTG stat;
  // Without STATFLAG_NONAME the stream would return an allocated name that this function would
  // have to free.
  HRESULT result = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(result)) return result;
  // The limit keeps the size within ULONG for the Read call below and is checked before anything
  // is allocated.
  if (stat.cbSize.QuadPart > 0x7FFFFFFF) return STG_E_DOCFILECORRUPT;
  bytes->resize(static_cast<size_t>(stat.cbSize.QuadPart));
  ULONG read = 0;
  result = stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read);
  if (FAILED(result)) return result;
  // A short read counts as a failure, so the parser never sees a buffer with an unread tail.
  return read == bytes->size() ? S_OK : STG_E_READFAULT;
}

// Reads one presentation stream into `entry`; false when it does not hold a
// content-aspect metafile picture or bitmap whose every field lies within
// the bytes.
bool ParsePresentation(const std::vector<uint8_t>& bytes, CacheEntry* entry) {
  size_t at = 0;
  auto take = [&](uint32_t* value) {
    // at never passes the end of the bytes, so the subtraction cannot wrap; every later step that
    // moves it keeps this true.
    if (bytes.size() - at < 4) return false;
    *value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
             static_cast<uint32_t>(bytes[at + 2]) << 16 |
             static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    return true;
  };
  uint32_t marker = 0;
  uint32_t format = 0;
  if (!take(&marker) ||
      (marker != kStandardFormatMarker && marker != kStandardFormatMarkerAlternative) ||
      !take(&format) || (format != CF_METAFILEPICT && format != CF_DIB)) {
    return false;
  }
  uint32_t device = 0;
  // The lower bound comes first because device - 4 would wrap for smaller values. The rest is
  // compared with what remains instead of being added to at, which could overflow.
  if (!take(&device) || device < kNoTargetDevice || device - kNoTargetDevice > bytes.size() - at) {
    return false;
  }
  at += device - kNoTargetDevice;
  uint32_t fields[kPresentationFields] = {};
  for (uint32_t& field : fields) {
    if (!take(&field)) return false;
  }
  const uint32_t aspect = fields[0];
  const uint32_t size = fields[6];
  // The data size is checked against the remaining bytes before any copy. A 140-byte stream
  // without device data has its fields end at 40, so a size up to 100 passes and bytes after the
  // data are ignored.
  if (aspect != DVASPECT_CONTENT || static_cast<LONG>(fields[1]) != -1 ||
      size > bytes.size() - at) {
    return false;
  }
  // The entry is written only once every check has passed, so a refused stream leaves it as it
  // was. The connection is left for Load to assign.
  entry->format = static_cast<CLIPFORMAT>(format);
  entry->advise = fields[2];
  entry->width = static_cast<LONG>(fields[4]);
  entry->height = static_cast<LONG>(fields[5]);
  entry->bytes.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                      bytes.begin() + static_cast<ptrdiff_t>(at + size));
  // A stream with no data is still valid and gives a blank slot, which is how Save records one.
  entry->hasData = size != 0;
  return true;
}

// The mirror of ParsePresentation: the order and width of the fields must stay in step with it.
// The fixed part takes 40 bytes (ten u32 values), so 100 bytes of data give a stream of 140.
std::vector<uint8_t> FormatPresentation(const CacheEntry& entry) {
  std::vector<uint8_t> out;
  PutU32(out, kStandardFormatMarker);
  PutU32(out, entry.format);
  PutU32(out, kNoTargetDevice);
  PutU32(out, DVASPECT_CONTENT);
  PutU32(out, 0xFFFFFFFF);  // lindex -1
  PutU32(out, entry.advise);
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(entry.width));
  PutU32(out, static_cast<uint32_t>(entry.height));
  PutU32(out, static_cast<uint32_t>(entry.bytes.size()));
  out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}

// Releases an interface as its holder goes.
struct ReleaseInterface {
  void operator()(IUnknown* object) const { object->Release(); }
};

// Runs `work`, turning a failed allocation into E_OUTOFMEMORY.
template <typename Work>
HRESULT Guarded(Work work) {
  return zr::platform::GuardedCall(E_OUTOFMEMORY, work);
}

// Hands out a fixed list of format descriptions (none with a target device).
class FormatEnumerator final
    : public zr::platform::SnapshotEnumerator<FormatEnumerator, IEnumFORMATETC, IID_IEnumFORMATETC,
                                              FORMATETC> {
 public:
  using SnapshotEnumerator::SnapshotEnumerator;

  // Copies as many descriptions as are left and moves the position on. Asking for 3 with 1 left
  // copies 1 and returns S_FALSE. Plain assignment is enough because no description carries a
  // target device that would need its own allocation.
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    if (formats == nullptr) return E_POINTER;
    ULONG copied = 0;
    for (; copied < count && next_ < items_.size(); ++copied) formats[copied] = items_[next_++];
    if (fetched != nullptr) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }
  HRESULT Clone(IEnumFORMATETC** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    return Guarded([&] {
      auto* clone = new FormatEnumerator(items_);
      // The clone goes on from the current position, not from the start.
      clone->next_ = next_;
      *copy = clone;
      return S_OK;
    });
  }

 private:
  // The destructor is private, so the base needs this friendship to reach it.
  friend SnapshotEnumerator;
  ~FormatEnumerator() = default;
};

// One object behind three interfaces that each derive from IUnknown, with a single reference count
// for all of them. The destructor is private, so the object must live on the heap and end through
// Release.
class DataCache final : public IOleCache, public IPersistStorage, public IDataObject {
 public:
  explicit DataCache(const CLSID& clsid) : clsid_(clsid) {}

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Each interface is a separate base with its own address, so the casts matter. IUnknown is
    // always answered through IOleCache, since COM identifies an object by that pointer.
    if (iid == IID_IUnknown || iid == IID_IOleCache) {
      *object = static_cast<IOleCache*>(this);
    } else if (iid == IID_IPersist || iid == IID_IPersistStorage) {
      *object = static_cast<IPersistStorage*>(this);
    } else if (iid == IID_IDataObject) {
      *object = static_cast<IDataObject*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because no member may be read after the delete.
    const ULONG remaining = --references_;
    if (remaining == 0) delete this;
    return remaining;
  }

  // IOleCache:
  HRESULT Cache(FORMATETC* format, DWORD advise, DWORD* connection) override {
    if (connection != nullptr) *connection = 0;
    if (format == nullptr) return E_INVALIDARG;
    if (!IsCachedFormat(*format)) return DV_E_FORMATETC;
    // There is a single metafile slot. A second request gets the existing connection, even if the
    // slot is still blank, and its advise flags are not applied.
    if (const CacheEntry* cached = Find(CF_METAFILEPICT); cached != nullptr) {
      if (connection != nullptr) *connection = cached->connection;
      return CACHE_S_SAMECACHE;
    }
    return Guarded([&] {
      CacheEntry entry;
      entry.connection = 1;
      entry.advise = advise;
      // Adding the entry is the step that can throw, so the dirty flag and the caller's connection
      // change only after it.
      entries_.push_back(std::move(entry));
      dirty_ = true;
      if (connection != nullptr) *connection = 1;
      return S_OK;
    });
  }
  HRESULT Uncache(DWORD connection) override {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->connection != connection) continue;
      entries_.erase(it);
      dirty_ = true;
      return S_OK;
    }
    return OLE_E_NOCONNECTION;
  }
  HRESULT EnumCache(IEnumSTATDATA** entries) override {
    if (entries != nullptr) *entries = nullptr;
    return E_NOTIMPL;
  }
  HRESULT InitCache(IDataObject*) override { return E_NOTIMPL; }
  // Keeps a copy of the medium's metafile and extents; with `release` the
  // medium is released (also when it is refused).
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    // Store copies out of the medium's metafile, so the release has to come after it.
    const HRESULT result = Store(format, medium);
    if (release && medium != nullptr) ReleaseStgMedium(medium);
    return result;
  }

  // IPersist:
  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
  }

  // IPersistStorage:
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  // The storage is only checked, not kept, which is why HandsOffStorage has nothing to release.
  HRESULT InitNew(IStorage* storage) override { return storage == nullptr ? E_POINTER : S_OK; }
  HRESULT Load(IStorage* storage) override {
    if (storage == nullptr) return E_POINTER;
    return Guarded([&] {
      // Entries are gathered in a local list and moved in at the end, so a failure part way leaves
      // the current pictures and the dirty flag untouched.
      std::vector<CacheEntry> loaded;
      // The first presentation of each format counts.
      auto has = [&loaded](CLIPFORMAT format) {
        return std::any_of(loaded.begin(), loaded.end(),
                           [format](const CacheEntry& e) { return e.format == format; });
      };
      for (int index = 0; index < kMaxPresentations; ++index) {
        OLECHAR name[12];
        PresentationName(index, name);
        IStream* stream = nullptr;
        const HRESULT opened =
            storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        // The presentations end at the first number without a stream.
        if (opened == STG_E_FILENOTFOUND) break;
        // Any other failure to open ends the whole load, unlike a stream that opens but does not
        // parse, which is skipped below.
        if (FAILED(opened)) return opened;
        // The stream goes also when reading it runs out of memory.
        std::unique_ptr<IStream, ReleaseInterface> held(stream);
        std::vector<uint8_t> bytes;
        const HRESULT read = ReadAll(stream, &bytes);
        held.reset();
        if (FAILED(read)) return read;
        CacheEntry entry;
        if (!ParsePresentation(bytes, &entry) || has(entry.format)) continue;
        // Connections count the kept entries from 1, not the stream numbers: if stream 000 is
        // skipped, the picture in 001 gets connection 1. Zero stays free to mean no connection.
        entry.connection = static_cast<DWORD>(loaded.size() + 1);
        loaded.push_back(std::move(entry));
      }
      entries_ = std::move(loaded);
      dirty_ = false;
      return S_OK;
    });
  }
  HRESULT Save(IStorage* storage, BOOL) override {
    if (storage == nullptr) return E_POINTER;
    return Guarded([&] {
      // Streams are numbered by position, without gaps, because Load stops at the first missing
      // number. Blank entries are written too, so their slots survive a save and load.
      for (size_t index = 0; index < entries_.size(); ++index) {
        OLECHAR name[12];
        PresentationName(static_cast<int>(index), name);
        IStream* stream = nullptr;
        // STGM_CREATE replaces a stream of the same name left by an earlier save.
        HRESULT result = storage->CreateStream(name, kElementMode | STGM_CREATE, 0, 0, &stream);
        if (FAILED(result)) return result;
        const std::vector<uint8_t> bytes = FormatPresentation(entries_[index]);
        ULONG written = 0;
        result = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        stream->Release();
        if (FAILED(result)) return result;
        if (written != bytes.size()) return STG_E_WRITEFAULT;
      }
      // Reached only when every stream was written in full; a failure leaves the flag as it was.
      dirty_ = false;
      return S_OK;
    });
  }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  // IDataObject:
  // A new METAFILEPICT block (movable) with a new metafile, which the
  // receiver releases (ReleaseStgMedium).
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    // Cleared before any format check, so every later failure hands back an empty medium.
    std::memset(medium, 0, sizeof(*medium));
    // Bitmaps must be tried first, as the metafile check below would refuse them.
    if (IsBitmapFormat(*format)) return GetBitmap(medium);
    if (!IsCachedFormat(*format)) return DV_E_FORMATETC;
    const CacheEntry* found = Find(CF_METAFILEPICT);
    if (found == nullptr || !found->hasData) return OLE_E_BLANK;
    const CacheEntry& entry = *found;
    HMETAFILE metafile =
        SetMetaFileBitsEx(static_cast<UINT>(entry.bytes.size()), entry.bytes.data());
    if (metafile == nullptr) return E_OUTOFMEMORY;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = block != nullptr ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (picture == nullptr) {
      if (block != nullptr) GlobalFree(block);
      // Nothing owns the new metafile until its handle is in the block, so it has to be deleted
      // here.
      DeleteMetaFile(metafile);
      return E_OUTOFMEMORY;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = entry.width;
    picture->yExt = entry.height;
    picture->hMF = metafile;
    GlobalUnlock(block);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = block;
    // With no release object, ReleaseStgMedium frees both the block and the metafile, which makes
    // the receiver their owner.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (format == nullptr) return E_INVALIDARG;
    // Everything that is not the bitmap format is treated as a metafile request and then has to
    // pass the check below. A supported format without data gives S_FALSE: after Cache, a metafile
    // query returns S_FALSE until SetData succeeds.
    const CLIPFORMAT wanted = IsBitmapFormat(*format) ? CF_DIB : CF_METAFILEPICT;
    if (wanted == CF_METAFILEPICT && !IsCachedFormat(*format)) return DV_E_FORMATETC;
    const CacheEntry* entry = Find(wanted);
    return entry != nullptr && entry->hasData ? S_OK : S_FALSE;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  // The formats of the presentations that hold data, for DATADIR_GET.
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (formats == nullptr) return E_POINTER;
    *formats = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return Guarded([&] {
      std::vector<FORMATETC> list;
      for (const CacheEntry& entry : entries_) {
        // Blank slots are left out, so each listed format is one that the cache has data for.
        if (!entry.hasData) continue;
        list.push_back(FORMATETC{entry.format, nullptr, DVASPECT_CONTENT, -1,
                                 entry.format == CF_DIB ? TYMED_HGLOBAL : TYMED_MFPICT});
      }
      *formats = new FormatEnumerator(std::move(list));
      return S_OK;
    });
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ~DataCache() = default;

  // Null when there is no such entry. The pointer goes into the vector, so it must not be kept
  // across a change to the list.
  CacheEntry* Find(CLIPFORMAT format) {
    for (CacheEntry& entry : entries_)
      if (entry.format == format) return &entry;
    return nullptr;
  }

  // A new movable block holding a copy of the loaded bitmap.
  HRESULT GetBitmap(STGMEDIUM* medium) {
    const CacheEntry* entry = Find(CF_DIB);
    // hasData implies at least one byte, so the allocation below is never asked for zero bytes.
    if (entry == nullptr || !entry->hasData) return OLE_E_BLANK;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, entry->bytes.size());
    void* target = block != nullptr ? GlobalLock(block) : nullptr;
    if (target == nullptr) {
      if (block != nullptr) GlobalFree(block);
      return E_OUTOFMEMORY;
    }
    std::memcpy(target, entry->bytes.data(), entry->bytes.size());
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }

  // Fills the slot that Cache or Load made and never adds one; without it the result is
  // OLE_E_BLANK. The caller's medium is only read, and SetData decides about its release.
  HRESULT Store(FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    if (!IsCachedFormat(*format)) return DV_E_FORMATETC;
    if (medium->tymed != TYMED_MFPICT) return DV_E_TYMED;
    if (Find(CF_METAFILEPICT) == nullptr) return OLE_E_BLANK;
    // The size is checked before the block is read as a METAFILEPICT, so a smaller block is
    // refused.
    if (GlobalSize(medium->hMetaFilePict) < sizeof(METAFILEPICT)) return DV_E_STGMEDIUM;
    auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(medium->hMetaFilePict));
    if (picture == nullptr) return DV_E_STGMEDIUM;
    // The fields are copied out so that the block can be unlocked at once, before any of the later
    // returns.
    const HMETAFILE metafile = picture->hMF;
    const LONG width = picture->xExt;
    const LONG height = picture->yExt;
    GlobalUnlock(medium->hMetaFilePict);
    // A call without a buffer returns the byte count needed; zero means that the handle gave no
    // metafile.
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    if (size == 0) return DV_E_STGMEDIUM;
    return Guarded([&] {
      std::vector<uint8_t> bytes(size);
      if (GetMetaFileBitsEx(metafile, size, bytes.data()) != size) return DV_E_STGMEDIUM;
      // Safe to dereference, as the slot was found above and the list has not changed since. The
      // bytes are complete by now, so a failed copy leaves the previous picture in place.
      CacheEntry& entry = *Find(CF_METAFILEPICT);
      entry.bytes = std::move(bytes);
      entry.width = width;
      entry.height = height;
      entry.hasData = true;
      dirty_ = true;
      return S_OK;
    });
  }

  CLSID clsid_;
  std::vector<CacheEntry> entries_;  // at most one per format
  // Set by Cache, Uncache and a successful SetData; cleared when Load or Save completes.
  bool dirty_ = false;
  // Starts at 1 for the creator, who must give that reference up with Release.
  std::atomic<ULONG> references_{1};
};

}  // namespace

ZR_PLATFORM_API HRESULT CreateDataCache(IUnknown* outer, REFCLSID clsid, REFIID iid,
                                        LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // QueryInterface answers for this object alone and has no outer object to defer to, so
  // aggregation is refused.
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return Guarded([&] {
    auto* cache = new DataCache(clsid);
    const HRESULT result = cache->QueryInterface(iid, object);
    // Drops the creator's reference. After a successful query the count goes from 2 to 1 and the
    // caller holds the object; after a failed one it goes from 1 to 0 and the object is deleted.
    cache->Release();
    return result;
  });
}

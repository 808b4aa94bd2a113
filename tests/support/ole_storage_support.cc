/*
 * Moves compound files between byte vectors and a flat map from stream path to content, and makes
 * small metafiles, bitmaps and presentation streams. Writing and reading both work on lock bytes
 * over a global memory block, so no path on disk is needed. Writing splits a path at its slashes
 * and goes down one storage per part; reading walks the storages and joins the names again. The
 * two functions at the end leave the stream's layout to the data cache and work on a storage the
 * caller has opened.
 */
#include "support/ole_storage_support.h"

#include <cstdio>
#include <cstring>

#include "runtime/text/wide_string.h"

namespace {

// Compound files demand exclusive sharing for elements below the root, so the flag is needed even
// though nothing else has the file open.
constexpr DWORD kElementMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Each char becomes one unit without any decoding, which is right for ASCII names only.
WideString Wide(const std::string& name) { return WideString(name.begin(), name.end()); }

std::string Narrow(const WCHAR* name) {
  std::string out;
  for (; *name != 0; ++name) {
    if (*name < 0x80) {
      out.push_back(static_cast<char>(*name));
    } else {
      // Eight chars hold the backslash, the u, four digits and the final null, as a 16-bit unit
      // never needs more than four digits.
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(*name));
      out += escaped;
    }
  }
  return out;
}

// Writes `data` as the stream at `path` below `storage`, making storages on
// the way.
HRESULT WritePath(IStorage* storage, const std::string& path, const std::vector<uint8_t>& data) {
  // For "A/B/c" the name is A and the recursion gets "B/c"; a path without a slash is the stream
  // itself.
  const size_t slash = path.find('/');
  if (slash != std::string::npos) {
    const WideString name = Wide(path.substr(0, slash));
    IStorage* inner = nullptr;
    // Opening comes first so that "A/y" lands in the storage "A/x" made before it. CreateStorage
    // without STGM_CREATE fails on a name that exists, so it serves only as the second try.
    HRESULT result = storage->OpenStorage(name.c_str(), nullptr, kElementMode, nullptr, 0, &inner);
    if (FAILED(result)) result = storage->CreateStorage(name.c_str(), kElementMode, 0, 0, &inner);
    if (FAILED(result)) return result;
    result = WritePath(inner, path.substr(slash + 1), data);
    inner->Release();
    return result;
  }
  IStream* stream = nullptr;
  HRESULT result =
      storage->CreateStream(Wide(path).c_str(), kElementMode | STGM_CREATE, 0, 0, &stream);
  if (FAILED(result)) return result;
  ULONG written = 0;
  // Empty data leaves a stream of length 0, and the result is then that of CreateStream.
  if (!data.empty()) result = stream->Write(data.data(), static_cast<ULONG>(data.size()), &written);
  stream->Release();
  return result;
}

// Adds the streams below `storage` to `tree`, with `prefix` either empty or ending in "/". The
// first failure ends the walk at every level and leaves what was read so far in the map.
HRESULT ReadInto(IStorage* storage, const std::string& prefix, StorageTree* tree) {
  IEnumSTATSTG* elements = nullptr;
  HRESULT result = storage->EnumElements(0, nullptr, 0, &elements);
  if (FAILED(result)) return result;
  STATSTG stat;
  ULONG fetched = 0;
  while (SUCCEEDED(result) && elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    const std::string path = prefix + Narrow(stat.pwcsName);
    if (stat.type == STGTY_STORAGE) {
      IStorage* inner = nullptr;
      result = storage->OpenStorage(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                    nullptr, 0, &inner);
      if (SUCCEEDED(result)) {
        result = ReadInto(inner, path + "/", tree);
        inner->Release();
      }
    } else {
      IStream* stream = nullptr;
      result =
          storage->OpenStream(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
      if (SUCCEEDED(result)) {
        // Indexing makes the entry even for an empty stream, so it shows up in the map. A storage
        // without streams leaves no trace there.
        std::vector<uint8_t>& data = (*tree)[path];
        data.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        ULONG read = 0;
        if (!data.empty()) {
          result = stream->Read(data.data(), static_cast<ULONG>(data.size()), &read);
          // A short read can still report success, so the count is compared too.
          if (SUCCEEDED(result) && read != data.size()) result = E_FAIL;
        }
        stream->Release();
      }
    }
    // The enumerator allocates the name for its caller. It is freed here, after the last use in
    // the opening calls, whether or not they succeeded.
    CoTaskMemFree(stat.pwcsName);
  }
  elements->Release();
  return result;
}

}  // namespace

// Until a call sets it, `result` stays E_FAIL, which is what a failed allocation reports.
StorageOnMemory::StorageOnMemory(const std::vector<uint8_t>& file, DWORD mode) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, file.size());
  if (block == nullptr) return;
  void* data = GlobalLock(block);
  if (!file.empty()) std::memcpy(data, file.data(), file.size());
  GlobalUnlock(block);
  // TRUE makes the lock bytes own the block and free it with their last release. Only when they
  // could not be made is it still ours to free.
  result = CreateILockBytesOnHGlobal(block, TRUE, &lockBytes);
  if (FAILED(result)) {
    GlobalFree(block);
    return;
  }
  result = StgOpenStorageOnILockBytes(lockBytes, nullptr, mode, nullptr, 0, &root);
}

StorageOnMemory::~StorageOnMemory() {
  // The storage goes before the lock bytes it works on. Either can be null after a constructor
  // that stopped early.
  if (root != nullptr) root->Release();
  if (lockBytes != nullptr) lockBytes->Release();
}

// Needs `lockBytes` to be set, which a successful `result` guarantees. The handle is fetched on
// each call, since the block may be reallocated as the content grows, and it stays the property of
// the lock bytes.
std::vector<uint8_t> StorageOnMemory::Bytes() const {
  STATSTG stat;
  HGLOBAL block = nullptr;
  if (FAILED(lockBytes->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromILockBytes(lockBytes, &block))) {
    return {};
  }
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  // The length comes from Stat, as a global block can be larger than the content in it.
  std::vector<uint8_t> bytes(data, data + stat.cbSize.QuadPart);
  GlobalUnlock(block);
  return bytes;
}

std::vector<uint8_t> WriteStorage(const StorageTree& tree, const CLSID& clsid) {
  ILockBytes* lock_bytes = nullptr;
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock_bytes))) return {};
  std::vector<uint8_t> bytes;
  IStorage* root = nullptr;
  HRESULT result = StgCreateDocfileOnILockBytes(lock_bytes, kElementMode | STGM_CREATE, 0, &root);
  for (auto it = tree.begin(); SUCCEEDED(result) && it != tree.end(); ++it) {
    result = WritePath(root, it->first, it->second);
  }
  if (SUCCEEDED(result)) result = root->SetClass(clsid);
  if (SUCCEEDED(result)) result = root->Commit(STGC_DEFAULT);
  // The root is released before the block is copied, so nothing can write to the content any more.
  if (root != nullptr) root->Release();
  STATSTG stat;
  HGLOBAL block = nullptr;
  if (SUCCEEDED(result) && SUCCEEDED(lock_bytes->Stat(&stat, STATFLAG_NONAME)) &&
      SUCCEEDED(GetHGlobalFromILockBytes(lock_bytes, &block))) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    bytes.assign(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(block);
  }
  lock_bytes->Release();
  return bytes;
}

// When the file cannot be opened, `tree` and `clsid` keep their old values. A later failure can
// leave `tree` empty or partly filled.
HRESULT ReadStorage(const std::vector<uint8_t>& file, StorageTree* tree, CLSID* clsid) {
  StorageOnMemory storage(file, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (FAILED(storage.result)) return storage.result;
  tree->clear();
  if (clsid != nullptr) {
    STATSTG stat;
    const HRESULT result = storage.root->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(result)) return result;
    *clsid = stat.clsid;
  }
  return ReadInto(storage.root, "", tree);
}

std::vector<uint8_t> SmallMetafile() {
  HDC dc = CreateMetaFileW(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 40, 20, nullptr);
  HMETAFILE metafile = CloseMetaFile(dc);
  // With a null buffer the call returns the size needed; the second call copies the bytes, which
  // must happen before the handle is deleted.
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(metafile);
  return bytes;
}

std::vector<uint8_t> SmallDib() {
  // A row of 2 pixels takes 6 bytes and is padded to a multiple of four, so 8. Two rows make 16
  // bytes after the 40 of the header.
  std::vector<uint8_t> dib(40 + 2 * 8, 0);
  auto put32 = [&dib](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(0, 40);  // header size
  put32(4, 2);   // width
  put32(8, 2);   // height
  dib[12] = 1;   // planes
  dib[14] = 24;  // bits per pixel
  put32(20, 16);
  // Gives each of the 16 bytes a different value: the first is 280 - 256 = 24, the last 385 - 256
  // = 129.
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(i * 7);
  return dib;
}

// Ten little-endian 32-bit fields, 40 bytes in all, come before the data, and the last of them is
// its length. Data of 16 bytes thus makes a stream of 56.
std::vector<uint8_t> PresentationStream(uint32_t format, const std::vector<uint8_t>& data,
                                        LONG width, LONG height) {
  std::vector<uint8_t> out;
  auto put32 = [&out](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put32(0xFFFFFFFF);  // a standard clipboard format follows
  put32(format);
  put32(4);  // no target device
  put32(DVASPECT_CONTENT);
  put32(0xFFFFFFFF);  // lindex -1
  put32(ADVF_PRIMEFIRST);
  put32(0);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

HRESULT SaveMetafilePresentation(IStorage* storage, const std::vector<uint8_t>& metafile,
                                 LONG width, LONG height) {
  IOleCache* cache = nullptr;
  HRESULT result =
      CreateDataCache(nullptr, CLSID_NULL, IID_IOleCache, reinterpret_cast<void**>(&cache));
  if (FAILED(result)) return result;
  FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  DWORD connection = 0;
  // SetData below fills the entry this call sets up, so both use the same format.
  result = cache->Cache(&format, ADVF_PRIMEFIRST, &connection);
  if (SUCCEEDED(result)) {
    STGMEDIUM medium{};
    medium.tymed = TYMED_MFPICT;
    // The medium has two levels: a global block with a METAFILEPICT, which in turn holds the
    // metafile's handle.
    medium.hMetaFilePict =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = width;
    picture->yExt = height;
    picture->hMF = SetMetaFileBitsEx(static_cast<UINT>(metafile.size()), metafile.data());
    GlobalUnlock(medium.hMetaFilePict);
    result = cache->SetData(&format, &medium, TRUE);
  }
  IPersistStorage* persist = nullptr;
  if (SUCCEEDED(result)) {
    result = cache->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
  }
  if (SUCCEEDED(result)) result = persist->InitNew(storage);
  if (SUCCEEDED(result)) result = persist->Save(storage, FALSE);
  if (persist != nullptr) persist->Release();
  cache->Release();
  return result;
}

HRESULT LoadMetafilePresentation(IStorage* storage, std::vector<uint8_t>* metafile, LONG* width,
                                 LONG* height) {
  IPersistStorage* persist = nullptr;
  HRESULT result =
      CreateDataCache(nullptr, CLSID_NULL, IID_IPersistStorage, reinterpret_cast<void**>(&persist));
  if (FAILED(result)) return result;
  result = persist->Load(storage);
  IDataObject* data = nullptr;
  if (SUCCEEDED(result)) {
    result = persist->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data));
  }
  if (SUCCEEDED(result)) {
    FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    result = data->GetData(&format, &medium);
    if (SUCCEEDED(result)) {
      auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
      *width = picture->xExt;
      *height = picture->yExt;
      // The bytes are copied out while the block is locked, because ReleaseStgMedium below deletes
      // the metafile along with the block.
      metafile->resize(GetMetaFileBitsEx(picture->hMF, 0, nullptr));
      GetMetaFileBitsEx(picture->hMF, static_cast<UINT>(metafile->size()), metafile->data());
      GlobalUnlock(medium.hMetaFilePict);
      ReleaseStgMedium(&medium);
    }
    data->Release();
  }
  persist->Release();
  return result;
}

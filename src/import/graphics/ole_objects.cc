/*
 * Turns the preview picture of an embedded object into a carrier of the object's storage, then
 * writes that storage as a host record. BuildOleObjectData extracts the embedding, converts the
 * preview to a Windows metafile and rebuilds the storage in memory around it; without a metafile
 * it keeps the embedding's bytes. The result sits in the picture's data and size, which
 * WriteOleObjectData reads, so building has to come first. Small holder types release handles and
 * mapped arrays on early returns and exceptions until ownership is handed on.
 */
#include "import/graphics/ole_objects.h"

#include <cstring>
#include <new>
#include <span>

#include "hostimage/host_object_data.h"
#include "import/graphics/png_pictures.h"
#include "import/package/inflate_budget.h"
#include "ole.h"
#include "runtime/com/com_ptr.h"
#include "runtime/compound_file.h"
#include "runtime/memory/filter_heap.h"
#include "runtime/memory/little_endian.h"
#include "runtime/names/name_tables.h"
#include "user.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kEnhancedHeaderBytes = 108;
constexpr int kTwipsPerInch = 1440;

// The bytes of an extracted part, mapped while the holder lives.
class ExtractedBytes {
 public:
  ExtractedBytes() = default;
  ~ExtractedBytes() {
    // The mapping ends first, because SafeArrayDestroy refuses an array that is still locked.
    if (m_data != nullptr) SafeArrayUnaccessData(m_array);
    if (m_array != nullptr) SafeArrayDestroy(m_array);
  }
  ExtractedBytes(const ExtractedBytes&) = delete;
  ExtractedBytes& operator=(const ExtractedBytes&) = delete;

  // Extracts the part `name` of `package`, charged to `*inflated` when
  // given. False when it is missing, cannot be extracted or mapped; throws
  // std::bad_alloc when memory runs out.
  bool Extract(const ZipPackage& package, WideStringView name, uint64_t* inflated) {
    Part part;
    if (name.empty() || !package.GetPart(name, &part)) return false;
    // Charged before the extraction, so a part past the budget is refused before it is unpacked.
    if (inflated != nullptr) ChargeInflatedBytes(part, inflated);
    const ZipResult result = part.Extract(&m_array);
    // Running out of memory must stop the import; other failures return false, which lets the
    // caller fall back.
    if (result == ZipResult::OutOfMemory) throw std::bad_alloc();
    if (result != ZipResult::Ok || m_array == nullptr) return false;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(m_array, &data))) return false;
    m_data = static_cast<const uint8_t*>(data);
    m_size = m_array->rgsabound[0].cElements;
    return true;
  }

  std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

 private:
  SAFEARRAY* m_array = nullptr;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

// Deletes a metafile it holds unless it was handed on.
struct MetafileHolder {
  HMETAFILE metafile = nullptr;
  ~MetafileHolder() {
    if (metafile != nullptr) DeleteMetaFile(metafile);
  }
};

// Frees a movable block it holds.
struct BlockHolder {
  HGLOBAL block = nullptr;
  ~BlockHolder() {
    if (block != nullptr) GlobalFree(block);
  }
};

// Step 2: the preview picture of `picture` as a Windows metafile, or null.
HMETAFILE MakePreviewMetafile(const ZipPackage& package, PictureRecord& picture,
                              uint64_t* inflated) {
  const ContentTypeId type = picture.contentType;
  if (picture.size == 0 || picture.partName.empty() ||
      (type != kContentTypeImageXWmf && type != kContentTypeImageXEmf &&
       type != kContentTypeImagePng)) {
    return nullptr;
  }
  ExtractedBytes part;
  if (!part.Extract(package, picture.partName, inflated)) return nullptr;
  std::span<const uint8_t> bytes = part.bytes();
  if (type == kContentTypeImagePng) return ConvertPngToWmf(bytes.data(), bytes.size(), picture);
  if (type == kContentTypeImageXEmf) return ConvertEmfToWmf(bytes.data(), bytes.size(), picture);
  // SetMetaFileBitsEx expects the standard metafile header first, so a placeable header in front
  // of it is cut off. Bytes without the key go in whole.
  if (bytes.size() >= PictureRecord::kPlaceableHeaderSize &&
      GetU32(bytes.data()) == kPlaceableKey) {
    bytes = bytes.subspan(PictureRecord::kPlaceableHeaderSize);
  }
  if (bytes.size() > UINT32_MAX) return nullptr;
  return SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
}

// The picture's size in 0.01 mm.
LONG HundredthsOfMillimetre(int32_t twips) {
  // One twip is 2540 / 1440 = 254 / 144 hundredths of a millimetre, and the 72 rounds a positive
  // size to the nearest. 1440 twips give 365832 / 144 = 2540, one inch. The 64-bit product cannot
  // overflow.
  return static_cast<LONG>((int64_t{twips} * 254 + 72) / 144);
}

// BuildOleObjectData answers kFailed with 0, while kNoCopy makes it go on to store the embedding
// unchanged.
enum class Rebuild { kDone, kFailed, kNoCopy };

// Step 3: the embedding rebuilt with `metafile` as its cached presentation,
// into `picture`'s data. kFailed when a call fails, kNoCopy when the
// embedding could not be copied into movable memory; `metafile` passes to
// the cache once it is handed over (null then).
Rebuild RebuildStorage(std::span<const uint8_t> embedding, MetafileHolder& metafile,
                       PictureRecord& picture) {
  BlockHolder copy;
  // The lock bytes need a movable block, since the storage grows when the presentation is added.
  copy.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, embedding.size());
  if (copy.block == nullptr) return Rebuild::kNoCopy;
  void* copied = GlobalLock(copy.block);
  if (copied == nullptr) return Rebuild::kNoCopy;
  std::memcpy(copied, embedding.data(), embedding.size());
  GlobalUnlock(copy.block);

  ComPtr<ILockBytes> lock_bytes;
  // FALSE keeps the lock bytes from freeing the block on release. That is left to `copy`, which is
  // declared earlier and so destroyed after them.
  if (FAILED(CreateILockBytesOnHGlobal(copy.block, FALSE, lock_bytes.Receive())))
    return Rebuild::kFailed;
  ComPtr<IStorage> storage;
  if (FAILED(StgOpenStorageOnILockBytes(lock_bytes.get(), nullptr,
                                        STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                        storage.Receive()))) {
    return Rebuild::kFailed;
  }
  ComPtr<IOleCache> cache;
  if (FAILED(CreateDataCache(nullptr, CLSID_NULL, IID_IOleCache, cache.ReceiveVoid()))) {
    return Rebuild::kFailed;
  }
  FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  DWORD connection = 0;
  // Creates the cache entry that SetData fills below, so both calls use the same format.
  if (FAILED(cache->Cache(&format, ADVF_PRIMEFIRST, &connection))) return Rebuild::kFailed;

  BlockHolder picture_block;
  picture_block.block =
      GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
  if (picture_block.block == nullptr) return Rebuild::kFailed;
  auto* metafile_picture = static_cast<METAFILEPICT*>(GlobalLock(picture_block.block));
  if (metafile_picture == nullptr) return Rebuild::kFailed;
  metafile_picture->mm = MM_ANISOTROPIC;
  // With MM_ANISOTROPIC the extents are the suggested display size in 0.01 mm, hence the
  // conversion from twips.
  metafile_picture->xExt = HundredthsOfMillimetre(picture.width);
  metafile_picture->yExt = HundredthsOfMillimetre(picture.height);
  metafile_picture->hMF = metafile.metafile;
  GlobalUnlock(picture_block.block);
  STGMEDIUM medium{};
  medium.tymed = TYMED_MFPICT;
  medium.hMetaFilePict = picture_block.block;
  medium.pUnkForRelease = nullptr;
  // TRUE passes the medium to the cache on success. After a failure both holders still own their
  // handles and free them.
  if (FAILED(cache->SetData(&format, &medium, TRUE))) return Rebuild::kFailed;
  // The cache owns the medium now.
  picture_block.block = nullptr;
  // The block carries the metafile handle, so the caller's holder must let go as well or the
  // metafile would be deleted twice.
  metafile.metafile = nullptr;

  ComPtr<IPersistStorage> persist;
  // The cache is attached to the embedding's own storage and saved into it, and the commit flushes
  // the result to the lock bytes.
  if (FAILED(cache->QueryInterface(IID_IPersistStorage, persist.ReceiveVoid())) ||
      FAILED(persist->InitNew(storage.get())) || FAILED(persist->Save(storage.get(), FALSE)) ||
      FAILED(storage->Commit(STGC_DEFAULT))) {
    return Rebuild::kFailed;
  }
  // The cache may hold the storage open, so it is released first; the size is read after the
  // storage itself is closed.
  persist.Reset();
  cache.Reset();
  storage.Reset();

  STATSTG stat{};
  // STATFLAG_NONAME avoids a name string that would have to be freed. The upper limit keeps size +
  // kOleRecordOverhead within 32 bits.
  if (FAILED(lock_bytes->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
      stat.cbSize.QuadPart > UINT32_MAX - kOleRecordOverhead) {
    return Rebuild::kFailed;
  }
  HGLOBAL written = nullptr;
  // A global block can be larger than what was asked for, so GlobalSize only has to cover the
  // stream; the count copied comes from Stat.
  if (FAILED(GetHGlobalFromILockBytes(lock_bytes.get(), &written)) ||
      GlobalSize(written) < stat.cbSize.QuadPart) {
    return Rebuild::kFailed;
  }
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(written));
  if (bytes == nullptr) return Rebuild::kFailed;
  const auto size = static_cast<uint32_t>(stat.cbSize.QuadPart);
  SharedBuffer held;
  // Resize can throw while the block is locked, so the lock is undone before the exception goes
  // on. `picture` is assigned after the copy has succeeded.
  try {
    std::memcpy(held.Resize(size, kResizeExact), bytes, size);
  } catch (...) {
    GlobalUnlock(written);
    throw;
  }
  GlobalUnlock(written);
  picture.data = std::move(held);
  picture.size = size;
  return Rebuild::kDone;
}

}  // namespace

uint32_t BuildOleObjectData(const ZipPackage& package, WideStringView embedding_part,
                            PictureRecord& picture, uint64_t* inflated) {
  // Repeated measuring ends here: a held storage of 5120 bytes gives 5178 again, with no second
  // extraction or charge.
  if (picture.kind == PictureRecord::kRebuiltObject) return picture.size + kOleRecordOverhead;
  ExtractedBytes embedding;
  if (!embedding.Extract(package, embedding_part, inflated)) return 0;
  const std::span<const uint8_t> bytes = embedding.bytes();
  if (!IsCompoundFile(bytes.data(), bytes.size()) ||
      bytes.size() > UINT32_MAX - kOleRecordOverhead) {
    return 0;
  }
  MetafileHolder metafile;
  metafile.metafile = MakePreviewMetafile(package, picture, inflated);
  if (metafile.metafile != nullptr) {
    const Rebuild rebuilt = RebuildStorage(bytes, metafile, picture);
    if (rebuilt == Rebuild::kFailed) return 0;
    if (rebuilt == Rebuild::kDone) {
      picture.kind = PictureRecord::kRebuiltObject;
      return picture.size + kOleRecordOverhead;
    }
  }
  // Step 4: the embedding as it is.
  SharedBuffer unchanged;
  // Copied into a local buffer first, so a failed allocation leaves the picture's data, size and
  // kind as they were.
  std::memcpy(unchanged.Resize(static_cast<uint32_t>(bytes.size()), kResizeExact), bytes.data(),
              bytes.size());
  picture.data = std::move(unchanged);
  picture.size = static_cast<uint32_t>(bytes.size());
  picture.kind = PictureRecord::kRebuiltObject;
  return picture.size + kOleRecordOverhead;
}

HMETAFILE ConvertEmfToWmf(const uint8_t* bytes, size_t size, PictureRecord& picture) {
  // Cleared before the first check, so a failed conversion does not leave values from an earlier
  // one.
  picture.bounds = {};
  picture.unitsPerTenInches = {};
  if (bytes == nullptr || size > UINT32_MAX) return nullptr;
  HENHMETAFILE enhanced = SetEnhMetaFileBits(static_cast<UINT>(size), bytes);
  if (enhanced == nullptr) return nullptr;
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(enhanced, kEnhancedHeaderBytes, &header) == 0) {
    DeleteEnhMetaFile(enhanced);
    return nullptr;
  }
  auto clamp = [](int64_t value) {
    return static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                                : value < INT32_MIN ? INT32_MIN
                                                    : value);
  };
  // rclBounds includes its right and bottom edges, so 1 is added: 0 to 95 becomes 0 to 96, a width
  // of 96. The sum is made in 64 bits and clamped, as the header may hold INT32_MAX.
  picture.bounds = {header.rclBounds.left, header.rclBounds.top,
                    clamp(int64_t{header.rclBounds.right} + 1),
                    clamp(int64_t{header.rclBounds.bottom} + 1)};
  // 254 mm are ten inches: a device 1920 pixels wide over 508 mm gives 254 * 1920 / 508 = 960.
  // This is the value kept when the frame below is empty or too large.
  if (header.szlDevice.cx > 0 && header.szlMillimeters.cx > 0) {
    picture.unitsPerTenInches[0] = MulDiv(254, header.szlDevice.cx, header.szlMillimeters.cx);
  }
  if (header.szlDevice.cy > 0 && header.szlMillimeters.cy > 0) {
    picture.unitsPerTenInches[1] = MulDiv(254, header.szlDevice.cy, header.szlMillimeters.cy);
  }
  const int64_t frame_width = int64_t{header.rclFrame.right} - header.rclFrame.left;
  const int64_t frame_height = int64_t{header.rclFrame.bottom} - header.rclFrame.top;
  // The frame is in 0.01 mm, so 25400 is ten inches. Bounds 96 wide over a frame of 2540 give 960,
  // replacing the device value. Each axis is decided separately.
  if (frame_width > 0 && frame_width <= INT32_MAX) {
    picture.unitsPerTenInches[0] =
        MulDiv(25400, clamp(int64_t{picture.bounds[2]} - picture.bounds[0]),
               static_cast<int>(frame_width));
  }
  if (frame_height > 0 && frame_height <= INT32_MAX) {
    picture.unitsPerTenInches[1] =
        MulDiv(25400, clamp(int64_t{picture.bounds[3]} - picture.bounds[1]),
               static_cast<int>(frame_height));
  }

  HMETAFILE metafile = nullptr;
  HDC screen = GetDC(nullptr);
  uint8_t* buffer = nullptr;
  // The first call, without a buffer, returns the byte count. With no screen context the count
  // stays 0 and control runs through to the shared cleanup, giving null.
  const UINT needed =
      screen != nullptr ? GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, screen) : 0;
  if (needed != 0) buffer = static_cast<uint8_t*>(FilterHeapAlloc(needed, 0));
  if (buffer != nullptr &&
      GetWinMetaFileBits(enhanced, needed, buffer, MM_ANISOTROPIC, screen) == needed) {
    // SetMetaFileBitsEx makes its own copy, so the buffer can be freed right after.
    metafile = SetMetaFileBitsEx(needed, buffer);
  }
  FilterHeapFree(buffer);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  DeleteEnhMetaFile(enhanced);
  return metafile;
}

uint32_t WriteOleObjectData(uint8_t* out, const PictureRecord& picture, uint32_t object_number,
                            const ScreenResolution& resolution) {
  const std::span<const uint8_t> storage(picture.data.data, picture.size);
  // Twips times pixels per inch over 1440, rounded: 2880 twips at 96 pixels per inch give 192.
  const auto width = static_cast<uint32_t>(MulDiv(picture.width, resolution.x, kTwipsPerInch));
  const auto height = static_cast<uint32_t>(MulDiv(picture.height, resolution.y, kTwipsPerInch));
  const uint8_t* end = WriteHostOleRecord(out, storage, object_number, width, height);
  // PictureObjectWriter::Write compares this count with the measured size and throws when they
  // differ.
  return static_cast<uint32_t>(end - out);
}

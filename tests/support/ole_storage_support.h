// Helpers of the storage tests: compound files written from and read into a
// plain map of stream paths, storages on memory, and the metafile
// presentation saved and loaded through a data cache.
#ifndef ZR_TESTS_SUPPORT_OLE_STORAGE_SUPPORT_H_
#define ZR_TESTS_SUPPORT_OLE_STORAGE_SUPPORT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gdi.h"
#include "ole.h"

// Stream contents by path ("Storage/Stream"); names are ASCII.
using StorageTree = std::map<std::string, std::vector<uint8_t>>;

// A compound file holding `tree`, its root of class `clsid`; empty when a
// call fails.
std::vector<uint8_t> WriteStorage(const StorageTree& tree, const CLSID& clsid);
// Reads every stream of the compound file `file` into `tree` (names outside
// ASCII as \uXXXX) and the root's class into `clsid` when it is not null.
HRESULT ReadStorage(const std::vector<uint8_t>& file, StorageTree* tree, CLSID* clsid);

// A root storage opened on a copy of `file` in movable memory.
struct StorageOnMemory {
  ILockBytes* lockBytes = nullptr;
  IStorage* root = nullptr;
  HRESULT result = E_FAIL;

  StorageOnMemory(const std::vector<uint8_t>& file, DWORD mode);
  ~StorageOnMemory();
  StorageOnMemory(const StorageOnMemory&) = delete;
  StorageOnMemory& operator=(const StorageOnMemory&) = delete;

  // The lock bytes' content now.
  std::vector<uint8_t> Bytes() const;
};

// A recorded metafile of a few records.
std::vector<uint8_t> SmallMetafile();
// A 2 x 2 bitmap of 24 bits per pixel: its header and bits (CF_DIB).
std::vector<uint8_t> SmallDib();
// The bytes of a content-aspect presentation stream of `format` (CF_DIB or
// CF_METAFILEPICT) holding `data`, with extents in 0.01 mm.
std::vector<uint8_t> PresentationStream(uint32_t format, const std::vector<uint8_t>& data,
                                        LONG width, LONG height);

// Through a data cache: caches the content metafile `metafile` with the
// extents (0.01 mm) and saves it into `storage` (InitNew, then Save).
HRESULT SaveMetafilePresentation(IStorage* storage, const std::vector<uint8_t>& metafile,
                                 LONG width, LONG height);
// Through a data cache loaded from `storage`: the content metafile's bytes
// and extents (GetData of CF_METAFILEPICT).
HRESULT LoadMetafilePresentation(IStorage* storage, std::vector<uint8_t>* metafile, LONG* width,
                                 LONG* height);

#endif  // ZR_TESTS_SUPPORT_OLE_STORAGE_SUPPORT_H_

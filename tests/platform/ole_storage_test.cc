// Compound-file storages on lock bytes over movable memory, and the data
// cache that keeps a metafile presentation in a storage.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/ole_storage_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the value lowest byte first, the order a compound file uses, whatever the byte order of
// the host. The vector must already reach to at + 3, because indexing neither checks nor grows it.
void Put32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// These values stand where a sector number is expected. kEnd closes a FAT chain or says that there
// is none, kFree marks an unused FAT entry and also serves as "no link" in directory entries, and
// kFatSector marks the sector that holds the FAT itself.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSector = 0xFFFFFFFD;

// A hand-made version 3 compound file: sector 0 the FAT, sector 1 the
// directory (root, then stream "Big" of `big_size` bytes at sector 2 on, in
// regular sectors), then the stream's sectors. Tests damage it.
struct HandMadeFile {
  // The header takes the first 512 bytes, so sector n starts at 512 * (n + 1): the FAT in sector 0
  // at 512, the directory in sector 1 at 1024.
  Bytes bytes;
  static constexpr size_t kFat = 512;
  static constexpr size_t kDirectory = 1024;

  // The default 5000 bytes round up to 10 sectors, which makes a file of 13 * 512 = 6656 bytes.
  // The size has to stay at 4096 or more, or the stream would belong in the mini stream, which
  // this file lacks. It also has to fit 126 sectors, since the one FAT sector holds 128 entries
  // and two are taken.
  explicit HandMadeFile(uint32_t big_size = 5000) {
    const uint32_t sectors = (big_size + 511) / 512;
    bytes.assign(512 * (3 + sectors), 0);
    const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(bytes.data(), signature, 8);
    Put16(bytes, 0x18, 0x3E);
    Put16(bytes, 0x1A, 3);
    Put16(bytes, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 gives 512-byte sectors and 6 gives 64-byte mini
    // sectors.
    Put16(bytes, 0x1E, 9);
    Put16(bytes, 0x20, 6);
    Put32(bytes, 0x2C, 1);     // FAT sectors
    Put32(bytes, 0x30, 1);     // first directory sector
    Put32(bytes, 0x38, 4096);  // mini stream cutoff
    // There is neither a mini FAT nor a further list of FAT sectors, so both chains end before
    // they begin.
    Put32(bytes, 0x3C, kEnd);
    Put32(bytes, 0x44, kEnd);
    Put32(bytes, 0x4C, 0);  // the FAT is sector 0
    // The header has room for 109 FAT sector numbers. The slots after the first must read as free,
    // because a zero would name sector 0 again.
    for (int i = 1; i < 109; ++i) Put32(bytes, 0x4C + 4 * i, kFree);
    for (int i = 0; i < 128; ++i) Put32(bytes, kFat + 4 * i, kFree);
    Put32(bytes, kFat, kFatSector);
    Put32(bytes, kFat + 4, kEnd);
    // Entry 2 + i belongs to the stream's sector i and names the one after it. With 10 sectors,
    // entries 2 to 10 hold 3 to 11 and entry 11 holds kEnd.
    for (uint32_t i = 0; i < sectors; ++i) {
      Put32(bytes, kFat + 4 * (2 + i), i + 1 == sectors ? kEnd : 3 + i);
    }
    // The root reaches "Big" through its child link, entry 1. Its own start and size would
    // describe the mini stream, so they are kEnd and 0.
    Entry(0, "Root Entry", 5, kFree, kFree, 1, kEnd, 0);
    Entry(1, "Big", 2, kFree, kFree, kFree, 2, big_size);
    // A directory sector holds 512 / 128 = 4 entries. The two left over get type 0 and free links,
    // since zeroed links would point at entry 0.
    for (size_t i = 2; i < 4; ++i) Entry(i, "", 0, kFree, kFree, kFree, 0, 0);
    // Stream data begins in sector 2, at byte 1536. The pattern lets a reader check a position by
    // its value: byte 4999 is 34993 mod 256 = 177.
    for (uint32_t i = 0; i < big_size; ++i) bytes[512 * 3 + i] = static_cast<uint8_t>(i * 7);
  }

  size_t EntryAt(size_t index) const { return kDirectory + 128 * index; }

  // Fills one 128-byte directory entry in place. Names are widened byte by byte to 16-bit units
  // and may have at most 31 characters, so that the terminator still fits in the 64 bytes before
  // the length field. Units of a longer earlier name are not cleared.
  void Entry(size_t index, const char* name, uint8_t type, uint32_t left, uint32_t right,
             uint32_t child, uint32_t start, uint32_t size) {
    const size_t at = EntryAt(index);
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) Put16(bytes, at + 2 * i, static_cast<uint8_t>(name[i]));
    // The length counts bytes and includes the terminator: "Big" gives 2 * 3 + 2 = 8. An unused
    // entry has length 0, without a terminator.
    Put16(bytes, at + 64, static_cast<uint16_t>(length == 0 ? 0 : 2 * length + 2));
    bytes[at + 66] = type;
    bytes[at + 67] = 1;
    Put32(bytes, at + 68, left);
    Put32(bytes, at + 72, right);
    Put32(bytes, at + 76, child);
    Put32(bytes, at + 116, start);
    Put32(bytes, at + 120, size);
  }
};

// The sizes fall on both sides of the 4096-byte cutoff, so short streams go through the mini
// stream and long ones through regular sectors. A slash in a key separates a storage from its
// element.
TEST(CompoundStorage, WrittenStreamsAndStoragesReadBackAfterReopening) {
  StorageTree tree;
  tree["Small"] = Bytes(100, 0x11);
  tree["Empty"] = Bytes();
  Bytes large(10000);
  // 251 does not divide the sector size, so neighbouring sectors begin with different values (0,
  // 10, 20 and so on) and a swapped sector shows up in the comparison.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i % 251);
  tree["Large"] = large;
  tree["Inner/Deep"] = Bytes(5000, 0x22);
  tree["Inner/Tiny"] = Bytes(1, 0x33);
  // Enough elements to need a directory of several sectors.
  for (int i = 0; i < 20; ++i) tree["Many/S" + std::to_string(i)] = Bytes(64 * i, 0x44);
  const CLSID clsid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Bytes file = WriteStorage(tree, clsid);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.size() % 512, 0u);

  CLSID read_clsid{};
  StorageTree read;
  ASSERT_EQ(ReadStorage(file, &read, &read_clsid), S_OK);
  // Comparing whole maps also catches elements that are missing or were added, not just changed
  // bytes.
  EXPECT_EQ(read, tree);
  EXPECT_TRUE(read_clsid == clsid);
}

TEST(CompoundStorage, NamesAreFoundIgnoringCaseAndCheckedForForm) {
  const Bytes file = WriteStorage({{"Contents", Bytes(10, 1)}}, CLSID_NULL);
  StorageOnMemory storage(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  ASSERT_NE(storage.root, nullptr);
  IStream* stream = nullptr;
  ASSERT_EQ(storage.root->OpenStream(WTEXT("CONTENTS"), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                     0, &stream),
            S_OK);
  stream->Release();
  EXPECT_EQ(storage.root->OpenStream(WTEXT("Missing"), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                     &stream),
            STG_E_FILENOTFOUND);
  // The pointer still held the stream released above, so null here shows that the failed open
  // overwrote it.
  EXPECT_EQ(stream, nullptr);
  // Without STGM_CREATE an existing name is refused, and the match ignores case here too.
  EXPECT_EQ(storage.root->CreateStream(WTEXT("contents"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                       0, &stream),
            STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(storage.root->CreateStream(WTEXT("a/b"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                       &stream),
            STG_E_INVALIDNAME);
  // The name has 34 units. A directory entry has room for 31 and the terminator.
  EXPECT_EQ(storage.root->CreateStream(WTEXT("ThisNameIsLongerThanThirtyOneUnits"),
                                       STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
            STG_E_INVALIDNAME);
  // STGM_CREATE replaces the stream.
  ASSERT_EQ(
      storage.root->CreateStream(
          WTEXT("contents"), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
      S_OK);
  STATSTG stat;
  // STATFLAG_NONAME keeps Stat from allocating a name that the caller would have to free. The size
  // of 0 shows that the 10 old bytes are gone.
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  stream->Release();
}

// This is the baseline for the damage test below: the untouched file has to open, or a failure
// there would say nothing about the damage.
TEST(CompoundStorage, TheHandMadeFileOpensWithItsStream) {
  HandMadeFile file;
  StorageTree read;
  ASSERT_EQ(ReadStorage(file.bytes, &read, nullptr), S_OK);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(read["Big"].size(), 5000u);
  EXPECT_EQ(read["Big"][4999], static_cast<uint8_t>(4999 * 7));
}

TEST(CompoundStorage, DamagedFilesFailCleanly) {
  // Several cases change FAT entry 5, the stream's fourth sector, which normally holds 6. Writing
  // 3 makes the loop 3, 4, 5, 3; writing 900 leaves the 12 sectors of the file; writing kEnd stops
  // after 4 sectors, 2048 of the 5000 bytes. In a directory entry, offset 68 is the left link, 72
  // the right link and 116 the start sector.
  const struct {
    const char* what;
    void (*damage)(HandMadeFile&);
    HRESULT expected;
  } cases[] = {
      {"not a compound file", [](HandMadeFile& f) { f.bytes[0] = 0; }, STG_E_INVALIDHEADER},
      {"unknown sector size", [](HandMadeFile& f) { Put16(f.bytes, 0x1E, 10); },
       STG_E_INVALIDHEADER},
      {"loop in the FAT chain",
       [](HandMadeFile& f) { Put32(f.bytes, HandMadeFile::kFat + 4 * 5, 3); },
       STG_E_DOCFILECORRUPT},
      {"chain to a sector past the file",
       [](HandMadeFile& f) { Put32(f.bytes, HandMadeFile::kFat + 4 * 5, 900); },
       STG_E_DOCFILECORRUPT},
      {"chain shorter than the stream",
       [](HandMadeFile& f) { Put32(f.bytes, HandMadeFile::kFat + 4 * 5, kEnd); },
       STG_E_DOCFILECORRUPT},
      {"stream starting in the FAT sector",
       [](HandMadeFile& f) { Put32(f.bytes, f.EntryAt(1) + 116, 0); }, STG_E_DOCFILECORRUPT},
      {"directory entry linked to itself",
       [](HandMadeFile& f) { Put32(f.bytes, f.EntryAt(1) + 68, 1); }, STG_E_DOCFILECORRUPT},
      {"directory link past the directory",
       [](HandMadeFile& f) { Put32(f.bytes, f.EntryAt(1) + 72, 77); }, STG_E_DOCFILECORRUPT},
      {"directory link to an unused entry",
       [](HandMadeFile& f) { Put32(f.bytes, f.EntryAt(1) + 72, 2); }, STG_E_DOCFILECORRUPT},
      {"storage whose child is the root's child",
       [](HandMadeFile& f) {
         f.Entry(2, "Sub", 1, kFree, kFree, 1, 0, 0);
         // The right link of "Big" makes the new storage reachable. Its child is "Big" again, so a
         // walk that did not track visited entries would go round for ever.
         Put32(f.bytes, f.EntryAt(1) + 72, 2);
       },
       STG_E_DOCFILECORRUPT},
      {"name length that is odd", [](HandMadeFile& f) { Put16(f.bytes, f.EntryAt(1) + 64, 7); },
       STG_E_DOCFILECORRUPT},
      {"more FAT sectors than the file has", [](HandMadeFile& f) { Put32(f.bytes, 0x2C, 5000); },
       STG_E_DOCFILECORRUPT},
      {"FAT sector index past the file", [](HandMadeFile& f) { Put32(f.bytes, 0x4C, 4000); },
       STG_E_DOCFILECORRUPT},
      {"directory that is the FAT", [](HandMadeFile& f) { Put32(f.bytes, 0x30, 0); },
       STG_E_DOCFILECORRUPT},
      {"truncated to its header", [](HandMadeFile& f) { f.bytes.resize(512); },
       STG_E_DOCFILECORRUPT},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh file, so no damage carries over to the next.
    HandMadeFile file;
    c.damage(file);
    StorageTree read;
    const HRESULT result = ReadStorage(file.bytes, &read, nullptr);
    EXPECT_TRUE(FAILED(result)) << c.what;
#ifndef _WIN32
    // The codes the stand-in gives; the system's may differ.
    EXPECT_EQ(result, c.expected) << c.what;
#endif
  }
}

TEST(CompoundStorage, EmptyLockBytesAreRefused) {
  ILockBytes* lock_bytes = nullptr;
  // A null handle asks for a new block, and TRUE ties that block to the lock bytes, so the Release
  // at the end frees it too.
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock_bytes), S_OK);
  IStorage* storage = nullptr;
  EXPECT_TRUE(FAILED(StgOpenStorageOnILockBytes(
      lock_bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage)));
  EXPECT_EQ(storage, nullptr);
  lock_bytes->Release();
}

TEST(DataCache, SavesTheMetafilePresentationAndLoadsItBack) {
  const Bytes metafile = SmallMetafile();
  StorageTree tree{{"Contents", Bytes(600, 9)}};
  Bytes file = WriteStorage(tree, CLSID_NULL);
  {
    StorageOnMemory storage(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_NE(storage.root, nullptr);
    ASSERT_EQ(SaveMetafilePresentation(storage.root, metafile, 2540, 1270), S_OK);
    ASSERT_EQ(storage.root->Commit(STGC_DEFAULT), S_OK);
    // The bytes are copied out after Commit and before the scope closes the storage, so everything
    // below works from the saved file alone.
    file = storage.Bytes();
  }
  StorageTree read;
  ASSERT_EQ(ReadStorage(file, &read, nullptr), S_OK);
  EXPECT_EQ(read.at("Contents"), tree.at("Contents"));
  // The hex escape ends at the letter O, which is no hex digit, so the name starts with the single
  // character 2.
  ASSERT_EQ(read.count("\x02OlePres000"), 1u);
  // The presentation ends with the metafile's records.
  const Bytes& presentation = read.at("\x02OlePres000");
  // This has to be an ASSERT: the iterator arithmetic below would start before the buffer if the
  // stream were shorter than the metafile.
  ASSERT_GT(presentation.size(), metafile.size());
  EXPECT_EQ(Bytes(presentation.end() - static_cast<ptrdiff_t>(metafile.size()), presentation.end()),
            metafile);

  StorageOnMemory reopened(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  LONG width = 0;
  LONG height = 0;
  Bytes loaded;
  ASSERT_EQ(LoadMetafilePresentation(reopened.root, &loaded, &width, &height), S_OK);
  EXPECT_EQ(loaded, metafile);
  EXPECT_EQ(width, 2540);
  EXPECT_EQ(height, 1270);
}

// The cache is loaded from a storage that holds only a bitmap presentation, then questioned
// through its IDataObject interface.
TEST(DataCache, HandsOutALoadedBitmapAndListsIt) {
  const Bytes dib = SmallDib();
  const Bytes file =
      WriteStorage({{"\x02OlePres000", PresentationStream(CF_DIB, dib, 53, 53)}}, CLSID_NULL);
  StorageOnMemory storage(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  ASSERT_NE(storage.root, nullptr);
  IPersistStorage* persist = nullptr;
  ASSERT_EQ(
      CreateDataCache(nullptr, CLSID_NULL, IID_IPersistStorage, reinterpret_cast<void**>(&persist)),
      S_OK);
  ASSERT_EQ(persist->Load(storage.root), S_OK);
  IDataObject* data = nullptr;
  ASSERT_EQ(persist->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);

  FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  STGMEDIUM medium{};
  // The cache does not convert: a metafile is refused although a bitmap is there.
  EXPECT_EQ(data->GetData(&picture, &medium), OLE_E_BLANK);

  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC listed[4] = {};
  ULONG fetched = 0;
  // Four formats are asked for and one exists, so Next answers S_FALSE while still delivering that
  // one.
  EXPECT_EQ(formats->Next(4, listed, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(listed[0].cfFormat, CF_DIB);
  EXPECT_EQ(listed[0].tymed, TYMED_HGLOBAL);
  formats->Release();

  FORMATETC bitmap = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  ASSERT_EQ(data->GetData(&bitmap, &medium), S_OK);
  ASSERT_EQ(medium.tymed, TYMED_HGLOBAL);
  ASSERT_EQ(GlobalSize(medium.hGlobal), dib.size());
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
  EXPECT_EQ(Bytes(bytes, bytes + dib.size()), dib);
  GlobalUnlock(medium.hGlobal);
  // The caller owns the medium that GetData filled in. It is released only after the bytes have
  // been compared and the block unlocked.
  ReleaseStgMedium(&medium);
  data->Release();
  persist->Release();
}

TEST(DataCache, AStorageWithoutPresentationGivesNoPicture) {
  const Bytes file = WriteStorage({{"Contents", Bytes(600, 9)}}, CLSID_NULL);
  StorageOnMemory storage(file, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  Bytes loaded;
  LONG width = 0;
  LONG height = 0;
  // The storage itself is valid and has another stream, so the answer is the cache's "blank" and
  // not a storage error.
  EXPECT_EQ(LoadMetafilePresentation(storage.root, &loaded, &width, &height), OLE_E_BLANK);
}

}  // namespace

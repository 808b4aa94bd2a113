// CFImport as a whole and the ZR_Import entry: host versions, input
// sources, the FilterParams block, the write-back and the result codes of
// every road out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/memory/global_block.h"
#include "runtime/memory/pointer_field.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "testing_user_gdi.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

// A movable block the test owns.
struct OwnedBlock {
  explicit OwnedBlock(const Bytes& bytes) : handle(BytesToGlobal(bytes)) {}
  // The test frees the block itself, since an import only borrows it. Declared before the probe,
  // the block outlives it.
  ~OwnedBlock() { GlobalFree(handle); }
  HGLOBAL handle;
};

Bytes MinimalPackage() { return PackageBuilder::MinimalDocument().Build(); }

// Substitutes a region map for the process's mappings for one test.
class RegionMap {
 public:
  RegionMap() = default;
  // Removes the substitute, so that later tests do not see regions whose memory is gone.
  ~RegionMap() { ZrTestSetRegionMap(nullptr, 0); }
  void Add(const void* base, size_t size, DWORD protect) {
    MEMORY_BASIC_INFORMATION region{};
    region.BaseAddress = const_cast<void*>(base);
    region.AllocationBase = region.BaseAddress;
    region.RegionSize = size;
    region.State = MEM_COMMIT;
    region.Protect = protect;
    region.AllocationProtect = protect;
    region.Type = MEM_PRIVATE;
    m_regions.push_back(region);
    // Regions are kept in ascending order of base address, whatever order the test adds them in.
    std::sort(m_regions.begin(), m_regions.end(),
              [](const auto& a, const auto& b) { return a.BaseAddress < b.BaseAddress; });
    // The array is handed over again after each addition, because push_back may have moved it and
    // the count has grown.
    ZrTestSetRegionMap(m_regions.data(), m_regions.size());
  }

 private:
  std::vector<MEMORY_BASIC_INFORMATION> m_regions;
};

// Widens char by char without decoding, which is right for ASCII text only.
WideString Wide(const std::string& text) { return WideString(text.begin(), text.end()); }

// ---- Host versions -----------------------------------------------------------

struct VersionCase {
  uint16_t version;
  int32_t code;
  // This and the mask are compared only when code is 0, so the failing cases leave them 0.
  int32_t importedAs;
  uint32_t mask;
};

// GoogleTest finds this by its name and prints the version in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.version; }

class HostVersionTest : public testing::TestWithParam<VersionCase> {};

// Versions above 1510 are treated as 1510, and those below 1400 are refused with code 10. The
// cases sit on both sides of each step, where the mask changes: 1499 gives 31, 1500 gives 127,
// 1509 still 127 and 1510 gives 255.
TEST_P(HostVersionTest, VersionIsClampedAndGivesItsFeatureMask) {
  OwnedBlock input(MinimalPackage());
  ImportProbe probe(input.handle, GetParam().version);
  EXPECT_EQ(CodeOf([&] { probe.OpenDocument(); }), GetParam().code);
  // After a refusal the builder state has no defined expectation here, so it is left unchecked.
  if (GetParam().code == 0) {
    EXPECT_EQ(probe.builderState().hostVersion, GetParam().importedAs);
    EXPECT_EQ(probe.builderState().featureMask, GetParam().mask);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, HostVersionTest,
    testing::Values(VersionCase{1600, 0, 1510, 255}, VersionCase{1510, 0, 1510, 255},
                    VersionCase{1509, 0, 1509, 127}, VersionCase{1500, 0, 1500, 127},
                    VersionCase{1499, 0, 1499, 31}, VersionCase{1400, 0, 1400, 31},
                    VersionCase{1399, 10, 0, 0}, VersionCase{0, 10, 0, 0}));

// ---- Input sources -----------------------------------------------------------

// An archive of one entry, "[Content_Types].xml" naming the main part, with
// the compound-file signature in front of it (the offsets moved to match).
Bytes SignatureFronted(size_t padding_to) {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry(
      "[Content_Types].xml",
      BytesOf(ContentTypesXml({}, {{"/word/document.xml", package_text::kDocumentMainType}}))));
  ZipLayout layout;
  Bytes zip = BuildZip(recipe, &layout);
  const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  Bytes front = signature;
  while (front.size() + zip.size() < padding_to) front.push_back(0);
  // A directory entry holds the offset of its local header at byte 42, counted from the start of
  // the file. Putting bytes in front moves the header, so their number is added. The layout's
  // positions refer to the bare archive, so this has to happen before the two parts are joined.
  PutLe32(zip, layout.directoryEntries[0] + 42,
          GetLe32(zip, layout.directoryEntries[0] + 42) + static_cast<uint32_t>(front.size()));
  // The end record holds the start of the central directory at byte 16, which moves by the same
  // amount.
  PutLe32(zip, layout.endRecord + 16,
          GetLe32(zip, layout.endRecord + 16) + static_cast<uint32_t>(front.size()));
  front.insert(front.end(), zip.begin(), zip.end());
  return front;
}

// The compound-file signature is what decides above 512 bytes: even a readable archive behind it
// is then refused with 1. At 512 bytes or fewer the signature is not held against the block, and
// the ZIP reader finds the archive through its end record.
TEST(InputSourceTest, BlockSources) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t code;
  };
  Bytes compound(600, 0);
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(compound.data(), signature, sizeof signature);
  const Bytes small = SignatureFronted(0);
  // The small case means something only while the archive and its 8 signature bytes stay within
  // the limit. If the fixture grows past it, the test stops here.
  ASSERT_LE(small.size(), 512u);
  const std::vector<Case> cases = {
      {"package", MinimalPackage(), 0},
      {"empty block", {}, 1},
      {"compound file above 512 bytes", compound, 1},
      {"signature at 512 bytes or fewer goes to the ZIP reader", small, 0},
      {"signature-fronted package above 512 bytes", SignatureFronted(700), 1},
      {"not a ZIP", RandomBytes(1000, 7), 1},
  };
  for (const Case& c : cases) {
    OwnedBlock input(c.bytes);
    {
      // The inner scope destroys the probe first, so the check after it sees the block as the
      // import leaves it.
      ImportProbe probe(input.handle);
      EXPECT_EQ(CodeOf([&] { probe.OpenDocument(); }), c.code) << c.name;
    }
    // The caller's block stays the caller's, unlocked again.
    EXPECT_EQ(GlobalFlags(input.handle), 0u) << c.name;
  }
}

// With neither block, file nor address the code is 4, as for a file that cannot be read, and not
// the 1 that unusable contents give.
TEST(InputSourceTest, NoInputAtAllGivesReadFailed) {
  ImportProbe probe;
  EXPECT_EQ(CodeOf([&] { probe.OpenDocument(); }), 4);
}

TEST(InputSourceTest, FileIsReadFromItsCurrentPositionToItsEnd) {
  TempDir folder;
  const std::filesystem::path path = folder.path() / "input.docx";
  // The package starts at byte 100 behind random bytes, so only a reader that respects the file
  // position finds it.
  Bytes contents = RandomBytes(100, 3);
  const Bytes package = MinimalPackage();
  contents.insert(contents.end(), package.begin(), package.end());
  WriteFileBytes(path, contents);
  const WideString name = Wide(path.string());

  struct Case {
    const char* name;
    DWORD access;
    LONG position;
    int32_t code;
  };
  const LONG size = static_cast<LONG>(contents.size());
  // Reading from the end or past it yields no bytes, which counts as bad contents and gives 1. A
  // handle opened for writing only makes the read itself fail, which gives 4.
  for (const Case& c :
       {Case{"mid-file", GENERIC_READ, 100, 0},
        Case{"from the start of random bytes", GENERIC_READ, 0, 1},
        Case{"at its end", GENERIC_READ, size, 1}, Case{"past its end", GENERIC_READ, size + 10, 1},
        Case{"not readable", GENERIC_WRITE, 100, 4}}) {
    HANDLE file = CreateFileW(name.c_str(), c.access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The position belongs to the handle and is set before the probe gets it, since the import
    // starts reading wherever the handle stands.
    SetFilePointer(file, c.position, nullptr, FILE_BEGIN);
    {
      ImportProbe probe(nullptr, 1510, nullptr, file);
      EXPECT_EQ(CodeOf([&] { probe.OpenDocument(); }), c.code) << c.name;
      if (c.code == 0) {
        EXPECT_EQ(probe.packageState().mainPartName, WTEXT("/word/document.xml"));
        // A successful import leaves the handle open and its position at the end of the file.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), static_cast<DWORD>(size));
      }
    }
    // The file stays the test's to close, after the probe is gone.
    CloseHandle(file);
  }
}

TEST(InputSourceTest, MemoryAddressIsReadToTheEndOfItsRegion) {
  const Bytes package = MinimalPackage();
  RegionMap map;
  // An address comes without a length, so the import takes the end of the region as the end of the
  // input. The region is therefore made exactly as long as the package.
  map.Add(package.data(), package.size(), PAGE_READONLY);
  ImportProbe probe(nullptr, 1510, nullptr, INVALID_HANDLE_VALUE, package.data());
  EXPECT_EQ(CodeOf([&] { probe.OpenDocument(); }), 0);

  // This buffer is in no region of the map, so the import finds no length for it and gives 1.
  const Bytes elsewhere(64, 0);
  ImportProbe unmapped(nullptr, 1510, nullptr, INVALID_HANDLE_VALUE, elsewhere.data());
  EXPECT_EQ(CodeOf([&] { unmapped.OpenDocument(); }), 1);
}

// ---- FilterParams ------------------------------------------------------------

// A FilterParams block with room for location strings behind it, in
// whole pages (the checks of caller memory look at whole pages).
struct ParamsBuffer {
  // The alignment makes the 8192 bytes exactly two whole pages, so a region laid over them covers
  // no neighbouring memory.
  struct alignas(4096) Pages {
    std::array<uint8_t, 8192> bytes{};
  };
  ParamsBuffer() : pages(std::make_unique<Pages>()), bytes(pages->bytes) {}
  uint8_t* params() { return bytes.data(); }
  // Writes the text and a NUL at a byte offset and returns its address for a pointer field. The
  // caller picks even offsets behind the parameters that do not overlap: "C:\first" at 1024 takes
  // 18 bytes and ends well before 1200. The range is the caller's to keep.
  WCHAR* StringAt(size_t offset, WideStringView text) {
    auto* place = reinterpret_cast<WCHAR*>(bytes.data() + offset);
    std::memcpy(place, text.data(), text.size() * 2);
    place[text.size()] = 0;
    return place;
  }
  std::vector<uint8_t> Copy() const { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }
  // Must stay declared before the reference below, which is bound to the array inside it.
  std::unique_ptr<Pages> pages;
  std::array<uint8_t, 8192>& bytes;
};

TEST(FilterParamsTest, UsableBlockGivesVersionWindowLocationsAndFlags) {
  ParamsBuffer buffer;
  uint8_t* params = buffer.params();
  // The block says 1500 while the probe is given 1510. The block's version has to win, which the
  // mask 127 confirms.
  PutU16(params + filter_params::kHostVersion, 1500);
  PutPointerField(params, filter_params::kFirstLocation, buffer.StringAt(1024, WTEXT("C:\\first")));
  PutPointerField(params, filter_params::kDocumentLocation,
                  buffer.StringAt(1200, WTEXT("C:\\doc.docx")));
  // A null location is allowed and reads as an empty string.
  PutPointerField(params, filter_params::kThirdLocation, nullptr);
  PutU32(params + filter_params::kFlags, FilterFlagTitle | FilterFlagFieldList);
  // The window has to exist, because a handle that names no window is dropped.
  HWND window = ZrCreateWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  PutPointerField(params, filter_params::kHostWindow, window);
  RegionMap map;
  // The strings lie in the same buffer as the parameters, so one region makes both usable.
  map.Add(buffer.bytes.data(), buffer.bytes.size(), PAGE_READWRITE);

  OwnedBlock input(MinimalPackage());
  ImportProbe probe(input.handle, 1510, params);
  ASSERT_EQ(CodeOf([&] { probe.OpenDocument(); }), 0);
  EXPECT_EQ(probe.m_params, params);
  EXPECT_EQ(probe.builderState().hostVersion, 1500);
  EXPECT_EQ(probe.builderState().featureMask, 127u);
  EXPECT_EQ(probe.m_hostWindow, window);
  EXPECT_EQ(probe.m_firstLocation, WTEXT("C:\\first"));
  EXPECT_EQ(probe.m_documentLocation, WTEXT("C:\\doc.docx"));
  EXPECT_EQ(probe.m_thirdLocation, WTEXT(""));
  EXPECT_EQ(probe.m_hostFlags, static_cast<uint32_t>(FilterFlagTitle | FilterFlagFieldList));
  DestroyWindow(window);
}

// A bad field costs only itself: the import goes on with the rest of the block, and the window
// becomes null and the location empty.
TEST(FilterParamsTest, WindowThatIsNoWindowAndUnreadableLocationAreDropped) {
  ParamsBuffer buffer;
  uint8_t* params = buffer.params();
  PutU16(params + filter_params::kHostVersion, 1510);
  PutPointerField(params, filter_params::kHostWindow, reinterpret_cast<void*>(0x1234));
  // The array is real memory, but it lies in no region of the substitute map, so the import must
  // take it for unreadable.
  static const WCHAR kOutside[] = WTEXT("outside every region");
  PutPointerField(params, filter_params::kFirstLocation, kOutside);
  RegionMap map;
  map.Add(buffer.bytes.data(), buffer.bytes.size(), PAGE_READWRITE);

  OwnedBlock input(MinimalPackage());
  // Version 0 alone would be refused with 10, so success shows that the version came from the
  // block.
  ImportProbe probe(input.handle, 0, params);
  ASSERT_EQ(CodeOf([&] { probe.OpenDocument(); }), 0);
  EXPECT_EQ(probe.m_hostWindow, nullptr);
  EXPECT_EQ(probe.m_firstLocation, WTEXT(""));
}

// The block has to be readable and writable, since results are written back into it. Failing that,
// the import runs as if no block had been given: the version is the probe's 1510, not the block's
// 1400. The protection exists only in the map, so the test itself can still read the buffer.
TEST(FilterParamsTest, BlockNotReadableAndWritableIsIgnoredEntirely) {
  for (const DWORD protect : {DWORD{PAGE_READONLY}, DWORD{PAGE_NOACCESS}}) {
    ParamsBuffer buffer;
    uint8_t* params = buffer.params();
    PutU16(params + filter_params::kHostVersion, 1400);
    PutU32(params + filter_params::kFlags, FilterFlagTitle);
    PutPointerField(params, filter_params::kFirstLocation, buffer.StringAt(1024, WTEXT("x")));
    RegionMap map;
    map.Add(buffer.bytes.data(), buffer.bytes.size(), protect);

    OwnedBlock input(MinimalPackage());
    ImportProbe probe(input.handle, 1510, params);
    ASSERT_EQ(CodeOf([&] { probe.OpenDocument(); }), 0) << protect;
    EXPECT_EQ(probe.m_params, nullptr);
    EXPECT_EQ(probe.builderState().hostVersion, 1510);
    EXPECT_EQ(probe.m_hostFlags, 0u);
    EXPECT_EQ(probe.m_firstLocation, WTEXT(""));

    // Nothing is written back into it.
    const std::vector<uint8_t> before = buffer.Copy();
    // Without a result the write-back would stop with code 9, and the check below would prove
    // little.
    probe.builderState().result.Allocate(16, GMEM_MOVEABLE);
    probe.WriteBackToCaller();
    EXPECT_EQ(buffer.Copy(), before);
    // The write-back has moved the handle into the slot, so the test has to free it.
    GlobalFree(reinterpret_cast<HGLOBAL>(GetPointerField(probe.result_slot(), 0)));
  }
}

// ---- Write-back --------------------------------------------------------------

class WriteBackTest : public testing::Test {
 protected:
  // Opens a package with a usable FilterParams block whose title block
  // holds "old", and fills the document record.
  void Open(uint32_t flags, WideStringView title) {
    m_params = m_buffer.params();
    // The pattern shows which bytes the write-back touches. It is laid down before the fields are
    // set, so it cannot overwrite them.
    std::memset(m_params + 20, 0x5A, 40);
    PutU32(m_params + filter_params::kFlags, flags);
    PutU16(m_params + filter_params::kHostVersion, 1510);
    m_oldTitle = WideStringToGlobal(WTEXT("old"), 3);
    PutPointerField(m_params, filter_params::kTitleBlock, m_oldTitle);
    m_map.Add(m_buffer.bytes.data(), m_buffer.bytes.size(), PAGE_READWRITE);
    m_probe = std::make_unique<ImportProbe>(m_input.handle, 1510, m_params);
    ASSERT_EQ(CodeOf([&] { m_probe->OpenDocument(); }), 0);
    m_probe->builderState().documentRecord.pageWidth = 12240;
    m_probe->builderState().documentRecord.pageHeight = 15840;
    m_probe->builderState().documentRecord.marginLeft = 1440;
    m_probe->builderState().documentRecord.marginTop = 1441;
    // A negative margin shows that the sign survives the 16-bit field. The other margins all
    // differ, so swapped fields would be noticed.
    m_probe->builderState().documentRecord.marginRight = -1;
    m_probe->builderState().documentRecord.marginBottom = 1443;
    m_probe->builderState().documentRecord.background = 0x00C0FFEE;
    m_probe->builderState().documentRecord.SetTitle(title);
  }

  void TearDown() override {
    // The probe goes first, while the block it works on still exists. The write-back may already
    // have freed the old title, so the handle is checked before it is freed here.
    m_probe.reset();
    if (GlobalFlags(m_oldTitle) != GMEM_INVALID_HANDLE) GlobalFree(m_oldTitle);
  }

  // Members are destroyed in reverse order, so the input block and the buffer outlive the region
  // map and the probe declared after them.
  OwnedBlock m_input{MinimalPackage()};
  ParamsBuffer m_buffer;
  uint8_t* m_params = nullptr;
  HGLOBAL m_oldTitle = nullptr;
  RegionMap m_map;
  std::unique_ptr<ImportProbe> m_probe;
};

TEST_F(WriteBackTest, PageValuesTitleAndResultHandleAreHandedOver) {
  Open(FilterFlagTitle, WTEXT("Imported"));
  m_probe->builderState().result.Allocate(16, GMEM_MOVEABLE);
  // The handle is noted now because the write-back takes it out of the builder.
  HGLOBAL result = m_probe->builderState().result.handle();
  m_probe->WriteBackToCaller();

  // The page size takes two 32-bit fields at 20 and 24, and the margins follow as 16-bit fields
  // from 28 in the order left, top, right, bottom.
  EXPECT_EQ(GetI32(m_params + 20), 12240);
  EXPECT_EQ(GetI32(m_params + 24), 15840);
  EXPECT_EQ(GetI16(m_params + 28), 1440);
  EXPECT_EQ(GetI16(m_params + 30), 1441);
  EXPECT_EQ(GetI16(m_params + 32), -1);
  EXPECT_EQ(GetI16(m_params + 34), 1443);
  EXPECT_EQ(GetI32(m_params + 44), 0x00C0FFEE);
  EXPECT_EQ(GetI32(m_params + 48), 0);
  EXPECT_EQ(GetU32(m_params + 52), 0x5A5A5A5Au);  // reserved bytes behind stay

  // The host's old title block is freed by the write-back and replaced by a new one, which then
  // belongs to the caller.
  EXPECT_EQ(GlobalFlags(m_oldTitle), GMEM_INVALID_HANDLE);  // freed
  auto* title = static_cast<HGLOBAL>(GetPointerField(m_params, filter_params::kTitleBlock));
  ASSERT_NE(title, nullptr);
  // "Imported" has 8 characters, and with its NUL that makes 9 times 2 bytes.
  ASSERT_EQ(GlobalSize(title), 18u);
  const auto* text = static_cast<const WCHAR*>(GlobalLock(title));
  EXPECT_EQ(WideString(text), WTEXT("Imported"));
  GlobalUnlock(title);
  GlobalFree(title);

  EXPECT_EQ(GetPointerField(m_probe->result_slot(), 0), result);
  // Destroying the probe must not free the result, because ownership passed to the slot.
  m_probe.reset();
  EXPECT_EQ(GlobalSize(result), 16u);  // the caller's now
  GlobalFree(result);
}

// With the title flag set the old block is freed even if there is no new title, and the field
// becomes null so that the host is not left with a dead handle.
TEST_F(WriteBackTest, EmptyTitleFreesTheHostBlockAndLeavesNull) {
  Open(FilterFlagTitle, WTEXT(""));
  m_probe->builderState().result.Allocate(16, GMEM_MOVEABLE);
  m_probe->WriteBackToCaller();
  EXPECT_EQ(GlobalFlags(m_oldTitle), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GetPointerField(m_params, filter_params::kTitleBlock), nullptr);
  GlobalFree(static_cast<HGLOBAL>(GetPointerField(m_probe->result_slot(), 0)));
}

// Without the flag the field keeps its handle and the block its 8 bytes, "old" and its NUL. The
// result is still handed over.
TEST_F(WriteBackTest, WithoutTheTitleFlagTheTitleBlockIsLeftAlone) {
  Open(0, WTEXT("Imported"));
  m_probe->builderState().result.Allocate(16, GMEM_MOVEABLE);
  m_probe->WriteBackToCaller();
  EXPECT_EQ(GetPointerField(m_params, filter_params::kTitleBlock), m_oldTitle);
  EXPECT_EQ(GlobalSize(m_oldTitle), 8u);
  GlobalFree(static_cast<HGLOBAL>(GetPointerField(m_probe->result_slot(), 0)));
}

// The result is checked before the first write. Without one the code is 9, and the parameters, the
// slot and the host's title block stay as they were.
TEST_F(WriteBackTest, NothingIsWrittenWithoutAResult) {
  Open(FilterFlagTitle, WTEXT("Imported"));
  const std::vector<uint8_t> before = m_buffer.Copy();
  std::array<uint8_t, 8> slot_before;
  std::memcpy(slot_before.data(), m_probe->result_slot(), 8);
  EXPECT_EQ(CodeOf([&] { m_probe->WriteBackToCaller(); }), 9);
  EXPECT_EQ(m_buffer.Copy(), before);
  EXPECT_EQ(std::memcmp(slot_before.data(), m_probe->result_slot(), 8), 0);
  EXPECT_EQ(GlobalSize(m_oldTitle), 8u);
}

// ---- Part readers ------------------------------------------------------------

TEST(PartPhaseTest, PartReaderStartedWhileAPartIsReadGivesInternal) {
  // The document is opened first, so the readers would have a valid package to work on and the
  // phase is what stops them.
  OwnedBlock input(MinimalPackage());
  ImportProbe probe(input.handle);
  ASSERT_EQ(CodeOf([&] { probe.OpenDocument(); }), 0);
  const std::vector<std::pair<const char*, std::function<void()>>> readers = {
      {"content types", [&] { probe.ReadContentTypes(); }},
      {"package relationships", [&] { probe.ReadPackageRelationships(); }},
      {"part relationships", [&] { probe.ReadPartRelationships(WTEXT("/word/document.xml")); }},
      {"document properties", [&] { probe.ReadDocumentProperties(); }},
      {"settings", [&] { probe.ReadSettings(); }},
  };
  for (const auto& [name, read] : readers) {
    // The phase is set anew for each reader, so one reader's failure cannot affect the next. It
    // claims that a styles part is being read, and a second reader must not start inside it.
    probe.xmlState().partPhase = PartPhase::Styles;
    EXPECT_EQ(CodeOf(read), 9) << name;
  }
}

// ---- The SAX bases -----------------------------------------------------------

TEST(SaxBasesTest, QueryInterfaceAnswersItsOwnInterfacesOnly) {
  ImportProbe probe;
  // Each interface is a base of its own with its own address in the object. A query must answer
  // with the base it was asked on, and the two do not lead to each other.
  ISAXContentHandler* content = &probe;
  ISAXErrorHandler* errors = &probe;
  // The start value is not null, so an answer that fails to write the pointer would be noticed.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(content->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, content);
  EXPECT_EQ(content->QueryInterface(IID_ISAXContentHandler, &out), S_OK);
  EXPECT_EQ(out, content);
  EXPECT_EQ(content->QueryInterface(IID_ISAXErrorHandler, &out), E_NOINTERFACE);
  // A refused query must also clear the pointer, which still holds the last good answer at this
  // point.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(errors->QueryInterface(IID_ISAXErrorHandler, &out), S_OK);
  EXPECT_EQ(out, errors);
  EXPECT_EQ(errors->QueryInterface(IID_ISAXXMLReader, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// ---- ZR_Import ---------------------------------------------------------------

int CursorDisplayCount() {
  // ShowCursor returns the count after its change, so the count can be read only by changing it.
  // From 0 the first call gives 1, the second takes it back to 0, and 1 - 1 = 0 is returned.
  const int count = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return count - 1;
}

TEST(ZrImportTest, FailureLeavesSlotAndParametersAndRestoresCursorAndCom) {
  ParamsBuffer buffer;
  uint8_t* params = buffer.params();
  // The package itself is good, so the version alone causes the failure with code 10.
  PutU16(params + filter_params::kHostVersion, 1399);
  PutU32(params + filter_params::kFlags, FilterFlagTitle);
  // The slot lies in the same buffer as the parameters, so the one comparison after the call
  // covers both.
  uint8_t* slot = buffer.bytes.data() + 2048;
  std::memset(slot, 0x77, 8);
  RegionMap map;
  map.Add(buffer.bytes.data(), buffer.bytes.size(), PAGE_READWRITE);
  const std::vector<uint8_t> before = buffer.Copy();

  OwnedBlock input(MinimalPackage());
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(arrow);
  // The cursor shape, its display count and the COM count are noted after the setup and compared
  // after the call, so whatever the import changes it has to undo on failure too.
  const int display = CursorDisplayCount();
  const ULONG com = ZrTestComInitializeCount();
  EXPECT_EQ(ZR_Import(input.handle, INVALID_HANDLE_VALUE, nullptr, slot, params, 0x1234), 10);
  EXPECT_EQ(buffer.Copy(), before);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(CursorDisplayCount(), display);
  EXPECT_EQ(ZrTestComInitializeCount(), com);
  SetCursor(nullptr);
}

TEST(ZrImportTest, ResultCodesOfTheEntry) {
  OwnedBlock package(MinimalPackage());
  OwnedBlock broken(RandomBytes(300, 1));
  std::array<uint8_t, 8> slot{};
  PutU16(slot.data(), 1510);
  // Without a slot there is nowhere to put the result, and a good package does not help: the code
  // is 9.
  EXPECT_EQ(ZR_Import(package.handle, INVALID_HANDLE_VALUE, nullptr, nullptr, nullptr, 0), 9);
  EXPECT_EQ(ZR_Import(broken.handle, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0), 1);
  EXPECT_EQ(ZR_Import(nullptr, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0), 4);
  // The first allocation after this call fails, which has to come out as code 3. The packages were
  // allocated earlier and are not affected. Zero switches the failure off again.
  ZrTestFailNthAllocation(1);
  EXPECT_EQ(ZR_Import(package.handle, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0), 3);
  ZrTestFailNthAllocation(0);
}

TEST(ZrImportTest, EveryAllocationFailureGivesOutOfMemoryAndLeaksNothing) {
  // The settings part makes the import read one more part, so the allocations made for it are
  // tried as well.
  const Bytes bytes =
      PackageBuilder::MinimalDocument()
          .AddOverride("/word/settings.xml", package_text::kSettingsType)
          .Set("word/settings.xml",
               "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
               "main\"><w:defaultTabStop w:val=\"708\"/></w:settings>")
          .Build();
  OwnedBlock package(bytes);
  std::array<uint8_t, 8> slot{};
  PutU16(slot.data(), 1510);
  // Both counts are taken after the test's own package exists, so they are what each failed import
  // has to return to.
  const SIZE_T blocks = ZrTestLiveGlobalBlocks();
  const ULONG com = ZrTestComInitializeCount();
  int failures = 0;
  // Each round lets one allocation fail, the first, then the second and so on, so the failure
  // moves through the import step by step. The upper bound only keeps the loop finite.
  for (long n = 1; n < 2000; ++n) {
    ZrTestFailNthAllocation(n);
    const int16_t code =
        ZR_Import(package.handle, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0);
    // If the failure is still pending, the import finished with fewer than n allocations, so there
    // is nothing left to try and the loop ends.
    const bool reached = !ZrTestAllocationFailurePending();
    // Switched off before the checks, so that the test's own allocations cannot fail.
    ZrTestFailNthAllocation(0);
    if (!reached) break;
    ++failures;
    EXPECT_EQ(code, 3) << "allocation " << n;
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks) << "allocation " << n;
    EXPECT_EQ(ZrTestComInitializeCount(), com) << "allocation " << n;
  }
  // Guards against a loop that ends at once and so would pass without having tested anything.
  EXPECT_GT(failures, 10);
}

}  // namespace

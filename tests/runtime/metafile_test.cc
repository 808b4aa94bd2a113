/*
 * Checks the two makers of metafile bytes: MakePlaceholderMetafile, compared byte for byte, and
 * DibToMetafile, which asks a data object for a CF_DIB and wraps it in a metafile. MakeDib builds
 * a bitmap, FakeDataObject offers and renders it, and WalkMetafile parses the result independently
 * before its records are compared with the input. The DibToMetafileTest fixture counts live
 * blocks, metafiles, device contexts and enumerators around a test, so the paths that give no
 * metafile are checked for leaks as well.
 */
#include "runtime/metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "gdi.h"
#include "testing.h"
#include "testing_user_gdi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the value together from single bytes, so neither the alignment of `at` nor the byte order
// of the host matters.
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

// Owns the buffer a test fills.
struct Holder {
  SharedBuffer buffer{};
  ~Holder() { buffer.Release(); }
};

// ---- An independent reader of Windows metafiles -----------------------------

struct MetaRecord {
  size_t offset = 0;  // of the record's size field
  // Counted in 16-bit words and including the 3 words of size and function.
  uint32_t words = 0;
  uint16_t function = 0;
  // Points into the walked buffer, so it is valid only until that buffer is resized or released.
  const uint8_t* parameters = nullptr;
};

// Checks the 18-byte header against the records, which must tile the file
// exactly and end with the 3-word end record, and collects the records.
::testing::AssertionResult WalkMetafile(const uint8_t* bytes, size_t size,
                                        std::vector<MetaRecord>* records) {
  // Sizes in a metafile are counted in words, so an odd byte count cannot be right.
  if (size < 18 || size % 2 != 0) return ::testing::AssertionFailure() << "size " << size;
  // Type 1 is a metafile in memory, and the header size of 9 words is the 18 bytes where the
  // records start.
  if (Get16(bytes) != 1 || Get16(bytes + 2) != 9 || Get16(bytes + 4) != 0x0300) {
    return ::testing::AssertionFailure() << "type, header size or version";
  }
  // The 2ull makes the product 64 bits wide; in 32 bits, 0x80000000 words would wrap to 0 bytes.
  if (Get32(bytes + 6) * 2ull != size) {
    return ::testing::AssertionFailure() << "file size " << Get32(bytes + 6) << " words";
  }
  if (Get16(bytes + 10) != 0 || Get16(bytes + 16) != 0) {
    return ::testing::AssertionFailure() << "objects or parameters";
  }
  uint32_t largest = 0;
  size_t at = 18;
  records->clear();
  for (;;) {
    // Size and function take 6 bytes, which must be there before they are read.
    if (at + 6 > size) return ::testing::AssertionFailure() << "record head past the end";
    MetaRecord record;
    record.offset = at;
    record.words = Get32(bytes + at);
    record.function = Get16(bytes + at + 4);
    record.parameters = bytes + at + 6;
    // Fewer than 3 words would not cover the record's own head, and 0 would keep the walk in place
    // forever. With this check each round moves forward and `at` never passes size, so the loop
    // ends.
    if (record.words < 3 || at + record.words * 2ull > size) {
      return ::testing::AssertionFailure() << "record of " << record.words << " words at " << at;
    }
    records->push_back(record);
    largest = std::max(largest, record.words);
    at += record.words * 2ull;
    if (record.function == 0) break;
  }
  // Function 0 stops the walk wherever it appears, so an end record that is too long or is
  // followed by more bytes is caught here.
  if (records->back().words != 3 || at != size) {
    return ::testing::AssertionFailure() << "end record or trailing bytes";
  }
  if (Get32(bytes + 12) != largest) {
    return ::testing::AssertionFailure()
           << "largest record " << Get32(bytes + 12) << ", walked " << largest;
  }
  return ::testing::AssertionSuccess();
}

// ---- Bitmaps and a data object that offers them ------------------------------

struct DibShape {
  int32_t width;
  // Negative for a top-down bitmap; the number of rows is the absolute value.
  int32_t height;
  uint16_t bitCount;
  uint32_t compression = BI_RGB;
  // 0 means a full table for up to 8 bits per pixel and no table above that.
  uint32_t colorsUsed = 0;
};

size_t ColorTableBytes(const DibShape& shape) {
  // An 8-bit bitmap with colorsUsed 0 has 256 entries, or 1024 bytes; with colorsUsed 2 it has 8
  // bytes. With BI_BITFIELDS, three 4-byte masks add 12 bytes.
  size_t entries = shape.colorsUsed;
  if (entries == 0 && shape.bitCount <= 8) entries = size_t{1} << shape.bitCount;
  return entries * 4 + (shape.compression == BI_BITFIELDS ? 12 : 0);
}

size_t PixelBytes(const DibShape& shape) {
  // Rows are padded to 4 bytes. Width 3 at 24 bits gives 72 bits, (72 + 31) / 32 = 3, so 12 bytes;
  // width 5 at 1 bit gives 4 bytes.
  const size_t stride = (static_cast<size_t>(shape.width) * shape.bitCount + 31) / 32 * 4;
  return stride * static_cast<size_t>(shape.height < 0 ? -shape.height : shape.height);
}

// A packed DIB: 40-byte header, colour table and pixels with a byte pattern.
Bytes MakeDib(const DibShape& shape) {
  Bytes dib(40 + ColorTableBytes(shape) + PixelBytes(shape));
  Put32(&dib[0], 40);
  Put32(&dib[4], static_cast<uint32_t>(shape.width));
  Put32(&dib[8], static_cast<uint32_t>(shape.height));
  Put16(&dib[12], 1);
  Put16(&dib[14], shape.bitCount);
  Put32(&dib[16], shape.compression);
  // Header fields that are not set here stay 0, because the vector starts out zeroed.
  Put32(&dib[32], shape.colorsUsed);
  // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a copy that is
  // shifted by a few bytes fails the comparison.
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(i * 7 + 1);
  return dib;
}

FORMATETC Format(CLIPFORMAT format, DWORD tymed) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// Starts with one reference, which belongs to the receiver, and deletes itself when the last one
// is released. It counts itself in *live, so the data object that holds the counter must outlive
// it, and an enumerator that is not released shows up in TearDown.
class FakeEnumerator final : public IEnumFORMATETC {
 public:
  FakeEnumerator(std::vector<FORMATETC> formats, bool with_devices, int* live)
      : m_formats(std::move(formats)), m_withDevices(with_devices), m_live(live) {
    ++*m_live;
  }

  // IUnknown:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is kept in a local because m_refs is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0) {
      --*m_live;
      delete this;
    }
    return left;
  }
  // IEnumFORMATETC:
  HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    ULONG n = 0;
    // Carries on at m_next from one call to the next. Asked for 20 out of 21 descriptions, it
    // returns S_OK and keeps one; asked for 20 out of 3, it returns S_FALSE and sets *fetched to
    // 3.
    while (n < count && m_next < m_formats.size()) {
      out[n] = m_formats[m_next++];
      // Each description carries a target device that the receiver frees.
      if (m_withDevices) out[n].ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(32));
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

 private:
  std::vector<FORMATETC> m_formats;
  bool m_withDevices;
  int* m_live;
  size_t m_next = 0;
  ULONG m_refs = 1;
};

// Offers `formats` and renders CF_DIB as `dib` in a movable block of
// `blockSize` bytes (the DIB's own size when 0), or in a stream.
class FakeDataObject final : public IDataObject {
 public:
  std::vector<FORMATETC> formats;
  Bytes dib;
  SIZE_T blockSize = 0;
  bool withDevices = false;
  bool failEnumeration = false;
  bool renderAsStream = false;
  // Tells a refusal based on the offered formats, which leaves this at 0, from one made after the
  // data was rendered.
  int getDataCalls = 0;
  int liveEnumerators = 0;

  // IUnknown: lives on the test's stack.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // IDataObject:
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    ++getDataCalls;
    if (format->cfFormat != CF_DIB || (format->tymed & TYMED_HGLOBAL) == 0) {
      return static_cast<HRESULT>(0x80040064u);  // DV_E_FORMATETC
    }
    const SIZE_T size = blockSize != 0 ? blockSize : dib.size();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return E_OUTOFMEMORY;
    // A blockSize below the DIB's size cuts the copy short, so the header promises more than the
    // block holds. The minimum keeps the copy within both buffers.
    std::memcpy(GlobalLock(block), dib.data(), std::min<SIZE_T>(size, dib.size()));
    GlobalUnlock(block);
    // Null leaves it to the receiver to free the medium itself.
    medium->pUnkForRelease = nullptr;
    if (renderAsStream) {
      medium->tymed = TYMED_ISTREAM;
      // TRUE hands the block to the stream, so releasing the stream frees the block as well.
      return CreateStreamOnHGlobal(block, TRUE, &medium->pstm);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    *out = nullptr;
    if (failEnumeration || direction != DATADIR_GET) return E_FAIL;
    *out = new FakeEnumerator(formats, withDevices, &liveEnumerators);
    return S_OK;
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// Checks that nothing the conversion held is left behind.
class DibToMetafileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blocks may already be live when a test starts, so the count is compared with this one and
    // not with 0.
    m_blocks = ZrTestLiveGlobalBlocks();
    m_object.formats = {Format(CF_DIB, TYMED_HGLOBAL)};
  }
  void TearDown() override {
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), m_blocks);
    EXPECT_EQ(ZrTestLiveMetafiles(), 0u);
    EXPECT_EQ(ZrTestLiveDeviceContexts(), 0u);
    EXPECT_EQ(m_object.liveEnumerators, 0);
  }

  // Converts and checks the metafile: window origin (0, 0), extent and
  // stretched size (width, |height|), COLORONCOLOR, SRCCOPY, and the DIB
  // carried whole by the STRETCHDIB record.
  void ExpectRecordedDib(const DibShape& shape) {
    m_object.dib = MakeDib(shape);
    Holder out;
    const uint32_t size = DibToMetafile(&m_object, out.buffer);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next shape.
    ASSERT_NE(size, 0u);
    ASSERT_EQ(out.buffer.length, size);
    std::vector<MetaRecord> records;
    ASSERT_TRUE(WalkMetafile(out.buffer.data, size, &records));
    // Window origin, window extent, stretch mode, the bitmap and the end record.
    ASSERT_EQ(records.size(), 5u);
    const uint16_t rows = static_cast<uint16_t>(shape.height < 0 ? -shape.height : shape.height);
    const auto width = static_cast<uint16_t>(shape.width);

    EXPECT_EQ(records[0].function, 0x020B);
    EXPECT_EQ(Get16(records[0].parameters), 0);
    EXPECT_EQ(Get16(records[0].parameters + 2), 0);
    EXPECT_EQ(records[1].function, 0x020C);
    // Metafile records store the last argument first, so the height comes before the width.
    EXPECT_EQ(Get16(records[1].parameters), rows);
    EXPECT_EQ(Get16(records[1].parameters + 2), width);
    EXPECT_EQ(records[2].function, 0x0107);
    EXPECT_EQ(Get16(records[2].parameters), COLORONCOLOR);

    const MetaRecord& stretch = records[3];
    ASSERT_EQ(stretch.function, 0x0F43);
    const uint8_t* p = stretch.parameters;
    EXPECT_EQ(Get32(p), SRCCOPY);
    EXPECT_EQ(Get16(p + 4), DIB_RGB_COLORS);
    const uint16_t sizes[] = {rows, width, 0, 0, rows, width, 0, 0};  // source, then destination
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Get16(p + 6 + 2 * i), sizes[i]) << i;
    // The DIB follows the eleven parameter words.
    const size_t dib_offset = stretch.offset + 6 + 22;
    // The 28 bytes are 6 for size and function and 22 for the parameters. A 3 by 2 bitmap at 24
    // bits takes 40 + 24 = 64 bytes, so its record has (28 + 64) / 2 = 46 words. Records are whole
    // words, hence the odd byte in the comparison below; MakeDib itself yields multiples of 4.
    const size_t dib_room = stretch.words * 2ull - 28;
    ASSERT_EQ(dib_room, m_object.dib.size() + m_object.dib.size() % 2);
    EXPECT_EQ(std::memcmp(out.buffer.data + dib_offset, m_object.dib.data(), m_object.dib.size()),
              0);
  }

  FakeDataObject m_object;
  SIZE_T m_blocks = 0;
};

TEST(MakePlaceholderMetafile, WritesTheRectangleMetafileExactly) {
  Holder out;
  MakePlaceholderMetafile(out.buffer, 100, 50);
  ASSERT_EQ(out.buffer.length, 58u);
  // The header's 29 words are 18 + 10 + 10 + 14 + 6 = 58 bytes, and its largest record is the
  // rectangle with 7 words.
  const uint8_t expected[58] = {
      1, 0, 9, 0, 0,    3, 29, 0, 0,   0, 0, 0, 7, 0, 0, 0, 0, 0,  // header
      5, 0, 0, 0, 0x0B, 2, 0,  0, 0,   0,                          // SetWindowOrg 0, 0
      5, 0, 0, 0, 0x0C, 2, 50, 0, 100, 0,                          // SetWindowExt 50, 100
      7, 0, 0, 0, 0x1B, 4, 50, 0, 100, 0, 0, 0, 0, 0,              // Rectangle 50, 100, 0, 0
      3, 0, 0, 0, 0,    0,                                         // end
  };
  EXPECT_EQ(std::memcmp(out.buffer.data, expected, 58), 0);
  std::vector<MetaRecord> records;
  EXPECT_TRUE(WalkMetafile(out.buffer.data, 58, &records));

  // Sizes are written as 16-bit values, and a refill replaces the content.
  MakePlaceholderMetafile(out.buffer, 0x12345, -2);
  ASSERT_EQ(out.buffer.length, 58u);
  // Offsets 34 and 36 are the window extent, 44 and 46 the rectangle. -2 becomes 0xFFFE, and
  // 0x12345 loses its upper half.
  EXPECT_EQ(Get16(out.buffer.data + 34), 0xFFFE);
  EXPECT_EQ(Get16(out.buffer.data + 36), 0x2345);
  EXPECT_EQ(Get16(out.buffer.data + 44), 0xFFFE);
  EXPECT_EQ(Get16(out.buffer.data + 46), 0x2345);
}

TEST_F(DibToMetafileTest, RecordsBitmapsOfEveryLayout) {
  // The shapes move the start of the pixels: it is byte 40 without a table, 48 with two colours
  // and 52 behind three masks. The STRETCHDIB record must carry the part in between as well.
  ExpectRecordedDib({3, 2, 24});                // no colour table
  ExpectRecordedDib({5, -3, 1});                // top-down, 8-byte colour table
  ExpectRecordedDib({7, 4, 4});                 // 64-byte colour table
  ExpectRecordedDib({2, 2, 8, BI_RGB, 2});      // a colour table of biClrUsed entries
  ExpectRecordedDib({3, 1, 32, BI_RGB, 3});     // colours listed beside true-colour pixels
  ExpectRecordedDib({5, 2, 16, BI_BITFIELDS});  // three masks before the pixels
}

TEST_F(DibToMetafileTest, ConsidersTheFirstTwentyFormatsAndFreesTheirDevices) {
  m_object.withDevices = true;
  m_object.formats.assign(19, Format(CF_METAFILEPICT, TYMED_MFPICT));
  // This puts CF_DIB in the 20th place, the last one that is considered.
  m_object.formats.push_back(Format(CF_DIB, TYMED_HGLOBAL));
  ExpectRecordedDib({4, 4, 24});

  // Pushes CF_DIB to the 21st place, where it is no longer found although the object would still
  // render it.
  m_object.formats.insert(m_object.formats.begin(), Format(CF_TEXT, TYMED_HGLOBAL));
  Holder out;
  EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u);
  EXPECT_EQ(m_object.getDataCalls, 1);  // only the first conversion asked
}

TEST_F(DibToMetafileTest, NeedsCfDibInExactlyAMovableBlock) {
  m_object.dib = MakeDib({4, 4, 24});
  // The last offer does include a global block, but together with a stream: the medium has to
  // equal TYMED_HGLOBAL, not merely contain it.
  const std::vector<std::vector<FORMATETC>> offers = {
      {},
      {Format(CF_ENHMETAFILE, TYMED_ENHMF), Format(CF_TEXT, TYMED_HGLOBAL)},
      {Format(CF_DIB, TYMED_ISTREAM)},
      {Format(CF_DIB, TYMED_HGLOBAL | TYMED_ISTREAM)},
  };
  for (const auto& offer : offers) {
    m_object.formats = offer;
    Holder out;
    // A length of 5 beforehand shows whether a refusal touched the caller's buffer.
    out.buffer.Resize(5, 0u);
    EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u);
    EXPECT_EQ(out.buffer.length, 5u);  // left alone
  }
  // The offers alone led to the refusals; no data was rendered.
  EXPECT_EQ(m_object.getDataCalls, 0);

  m_object.failEnumeration = true;
  // This offer would be accepted, so it is the failing enumeration that gives 0.
  m_object.formats = {Format(CF_DIB, TYMED_HGLOBAL)};
  Holder out;
  EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u);
  EXPECT_EQ(DibToMetafile(nullptr, out.buffer), 0u);
}

TEST_F(DibToMetafileTest, AMediumOtherThanTheBlockAskedForIsReleased) {
  m_object.dib = MakeDib({4, 4, 24});
  m_object.renderAsStream = true;
  Holder out;
  EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u);
  // The object was asked and answered with a stream in place of the block. TearDown then shows
  // that the stream's block was freed.
  EXPECT_EQ(m_object.getDataCalls, 1);
}

TEST_F(DibToMetafileTest, ABitmapThatDoesNotFitItsBlockGivesNoMetafile) {
  struct Case {
    const char* what;
    DibShape shape;
    SIZE_T shortfall;                                  // bytes the block lacks
    std::vector<std::pair<size_t, uint32_t>> patches;  // 32-bit fields to overwrite
  };
  // Sizes are chosen so that a shortcut in the arithmetic would let the bitmap pass. The 8-bit
  // case needs 40 + 1024 + 4 = 1068 bytes and gets 52, enough for header and pixels without the
  // table. In 32 bits, 0x40000000 colours of 4 bytes would wrap to 0, and the height 0x80000000
  // has no positive counterpart.
  const Case cases[] = {
      {"one pixel byte short", {4, 4, 24}, 1, {}},
      {"one row short", {4, 4, 24}, 12, {}},
      {"top-down, one byte short", {4, -4, 24}, 1, {}},
      // Room for the pixels only if the table had biClrUsed (here 0) entries
      // or the masks were left out.
      {"256 colours expected", {4, 1, 8}, 254 * 4, {}},
      {"masks counted", {2, 2, 32, BI_BITFIELDS}, 12, {}},
      {"header below 40", {4, 4, 24}, 0, {{0, 39}}},
      {"header past the block", {4, 4, 24}, 0, {{0, 40 + 48 + 1}}},
      {"colour count past the block", {4, 4, 24}, 0, {{32, 0x40000000}}},
      {"huge rows", {4, 4, 24}, 0, {{8, 0x7FFFFFFF}}},
      {"huge width", {4, 4, 32}, 0, {{4, 0x7FFFFFFF}}},
      {"width 0", {4, 4, 24}, 0, {{4, 0}}},
      {"negative width", {4, 4, 24}, 0, {{4, 0xFFFFFFFF}}},
      {"height 0", {4, 4, 24}, 0, {{8, 0}}},
      {"smallest height", {4, 4, 24}, 0, {{8, 0x80000000}}},
      {"bit count 0", {4, 4, 24}, 0, {{12, 0x00000001}}},  // planes 1, bit count 0
      {"compressed as JPEG", {4, 4, 24}, 0, {{16, BI_JPEG}}},
  };
  for (const Case& c : cases) {
    m_object.dib = MakeDib(c.shape);
    // Patched after MakeDib, so the block keeps the size of the original shape while its header
    // claims something else.
    for (const auto& [offset, value] : c.patches) Put32(&m_object.dib[offset], value);
    m_object.blockSize = m_object.dib.size() - c.shortfall;
    Holder out;
    EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u) << c.what;
    EXPECT_EQ(out.buffer.length, 0u) << c.what;
  }
  // A block of fewer bytes than a header.
  m_object.dib = MakeDib({1, 1, 24});
  m_object.blockSize = 39;
  Holder out;
  EXPECT_EQ(DibToMetafile(&m_object, out.buffer), 0u);

  // The same bitmaps in blocks with room to spare are fine.
  m_object.blockSize = 0;
  // A blockSize of 0 gives a block of exactly the DIB's size, so a bitmap that just fits is
  // accepted.
  ExpectRecordedDib({4, 4, 24});
}

TEST_F(DibToMetafileTest, AllocationFailureEmptiesTheBuffer) {
  m_object.dib = MakeDib({4, 4, 24});
  Holder probe;
  // A run without failures gives the size that the later runs are measured against.
  const uint32_t size = DibToMetafile(&m_object, probe.buffer);
  ASSERT_NE(size, 0u);
  // Fails each allocation in turn until the conversion goes through.
  for (long n = 1;; ++n) {
    Holder out;
    out.buffer.Resize(3, 0u);
    // Armed after the Resize above, so that the count covers the allocations of the conversion and
    // not those of the setup.
    ZrTestFailNthAllocation(n);
    const uint32_t result = DibToMetafile(&m_object, out.buffer);
    // If the failure is still pending, the conversion made fewer than n allocations. All of them
    // have then been failed once, and the loop can end. This has to be read before the counter is
    // reset.
    const bool failed = ZrTestAllocationFailurePending() == FALSE;
    ZrTestFailNthAllocation(0);
    if (!failed) {
      EXPECT_EQ(result, size);
      break;
    }
    // A failed allocation need not stop the conversion, but the result must be the full size or 0,
    // nothing in between.
    EXPECT_TRUE(result == 0 || result == size) << n;
    if (result == 0) {
      // 3 means that the conversion gave up before it touched the buffer, 0 that it emptied it.
      EXPECT_TRUE(out.buffer.length == 0 || out.buffer.length == 3) << n;
    }
    // Keeps the test from running forever if the conversion never gets through.
    ASSERT_LT(n, 100);
  }
}

}  // namespace

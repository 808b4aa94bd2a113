/*
 * Drives an IStream that keeps its content in a global memory block, and compares what the stream
 * reports with the bytes in that block. Small helpers wrap the seek, stat, read and write calls,
 * and BlockContent looks past the stream at the memory itself. The fixture creates a stream that
 * owns its block and compares the number of live blocks before and after, so a leaked block or
 * reference fails the test that caused it. The tests without the fixture manage ownership
 * themselves: a block supplied by the caller, release by count, refused arguments, a foreign
 * stream and failing allocations.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "com.h"
#include "testing.h"

namespace {

LARGE_INTEGER Move(LONGLONG distance) {
  LARGE_INTEGER value;
  value.QuadPart = distance;
  return value;
}

ULARGE_INTEGER Size(ULONGLONG size) {
  ULARGE_INTEGER value;
  value.QuadPart = size;
  return value;
}

ULONGLONG SizeOf(IStream* stream) {
  STATSTG stat;
  // STATFLAG_NONAME asks for no name, so there is no string for the caller to free.
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  return stat.cbSize.QuadPart;
}

ULONGLONG PositionOf(IStream* stream) {
  // Starts at the largest value, so a Seek that reports success without storing a position does
  // not look like a plausible one.
  ULARGE_INTEGER position = Size(~0ull);
  EXPECT_EQ(stream->Seek(Move(0), STREAM_SEEK_CUR, &position), S_OK);
  return position.QuadPart;
}

void WriteText(IStream* stream, const std::string& text) {
  ULONG written = 0;
  // ASSERT leaves only this helper; the calling test carries on after a failed write.
  ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  ASSERT_EQ(written, text.size());
}

std::string ReadText(IStream* stream, ULONG count) {
  std::string text(count, '\0');
  ULONG read = 0;
  // A short read still counts as S_OK, so the end of the stream shows only in the count: the
  // result is cut to it and is empty at the end.
  EXPECT_EQ(stream->Read(text.data(), count, &read), S_OK);
  text.resize(read);
  return text;
}

// The first `size` bytes of the block under `stream`.
std::string BlockContent(IStream* stream) {
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  // The stream's own size bounds the content, because the block may have spare capacity behind it.
  const ULONGLONG size = SizeOf(stream);
  EXPECT_GE(GlobalSize(block), size);
  // An empty stream returns here, so no pointer into a block without content is needed.
  if (size == 0) return {};
  const char* data = static_cast<const char*>(GlobalLock(block));
  std::string content(data, size);
  GlobalUnlock(block);
  return content;
}

// A stream over a new block that goes with it; the test checks that no block
// outlives it.
class ComHGlobalStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the stream exists, so the baseline excludes the stream's own block.
    m_blocksBefore = ZrTestLiveGlobalBlocks();
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &m_stream), S_OK);
    ASSERT_NE(m_stream, nullptr);
  }
  void TearDown() override {
    // A test that releases the stream itself must set m_stream to null. Otherwise this must be the
    // last reference, so one leaked by the test shows up as a count other than 0.
    if (m_stream != nullptr) {
      EXPECT_EQ(m_stream->Release(), 0u);
    }
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), m_blocksBefore);
  }

  // Holds the fixture's single reference, given up in TearDown.
  IStream* m_stream = nullptr;
  SIZE_T m_blocksBefore = 0;
};

TEST_F(ComHGlobalStreamTest, WriteSeekReadRoundTrip) {
  EXPECT_EQ(SizeOf(m_stream), 0u);
  WriteText(m_stream, "hello world");
  EXPECT_EQ(SizeOf(m_stream), 11u);
  EXPECT_EQ(PositionOf(m_stream), 11u);
  // The write left the position at 11, the end, so nothing is left to read until the seek back.
  EXPECT_EQ(ReadText(m_stream, 4), "");

  ASSERT_EQ(m_stream->Seek(Move(6), STREAM_SEEK_SET, nullptr), S_OK);
  // From position 6 only 5 of the 100 requested bytes exist.
  EXPECT_EQ(ReadText(m_stream, 100), "world");
  EXPECT_EQ(BlockContent(m_stream), "hello world");

  // Overwriting in the middle keeps the size.
  ASSERT_EQ(m_stream->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  WriteText(m_stream, "J");
  EXPECT_EQ(BlockContent(m_stream), "Jello world");
}

TEST_F(ComHGlobalStreamTest, SeekOrigins) {
  WriteText(m_stream, "0123456789");
  struct Case {
    LONGLONG move;
    DWORD origin;
    HRESULT result;
    ULONGLONG position;  // after the seek, from a start at 4
  };
  // The stream holds 10 bytes and each case starts at 4. Three before the end is 10 - 3 = 7, and
  // five past it is 15, so a position beyond the end is accepted. Targets below zero, such as 4 -
  // 5 or 10 - 11, are refused and leave the position at 4. INT64_MIN checks the extreme distance,
  // and the origin 3 is none of the three defined ones.
  const Case cases[] = {
      {3, STREAM_SEEK_SET, S_OK, 3},
      {2, STREAM_SEEK_CUR, S_OK, 6},
      {-4, STREAM_SEEK_CUR, S_OK, 0},
      {-3, STREAM_SEEK_END, S_OK, 7},
      {5, STREAM_SEEK_END, S_OK, 15},
      {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 4},
      {-5, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4},
      {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 4},
      {INT64_MIN, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 4},
      {0, 3, STG_E_INVALIDFUNCTION, 4},
  };
  for (const Case& c : cases) {
    // Goes back to 4 because a successful case leaves the position elsewhere.
    ASSERT_EQ(m_stream->Seek(Move(4), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(m_stream->Seek(Move(c.move), c.origin, nullptr), c.result)
        << c.move << " from " << c.origin;
    EXPECT_EQ(PositionOf(m_stream), c.position) << c.move << " from " << c.origin;
  }
}

TEST_F(ComHGlobalStreamTest, WritingPastTheEndFillsTheGapWithZeros) {
  WriteText(m_stream, "ab");
  // The position becomes 2 + 3 = 5, so the one-byte write makes the size 6 and bytes 2 to 4 are
  // the gap.
  ASSERT_EQ(m_stream->Seek(Move(3), STREAM_SEEK_END, nullptr), S_OK);
  WriteText(m_stream, "z");
  EXPECT_EQ(BlockContent(m_stream), std::string("ab\0\0\0z", 6));
}

TEST_F(ComHGlobalStreamTest, ManySmallWritesGrowTheBlockGeometrically) {
  std::string expected;
  HGLOBAL block = nullptr;
  // No block size equals this start value, so the first write counts as a reallocation too.
  SIZE_T last_capacity = 0;
  int reallocations = 0;
  for (int i = 0; i < 20000; ++i) {
    // A run of 1000 numbers gives 10 + 180 + 2700 = 2890 digits, so the 20 runs write 57800 bytes
    // in pieces of one to three.
    const std::string piece = std::to_string(i % 1000);
    WriteText(m_stream, piece);
    expected += piece;
    // The handle is fetched after each write instead of being kept, so the test does not rely on
    // growth preserving it.
    ASSERT_EQ(GetHGlobalFromStream(m_stream, &block), S_OK);
    if (GlobalSize(block) != last_capacity) ++reallocations;
    last_capacity = GlobalSize(block);
  }
  // Doubling from a single byte passes 57800 after 16 steps, well under the limit, whereas growing
  // by a small fixed amount would go far over it.
  EXPECT_LT(reallocations, 40);
  EXPECT_EQ(SizeOf(m_stream), expected.size());
  EXPECT_EQ(BlockContent(m_stream), expected);
}

TEST_F(ComHGlobalStreamTest, SetSizeShrinksAndGrowsZeroFilled) {
  WriteText(m_stream, "abcdef");
  ASSERT_EQ(m_stream->SetSize(Size(2)), S_OK);
  EXPECT_EQ(SizeOf(m_stream), 2u);
  // SetSize does not move the position, which stays at 6 although only 2 bytes remain.
  EXPECT_EQ(PositionOf(m_stream), 6u);
  // Growing back to the former size must give zeros and not bring back the old "cdef".
  ASSERT_EQ(m_stream->SetSize(Size(6)), S_OK);
  EXPECT_EQ(BlockContent(m_stream), std::string("ab\0\0\0\0", 6));
  // Zero is a size of its own: the stream must be able to grow again from nothing.
  ASSERT_EQ(m_stream->SetSize(Size(0)), S_OK);
  EXPECT_EQ(SizeOf(m_stream), 0u);
  ASSERT_EQ(m_stream->SetSize(Size(3)), S_OK);
  EXPECT_EQ(BlockContent(m_stream), std::string(3, '\0'));
}

TEST_F(ComHGlobalStreamTest, StatAndFixedAnswers) {
  WriteText(m_stream, "abc");
  for (DWORD flags : {STATFLAG_NONAME, STATFLAG_DEFAULT}) {
    STATSTG stat;
    // The filler makes a field that Stat fails to set differ from the expected values.
    std::memset(&stat, 0xCD, sizeof stat);
    ASSERT_EQ(m_stream->Stat(&stat, flags), S_OK);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.cbSize.QuadPart, 3u);
    // The name is null even when STATFLAG_DEFAULT asks for one, so the caller has nothing to free.
    EXPECT_EQ(stat.pwcsName, nullptr);
  }
  EXPECT_EQ(m_stream->Commit(0), S_OK);
  EXPECT_EQ(m_stream->Revert(), S_OK);
  EXPECT_EQ(m_stream->LockRegion(Size(0), Size(1), 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(m_stream->UnlockRegion(Size(0), Size(1), 0), STG_E_INVALIDFUNCTION);
}

TEST_F(ComHGlobalStreamTest, QueryInterfaceAnswersTheStreamInterfaces) {
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    void* object = nullptr;
    ASSERT_EQ(m_stream->QueryInterface(*iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(m_stream));
    // The successful query added a reference; dropping it leaves the fixture's one, so the count
    // is 1 again for the next id.
    EXPECT_EQ(m_stream->Release(), 1u);
  }
  const IID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Starts non-null to show that a refused query clears the output.
  void* object = m_stream;
  EXPECT_EQ(m_stream->QueryInterface(other, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // Reaching exactly 2 shows that the refused query added no reference.
  EXPECT_EQ(m_stream->AddRef(), 2u);
  EXPECT_EQ(m_stream->Release(), 1u);
}

TEST_F(ComHGlobalStreamTest, CloneSharesTheBlockWithItsOwnPosition) {
  WriteText(m_stream, "abcd");
  IStream* clone = nullptr;
  ASSERT_EQ(m_stream->Clone(&clone), S_OK);
  // The clone starts where the original stood, and from then on the two positions move apart.
  EXPECT_EQ(PositionOf(clone), 4u);
  WriteText(clone, "efgh");
  EXPECT_EQ(SizeOf(m_stream), 8u);
  EXPECT_EQ(PositionOf(m_stream), 4u);
  // The original still stands at 4, so it reads what the clone wrote behind that point.
  EXPECT_EQ(ReadText(m_stream, 10), "efgh");

  HGLOBAL block = nullptr;
  HGLOBAL clone_block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(m_stream, &block), S_OK);
  ASSERT_EQ(GetHGlobalFromStream(clone, &clone_block), S_OK);
  EXPECT_EQ(block, clone_block);

  // The block stays while the clone does.
  EXPECT_EQ(m_stream->Release(), 0u);
  // Keeps TearDown from releasing the stream a second time.
  m_stream = nullptr;
  // The handle is still valid although the stream created with it is gone.
  EXPECT_EQ(GlobalFlags(block) & GMEM_INVALID_HANDLE, 0u);
  ASSERT_EQ(clone->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadText(clone, 10), "abcdefgh");
  // The clone has a reference count of its own, so this is its last reference; the block must go
  // with it, which TearDown's count confirms.
  EXPECT_EQ(clone->Release(), 0u);
}

TEST_F(ComHGlobalStreamTest, CopyToMovesTheRestOfTheStream) {
  // The length is 40000 + 4 = 40004, so copying from position 2 leaves 40002 bytes to move.
  WriteText(m_stream, std::string(40000, 'x') + "tail");
  IStream* target = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
  ASSERT_EQ(m_stream->Seek(Move(2), STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER read = Size(0);
  ULARGE_INTEGER written = Size(0);
  // The request of 1048576 bytes exceeds what is left; the copy stops at the end and still
  // succeeds.
  ASSERT_EQ(m_stream->CopyTo(target, Size(1u << 20), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 40002u);
  EXPECT_EQ(written.QuadPart, 40002u);
  EXPECT_EQ(PositionOf(m_stream), 40004u);
  EXPECT_EQ(BlockContent(target), std::string(39998, 'x') + "tail");

  ASSERT_EQ(m_stream->Seek(Move(-4), STREAM_SEEK_END, nullptr), S_OK);
  // The written count may be null. The target stands at its end after the first copy, so the two
  // bytes are appended: 40002 + 2 = 40004.
  ASSERT_EQ(m_stream->CopyTo(target, Size(2), &read, nullptr), S_OK);
  EXPECT_EQ(read.QuadPart, 2u);
  EXPECT_EQ(SizeOf(target), 40004u);
  // The target owns a second block, which must be gone before TearDown compares the counts.
  target->Release();
}

TEST(ComHGlobalStreamBlockTest, GivenBlockIsTheContentAndKeptWithoutDeleteOnRelease) {
  const SIZE_T blocks_before = ZrTestLiveGlobalBlocks();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), "given", 5);
  GlobalUnlock(block);

  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  EXPECT_EQ(SizeOf(stream), 5u);
  EXPECT_EQ(PositionOf(stream), 0u);
  EXPECT_EQ(ReadText(stream, 10), "given");
  // The read stopped at 5, so this is appended as the sixth byte and the block of 5 has to grow.
  WriteText(stream, "!");
  EXPECT_EQ(BlockContent(stream), "given!");
  // Asked for before the release, since no stream is left to ask afterwards, and this is the block
  // the test has to free.
  HGLOBAL current = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &current), S_OK);
  EXPECT_EQ(stream->Release(), 0u);

  // FALSE at creation leaves the block with the caller, so one more than the baseline is still
  // alive.
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before + 1);
  EXPECT_GE(GlobalSize(current), 6u);
  EXPECT_EQ(std::memcmp(GlobalLock(current), "given!", 6), 0);
  GlobalUnlock(current);
  // GlobalFree returns null on success and the handle on failure.
  EXPECT_EQ(GlobalFree(current), nullptr);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before);
}

TEST(ComHGlobalStreamBlockTest, DeleteOnReleaseFreesTheBlock) {
  const SIZE_T blocks_before = ZrTestLiveGlobalBlocks();
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  WriteText(stream, "data");
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before + 1);
  // The second reference shows that the block goes with the last release and not with the first.
  stream->AddRef();
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before + 1);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before);
}

TEST(ComHGlobalStreamBlockTest, RefusesBadArguments) {
  // Allocated and freed first, so the handle passed below is one that was real but is no longer
  // valid.
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  IStream* stream = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(freed, FALSE, &stream), E_INVALIDARG);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

// A stream of someone else's: GetHGlobalFromStream must not take it for one
// of its own.
class ForeignStream final : public IStream {
 public:
  // Answers for any interface id, so a successful query is no proof that the stream is of the
  // expected kind.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = this;
    return S_OK;
  }
  // The counts are fixed because the object lives on the test's stack and is not destroyed by
  // Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(ComHGlobalStreamBlockTest, GetHGlobalFromStreamKnowsOnlyItsOwn) {
  ForeignStream foreign;
  // Any non-null value will do; it shows that the refusal resets the output.
  HGLOBAL block = &foreign;
  EXPECT_EQ(GetHGlobalFromStream(&foreign, &block), E_INVALIDARG);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &block), E_INVALIDARG);
}

// Fails each allocation of making and filling a stream in turn: every failure
// is E_OUTOFMEMORY, leaves the stream's size as it was and leaks nothing.
TEST(ComHGlobalStreamBlockTest, FailedAllocationsAreOutOfMemoryWithoutLeaks) {
  const SIZE_T blocks_before = ZrTestLiveGlobalBlocks();
  const std::string piece(1000, 'b');
  bool ran_through = false;
  // Round n lets n - 1 allocations succeed and fails the next. Once n exceeds the number of
  // allocations made, the failure stays pending and the loop ends; 50 only bounds it.
  for (long n = 1; n < 50 && !ran_through; ++n) {
    IStream* stream = nullptr;
    ULONGLONG size_before = 0;
    ZrTestFailNthAllocation(n);
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    for (int step = 0; step < 3 && SUCCEEDED(result); ++step) {
      // Taken before each write, so after a failure it is the size the stream must still have.
      size_before = SizeOf(stream);
      // Starts non-zero so that the 0 expected after a failed write must have been stored by
      // Write.
      ULONG written = 7;
      result = stream->Write(piece.data(), static_cast<ULONG>(piece.size()), &written);
      if (FAILED(result)) {
        EXPECT_EQ(written, 0u) << n;
      }
    }
    if (SUCCEEDED(result)) {
      size_before = SizeOf(stream);
      // 65536 is far beyond the 3000 bytes written, so the block has to grow here as well.
      result = stream->SetSize(Size(1u << 16));
    }
    // Read before the next call, which replaces the armed count and keeps the checks below clear
    // of it.
    ran_through = ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (ran_through) {
      EXPECT_EQ(result, S_OK) << n;
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY) << n;
      // The stream is still null when creating it was what failed.
      if (stream != nullptr) {
        EXPECT_EQ(SizeOf(stream), size_before) << n;
      }
    }
    if (stream != nullptr) stream->Release();
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks_before) << n;
  }
  // Without this, stopping at the limit of 50 would pass although later allocations were not
  // tried.
  EXPECT_TRUE(ran_through);
}

}  // namespace

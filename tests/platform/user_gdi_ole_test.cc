// The stand-in user, graphics and OLE services: upper-casing, the screen
// device context, the memory metafile recorder, COM initialisation counts and
// the release of storage media.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "gdi.h"
#include "ole.h"
#include "testing.h"
#include "testing_user_gdi.h"
#include "user.h"

#include "runtime/text/wide_string.h"

namespace {

// Reads byte by byte, so the address needs no alignment; metafile fields are stored low byte
// first.
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

// CharUpperW accepts a single character in place of a pointer when the upper bits are zero, and
// returns the result in the same form. The casts pack and unpack that value; no memory is read.
WCHAR UpperOne(WCHAR unit) {
  return static_cast<WCHAR>(
      reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t{unit}))));
}

unsigned char UpperOneAnsi(unsigned char byte) {
  return static_cast<unsigned char>(
      reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t{byte}))));
}

// The mapping goes from one unit to one unit. Characters whose full upper case needs several
// letters, such as U+00DF and U+FB00, therefore stay as they are, and so does half of a surrogate
// pair.
TEST(CharUpper, SimpleMappingOfOneCharacterOrAString) {
  const struct {
    WCHAR unit;
    WCHAR upper;
  } cases[] = {
      {WTEXT('a'), WTEXT('A')},           {WTEXT('A'), WTEXT('A')},
      {WTEXT('1'), WTEXT('1')},           {WTEXT('\u00E0'), WTEXT('\u00C0')},
      {WTEXT('\u00FF'), WTEXT('\u0178')}, {WTEXT('\u00DF'), WTEXT('\u00DF')},
      {WTEXT('\u00B5'), WTEXT('\u039C')}, {WTEXT('\u0131'), WTEXT('I')},
      {WTEXT('\u017F'), WTEXT('S')},      {WTEXT('\u03C2'), WTEXT('\u03A3')},
      {WTEXT('\u0450'), WTEXT('\u0400')}, {WTEXT('\u1F80'), WTEXT('\u1F88')},
      {WTEXT('\u24D0'), WTEXT('\u24B6')}, {WTEXT('\uFF5A'), WTEXT('\uFF3A')},
      {WTEXT('\uFB00'), WTEXT('\uFB00')}, {static_cast<WCHAR>(0xDC00), static_cast<WCHAR>(0xDC00)},
      {WTEXT('\uFFFF'), WTEXT('\uFFFF')},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperOne(c.unit), c.upper) << static_cast<int>(c.unit);

  // The string form changes the text in place and returns the same pointer, so it needs a writable
  // array and not a literal.
  WCHAR text[] = WTEXT("stra\u00DFe \u00E9t\u00E9 \u03B1\u03B2");
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(WideString(text), WTEXT("STRA\u00DFE \u00C9T\u00C9 \u0391\u0392"));
}

TEST(CharUpper, AnsiBytesThroughCodePage1252) {
  EXPECT_EQ(UpperOneAnsi('q'), 'Q');
  EXPECT_EQ(UpperOneAnsi(0xE9), 0xC9);  // é
  EXPECT_EQ(UpperOneAnsi(0xFF), 0x9F);  // ÿ becomes Ÿ, elsewhere in the page
  EXPECT_EQ(UpperOneAnsi(0x9A), 0x8A);  // š
  EXPECT_EQ(UpperOneAnsi(0xB5), 0xB5);  // µ: its upper case is not in the page
  EXPECT_EQ(UpperOneAnsi(0xDF), 0xDF);  // ß
  EXPECT_EQ(UpperOneAnsi(0x81), 0x81);  // unassigned

  char text[] = "abc\xE7\xFF!";
  EXPECT_EQ(CharUpperA(text), text);
  EXPECT_STREQ(text, "ABC\xC7\x9F!");
}

TEST(ScreenDeviceContext, ExistsOnlyWithATestResolution) {
  // A resolution of 0 by 0 takes the screen away. The test ends with the same call, so that later
  // tests do not find a screen by accident.
  ZrTestSetScreenResolution(0, 0);
  EXPECT_EQ(GetDC(nullptr), nullptr);

  ZrTestSetScreenResolution(96, 120);
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
  EXPECT_EQ(GetDeviceCaps(dc, 8), 0);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(dc)), nullptr);  // windows have none
  EXPECT_EQ(CloseMetaFile(dc), nullptr);                  // not a metafile context
  // The refused CloseMetaFile above must not have used up the context, so it still counts as live.
  EXPECT_EQ(ZrTestLiveDeviceContexts(), 1u);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);  // a released context is unknown
  EXPECT_EQ(ZrTestLiveDeviceContexts(), 0u);
  ZrTestSetScreenResolution(0, 0);
}

// The bytes of a closed metafile.
std::vector<uint8_t> Bits(HMETAFILE metafile) {
  // The first call, without a buffer, only asks for the size; the second copies that many bytes.
  const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(GetMetaFileBitsEx(metafile, size, bytes.data()), size);
  return bytes;
}

TEST(MetafileRecorder, EmptyMetafileIsHeaderAndEndRecord) {
  EXPECT_EQ(CreateMetaFileW(WTEXT("x.wmf")), nullptr);  // disk metafiles are not made
  HDC dc = CreateMetaFileA(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // not a screen context
  HMETAFILE metafile = CloseMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(CloseMetaFile(dc), nullptr);
  // The header is 18 bytes: type 1, header size 9 words, version 0x0300, total size 12 words, no
  // objects, largest record 3 words, and a zero. The end record follows with its size of 3 words
  // and function 0, which makes 24 bytes.
  const uint8_t expected[] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0,
                              3, 0, 0, 0, 0, 0, 3,  0, 0, 0, 0, 0};
  const std::vector<uint8_t> bytes = Bits(metafile);
  ASSERT_EQ(bytes.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
  // One byte short of the 24 needed: the call returns 0 instead of a partial count.
  uint8_t small[23];
  EXPECT_EQ(GetMetaFileBitsEx(metafile, sizeof small, small), 0u);
  EXPECT_EQ(ZrTestLiveMetafiles(), 1u);
  EXPECT_TRUE(DeleteMetaFile(metafile));
  EXPECT_FALSE(DeleteMetaFile(metafile));
  EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), 0u);
  EXPECT_EQ(ZrTestLiveMetafiles(), 0u);
}

TEST(MetafileRecorder, RecordsStateCallsAndTheWholeBitmap) {
  HDC dc = CreateMetaFileW(nullptr);
  ASSERT_NE(dc, nullptr);
  // The nines must be overwritten with the earlier origin, which is 0, 0 in a new context.
  POINT origin{9, 9};
  EXPECT_TRUE(SetWindowOrgEx(dc, -1, 2, &origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  SIZE extent{};
  EXPECT_TRUE(SetWindowExtEx(dc, 300, 200, &extent));
  EXPECT_EQ(extent.cx, 1);
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
  // An unknown mode returns 0 and must leave no record; the size check further down counts only
  // one mode record.
  EXPECT_EQ(SetStretchBltMode(dc, 9), 0);

  // A run-length bitmap of 5 bytes: the record pads the DIB to whole words.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 3;
  info.header.biHeight = -2;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RLE8;
  // Run-length data has no size that follows from width and height, so the recorder depends on
  // this field to know how many bytes to copy.
  info.header.biSizeImage = 5;
  info.header.biClrUsed = 2;
  info.colors[1] = RGBQUAD{1, 2, 3, 0};
  const uint8_t pixels[5] = {3, 1, 0, 0, 1};
  EXPECT_EQ(StretchDIBits(dc, 1, 2, 30, 20, 0, 0, 3, 2, pixels,
                          reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
            2);
  // Refused: no bitmap information, or pixels missing.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, pixels, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, nullptr,
                          reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
            0);

  HMETAFILE metafile = CloseMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  const std::vector<uint8_t> bytes = Bits(metafile);
  EXPECT_TRUE(DeleteMetaFile(metafile));

  // Records: SetWindowOrg (5 words), SetWindowExt (5), SetStretchBltMode
  // (5), StretchDIB (3 + 11 + 27), end (3).
  const size_t dib_bytes = 40 + 8 + 5;
  // 53 bytes round up to 27 words, so the record has 3 + 11 + 27 = 41 words. The whole file is
  // then 18 + 2 * 59 = 136 bytes.
  const uint32_t stretch_words = 3 + 11 + (dib_bytes + 1) / 2;
  ASSERT_EQ(bytes.size(), 18 + 2 * (5 + 5 + 5 + stretch_words + 3));
  // The header counts in words: 68 for the file at offset 6, and 41 for the largest record at
  // offset 12.
  EXPECT_EQ(Get32(&bytes[6]), bytes.size() / 2);
  EXPECT_EQ(Get32(&bytes[12]), stretch_words);
  // Each record holds its size in two words, its function, then the parameters in reverse order:
  // the origin -1, 2 is stored as 2, 0xFFFF and the extent 300, 200 as 200, 300.
  const uint16_t expected_state[] = {5,   0, 0x020B, 2,      0xFFFF,       5, 0, 0x020C, 200,
                                     300, 5, 0,      0x0107, COLORONCOLOR, 0};
  for (size_t i = 0; i < std::size(expected_state); ++i) {
    EXPECT_EQ(Get16(&bytes[18 + 2 * i]), expected_state[i]) << i;
  }
  // The three state records take 5 words each, 30 bytes after the 18-byte header.
  const uint8_t* stretch = &bytes[18 + 30];
  EXPECT_EQ(Get32(stretch), stretch_words);
  EXPECT_EQ(Get16(stretch + 4), 0x0F43);
  // SRCCOPY comes first, low word before high word, then the colour usage. The rest is the call's
  // argument list backwards: source height, width, y and x, then destination height, width, y and
  // x.
  const uint16_t parameters[] = {0x0020, 0x00CC, DIB_RGB_COLORS, 2, 3, 0, 0, 20, 30, 2, 1};
  for (size_t i = 0; i < std::size(parameters); ++i) {
    EXPECT_EQ(Get16(stretch + 6 + 2 * i), parameters[i]) << i;
  }
  // The bitmap starts after 6 bytes of size and function and 22 bytes of parameters.
  const uint8_t* dib = stretch + 28;
  EXPECT_EQ(std::memcmp(dib, &info, 48), 0);
  EXPECT_EQ(std::memcmp(dib + 48, pixels, 5), 0);
  EXPECT_EQ(dib[53], 0);  // the padding byte
  const uint8_t* end = stretch + 2 * stretch_words;
  EXPECT_EQ(Get32(end), 3u);
  EXPECT_EQ(Get16(end + 4), 0);
}

// A new thread starts with a count of 0, whatever the test runner's own thread has done.
TEST(CoInitialize, CountsPerThreadAndKeepsTheApartmentModel) {
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // S_FALSE counts as a successful initialisation, while the refused change of model does not,
    // so three calls leave a count of 2.
    EXPECT_EQ(ZrTestComInitializeCount(), 2u);
    // Another thread has counts of its own.
    std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }).join();
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // nothing left to take back
    EXPECT_EQ(ZrTestComInitializeCount(), 0u);
    // Once the count is back at 0 the thread may choose the other model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    int reserved = 0;
    EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
    EXPECT_EQ(ZrTestComInitializeCount(), 0u);
  }).join();
}

// Release only counts and never deletes, so the object can live on the stack and be inspected
// after its last reference is gone.
class CountedUnknown final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(ReleaseStgMedium, FreesWhatTheMediumHolds) {
  // Leaks are measured against this starting count, so blocks that other code still holds do not
  // matter.
  const SIZE_T live = ZrTestLiveGlobalBlocks();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 16);
  ReleaseStgMedium(&medium);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
  EXPECT_EQ(medium.tymed, TYMED_NULL);

  // With an owner to release instead, the block stays.
  CountedUnknown owner;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 16);
  medium.pUnkForRelease = &owner;
  // The handle is saved beforehand because the test still has to free the block after the medium
  // is released.
  HGLOBAL kept = medium.hGlobal;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(owner.refs, 0u);
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  // GlobalFree returns null on success, which shows that the block was still allocated.
  EXPECT_EQ(GlobalFree(kept), nullptr);

  // A stream is released, which frees its block.
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
  ReleaseStgMedium(nullptr);
}

}  // namespace

// GetWinMetaFileBits of the stand-in: the enhanced metafile handed on as a
// Windows metafile that sets the map mode and window and embeds the whole
// enhanced metafile in comment escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi.h"
#include "testing_user_gdi.h"
#include "user.h"

namespace {

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An enhanced metafile: a 108-byte header with the frame (left, top, right,
// bottom in 0.01 mm), a comment record of `comment_bytes` patterned bytes,
// and the end record.
std::vector<uint8_t> Emf(const int32_t (&frame)[4], size_t comment_bytes) {
  const size_t header = 108;
  const size_t comment = 12 + comment_bytes;  // type, size, data size, data
  const size_t end = 20;
  std::vector<uint8_t> bytes(header + comment + end);
  Put32(bytes, 0, 1);  // EMR_HEADER
  Put32(bytes, 4, header);
  for (int i = 0; i < 4; ++i) Put32(bytes, 24 + 4 * i, static_cast<uint32_t>(frame[i]));
  Put32(bytes, 40, 0x464D4520);
  Put32(bytes, 44, 0x10000);
  Put32(bytes, 48, static_cast<uint32_t>(bytes.size()));
  Put32(bytes, 52, 3);
  Put32(bytes, header, 70);  // EMR_GDICOMMENT
  Put32(bytes, header + 4, static_cast<uint32_t>(comment));
  Put32(bytes, header + 8, static_cast<uint32_t>(comment_bytes));
  for (size_t i = 0; i < comment_bytes; ++i) bytes[header + 12 + i] = static_cast<uint8_t>(i * 7);
  Put32(bytes, header + comment, 14);  // EMR_EOF
  Put32(bytes, header + comment + 4, end);
  return bytes;
}

// A screen of 96 by 120 dots per inch and its context for one test.
class WinMetafileTest : public testing::Test {
 protected:
  void SetUp() override {
    ZrTestSetScreenResolution(96, 120);
    screen_ = GetDC(nullptr);
    ASSERT_NE(screen_, nullptr);
  }
  void TearDown() override {
    ReleaseDC(nullptr, screen_);
    ZrTestSetScreenResolution(0, 0);
  }

  HENHMETAFILE Load(const std::vector<uint8_t>& emf) {
    return SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
  }
  std::vector<uint8_t> Convert(HENHMETAFILE emf) {
    const UINT size = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, screen_);
    std::vector<uint8_t> wmf(size);
    EXPECT_EQ(GetWinMetaFileBits(emf, size, wmf.data(), MM_ANISOTROPIC, screen_), size);
    return wmf;
  }

  HDC screen_ = nullptr;
};

// What a walk over the records of a Windows metafile finds.
struct Walk {
  std::vector<std::vector<uint16_t>> stateRecords;  // function, then parameters
  std::vector<uint8_t> embedded;                    // the escapes' chunks in order
  std::vector<uint32_t> chunkSizes;
  uint16_t checksum = 0;  // of the first escape
  bool endsWithEof = false;
};

// Walks `wmf` record by record, checking the header and each escape's
// fields as it goes.
Walk WalkRecords(const std::vector<uint8_t>& wmf) {
  Walk walk;
  EXPECT_GE(wmf.size(), 18u);
  if (wmf.size() < 18) return walk;
  EXPECT_EQ(Get16(&wmf[0]), 1);       // memory metafile
  EXPECT_EQ(Get16(&wmf[2]), 9);       // header words
  EXPECT_EQ(Get16(&wmf[4]), 0x0300);  // version
  EXPECT_EQ(2 * uint64_t{Get32(&wmf[6])}, wmf.size());
  EXPECT_EQ(Get16(&wmf[10]), 0);  // objects
  uint32_t largest = 0;
  uint32_t remaining = 0;
  const uint8_t* first_fields = nullptr;
  size_t at = 18;
  while (at + 6 <= wmf.size() && !walk.endsWithEof) {
    const uint32_t words = Get32(&wmf[at]);
    const uint16_t function = Get16(&wmf[at + 4]);
    EXPECT_GE(words, 3u);
    EXPECT_LE(at + 2 * uint64_t{words}, wmf.size());
    if (words < 3 || at + 2 * uint64_t{words} > wmf.size()) break;
    largest = std::max(largest, words);
    const uint8_t* record = &wmf[at];
    if (function == 0x0000) {
      walk.endsWithEof = words == 3 && at + 6 == wmf.size();
    } else if (function == 0x0626) {
      EXPECT_EQ(Get16(record + 6), 0x000F);  // MFCOMMENT
      const uint16_t byte_count = Get16(record + 8);
      const uint8_t* fields = record + 10;
      EXPECT_EQ(Get32(fields), 0x43464D57u);
      EXPECT_EQ(Get32(fields + 4), 1u);
      EXPECT_EQ(Get32(fields + 8), 0x00010000u);
      EXPECT_EQ(Get32(fields + 14), 0u);  // flags
      const uint32_t chunk = Get32(fields + 22);
      const uint32_t total = Get32(fields + 30);
      EXPECT_EQ(byte_count, 34 + chunk);
      EXPECT_EQ(words, (10 + byte_count + 1) / 2u);
      EXPECT_LE(chunk, 8192u);
      if (walk.chunkSizes.empty()) {
        remaining = total;
        walk.checksum = Get16(fields + 12);
        first_fields = fields;
      }
      // Each escape names the checksum, the record count and the total of
      // the whole embedded metafile.
      EXPECT_EQ(Get16(fields + 12), walk.checksum);
      EXPECT_EQ(Get32(fields + 18), Get32(first_fields + 18));
      EXPECT_EQ(total, Get32(first_fields + 30));
      EXPECT_EQ(Get32(fields + 26), remaining - chunk);
      remaining -= chunk;
      walk.embedded.insert(walk.embedded.end(), fields + 34, fields + 34 + chunk);
      walk.chunkSizes.push_back(chunk);
    } else {
      std::vector<uint16_t> state{function};
      for (uint32_t i = 3; i < words; ++i) state.push_back(Get16(record + 2 * i));
      walk.stateRecords.push_back(state);
    }
    at += 2 * size_t{words};
  }
  EXPECT_EQ(Get32(&wmf[12]), largest);
  EXPECT_EQ(remaining, 0u);
  if (first_fields != nullptr) {
    EXPECT_EQ(Get32(first_fields + 18), walk.chunkSizes.size());
  }
  return walk;
}

// The XOR of every word of `emf` (an odd last byte as a word of its own)
// and the checksum gives all ones.
void ExpectChecksum(const std::vector<uint8_t>& emf, uint16_t checksum) {
  uint16_t folded = checksum;
  for (size_t i = 0; i + 1 < emf.size(); i += 2) folded ^= Get16(&emf[i]);
  if (emf.size() % 2 != 0) folded ^= emf.back();
  EXPECT_EQ(folded, 0xFFFF);
}

TEST_F(WinMetafileTest, SizeQueryExactSizeAndFailures) {
  const std::vector<uint8_t> emf = Emf({0, 0, 2540, 2540}, 16);
  HENHMETAFILE handle = Load(emf);
  ASSERT_NE(handle, nullptr);
  const UINT needed = GetWinMetaFileBits(handle, 0, nullptr, MM_ANISOTROPIC, screen_);
  // Header, map mode (4 words), window origin and extent (5 each), one
  // escape (5 + 17 words + the metafile), end (3).
  ASSERT_EQ(needed, 18 + 2 * (4 + 5 + 5 + 5 + 17 + 3) + emf.size());
  std::vector<uint8_t> buffer(needed + 4, 0xAA);

  HDC unknown = reinterpret_cast<HDC>(&buffer);
  struct Case {
    const char* name;
    HENHMETAFILE handle;
    UINT size;
    bool withBuffer;
    INT mode;
    HDC reference;
    UINT expected;
  } cases[] = {
      {"size query ignores the size", handle, 1, false, MM_ANISOTROPIC, screen_, needed},
      {"exact size", handle, needed, true, MM_ANISOTROPIC, screen_, needed},
      {"larger buffer", handle, needed + 4, true, MM_ANISOTROPIC, screen_, needed},
      {"one byte too small", handle, needed - 1, true, MM_ANISOTROPIC, screen_, 0},
      {"null handle", nullptr, needed, true, MM_ANISOTROPIC, screen_, 0},
      {"unknown handle", reinterpret_cast<HENHMETAFILE>(&buffer), 0, false, MM_ANISOTROPIC, screen_,
       0},
      {"isotropic", handle, 0, false, MM_ISOTROPIC, screen_, needed},
      {"text", handle, 0, false, MM_TEXT, screen_, needed},
      {"map mode 0", handle, 0, false, 0, screen_, 0},
      {"map mode 9", handle, 0, false, MM_ANISOTROPIC + 1, screen_, 0},
      {"null reference", handle, 0, false, MM_ANISOTROPIC, nullptr, 0},
      {"unknown reference", handle, 0, false, MM_ANISOTROPIC, unknown, 0},
  };
  for (const Case& c : cases) {
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    EXPECT_EQ(GetWinMetaFileBits(c.handle, c.size, c.withBuffer ? buffer.data() : nullptr, c.mode,
                                 c.reference),
              c.expected)
        << c.name;
    if (c.withBuffer && c.expected == 0) {
      EXPECT_EQ(buffer[0], 0xAA) << c.name;
    }
    EXPECT_EQ(buffer[needed], 0xAA) << c.name;  // nothing past the metafile
  }
  EXPECT_TRUE(DeleteEnhMetaFile(handle));
  EXPECT_EQ(GetWinMetaFileBits(handle, 0, nullptr, MM_ANISOTROPIC, screen_), 0u);
}

TEST_F(WinMetafileTest, SetsTheWindowToTheFrameAndEmbedsTheMetafile) {
  // 1 by 2 inches at (1 mm, 2 mm): 96 by 240 units at (4, 9) on this screen.
  const std::vector<uint8_t> emf = Emf({100, 200, 2640, 5280}, 16);
  HENHMETAFILE handle = Load(emf);
  ASSERT_NE(handle, nullptr);
  const std::vector<uint8_t> wmf = Convert(handle);
  EXPECT_TRUE(DeleteEnhMetaFile(handle));
  const Walk walk = WalkRecords(wmf);
  const std::vector<std::vector<uint16_t>> state = {
      {0x0103, MM_ANISOTROPIC}, {0x020B, 9, 4}, {0x020C, 240, 96}};
  EXPECT_EQ(walk.stateRecords, state);
  EXPECT_EQ(walk.chunkSizes, std::vector<uint32_t>{static_cast<uint32_t>(emf.size())});
  EXPECT_EQ(walk.embedded, emf);
  EXPECT_TRUE(walk.endsWithEof);
  ExpectChecksum(emf, walk.checksum);

  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), wmf.size());
  EXPECT_TRUE(DeleteMetaFile(metafile));
}

TEST_F(WinMetafileTest, SplitsALargeMetafileIntoChunksThatReassemble) {
  // Negative frame corners round away from zero; 20001 comment bytes make
  // three chunks, the last one odd-sized after the header and end records.
  const std::vector<uint8_t> emf = Emf({-13, -11, 2527, 2529}, 20001);
  ASSERT_EQ(emf.size() % 2, 1u);
  HENHMETAFILE handle = Load(emf);
  ASSERT_NE(handle, nullptr);
  const std::vector<uint8_t> wmf = Convert(handle);
  EXPECT_TRUE(DeleteEnhMetaFile(handle));
  const Walk walk = WalkRecords(wmf);
  ASSERT_EQ(walk.stateRecords.size(), 3u);
  EXPECT_EQ(walk.stateRecords[1], (std::vector<uint16_t>{0x020B, 0xFFFF, 0}));  // y -0.5 -> -1
  EXPECT_EQ(walk.stateRecords[2], (std::vector<uint16_t>{0x020C, 120, 96}));
  const std::vector<uint32_t> chunks = {8192, 8192, static_cast<uint32_t>(emf.size() - 16384)};
  EXPECT_EQ(walk.chunkSizes, chunks);
  EXPECT_EQ(walk.embedded, emf);
  EXPECT_TRUE(walk.endsWithEof);
  ExpectChecksum(emf, walk.checksum);
}

TEST_F(WinMetafileTest, FailsWhenTheFramePassesSixteenBitUnits) {
  // 1000 inches at 96 dots per inch: 96000 units.
  HENHMETAFILE handle = Load(Emf({0, 0, 2540000, 2540}, 0));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetWinMetaFileBits(handle, 0, nullptr, MM_ANISOTROPIC, screen_), 0u);
  EXPECT_TRUE(DeleteEnhMetaFile(handle));
}

}  // namespace

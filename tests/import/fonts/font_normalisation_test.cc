// Normalisation of font entries and the default tab slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fonts/font_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Pins down how FontProbe::NormalizeFontEntry rewrites a font table entry and how
// SetDefaultTabInterval fills the fourteen default tab slots. The first test is table-driven: a
// case supplies face, charset and pitch/family, the entry is normalised in place, and the three
// fields are compared with the expected ones. The weight test runs the same call with a weight and
// nothing else set. The tab tests go through the probe's formatting state, which holds both the
// interval and the slots derived from it, so the slots have to be read after the interval is set.
struct NormalisationCase {
  WideString face;
  uint8_t charset;
  uint8_t pitchAndFamily;
  WideString expectedFace;
  uint8_t expectedCharset;
  uint8_t expectedPitchAndFamily;
};

TEST(NormalizeFontEntryTest, SpecialFacesAndSuffixes) {
  // In pitchAndFamily the low two bits are the pitch and the high nibble is the family. A symbol
  // face fills in a missing pitch but keeps a given one: 0x10 becomes 0x12, while 0x01 stays.
  // Times New Roman is stronger and replaces the whole byte, so 0x21 becomes 0x12.
  const std::vector<NormalisationCase> cases = {
      // Prefix with version: nothing, a digit, or a blank and a digit.
      {WTEXT("Wingdings"), 0, 0, WTEXT("Wingdings"), 2, 0x02},
      {WTEXT("Wingdings 2"), 0, 0, WTEXT("Wingdings 2"), 2, 0x02},
      {WTEXT("Wingdings3"), 0, 0x10, WTEXT("Wingdings3"), 2, 0x12},
      {WTEXT("Wingdings 3"), 0, 0x01, WTEXT("Wingdings 3"), 2, 0x01},
      {WTEXT("Wingdings-Regular"), 0, 0, WTEXT("Wingdings"), 2, 0x02},
      {WTEXT("Wingdings-Bold"), 0, 0, WTEXT("Wingdings-Bold"), 0, 0},
      {WTEXT("Wingdings 0"), 0, 0, WTEXT("Wingdings 0"), 0, 0},
      {WTEXT("WingDings 2"), 0, 0, WTEXT("Wingdings 2"), 2, 0x02},
      // Prefix: anything may follow, but the whole name must be there.
      {WTEXT("Bookshelf Symbol 7"), 0, 0, WTEXT("Bookshelf Symbol 7"), 2, 0x02},
      {WTEXT("Bookshelf Symbol"), 0, 0, WTEXT("Bookshelf Symbol"), 0, 0},
      {WTEXT("ZrFntB Extra"), 0, 0, WTEXT("ZrFntB Extra"), 2, 0x02},
      // Exact matches, and a charset of its own is kept.
      {WTEXT("Symbol"), 0, 0, WTEXT("Symbol"), 2, 0x02},
      {WTEXT("Symbol"), 161, 0, WTEXT("Symbol"), 161, 0x02},
      {WTEXT("Symbol 7"), 0, 0, WTEXT("Symbol 7"), 0, 0},
      {WTEXT("MS LineDraw"), 0, 0, WTEXT("MS LineDraw"), 2, 0x01},
      {WTEXT("ER Kurier 1251"), 0, 0, WTEXT("ER Kurier 1251"), 204, 0},
      {WTEXT("Russian Baltica"), 238, 0, WTEXT("Russian Baltica"), 238, 0},
      {WTEXT("MS Mincho"), 0, 0x31, WTEXT("MS Mincho"), 128, 0x31},
      {WTEXT("Zapf Dingbats"), 0, 0, WTEXT("ZapfDingbats"), 2, 0x02},
      {WTEXT("Times New Roman"), 0, 0x21, WTEXT("Times New Roman"), 0, 0x12},
      // Suffixes: cut and charset taken; Times New Roman CE is no exact match.
      {WTEXT("Times New Roman CE"), 0, 0, WTEXT("Times New Roman"), 238, 0},
      {WTEXT("Arial Cyr"), 0, 0, WTEXT("Arial"), 204, 0},
      {WTEXT("Arial Cyr"), 161, 0, WTEXT("Arial"), 204, 0},
      {WTEXT("Arial Western"), 162, 0, WTEXT("Arial"), 162, 0},
      {WTEXT("MS Mincho Western"), 0, 0, WTEXT("MS Mincho"), 128, 0},
      {WTEXT("Arial (Vietnamese)"), 0, 0, WTEXT("Arial"), 163, 0},
      {WTEXT("Arial Baltic Greek"), 0, 0, WTEXT("Arial Baltic"), 161, 0},
      {WTEXT(" CE"), 0, 0, WTEXT(" CE"), 0, 0},
      {WTEXT("Arial ce"), 0, 0, WTEXT("Arial ce"), 0, 0},
      {WTEXT("Arial"), 255, 0, WTEXT("Arial"), 0, 0},
      {WTEXT("Arial"), 78, 0, WTEXT("Arial"), 128, 0},
      {WTEXT(""), 255, 0, WTEXT(""), 0, 0},
  };
  for (const NormalisationCase& c : cases) {
    FontTableEntry entry;
    entry.SetFaceName(c.face);
    entry.charset = c.charset;
    entry.pitchAndFamily = c.pitchAndFamily;
    FontProbe::NormalizeFontEntry(entry);
    const std::string face(c.face.begin(), c.face.end());
    EXPECT_TRUE(entry.Face() == c.expectedFace) << face;
    EXPECT_EQ(entry.charset, c.expectedCharset) << face;
    EXPECT_EQ(entry.pitchAndFamily, c.expectedPitchAndFamily) << face;
    // The name can get shorter in place: "Wingdings-Regular" has 17 units and ends as 9. The units
    // behind the new end must be zero, or remains of the old name would stay in the fixed array.
    for (size_t i = entry.Face().size(); i < FontTableEntry::kFaceUnits; ++i) {
      EXPECT_EQ(entry.face[i], 0) << face << " unit " << i;
    }
  }
}

// Weights from 0 to 900 are kept. A value outside is reset to 0 rather than clamped, so 901 gives
// 0 and not 900.
TEST(NormalizeFontEntryTest, WeightOutsideTheRangeBecomesZero) {
  for (const auto& [weight, expected] : std::vector<std::pair<int16_t, int16_t>>{
           {-1, 0}, {0, 0}, {400, 400}, {900, 900}, {901, 0}, {1000, 0}}) {
    FontTableEntry entry;
    entry.weight = weight;
    FontProbe::NormalizeFontEntry(entry);
    EXPECT_EQ(entry.weight, expected) << weight;
  }
}

// The default tab slots as {kind, position} pairs.
std::vector<std::pair<int, int>> Slots(const FontProbe& probe) {
  std::vector<std::pair<int, int>> slots;
  for (const HostTabStop& stop : probe.formattingState().defaultTabs)
    slots.emplace_back(stop.kind, stop.position);
  return slots;
}

TEST(DefaultTabIntervalTest, SlotsFollowTheInterval) {
  FontProbe probe;
  // A slot without a stop keeps kind 1 and is marked by position 0x7FFF, which is why that
  // position cannot be a real stop.
  const auto unused = std::make_pair(1, 0x7FFF);
  EXPECT_EQ(probe.formattingState().defaultTabInterval, 720);
  std::vector<std::pair<int, int>> expected;
  for (int k = 1; k <= 14; ++k) expected.emplace_back(1, 720 * k);
  EXPECT_EQ(Slots(probe), expected);

  probe.SetDefaultTabInterval(5000);
  expected.clear();
  // 6 * 5000 = 30000 still fits below 0x7FFF (32767); the seventh multiple, 35000, does not, so
  // the remaining eight slots are unused.
  for (int k = 1; k <= 6; ++k) expected.emplace_back(1, 5000 * k);
  expected.resize(14, unused);
  EXPECT_EQ(Slots(probe), expected);

  // 0x7FFE is the last position a slot takes.
  probe.SetDefaultTabInterval(0x7FFE);
  expected.assign(14, unused);
  expected[0] = {1, 0x7FFE};
  EXPECT_EQ(Slots(probe), expected);

  // None of these intervals yields a stop: zero and negative ones have no positive multiple, and
  // 0x7FFF is itself the unused mark. The interval is still stored exactly as given.
  for (const int32_t interval : {0, -720, 0x7FFF, INT32_MIN}) {
    probe.SetDefaultTabInterval(interval);
    EXPECT_EQ(probe.formattingState().defaultTabInterval, interval);
    const std::vector<std::pair<int, int>> none(14, unused);
    EXPECT_EQ(Slots(probe), none) << interval;
  }
}

}  // namespace

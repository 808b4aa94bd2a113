// Normalisation of font entries and the default tab slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fonts/font_probe.h"

namespace {

struct NormalisationCase {
  std::u16string face;
  uint8_t charset;
  uint8_t pitchAndFamily;
  std::u16string expectedFace;
  uint8_t expectedCharset;
  uint8_t expectedPitchAndFamily;
};

TEST(NormalizeFontEntryTest, SpecialFacesAndSuffixes) {
  const std::vector<NormalisationCase> cases = {
      // Prefix with version: nothing, a digit, or a blank and a digit.
      {u"Wingdings", 0, 0, u"Wingdings", 2, 0x02},
      {u"Wingdings 2", 0, 0, u"Wingdings 2", 2, 0x02},
      {u"Wingdings3", 0, 0x10, u"Wingdings3", 2, 0x12},
      {u"Wingdings 3", 0, 0x01, u"Wingdings 3", 2, 0x01},
      {u"Wingdings-Regular", 0, 0, u"Wingdings", 2, 0x02},
      {u"Wingdings-Bold", 0, 0, u"Wingdings-Bold", 0, 0},
      {u"Wingdings 0", 0, 0, u"Wingdings 0", 0, 0},
      {u"WingDings 2", 0, 0, u"Wingdings 2", 2, 0x02},
      // Prefix: anything may follow, but the whole name must be there.
      {u"Bookshelf Symbol 7", 0, 0, u"Bookshelf Symbol 7", 2, 0x02},
      {u"Bookshelf Symbol", 0, 0, u"Bookshelf Symbol", 0, 0},
      {u"ZrFntB Extra", 0, 0, u"ZrFntB Extra", 2, 0x02},
      // Exact matches, and a charset of its own is kept.
      {u"Symbol", 0, 0, u"Symbol", 2, 0x02},
      {u"Symbol", 161, 0, u"Symbol", 161, 0x02},
      {u"Symbol 7", 0, 0, u"Symbol 7", 0, 0},
      {u"MS LineDraw", 0, 0, u"MS LineDraw", 2, 0x01},
      {u"ER Kurier 1251", 0, 0, u"ER Kurier 1251", 204, 0},
      {u"Russian Baltica", 238, 0, u"Russian Baltica", 238, 0},
      {u"MS Mincho", 0, 0x31, u"MS Mincho", 128, 0x31},
      {u"Zapf Dingbats", 0, 0, u"ZapfDingbats", 2, 0x02},
      {u"Times New Roman", 0, 0x21, u"Times New Roman", 0, 0x12},
      // Suffixes: cut and charset taken; Times New Roman CE is no exact match.
      {u"Times New Roman CE", 0, 0, u"Times New Roman", 238, 0},
      {u"Arial Cyr", 0, 0, u"Arial", 204, 0},
      {u"Arial Cyr", 161, 0, u"Arial", 204, 0},
      {u"Arial Western", 162, 0, u"Arial", 162, 0},
      {u"MS Mincho Western", 0, 0, u"MS Mincho", 128, 0},
      {u"Arial (Vietnamese)", 0, 0, u"Arial", 163, 0},
      {u"Arial Baltic Greek", 0, 0, u"Arial Baltic", 161, 0},
      {u" CE", 0, 0, u" CE", 0, 0},
      {u"Arial ce", 0, 0, u"Arial ce", 0, 0},
      {u"Arial", 255, 0, u"Arial", 0, 0},
      {u"Arial", 78, 0, u"Arial", 128, 0},
      {u"", 255, 0, u"", 0, 0},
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
    for (size_t i = entry.Face().size(); i < FontTableEntry::kFaceUnits; ++i) {
      EXPECT_EQ(entry.face[i], 0) << face << " unit " << i;
    }
  }
}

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
  const auto unused = std::make_pair(1, 0x7FFF);
  EXPECT_EQ(probe.formattingState().defaultTabInterval, 720);
  std::vector<std::pair<int, int>> expected;
  for (int k = 1; k <= 14; ++k) expected.emplace_back(1, 720 * k);
  EXPECT_EQ(Slots(probe), expected);

  probe.SetDefaultTabInterval(5000);
  expected.clear();
  for (int k = 1; k <= 6; ++k) expected.emplace_back(1, 5000 * k);
  expected.resize(14, unused);
  EXPECT_EQ(Slots(probe), expected);

  // 0x7FFE is the last position a slot takes.
  probe.SetDefaultTabInterval(0x7FFE);
  expected.assign(14, unused);
  expected[0] = {1, 0x7FFE};
  EXPECT_EQ(Slots(probe), expected);

  for (const int32_t interval : {0, -720, 0x7FFF, INT32_MIN}) {
    probe.SetDefaultTabInterval(interval);
    EXPECT_EQ(probe.formattingState().defaultTabInterval, interval);
    const std::vector<std::pair<int, int>> none(14, unused);
    EXPECT_EQ(Slots(probe), none) << interval;
  }
}

}  // namespace

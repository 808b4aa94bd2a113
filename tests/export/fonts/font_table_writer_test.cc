// The package-wide font list: face matching, character-set reconciliation,
// host font records, and the font table part written from the list.
#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "runtime/text/wide_string.h"

namespace {

// Checks how the font list is built up and written out. Entry makes list entries by hand for the
// matching tests; the later tests put font records into a host image and pass them through
// HostFontEntry, MapHostFonts or a whole export. Fonts are numbered from 1, with 0 for no font, so
// list[0] is the entry behind the result 1. Results depend on the order of calls, since a miss
// appends an entry and a match can change the stored character set.
FontEntry Entry(WideStringView face, uint8_t charset, uint8_t pitch_and_family = 0x22) {
  FontEntry entry;
  entry.SetFace(face);
  entry.charset = charset;
  entry.pitchAndFamily = pitch_and_family;
  return entry;
}

// An export object with an empty font list (no input).
struct Fonts {
  ExportProbe exporter{std::span<const uint8_t>{}, nullptr};
};

TEST(FindOrAddFont, FacesMatchWithoutAsciiCaseOnly) {
  Fonts f;
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("Arial"), 0)), 1);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("ARIAL"), 0)), 1);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("arial"), 0)), 1);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("Arial Black"), 0)), 2);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("Ärial"), 0)), 3);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("ärial"), 0)), 4);  // no case folding beyond ASCII
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT(""), 0)), 0);       // an empty face adds nothing
  // Seven calls leave four entries: the three spellings of Arial share number 1, and the empty
  // face takes no place.
  EXPECT_EQ(f.exporter.fonts().list.size(), 4u);
  // The first entry keeps its spelling and its pitch and family.
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("ARIAL"), 0, 0x12)), 1);
  EXPECT_EQ(f.exporter.fonts().list[0].Face(), WTEXT("Arial"));
  EXPECT_EQ(f.exporter.fonts().list[0].pitchAndFamily, 0x22);
}

// The face field holds 32 characters and has no terminator when full. Forty x are cut to 32, so 32
// capital X match entry 1, while 31 x are a different name and become entry 2.
TEST(FindOrAddFont, FacesFillingTheirFieldAreComparedWithinIt) {
  Fonts f;
  const WideString long_face(40, WTEXT('x'));
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(long_face, 0)), 1);
  EXPECT_EQ(f.exporter.fonts().list[0].Face().size(), 32u);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WideString(32, WTEXT('X')), 0)), 1);
  EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WideString(31, WTEXT('x')), 0)), 2);
}

// The order of the two sets matters: 238 followed by 0 gives 0, but 238 followed by 161 stays 238.
// A face keeps one entry, so the incoming set either replaces the stored one or is dropped.
TEST(FindOrAddFont, TheCharacterSetIsReconciled) {
  const struct {
    uint8_t stored;
    uint8_t incoming;
    uint8_t result;
  } cases[] = {
      {0, 128, 128}, {128, 0, 128}, {238, 0, 0},   {238, 161, 238}, {0, 1, 1},       {128, 2, 2},
      {2, 0, 2},     {1, 136, 1},   {0, 134, 134}, {129, 136, 129}, {161, 129, 129},
  };
  for (const auto& c : cases) {
    // The casts print the sets as numbers; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << int{c.stored} << " then " << int{c.incoming});
    Fonts f;
    f.exporter.FindOrAddFont(Entry(WTEXT("Face"), c.stored));
    EXPECT_EQ(f.exporter.FindOrAddFont(Entry(WTEXT("face"), c.incoming)), 1);
    EXPECT_EQ(f.exporter.fonts().list[0].charset, c.result);
  }
}

TEST(HostFontEntry, TakesTheWideFaceOrTheAnsiFace) {
  TestBlock block = SimpleBlock(WTEXT("x"));
  block.fonts[0].charset = 238;
  block.fonts[0].pitchAndFamily = 0x31;
  block.fonts[0].face = WTEXT("Wide Face");
  block.fonts[0].ansiFace = "Caf\xe9";
  TestBlockLayout layout;
  const Bytes with_names = BuildBlock(block, &layout);
  const FontEntry wide = ExportProbe::HostFontEntry(with_names.data() + layout.fonts,
                                                    with_names.data() + layout.fontNames);
  EXPECT_EQ(wide.Face(), WTEXT("Wide Face"));
  EXPECT_EQ(wide.charset, 238);
  EXPECT_EQ(wide.pitchAndFamily, 0x31);
  // A null name pointer selects the 8-bit face inside the record, even though the block also has a
  // wide one.
  const FontEntry ansi = ExportProbe::HostFontEntry(with_names.data() + layout.fonts, nullptr);
  EXPECT_EQ(ansi.Face(), WTEXT("Caf\u00e9"));
  // An 8-bit face that fills its 32 bytes ends with the field.
  block.fonts[0].ansiFace = std::string(32, 'a');
  const Bytes full = BuildBlock(block, &layout);
  EXPECT_EQ(ExportProbe::HostFontEntry(full.data() + layout.fonts, nullptr).Face(),
            WideString(32, WTEXT('a')));
}

// The map has one number per record, in record order: Arial finds 1, Times finds 2, the empty face
// gets 0 and Courier New is appended as 3. Without the 0 the number of Courier New would move to
// the wrong record.
TEST(MapHostFonts, MapsEachRecordOfTheBlockAndSkipsEmptyFaces) {
  TestBlock block = SimpleBlock(WTEXT("x"));
  TestFont times = block.fonts[0];
  times.face = WTEXT("times new roman");
  TestFont empty = block.fonts[0];
  empty.face = WTEXT("");
  TestFont other = block.fonts[0];
  other.face = WTEXT("Courier New");
  block.fonts = {block.fonts[0], times, empty, other};
  TestImage image = StoryImage({BuildBlock(block)});
  const Bytes bytes = BuildImage(image);
  ExportProbe exporter(bytes, nullptr);
  exporter.AddFontByName(WTEXT("Arial"), 0x22, 0);
  exporter.AddFontByName(WTEXT("Times New Roman"), 0x12, 0);
  ASSERT_TRUE(exporter.AdvanceStoryBlock(0));
  exporter.MapHostFonts();
  EXPECT_EQ(exporter.fonts().hostFontMap, (std::vector<int32_t>{1, 2, 0, 3}));
  EXPECT_EQ(exporter.fonts().list.size(), 3u);
}

TEST(MapHostFonts, ANestedExportAddsToItsParentsList) {
  const Bytes bytes = BuildImage(StoryImage({BuildBlock(SimpleBlock(WTEXT("x")))}));
  ExportProbe parent(bytes, nullptr);
  parent.AddFontByName(WTEXT("Times New Roman"), 0x12, 0);
  ExportProbe nested(bytes, nullptr, &parent);
  ASSERT_TRUE(nested.AdvanceStoryBlock(0));
  nested.MapHostFonts();
  // The parent's Times New Roman already holds 1, so Arial becomes 2. The nested export has its
  // own map, but the numbers in it refer to the parent's list.
  EXPECT_EQ(nested.fonts().hostFontMap, std::vector<int32_t>{2});
  EXPECT_TRUE(nested.fonts().list.empty());
  ASSERT_EQ(parent.fonts().list.size(), 2u);
  EXPECT_EQ(parent.fonts().list[1].Face(), WTEXT("Arial"));
}

TEST(WriteFontTable, WritesCharsetFamilyAndPitchWords) {
  TestBlock block = SimpleBlock(WTEXT("x"));
  // The low digit of pitchAndFamily gives the pitch (1 fixed, 2 variable, 0 and 3 default) and the
  // high digit the family, with 6 ending up as auto. So 0x42 is script and variable. The character
  // set is two upper-case hex digits, 5 being padded to 05.
  const struct {
    WideString face;
    uint8_t charset;
    uint8_t pitchAndFamily;
    const char* expected;
  } cases[] = {
      {WTEXT("Five"), 5, 0x11,
       "<w:charset w:val=\"05\"/><w:family w:val=\"roman\"/><w:pitch w:val=\"fixed\"/>"},
      {WTEXT("Modern"), 0xEE, 0x30,
       "<w:charset w:val=\"EE\"/><w:family w:val=\"modern\"/><w:pitch w:val=\"default\"/>"},
      {WTEXT("Script"), 128, 0x42,
       "<w:charset w:val=\"80\"/><w:family w:val=\"script\"/><w:pitch w:val=\"variable\"/>"},
      {WTEXT("Deco"), 0, 0x53,
       "<w:charset w:val=\"00\"/><w:family w:val=\"decorative\"/><w:pitch w:val=\"default\"/>"},
      {WTEXT("Unknown"), 255, 0x62,
       "<w:charset w:val=\"FF\"/><w:family w:val=\"auto\"/><w:pitch w:val=\"variable\"/>"},
  };
  std::vector<TestFont> fonts;
  for (const auto& c : cases) {
    TestFont font = block.fonts[0];
    font.face = c.face;
    font.charset = c.charset;
    font.pitchAndFamily = c.pitchAndFamily;
    fonts.push_back(font);
  }
  block.fonts = fonts;
  const ExportOutcome outcome = ExportToBlock(BuildImage(StoryImage({BuildBlock(block)})));
  ASSERT_EQ(outcome.code, 0);
  const std::string table = Compact(EntryText(outcome.package, "word/fontTable.xml"));
  for (const auto& c : cases) {
    const std::string face(c.face.begin(), c.face.end());
    // Searching for the whole element ties the three words to their face without depending on the
    // order of the fonts.
    EXPECT_NE(table.find("<w:font w:name=\"" + face + "\">" + c.expected + "</w:font>"),
              std::string::npos)
        << face << "\n"
        << table;
  }
}

}  // namespace

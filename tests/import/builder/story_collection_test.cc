// Collecting a story: paragraphs and their formats, runs and their fonts,
// the removal of redundant runs, and table rows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/builder/host_image_builder.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"

namespace {

using builder_test::AddNamedRecord;
using builder_test::AddParagraph;
using builder_test::FakeOwner;
using builder_test::Font;
using builder_test::MakeRun;
using builder_test::PlainFormat;

// Each call starts from the same plain format, so two results are equal exactly when their indents
// are. The tests below use the indent as a label to tell which format survived or moved.
ParagraphFormatRecord FormatWithIndent(uint16_t indent) {
  ParagraphFormatRecord format = PlainFormat();
  format.format.leftIndent = indent;
  return format;
}

TEST(BuilderParagraphs, CloseLastParaWithoutParagraphAppendsTheZeroOnly) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  // False reports that there was no paragraph to take a style and format from. The text still gets
  // its terminator.
  EXPECT_FALSE(builder.CloseLastPara());
  EXPECT_EQ(builder.m_text, WideString(1, WTEXT('\0')));
  EXPECT_TRUE(builder.m_paragraphs.empty());
}

TEST(BuilderParagraphs, FinalParagraphTakesTheStyleAndAFormatWithoutBordersOrNumbering) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  ParagraphFormatRecord framed = PlainFormat();
  // Every field the final paragraph must lose gets a nonzero value here, since a field that
  // started at zero would pass the checks without being cleared. The indent is the counterpart: it
  // must come through unchanged.
  framed.format.borderFlags = 0x2F;
  framed.format.borderWidth = 20;
  framed.format.borderDistance = 40;
  framed.format.leftIndent = 360;
  framed.list.kind = 3;
  framed.list.prefixTextId = 2;
  // The text is three units long, so the closed paragraph is 1..3 and the terminator's paragraph
  // is 4..4. Positions are 1-based and the last one is inclusive.
  builder.m_text = WTEXT("ab\n");
  ParagraphRecord paragraph;
  paragraph.style = 7;
  builder.ClosePara(paragraph, framed);
  ASSERT_TRUE(builder.CloseLastPara());

  EXPECT_EQ(builder.m_text, WideString(WTEXT("ab\n")) + WTEXT('\0'));
  ASSERT_EQ(builder.m_paragraphs.size(), 2u);
  const ParagraphRecord& final_paragraph = builder.m_paragraphs[1];
  EXPECT_EQ(final_paragraph.first, 4);
  EXPECT_EQ(final_paragraph.last, 4);
  EXPECT_EQ(final_paragraph.style, 7);
  // Clearing the borders and the list makes a format unlike the framed one, so it is appended as a
  // second entry and the first paragraph keeps its borders.
  ASSERT_EQ(builder.m_paragraphFormats.size(), 2u);
  // Paragraphs name their format by a 1-based number, hence the minus one for the vector.
  const ParagraphFormatRecord& cleared = builder.m_paragraphFormats[final_paragraph.format - 1];
  EXPECT_EQ(cleared.format.borderFlags, 0);
  EXPECT_EQ(cleared.format.borderWidth, 0);
  EXPECT_EQ(cleared.format.borderDistance, 0);
  EXPECT_EQ(cleared.format.leftIndent, 360);
  EXPECT_EQ(cleared.list, HostListBytes{});
  // A cleared list is the default record, and its kind is 1, not 0. Zeroing the bytes would not
  // give an equal record.
  EXPECT_EQ(cleared.list.kind, 1);
  EXPECT_EQ(builder.m_lastParaEnd, 4);
}

TEST(BuilderParagraphs, EqualFormatIsFoundNotAppended) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  // Three different indents give formats 1, 2 and 3. Each paragraph is one letter and its mark, so
  // the three fill positions 1 to 6.
  for (uint16_t indent : {0, 100, 200})
    AddParagraph(builder, WTEXT("x"), MakeRun(1), FormatWithIndent(indent));
  AddParagraph(builder, WTEXT("y"), MakeRun(1), FormatWithIndent(200));
  EXPECT_EQ(builder.m_paragraphFormats.size(), 3u);
  // The repeated indent of 200 finds format 3 again, and the new paragraph takes the two positions
  // after 6.
  EXPECT_EQ(builder.m_paragraphs.back().format, 3);
  EXPECT_EQ(builder.m_paragraphs.back().first, 7);
  EXPECT_EQ(builder.m_paragraphs.back().last, 8);
}

TEST(BuilderParagraphs, PruneRenumbersTheUsedFormatsInTheirOrder) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  for (uint16_t indent : {10, 20, 30, 40})
    builder.m_paragraphFormats.push_back(FormatWithIndent(indent));
  // The third value of each record is its format number. Formats 2 and 4 are in use, 1 and 3 are
  // not, so 2 becomes 1 and 4 becomes 2, and both paragraphs that shared format 2 must follow it.
  builder.m_paragraphs = {{1, 2, 2, 0}, {3, 4, 4, 0}, {5, 6, 2, 0}};
  builder.PruneParagraphFormats();
  ASSERT_EQ(builder.m_paragraphFormats.size(), 2u);
  EXPECT_EQ(builder.m_paragraphFormats[0].format.leftIndent, 20);
  EXPECT_EQ(builder.m_paragraphFormats[1].format.leftIndent, 40);
  EXPECT_EQ(builder.m_paragraphs[0].format, 1);
  EXPECT_EQ(builder.m_paragraphs[1].format, 2);
  EXPECT_EQ(builder.m_paragraphs[2].format, 1);

  // Only two formats are left, so number 9 is out of range. The 9 expected from CodeOf is the
  // error code and has nothing to do with this number.
  builder.m_paragraphs[1].format = 9;  // names no format
  EXPECT_EQ(CodeOf([&] { builder.PruneParagraphFormats(); }), 9);
}

TEST(BuilderParagraphs, DropFormatOnlyWhenUnusedAndMoveLaterIndexesDown) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  for (uint16_t indent : {10, 20, 30})
    builder.m_paragraphFormats.push_back(FormatWithIndent(indent));
  builder.m_paragraphs = {{1, 2, 1, 0}, {3, 4, 3, 0}};
  // Format 1 still serves the first paragraph, so the call changes nothing and raises no error.
  builder.DropParagraphFormat(1);
  EXPECT_EQ(builder.m_paragraphFormats.size(), 3u);
  // Format 2 has no user and goes. The old format 3 moves into its place, so the second
  // paragraph's number must drop from 3 to 2 or it would point past the end.
  builder.DropParagraphFormat(2);
  ASSERT_EQ(builder.m_paragraphFormats.size(), 2u);
  EXPECT_EQ(builder.m_paragraphs[1].format, 2);
  EXPECT_EQ(builder.m_paragraphFormats[1].format.leftIndent, 30);
  // Unlike a format in use, a number beyond the two remaining formats is an error.
  EXPECT_EQ(CodeOf([&] { builder.DropParagraphFormat(5); }), 9);
}

TEST(BuilderText, EraseTextClipsTheCountAndRefusesAnOffsetPastTheEnd) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  builder.m_text = WTEXT("abcdef");
  // The offset is 0-based: 4 is the place of 'e', and only two units follow it, so the count of
  // 100 is cut to 2.
  builder.EraseText(4, 100);
  EXPECT_EQ(builder.m_text, WTEXT("abcd"));
  // An offset equal to the length is still valid and erases nothing. One more, 5 on a text of 4
  // units, is refused.
  builder.EraseText(4, 1);
  EXPECT_EQ(builder.m_text, WTEXT("abcd"));
  EXPECT_EQ(CodeOf([&] { builder.EraseText(5, 1); }), 9);
}

TEST(BuilderRuns, EqualAttributesExtendAndOthersStartWhereTheLastEnded) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  // A run is added after its text: AddCharFormat gives it the units from the end of the previous
  // run to the end of the text. Here that is 1..3.
  builder.m_text = WTEXT("abc");
  CharFormatRun run = MakeRun(1);
  builder.AddCharFormat(run);
  builder.m_text += WTEXT("de");
  run = MakeRun(1);
  builder.AddCharFormat(run);  // equal: extends to 5
  ASSERT_EQ(builder.m_charFormats.size(), 1u);
  EXPECT_EQ(builder.m_charFormats[0].length, 5);

  run = MakeRun(1);
  run.baseline = 6;
  // The changed baseline rules out extending the last run, so a new one starts at 6, after the
  // five units covered so far, with length 0.
  builder.AddCharFormat(run);  // no text since: an empty run
  builder.m_text += WTEXT("fg");
  run = MakeRun(2);
  builder.AddCharFormat(run);
  ASSERT_EQ(builder.m_charFormats.size(), 3u);
  EXPECT_EQ(builder.m_charFormats[1].start, 6);
  EXPECT_EQ(builder.m_charFormats[1].length, 0);
  // The empty run took no text, so the next one starts at 6 as well and covers the two units of
  // "fg".
  EXPECT_EQ(builder.m_charFormats[2].start, 6);
  EXPECT_EQ(builder.m_charFormats[2].length, 2);
}

TEST(BuilderRuns, MergeFieldRunsJoinsRunsOfOneRecordAndDropsAFontNoRunUses) {
  // One case sets the tags of two neighbouring runs and the font of the second, then gives the
  // runs and fonts expected to remain. The first run is in font 1 in each case.
  struct Case {
    uint16_t tagP, tagQ;
    uint16_t fontQ;
    size_t runs, fonts;
  };
  const Case cases[] = {
      {5, 5, 2, 1, 1},  // joined; font 1 only served the earlier run
      {5, 5, 1, 1, 2},  // joined in the same font: both fonts stay
      {0, 0, 2, 2, 2},  // no tag: nothing
      {5, 6, 2, 2, 2},  // two records: nothing
  };
  for (const Case& c : cases) {
    FakeOwner owner;
    HostImageBuilder builder(&owner);
    builder.m_fonts = {Font(WTEXT("A")), Font(WTEXT("B"))};
    // Both runs have kind 7 even when their tag is 0, so it is the tag that decides whether they
    // are joined.
    builder.m_charFormats = {MakeRun(1, c.tagP, 7), MakeRun(c.fontQ, c.tagQ, 7)};
    // The runs touch: the first is 1..3 and the second 4..5, so a joined run starts at 1 with
    // length 3 + 2 = 5.
    builder.m_charFormats[0].start = 1;
    builder.m_charFormats[0].length = 3;
    builder.m_charFormats[1].start = 4;
    builder.m_charFormats[1].length = 2;
    builder.MergeFieldRuns();
    SCOPED_TRACE(testing::Message() << c.tagP << "/" << c.tagQ << " font " << c.fontQ);
    ASSERT_EQ(builder.m_charFormats.size(), c.runs);
    EXPECT_EQ(builder.m_fonts.size(), c.fonts);
    if (c.runs == 1) {
      EXPECT_EQ(builder.m_charFormats[0].start, 1);
      EXPECT_EQ(builder.m_charFormats[0].length, 5);
      // The joined run takes the later run's font. In the first case that is font 2, which becomes
      // font 1 once the unused one is removed. In the second case it is font 1, and font 2 stays
      // although no run uses it, because merging only considers the font of the run it gave up.
      EXPECT_EQ(builder.m_charFormats[0].font, c.fonts == 1 ? 1 : c.fontQ);
    }
  }
}

// Runs given as {length, tag}, each in its own font; the walk's result as
// the surviving runs' fonts.
struct EmptyRunCase {
  const char* name;
  std::vector<std::pair<int32_t, uint16_t>> runs;
  std::vector<uint16_t> survivingFonts;  // of the original runs, 1-based
  // As no two runs share a font, a dropped run takes its font with it, and this equals the number
  // of surviving runs.
  size_t fontsLeft;
};

TEST(BuilderRuns, DropEmptyCharFormatsKeepsOneOfEachEmptySequence) {
  // In a sequence of empty runs a tagged one wins over untagged ones, and otherwise the first
  // wins. In the last case runs 2, 3 and 4 are empty and only 3 has a tag, so 1 and 3 survive.
  const EmptyRunCase cases[] = {
      {"an empty run next to text stays", {{2, 0}, {0, 0}, {3, 0}}, {1, 2, 3}, 3},
      {"of two empty runs the tagged one stays", {{2, 0}, {0, 0}, {0, 4}, {3, 0}}, {1, 3, 4}, 3},
      {"of two untagged empty runs the first stays",
       {{2, 0}, {0, 0}, {0, 0}, {3, 0}},
       {1, 2, 4},
       3},
      {"a tagged run is not given up for an untagged one", {{0, 4}, {0, 0}, {1, 0}}, {1, 3}, 2},
      {"three empty runs at the end leave one", {{2, 0}, {0, 0}, {0, 5}, {0, 0}}, {1, 3}, 2},
  };
  for (const EmptyRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOwner owner;
    HostImageBuilder builder(&owner);
    int32_t start = 1;
    uint16_t font = 1;
    for (auto [length, tag] : c.runs) {
      // The face name marks the original run: run 1 gets 'B', run 2 gets 'C' and so on. Font
      // numbers change when fonts are dropped, so the final check compares faces instead of
      // numbers.
      builder.m_fonts.push_back(Font(WideString(1, static_cast<WCHAR>(WTEXT('A') + font))));
      CharFormatRun run = MakeRun(font++, tag, tag != 0 ? 4 : 0);
      run.start = start;
      run.length = length;
      // An empty run leaves the start where it was, so several runs can share one start, as they
      // do in a builder filled through AddCharFormat.
      start += length;
      builder.m_charFormats.push_back(run);
      if (tag != 0) AddNamedRecord(builder, tag, 4, WTEXT("bm"));
    }
    builder.DropEmptyCharFormats();
    ASSERT_EQ(builder.m_charFormats.size(), c.survivingFonts.size());
    EXPECT_EQ(builder.m_fonts.size(), c.fontsLeft);
    for (size_t i = 0; i < c.survivingFonts.size(); ++i) {
      const CharFormatRun& run = builder.m_charFormats[i];
      const WCHAR face = static_cast<WCHAR>(WTEXT('A') + c.survivingFonts[i]);
      EXPECT_EQ(builder.m_fonts.at(run.font - 1).face[0], face) << "run " << i;
    }
  }
}

TEST(BuilderRuns, DroppingAnEmptyRunRemovesARecordOnlyWhenNoRunCarriesItAnyMore) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  builder.m_fonts = {Font(WTEXT("A"))};
  // Runs: text of link 1, text of bookmark 2, then empty runs of bookmark 2,
  // link 1 and bookmark 3, then text. The empty runs of 1 and 3 go; link 1
  // is still carried by the first run, which is no neighbour of its dropped
  // run, and keeps its record; bookmark 3's record goes with its only run.
  const std::pair<int32_t, uint16_t> runs[] = {{3, 1}, {2, 2}, {0, 2}, {0, 1}, {0, 3}, {4, 0}};
  int32_t start = 1;
  for (auto [length, tag] : runs) {
    // The kind has to match the one given to the record of the same tag below: 1 for tag 1, 4 for
    // tags 2 and 3, and 0 for untagged text.
    CharFormatRun run = MakeRun(1, tag, tag == 1 ? 1 : tag != 0 ? 4 : 0);
    run.start = start;
    run.length = length;
    start += length;
    builder.m_charFormats.push_back(run);
  }
  AddNamedRecord(builder, 1, 1, WTEXT("http://x"));
  AddNamedRecord(builder, 2, 4, WTEXT("b2"));
  AddNamedRecord(builder, 3, 4, WTEXT("b3"));
  builder.DropEmptyCharFormats();
  ASSERT_EQ(builder.m_charFormats.size(), 4u);
  EXPECT_EQ(builder.m_charFormats[2].tag, 2);  // the first of the empty runs stays
  EXPECT_EQ(builder.m_charFormats[3].length, 4);
  std::vector<uint16_t> ids;
  for (const TaggedRecordPlace& place : ListTaggedRecords(builder.m_taggedRecords)) {
    ids.push_back(place.head.id);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2}));
  // The count is stored beside the records, so removing a record must lower it too. The ids above
  // come from walking the records themselves.
  EXPECT_EQ(builder.m_taggedRecords.count, 2u);
}

TEST(BuilderFonts, PruneAndFindOrAddKeepFontsUnique) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  EXPECT_EQ(builder.FindOrAddFont(Font(WTEXT("Arial"))), 1);
  EXPECT_EQ(builder.FindOrAddFont(Font(WTEXT("Cambria"))), 2);
  EXPECT_EQ(builder.FindOrAddFont(Font(WTEXT("Arial"))), 1);
  EXPECT_EQ(builder.FindOrAddFont(Font(WTEXT("Courier"))), 3);
  // Fonts 1 and 3 are used and Cambria is not. The kept fonts stay in list order, not in order of
  // first use: Arial stays 1 although a run in Courier comes first, and Courier moves from 3 to 2.
  builder.m_charFormats = {MakeRun(3), MakeRun(3), MakeRun(1)};
  builder.PruneFonts();
  ASSERT_EQ(builder.m_fonts.size(), 2u);
  EXPECT_EQ(builder.m_fonts[0], Font(WTEXT("Arial")));
  EXPECT_EQ(builder.m_charFormats[0].font, 2);
  EXPECT_EQ(builder.m_charFormats[2].font, 1);
}

TEST(BuilderTables, AddTableRowNumbersRowsWithCellsOnly) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  TableRowRecord empty;
  // A row without cells is not stored, and 0 says so. Stored rows are numbered from 1.
  EXPECT_EQ(builder.AddTableRow(empty), 0);
  EXPECT_TRUE(builder.m_tableRows.empty());
  builder.m_tableCells.resize(3);
  TableRowRecord row;
  row.cellCount = 2;
  EXPECT_EQ(builder.AddTableRow(row), 1);
  // The first cell is a 0-based index: three cells exist already, so the row's own begin at 3.
  // AddTableRow adds no cells, so the caller has to append them after it.
  EXPECT_EQ(builder.m_tableRows[0].firstCell, 3);
  EXPECT_EQ(builder.AddTableRow(row), 2);
}

TEST(BuilderReset, EmptiesTheStoryButKeepsTheNestedTableEnd) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  AddParagraph(builder, WTEXT("text"), MakeRun(builder.FindOrAddFont(Font(WTEXT("Arial")))));
  AddNamedRecord(builder, 1, 4, WTEXT("bm"));
  AddNamedRecord(builder, 2, 0, WTEXT("zero"));
  builder.m_pictures.emplace_back();
  builder.m_anchors.push_back(ObjectAnchor{});
  builder.m_tableCells.resize(1);
  builder.m_cellProps.resize(1);
  TableRowRecord row;
  row.cellCount = 1;
  builder.AddTableRow(row);
  // Both positions get nonzero values, so that a field Reset left alone can be told from one it
  // cleared.
  builder.m_nestedTableEnd = 42;
  builder.m_lastRunEnd = 5;
  builder.Reset();
  EXPECT_TRUE(builder.m_text.empty());
  EXPECT_TRUE(builder.m_paragraphs.empty() && builder.m_paragraphFormats.empty());
  EXPECT_TRUE(builder.m_charFormats.empty() && builder.m_fonts.empty());
  EXPECT_TRUE(builder.m_pictures.empty() && builder.m_anchors.empty());
  EXPECT_TRUE(builder.m_tableRows.empty() && builder.m_tableCells.empty() &&
              builder.m_cellProps.empty());
  EXPECT_EQ(builder.m_taggedRecords.size(), 0u);
  EXPECT_EQ(builder.m_taggedRecords.count, 0u);
  EXPECT_EQ(builder.m_kindZeroRecords.count, 0u);
  EXPECT_EQ(builder.m_lastParaEnd, 0);
  EXPECT_EQ(builder.m_lastRunEnd, 0);
  EXPECT_EQ(builder.m_nestedTableEnd, 42);
}

}  // namespace

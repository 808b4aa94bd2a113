// Cutting long stories into blocks and header stories down to one block:
// the cut rules as cases, and one property test over generated stories.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/story_output.h"
#include "import/builder/story_splitting.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"

namespace {

using builder_test::AddNamedRecord;
using builder_test::AddParagraph;
using builder_test::CheckBlockInvariants;
using builder_test::FakeOwner;
using builder_test::Font;
using builder_test::MakeRun;
using builder_test::ParseBlock;
using builder_test::ParsedBlock;
using builder_test::PlainFormat;

// A story assembled paragraph by paragraph, in one font.
struct Story {
  // The order of these members matters, as they are initialised in it: the builder keeps the
  // owner's address, and the font number comes from the builder. Because of that address a Story
  // must not be copied.
  FakeOwner owner;
  HostImageBuilder builder{&owner};
  uint16_t font = builder.FindOrAddFont(Font(WTEXT("Arial")));

  int32_t Length() const { return builder.TextLength(); }
  // `count` paragraphs of `units` units each, the mark included.
  void Paragraphs(int count, int units, uint16_t tag = 0, uint8_t kind = 0) {
    // AddParagraph supplies the mark, so the text is one unit shorter. `units` must be at least 1,
    // because 0 would wrap to a huge size in the cast.
    const WideString text(static_cast<size_t>(units - 1), WTEXT('x'));
    for (int i = 0; i < count; ++i) AddParagraph(builder, text, MakeRun(font, tag, kind));
  }
  void Paragraph(const WideString& text, uint16_t tag = 0, uint8_t kind = 0) {
    // The paragraph takes one position more than `text` has units, for the mark.
    AddParagraph(builder, text, MakeRun(font, tag, kind));
  }
  // A row of one cell per range, with cell properties `props`.
  void Row(std::vector<std::pair<int32_t, int32_t>> cells, uint16_t props = 1) {
    // Cell properties are numbered from 1, so the list must have at least `props` entries. Asking
    // for 3 first also creates 1 and 2, which no cell uses yet.
    if (builder.m_cellProps.size() < props) builder.m_cellProps.resize(props);
    TableRowRecord row;
    row.cellCount = static_cast<int32_t>(cells.size());
    // The row is added before its cells, since its first cell index is the number of cells at that
    // moment. The ranges refer to text already in the story, so callers add the paragraphs first.
    builder.AddTableRow(row);
    for (auto [first, last] : cells) builder.m_tableCells.push_back({first, last, 0, 1000, props});
    // The group end is the index one past the row's last cell, so it can be set only after the
    // cells are in.
    builder.m_tableRows.back().groupEnd = static_cast<int32_t>(builder.m_tableCells.size());
  }
  std::vector<ParsedBlock> Split() {
    // The terminator has to be in place before the story is cut, because it counts towards the
    // size that decides whether to cut at all.
    builder.CloseLastPara();
    std::vector<StreamBlock> blocks;
    builder.WriteChunks(blocks);
    std::vector<ParsedBlock> parsed;
    for (const StreamBlock& block : blocks) {
      parsed.push_back(ParseBlock(block));
      // A broken invariant is reported as text and an empty string means none. The check records a
      // failure and goes on, so a test still sees the block sizes afterwards.
      EXPECT_EQ(CheckBlockInvariants(parsed.back()), "") << "block " << parsed.size();
    }
    return parsed;
  }
};

std::vector<size_t> TextSizes(const std::vector<ParsedBlock>& blocks) {
  std::vector<size_t> sizes;
  for (const ParsedBlock& block : blocks) sizes.push_back(block.text.size());
  return sizes;
}

TEST(StorySplitting, CutRules) {
  struct Case {
    const char* name;
    std::function<void(Story&)> build;
    std::vector<size_t> blockTexts;  // each block's text length, terminator excluded
  };
  const Case cases[] = {
      {"30000 units, the 0 included, are one block",
       [](Story& s) {
         // 299 * 100 + 99 = 29999 units, and the terminator makes 30000, the longest story that
         // stays whole. One unit more, as in the next case, and it is cut.
         s.Paragraphs(299, 100);
         s.Paragraphs(1, 99);
       },
       {29999}},
      {"30001 units are cut", [](Story& s) { s.Paragraphs(300, 100); }, {20000, 10000}},
      {"a long text is cut at the first paragraph end from 20000 on",
       [](Story& s) {
         // 39999 units with an end at each multiple of 100. Position 20000 is itself an end and
         // already counts, which leaves 19999.
         s.Paragraphs(399, 100);
         s.Paragraphs(1, 99);
       },
       {20000, 19999}},
      {"paragraph ends inside a link are passed over",
       [](Story& s) {
         // The link covers 19601..20600. The ends from 20000 to 20500 lie inside it, and its own
         // last end at 20600 is not used either, so the cut comes at 20700 and 40000 - 20700 =
         // 19300 units remain.
         s.Paragraphs(196, 100);
         s.Paragraphs(10, 100, 5, 1);  // 19601..20600 inside link 5
         s.Paragraphs(194, 100);
         AddNamedRecord(s.builder, 5, 1, WTEXT("http://x"));
       },
       {20700, 19300}},
      {"every end from 20000 inside a field: the last clean end below 20000",
       [](Story& s) {
         // The field begins at 15001 and runs to the end of the text, so 15000 is the last end
         // outside it. The 50000 units of the field then make one block, although that is more
         // than 30000.
         s.Paragraphs(150, 100);
         s.Paragraphs(500, 100, 7, 7);  // 15001..65000 inside field 7
         AddNamedRecord(s.builder, 7, 7, WTEXT("FIELD"));
       },
       {15000, 50000}},
      {"a paragraph longer than 60000 without breaks gets a mark at 60000",
       [](Story& s) { s.Paragraphs(1, 70000); },
       {60001, 10000}},
      {"a line break from 40001 to 60000 becomes the cut",
       [](Story& s) {
         // 69999 units and the mark make 70000. Indexes are 0-based and positions 1-based, so the
         // breaks are at positions 45000 and 52000. The later one is taken, and as a mark replaces
         // it, the total does not grow: 52000 + 18000.
         WideString text(69999, WTEXT('x'));
         text[44999] = 11;
         text[51999] = 11;
         s.Paragraph(text);
       },
       {52000, 18000}},
      {"the cut never parts a surrogate pair",
       [](Story& s) {
         // The pair takes positions 60000 and 60001, so a cut after 60000 would fall between its
         // halves. The piece ends at 59999 instead; its added mark makes 60000 units, and 70000 -
         // 59999 = 10001 remain.
         WideString text(69999, WTEXT('x'));
         text[59999] = 0xD83D;
         text[60000] = 0xDE00;
         s.Paragraph(text);
       },
       {60000, 10001}},
      {"small row ends are passed over for one up to 20000",
       [](Story& s) {
         // The rows end at 8000, 16000 and 24000. The last end not beyond 20000 is 16000, and of
         // the 40000 units in all 24000 remain.
         for (int row = 0; row < 3; ++row) {
           s.Paragraphs(80, 100);
           s.Row({{row * 8000 + 1, row * 8000 + 8000}});
         }
         s.Paragraphs(160, 100);
       },
       {16000, 24000}},
      {"text before a table ends a block when the first row ends past 20000",
       [](Story& s) {
         // The table starts at 501 and its first row ends at 25000, so the 500 units before it
         // become a block. In what is left that row ends at 24500, with no text before it to cut
         // off, so the block reaches to the row's end. The rest is 40000 - 25000 = 15000.
         s.Paragraphs(5, 100);
         s.Paragraphs(245, 100);
         s.Row({{501, 25000}});
         s.Paragraphs(30, 100);
         s.Row({{25001, 28000}});
         s.Paragraphs(120, 100);
       },
       {500, 24500, 15000}},
      {"rows of two cells are cut at a row end",
       [](Story& s) {
         // Each row is 9000 units in two cells of 4500, and the rows end at 9000, 18000, 27000 and
         // 36000. The cut comes at 18000, the last row end up to 20000.
         for (int row = 0; row < 4; ++row) {
           s.Paragraphs(90, 100);
           s.Row({{row * 9000 + 1, row * 9000 + 4500}, {row * 9000 + 4501, row * 9000 + 9000}});
         }
       },
       {18000, 18000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    c.build(story);
    const std::vector<ParsedBlock> blocks = story.Split();
    EXPECT_EQ(TextSizes(blocks), c.blockTexts);
  }
}

TEST(StorySplitting, AnAddedMarkIsCoveredByThePiecesLastRun) {
  Story story;
  story.Paragraphs(1, 70000);
  const std::vector<ParsedBlock> blocks = story.Split();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].text.back(), WTEXT('\n'));
  ASSERT_EQ(blocks[0].runs.size(), 1u);
  // The run grows by the unit of the mark. Otherwise the mark would be text that no run covers.
  EXPECT_EQ(blocks[0].runs[0].length, 60001);
  ASSERT_EQ(blocks[0].paragraphs.size(), 2u);
  EXPECT_EQ(blocks[0].paragraphs[0], (HostParaRecord{1, 1, 60001}));
  // This is the paragraph of the block's terminator, which follows the 60001 units of text.
  EXPECT_EQ(blocks[0].paragraphs[1], (HostParaRecord{1, 60002, 60002}));
  // The paragraph goes on at 1 with its format.
  EXPECT_EQ(blocks[1].paragraphs[0], (HostParaRecord{1, 1, 10000}));
  EXPECT_EQ(blocks[1].runs[0].first, 1);
  EXPECT_EQ(blocks[1].runs[0].length, 10000);
}

TEST(StorySplitting, AFieldAcrossACutHasItsRecordsInBothBlocks) {
  Story story;
  // The whole text is one paragraph inside the field, so the cut cannot avoid it. The runs on both
  // sides carry the tag, and each block must hold a record for it.
  story.Paragraphs(1, 70000, 9, 7);
  AddNamedRecord(story.builder, 9, 7, WTEXT("FIELD"));
  const std::vector<ParsedBlock> blocks = story.Split();
  ASSERT_EQ(blocks.size(), 2u);
  for (const ParsedBlock& block : blocks) {
    ASSERT_EQ(block.tagged.size(), 1u);
    EXPECT_EQ(block.tagged[0].head.id, 1);  // renumbered from 1, the same in both
    EXPECT_EQ(block.tagged[0].head.kind, 7);
  }
}

TEST(StorySplitting, SectionSpansFollowAnAddedMark) {
  Story story;
  // An end of 0 leaves the last section open. The break falls inside the second block, since the
  // first paragraph is longer than 60000 units and is cut at 60000.
  story.owner.spans = {{1, 1, 65000}, {2, 65001, 0}};
  story.Paragraphs(1, 65000);
  story.Paragraphs(1, 5000);
  const std::vector<ParsedBlock> blocks = story.Split();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].spans, (std::vector<HostSectionSpan>{{1, 1, 60002}}));
  // The owner's positions know nothing of the added mark. The second block begins at the original
  // 60001, so section 1 ends at 65000 - 60000 = 5000; counting the mark would give 4999. Section 2
  // goes on to the terminator at 10001.
  EXPECT_EQ(blocks[1].spans, (std::vector<HostSectionSpan>{{1, 1, 5000}, {2, 5001, 10001}}));
}

TEST(StorySplitting, ARowReachingPastWhatABlockHoldsFails) {
  Story story;
  story.Paragraphs(5, 100);
  story.Paragraphs(656, 100);
  // The row alone has 65600 units. Cutting off the 500 before the table does not help, and a row
  // is not divided, so the split has to fail.
  story.Row({{501, 66100}});
  story.Paragraphs(10, 100);
  EXPECT_EQ(CodeOf([&] { story.Split(); }), 9);
}

TEST(StorySplitting, PiecesTakeTheirPicturesAnchorsAndCellProperties) {
  Story story;
  // A table of two rows (cell properties 2 and 3) and text with a picture.
  story.Paragraphs(120, 100);
  story.Row({{1, 12000}}, 3);
  story.Paragraphs(100, 100);
  story.Row({{12001, 22000}}, 2);
  // This unit stands for the picture in the text, at position 22001. It has no paragraph or run of
  // its own until the next AddParagraph closes both over it.
  story.builder.m_text += WTEXT('\1');
  PictureRecord picture;
  picture.anchorPosition = story.Length();
  picture.width = 77;
  story.builder.m_pictures.push_back(std::move(picture));
  story.builder.m_anchors.push_back(ObjectAnchor{0, 0, story.Length(), 1, 0});
  story.Paragraphs(100, 100);
  // The text has 32001 units, and the rows end at 12000 and 22000. The cut comes at 12000, so the
  // second table and the picture fall into the second block.
  const std::vector<ParsedBlock> blocks = story.Split();
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[0].tables.size(), 1u);
  EXPECT_EQ(blocks[0].cellProps.size(), 1u);
  EXPECT_EQ(blocks[0].tables[0].cellRecords[0].props, 1);  // numbered by first use
  EXPECT_TRUE(blocks[0].objects.empty());
  ASSERT_EQ(blocks[1].tables.size(), 1u);
  EXPECT_EQ(blocks[1].cellProps.size(), 1u);
  // The range 12001..22000 moves down by 12000. Its properties were number 2 in the story and are
  // 1 here, because each block has its own list.
  EXPECT_EQ(blocks[1].tables[0].cellRecords[0], (HostTableCell{1, 10000, 0, 1000, 1}));
  ASSERT_EQ(blocks[1].objects.size(), 1u);
}

// ---- Truncate ----------------------------------------------------------------

TEST(Truncate, KeepsWholeParagraphsUpToTheLimit) {
  Story story;
  story.Paragraphs(70, 1000);
  story.builder.CloseLastPara();
  story.builder.Truncate(65535);
  // The paragraph ends are multiples of 1000, and the last one within 65535 is 65000. The
  // terminator comes after it. The final paragraph moves to that position, while the last run
  // stops before it.
  EXPECT_EQ(story.Length(), 65001);
  EXPECT_EQ(story.builder.m_paragraphs.back().first, 65001);
  EXPECT_EQ(story.builder.m_charFormats.back().End(), 65000);
}

TEST(Truncate, AFirstParagraphTooLongLeavesOneEmptyParagraph) {
  Story story;
  ParagraphFormatRecord numbered = PlainFormat();
  numbered.list.kind = 3;
  numbered.format.leftIndent = 720;
  // The paragraph has 70000 units with its mark, so not even the first one fits and no text can be
  // kept.
  AddParagraph(story.builder, WideString(69999, WTEXT('x')), MakeRun(story.font, 4, 4), numbered);
  AddNamedRecord(story.builder, 4, 4, WTEXT("bm"));
  story.builder.CloseLastPara();
  story.builder.Truncate(kMaxBlockContent);
  HostImageBuilder& b = story.builder;
  EXPECT_EQ(b.m_text, WideString(1, WTEXT('\0')));
  ASSERT_EQ(b.m_paragraphs.size(), 1u);
  EXPECT_EQ(b.m_paragraphs[0].last, 1);
  ASSERT_EQ(b.m_paragraphFormats.size(), 1u);
  EXPECT_EQ(b.m_paragraphFormats[0].format.leftIndent, 720);
  // The remaining paragraph keeps the indent but not the numbering, so the emptied story shows no
  // number.
  EXPECT_EQ(b.m_paragraphFormats[0].list, HostListBytes{});
  ASSERT_EQ(b.m_charFormats.size(), 1u);
  // The run is emptied, not removed, and loses its tag, because the record that the tag named goes
  // with the text.
  EXPECT_EQ(b.m_charFormats[0].length, 0);
  EXPECT_EQ(b.m_charFormats[0].tag, 0);
  EXPECT_EQ(b.m_taggedRecords.count, 0u);
  std::vector<StreamBlock> blocks;
  // The shortened story must still write as a valid block, with its paragraph, run and terminator
  // in agreement.
  b.WriteBlock(blocks, true);
  EXPECT_EQ(CheckBlockInvariants(ParseBlock(blocks.at(0))), "");
}

TEST(Truncate, DropsTheRowCrossingTheLimitAndRenumbersCellProperties) {
  Story story;
  story.Paragraphs(200, 100);
  story.Row({{1, 20000}}, 3);
  story.Paragraphs(200, 100);
  story.Row({{20001, 40000}}, 1);
  story.Paragraphs(300, 100);
  story.Row({{40001, 70000}}, 2);
  story.builder.CloseLastPara();
  story.builder.Truncate(kMaxBlockContent);
  HostImageBuilder& b = story.builder;
  // The third row covers 40001..70000 and crosses the limit, so everything from its start goes.
  // Whole paragraphs inside it that would have fitted are not kept.
  EXPECT_EQ(b.TextLength(), 40001);
  ASSERT_EQ(b.m_tableRows.size(), 2u);
  ASSERT_EQ(b.m_tableCells.size(), 2u);
  EXPECT_EQ(b.m_cellProps.size(), 2u);
  // Property 2 served only the dropped row. Of the others, 1 stays 1 and 3 becomes 2, in list
  // order; cutting into blocks numbers by first use instead.
  EXPECT_EQ(b.m_tableCells[0].props, 2);  // properties 1 and 3 stay in their order
  EXPECT_EQ(b.m_tableCells[1].props, 1);
}

TEST(Truncate, ARowWhoseOwnCellsPassTheLimitGoesEvenWhenItsNestedTableFits) {
  Story story;
  story.Paragraphs(10, 100);
  story.Paragraphs(660, 100);
  // Outer row: cells 1001..30000 and 30001..66000; a table nested in the
  // first cell ends at 20000. The group's last cell is the nested one.
  story.builder.m_cellProps.resize(1);
  TableRowRecord outer;
  outer.cellCount = 2;
  story.builder.AddTableRow(outer);
  // Both outer cells are added before the nested row, since a row's cells must lie next to each
  // other from its first cell index. They take indexes 0 and 1 and the nested cell takes 2.
  story.builder.m_tableCells.push_back({1001, 30000, 0, 1000, 1});
  story.builder.m_tableCells.push_back({30001, 66000, 1000, 1000, 1});
  TableRowRecord nested;
  nested.cellCount = 1;
  story.builder.AddTableRow(nested);
  story.builder.m_tableCells.push_back({1010, 20000, 0, 500, 1});
  // The outer group includes the nested cell, so both groups end at 3. The last cell of the outer
  // group ends at 20000, well within the limit, while the outer row reaches 66000. Testing only
  // that last cell would wrongly keep the row.
  story.builder.m_tableRows[0].groupEnd = 3;
  story.builder.m_tableRows[1].groupEnd = 3;
  story.Paragraphs(10, 100);
  story.builder.CloseLastPara();
  story.builder.Truncate(kMaxBlockContent);
  // The 1000 units before the table remain, and the terminator.
  EXPECT_EQ(story.Length(), 1001);
  EXPECT_TRUE(story.builder.m_tableRows.empty());
  EXPECT_TRUE(story.builder.m_tableCells.empty());
  EXPECT_TRUE(story.builder.m_cellProps.empty());
}

// ---- Generated stories -------------------------------------------------------

// A random story: plain paragraphs in several fonts and formats, stretches
// in links, bookmarks and fields, tables with nested tables, pictures,
// anchors, paragraphs longer than a block and section breaks.
class StoryGenerator {
 public:
  // Stories of odd seeds have paragraphs longer than a block.
  explicit StoryGenerator(uint32_t seed) : m_random(seed), m_longParagraphs(seed % 2 == 1) {}

  void Build(Story& s) {
    // The fonts get numbers 1 to 4, the range from which Paragraphs draws.
    for (uint16_t f = 0; f < 4; ++f) s.builder.FindOrAddFont(Font(WideString(1, WTEXT('A') + f)));
    const int32_t target = Pick(20000, 160000);
    uint16_t next_tag = 1;
    while (s.Length() < target) {
      // Of 100 draws, 55 give plain paragraphs, 20 tagged ones, 13 tables, 5 pictures, 5 section
      // breaks and 2 long paragraphs. With an even seed the last two give section breaks too.
      const int choice = Pick(0, 99);
      if (choice < 55) {
        Paragraphs(s, Pick(1, 20), 0, 0);
      } else if (choice < 75) {
        const uint8_t kinds[] = {1, 2, 4, 7};
        const uint8_t kind = kinds[Pick(0, 3)];
        // One tag in four jumps ahead, so tags do not come in rising order, and a later stretch
        // can repeat one. With next_tag at 1 the tag is 4, which next_tag itself reaches three
        // tagged stretches later.
        const uint16_t tag = static_cast<uint16_t>(Pick(1, 4) == 1 ? next_tag + 3 : next_tag);
        ++next_tag;
        Paragraphs(s, Pick(1, 40), tag, kind);
        AddNamedRecord(s.builder, tag, kind, WTEXT("name"));
      } else if (choice < 88) {
        Table(s, 0);
      } else if (choice < 93) {
        Picture(s);
      } else if (choice < 98 || !m_longParagraphs) {
        Section(s);
      } else {
        LongParagraph(s);
      }
    }
  }

 private:
  int32_t Pick(int32_t low, int32_t high) {
    // Both bounds are included. The draws share one generator, so adding or moving a call changes
    // the rest of the story for that seed. The standard leaves the distribution's method open, so
    // another library may build another story from it.
    return std::uniform_int_distribution<int32_t>(low, high)(m_random);
  }

  ParagraphFormatRecord Format() {
    ParagraphFormatRecord format = PlainFormat();
    // Only four indents are possible, so formats repeat often and are found again instead of
    // added.
    format.format.leftIndent = static_cast<uint16_t>(Pick(0, 3) * 360);
    return format;
  }

  void Paragraphs(Story& s, int count, uint16_t tag, uint8_t kind) {
    for (int i = 0; i < count; ++i) {
      // A length of 0 is allowed and gives a paragraph that is only its mark.
      const WideString text(static_cast<size_t>(Pick(0, 400)), WTEXT('a') + Pick(0, 25));
      CharFormatRun run = MakeRun(static_cast<uint16_t>(Pick(1, 4)), tag, kind);
      AddParagraph(s.builder, text, run, Format());
    }
  }

  void LongParagraph(Story& s) {
    WideString text(static_cast<size_t>(Pick(61000, 75000)), WTEXT('L'));
    // Half of these paragraphs get a line break, placed between 40001 and 60000 counted from the
    // paragraph's start. So both kinds of forced cut can occur: a mark that replaces a break and
    // one that is added.
    if (Pick(0, 1) == 1) text[static_cast<size_t>(Pick(41000, 59000))] = 11;
    AddParagraph(s.builder, text, MakeRun(1), Format());
  }

  void Picture(Story& s) {
    s.builder.m_text += WTEXT("pic");
    s.builder.AppendChar(1);
    PictureRecord picture;
    picture.anchorPosition = s.Length();
    picture.width = s.Length();
    s.builder.m_pictures.push_back(std::move(picture));
    // The anchor stands one past the picture's unit. That position does not exist until the
    // paragraph added next, which also closes the picture's own text.
    s.builder.m_anchors.push_back(ObjectAnchor{0, 0, s.Length() + 1, 1, 0});
    Paragraphs(s, 1, 0, 0);
  }

  void Section(Story& s) {
    std::vector<SectionSpan>& spans = s.owner.spans;
    // A break with no text since the previous one, or none at all, is skipped, because the section
    // would end before it starts.
    if (s.Length() == 0 || (!spans.empty() && spans.back().first > s.Length())) return;
    if (spans.empty()) spans.push_back({1, 1, 0});
    // With 500 units written, the first break gives {1, 1, 500} and {2, 501, 0}. The new section
    // stays open until the next break.
    spans.back().end = s.Length();
    spans.push_back({spans.back().section + 1, s.Length() + 1, 0});
  }

  // A table of rows of cells of paragraphs; a cell may hold a nested table.
  void Table(Story& s, int depth) {
    const int rows = Pick(1, 6);
    s.builder.m_cellProps.push_back(CellPropsKey{});
    CellPropsKey shaded;
    shaded.shading = Pick(0, 0xFFFFFF);
    s.builder.m_cellProps.push_back(shaded);
    for (int r = 0; r < rows; ++r) {
      const int cells = Pick(1, 3);
      TableRowRecord row;
      row.cellCount = cells;
      s.builder.AddTableRow(row);
      // Indexes are kept instead of references, because a nested table appends to the same vectors
      // and may move their contents.
      const size_t row_index = s.builder.m_tableRows.size() - 1;
      const size_t first_cell = s.builder.m_tableCells.size();
      // The row's cells are reserved before any content is made, so that the cells of a nested
      // table come after them and the row's own stay together.
      s.builder.m_tableCells.resize(first_cell + static_cast<size_t>(cells));
      for (int c = 0; c < cells; ++c) {
        const int32_t first = s.Length() + 1;
        if (depth == 0 && Pick(0, 9) == 0) Table(s, depth + 1);
        // At least one paragraph follows a nested table, so a cell never ends with the table
        // itself. Nesting stops at one level because only depth 0 starts another table.
        Paragraphs(s, Pick(1, 3), 0, 0);
        s.builder.m_tableCells[first_cell + static_cast<size_t>(c)] = {
            first, s.Length(), c * 1000, 1000,
            static_cast<uint16_t>(Pick(1, static_cast<int32_t>(s.builder.m_cellProps.size())))};
      }
      // Set after the content, so that the cells of nested tables count as part of the group.
      s.builder.m_tableRows[row_index].groupEnd =
          static_cast<int32_t>(s.builder.m_tableCells.size());
    }
  }

  std::mt19937 m_random;
  bool m_longParagraphs;
};

// Checks that the blocks' texts put together give `original`: a block may
// end with a mark that replaced a line break or that the cut added.
std::string CompareTexts(const WideString& original, const std::vector<ParsedBlock>& blocks) {
  size_t at = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const WideString& text = blocks[b].text;
    for (size_t k = 0; k < text.size(); ++k) {
      // Only the last unit of a block that has a successor may differ from the original.
      const bool last = k + 1 == text.size() && b + 1 < blocks.size();
      if (at < original.size() && text[k] == original[at]) {
        ++at;
      } else if (last && text[k] == WTEXT('\n') && at < original.size() && original[at] == 11) {
        // The replaced break is a unit of the original, so the position moves on. For an added
        // mark it stays, as the original has nothing there.
        ++at;
      } else if (!(last && text[k] == WTEXT('\n'))) {
        return "block " + std::to_string(b) + " differs at " + std::to_string(k);
      }
    }
  }
  // The loop alone would not notice text missing at the end, since it only compares what the
  // blocks contain.
  if (at != original.size()) return "the blocks end at " + std::to_string(at);
  return "";
}

TEST(StorySplitting, GeneratedStoriesKeepEveryInvariant) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Story story;
    StoryGenerator(seed).Build(story);
    // Copied before the terminator is added, because the parsed texts leave it out, and by value,
    // because cutting may change the builder's text.
    const WideString original = story.builder.m_text;
    const size_t pictures = story.builder.m_pictures.size();
    const size_t anchors = story.builder.m_anchors.size();
    const bool with_spans = !story.owner.spans.empty();
    story.builder.CloseLastPara();
    std::vector<StreamBlock> blocks;
    WriteFinishedStory(story.builder, StoryMode::kMain, blocks, nullptr);
    ASSERT_FALSE(blocks.empty());
    std::vector<ParsedBlock> parsed;
    size_t pictures_out = 0;
    size_t anchors_out = 0;
    for (const StreamBlock& block : blocks) {
      parsed.push_back(ParseBlock(block));
      const ParsedBlock& p = parsed.back();
      EXPECT_EQ(CheckBlockInvariants(p), "") << "block " << parsed.size();
      pictures_out += p.objects.size();
      anchors_out += block.m_anchors.size();
      for (const ObjectAnchor& anchor : block.m_anchors) {
        // One past the text is allowed: it is the terminator's position, where an anchor at the
        // end of a block can stand.
        EXPECT_TRUE(anchor.position >= 1 &&
                    anchor.position <= static_cast<int32_t>(p.text.size()) + 1);
      }
      if (with_spans) {
        // The spans of a main-story block cover it from 1 to its terminator.
        ASSERT_FALSE(p.spans.empty());
        EXPECT_EQ(p.spans.front().first, 1);
        for (size_t i = 1; i < p.spans.size(); ++i) {
          // Each span starts right after the one before it, so there is neither a gap nor an
          // overlap between sections.
          EXPECT_EQ(p.spans[i].first, p.spans[i - 1].last + 1);
        }
        EXPECT_EQ(p.spans.back().last, p.text.size() + 1);
      }
    }
    EXPECT_EQ(CompareTexts(original, parsed), "");
    // The totals over the blocks must match the story's, so a picture or anchor lost at a cut, or
    // written into two blocks, shows up here.
    EXPECT_EQ(pictures_out, pictures);
    EXPECT_EQ(anchors_out, anchors);
  }
}

}  // namespace

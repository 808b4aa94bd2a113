// Writing a builder as a story block, and the block output at a story's end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostimage/host_object_types.h"
#include "hostimage/host_versions.h"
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

// Little-endian bytes written by hand, independent of the record writers.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  // The low byte goes first: u16(0x7FFF) appends FF 7F. With shifts the result does not depend on
  // the byte order of the machine that runs the test.
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x).u16(x >> 16); }
  Bytes& zeros(size_t n) {
    v.insert(v.end(), n, 0);
    return *this;
  }
};

// The "ab" story: one paragraph holding a, b and its mark, in Arial.
void BuildAbStory(HostImageBuilder& builder) {
  AddParagraph(builder, WTEXT("ab"), MakeRun(builder.FindOrAddFont(Font(WTEXT("Arial")))));
  ASSERT_TRUE(builder.CloseLastPara());
}

// Compares the whole block with an image built by hand, then reads it back with ParseBlock. The
// first half catches a layout change that writer and parser would share; the second shows that the
// parser agrees with these bytes.
TEST(BlockWriter, AbStoryGoldenBytes) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  BuildAbStory(builder);
  std::vector<StreamBlock> blocks;
  builder.WriteBlock(blocks, true);
  ASSERT_EQ(blocks.size(), 1u);

  Bytes x;
  x.u32(3 | 0x20000);                               // length word
  x.u16('a').u16('b').u16(10).u16(0);               // text and terminator
  // The sum is 296 and covers what follows this word, not the text before it: 18 for the counts,
  // 20 for the run, 130 for the font (a 50-byte record and 80 bytes for its name), 12 for two
  // paragraph records, 62 for the format, then one character style and two paragraph styles of 18
  // each.
  x.u32(18 + 20 + 130 + 2 * 6 + 62 + 18 + 2 * 18);  // byte count: styles on, fonts named
  x.u16(1).u16(1).u16(2).u16(1).u16(0).u16(0).u16(0).u16(0).u16(0x19);
  x.u16(1).u16(1).u16(3).u16(0).u32(0x40000000).u16(0).u8(0).u8(0).u32(0x50000000);  // run
  x.u16(0xFF38).u16(0).u16(0).u16(0).u16(400).zeros(8).zeros(32);                    // font
  // One closed paragraph gives two records: 1..3 is the text with its mark, and 4..4 covers the
  // terminator alone. That is why ParaStyles below has two entries.
  x.u16(1).u16(1).u16(3).u16(1).u16(4).u16(4);                                       // paragraphs
  x.zeros(20);                                       // format: flags, indents, spacing, borders
  for (int i = 0; i < 14; ++i) x.u8(1).u16(0x7FFF);  // unused tab slots
  x.zeros(16).u16('A').u16('r').u16('i').u16('a').u16('l').zeros(27 * 2);  // FontNames
  x.zeros(18);                                                             // CharStyles: style 0
  x.zeros(2 * 18);                                                         // ParaStyles
  const RecordBuffer& bytes = blocks[0].m_bytes;
  EXPECT_EQ(std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size()), x.v);
  EXPECT_EQ(bytes.count, 0u);

  const ParsedBlock parsed = ParseBlock(blocks[0]);
  EXPECT_EQ(parsed.text, WideString(WTEXT("ab\n")));
  ASSERT_EQ(parsed.paragraphs.size(), 2u);
  EXPECT_EQ(parsed.paragraphs[1], (HostParaRecord{1, 4, 4}));
  ASSERT_EQ(parsed.fontNames.size(), 1u);
  EXPECT_EQ(parsed.fontNames[0].face[4], WTEXT('l'));
  EXPECT_EQ(CheckBlockInvariants(parsed), "");

  // The builder is empty again.
  EXPECT_TRUE(builder.m_text.empty());
  EXPECT_TRUE(builder.m_charFormats.empty());
}

// Runs one small story through different import flags and feature sets and checks which optional
// lists reach the block. In this table the 0x300 bits appear in the written flags exactly when
// names are written.
TEST(BlockWriter, FlagVariants) {
  struct Variant {
    const char* name;
    uint16_t importFlags;
    uint32_t features;
    bool picture;    // one named inline picture
    bool numbering;  // a format with prefix text id 2 and suffix id 4
    uint16_t flags;  // of the written block
    std::vector<WideString> names;
    uint16_t prefixId, suffixId, pictureNameId;
  };
  const uint32_t v1500 = HostFeatureBit(HostFeature::NameLists);
  const uint32_t v1510 = v1500 | HostFeatureBit(HostFeature::ObjectNames);
  // Pool ids are renumbered for the block in order of use. In "numbering texts first", label,
  // suffix and pic have pool ids 2, 4 and 1 and become 1, 2 and 3; "other", pool id 3, is used by
  // nothing and stays out. Without name lists the ids 2 and 4 are written as they are.
  const Variant variants[] = {
      {"styles", 0x19, v1510, false, false, 0x19, {}, 0, 0, 0},
      {"no styles", 0x01, v1510, false, false, 0x01, {}, 0, 0, 0},
      {"named picture below 1510", 0x19, v1500, true, false, 0x19, {}, 0, 0, 0},
      {"named picture at 1510", 0x19, v1510, true, false, 0x319, {WTEXT("pic")}, 0, 0, 1},
      {"numbering texts first",
       0x1D,
       v1510,
       true,
       true,
       0x31D,
       {WTEXT("label"), WTEXT("suffix"), WTEXT("pic")},
       1,
       2,
       3},
      {"numbering without name lists", 0x1D, 0, false, true, 0x1D, {}, 2, 4, 0},
  };
  uint32_t styled_size = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    FakeOwner owner;
    owner.blockFlags = v.importFlags;
    owner.features = v.features;
    owner.names.Intern(WTEXT("pic"));     // 1
    owner.names.Intern(WTEXT("label"));   // 2
    owner.names.Intern(WTEXT("other"));   // 3
    owner.names.Intern(WTEXT("suffix"));  // 4
    HostImageBuilder builder(&owner);
    ParagraphFormatRecord format = PlainFormat();
    if (v.numbering) {
      format.list.kind = 3;
      format.list.prefixTextId = 2;
      format.list.suffixTextId = 4;
    }
    const uint16_t font = builder.FindOrAddFont(Font(WTEXT("Arial")));
    builder.m_text = WTEXT("x");
    if (v.picture) {
      // This unit lands at position 2, after the x at 1, and anchorPosition below must name it.
      // Positions count from 1.
      builder.AppendChar(1);
      PictureRecord picture;
      picture.anchorPosition = 2;
      picture.nameId = 1;
      picture.width = 1440;
      builder.m_pictures.push_back(std::move(picture));
    }
    AddParagraph(builder, WTEXT(""), MakeRun(font), format);
    builder.CloseLastPara();
    std::vector<StreamBlock> blocks;
    builder.WriteBlock(blocks, true);
    const ParsedBlock block = ParseBlock(blocks.at(0));
    EXPECT_EQ(block.counts.flags, v.flags);
    EXPECT_EQ(block.names, v.names);
    EXPECT_EQ(CheckBlockInvariants(block), "");
    if (v.picture) {
      ASSERT_EQ(block.objects.size(), 1u);
      EXPECT_EQ(block.objects[0].type, static_cast<uint16_t>(HostObjectType::Picture));
      // Below 1510 the picture is still written but its name id is dropped, so the list is empty
      // rather than holding a 0.
      EXPECT_EQ(block.objectNameIds, v.pictureNameId != 0 ? std::vector<uint16_t>{v.pictureNameId}
                                                          : std::vector<uint16_t>{});
    }
    if (v.numbering) {
      ASSERT_EQ(block.numbering.size(), block.formats.size());
      EXPECT_EQ(block.numbering[0].prefixTextId, v.prefixId);
      EXPECT_EQ(block.numbering[0].suffixTextId, v.suffixId);
    }
    // Only the first variant sets this, so it must stay ahead of "no styles", which is compared
    // against it.
    if (v.flags == 0x19 && !v.picture) styled_size = block.size;
    if (v.flags == 0x01) {
      EXPECT_TRUE(block.charStyles.empty() && block.paraStyles.empty());
      // Leaving the styles out must save exactly 18 bytes per run and per paragraph record, the
      // record for the terminator included.
      EXPECT_EQ(block.size + 18 * block.runs.size() + 18 * block.paragraphs.size(), styled_size);
    }
  }
}

TEST(BlockWriter, TaggedRecordsAndTablesParseBack) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  const uint16_t font = builder.FindOrAddFont(Font(WTEXT("Arial")));
  AddParagraph(builder, WTEXT("one"), MakeRun(font, 2, 4));
  AddParagraph(builder, WTEXT("two"), MakeRun(font));
  AddNamedRecord(builder, 2, 4, WTEXT("bm"));
  // Shares id 2 with the record before it but has kind 0, and is added second. It must still be
  // written first, so the order goes by kind and not by the time of adding.
  AddNamedRecord(builder, 2, 0, WTEXT("zero"));
  // A row of two cells over the two paragraphs.
  builder.m_cellProps.push_back(CellPropsKey{});
  CellPropsKey bordered;
  bordered.borderWidths = {10, 10, 10, 10};
  builder.m_cellProps.push_back(bordered);
  TableRowRecord row;
  row.cellCount = 2;
  builder.AddTableRow(row);
  builder.m_tableCells.push_back({1, 4, 0, 2000, 1});
  builder.m_tableCells.push_back({5, 8, 2000, 3000, 2});
  builder.m_tableRows.back().groupEnd = 2;
  builder.CloseLastPara();
  std::vector<StreamBlock> blocks;
  builder.WriteBlock(blocks, true);
  const ParsedBlock block = ParseBlock(blocks.at(0));
  EXPECT_EQ(CheckBlockInvariants(block), "");
  ASSERT_EQ(block.tagged.size(), 2u);
  EXPECT_EQ(block.tagged[0].head.kind, 0);  // the kind-0 buffer comes first
  EXPECT_EQ(block.tagged[1].head.kind, 4);
  ASSERT_EQ(block.tables.size(), 1u);
  EXPECT_EQ(block.tables[0].rows, 1);
  ASSERT_EQ(block.tables[0].cellRecords.size(), 2u);
  EXPECT_EQ(block.tables[0].cellRecords[1], (HostTableCell{5, 8, 2000, 3000, 2}));
  ASSERT_EQ(block.cellProps.size(), 2u);
  EXPECT_EQ(block.cellProps[1].borderWidths[2], 10);
  EXPECT_EQ(block.cellProps[0].shading, kHostNoBackground);
}

// A refused write must leave the builder's content in place: the test changes one field at a time
// and goes on with the same story.
TEST(BlockWriter, RefusesWhatABlockCannotHold) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  std::vector<StreamBlock> blocks;
  EXPECT_EQ(CodeOf([&] { builder.WriteBlock(blocks, true); }), 9);  // no text
  BuildAbStory(builder);
  // Fonts are numbered from 1 and the story has one, so 2 is the first number out of range.
  builder.m_charFormats[0].font = 2;  // names no font
  EXPECT_EQ(CodeOf([&] { builder.WriteBlock(blocks, true); }), 9);
  builder.m_charFormats[0].font = 1;
  builder.m_paragraphFormats[0].list.prefixTextId = 5;  // not in the document pool
  // The same import flags as in the numbering variants above. Nothing has been interned in this
  // owner, so id 5 finds no text.
  owner.blockFlags = 0x1D;
  EXPECT_EQ(CodeOf([&] { builder.WriteBlock(blocks, true); }), 9);
  EXPECT_TRUE(blocks.empty());
}

// One block of a main story "abc" + mark (positions 1..4, terminator 5)
// against a list of spans; the entries written and the list after.
struct SpanCase {
  const char* name;
  bool lastBlock;
  // The second and third numbers are the first and last position; a last position of 0 means that
  // the span is still open.
  std::vector<SectionSpan> spans;
  std::vector<HostSectionSpan> written;
  // Positions here count from the start of the next block, so the four units just written are
  // taken off.
  std::vector<SectionSpan> left;
};

TEST(BlockWriter, SectionSpans) {
  // A span ending at 9 is left ending at 9 - 4 = 5, and one starting at 5 is left starting at 1;
  // an open end stays 0. In the third case span 2 starts on the terminator, so it is written as
  // 5..5 and also kept for the next block. In the last block the final span written is stretched
  // from 4 to 5 to take in the terminator.
  const SpanCase cases[] = {
      {"an open span continues at 1", false, {{1, 1, 0}}, {{1, 1, 5}}, {{1, 1, 0}}},
      {"a span past the block continues", false, {{1, 1, 9}}, {{1, 1, 5}}, {{1, 1, 5}}},
      {"a span ending at n with the next at e",
       false,
       {{1, 1, 4}, {2, 5, 0}},
       {{1, 1, 4}, {2, 5, 5}},
       {{2, 1, 0}}},
      {"the last block ends its last span with e", true, {{1, 1, 4}}, {{1, 1, 5}}, {}},
      {"two spans in one block",
       true,
       {{1, 1, 2}, {2, 3, 4}, {3, 9, 0}},
       {{1, 1, 2}, {2, 3, 5}},
       {{3, 5, 0}}},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOwner owner;
    owner.spans = c.spans;
    HostImageBuilder builder(&owner);
    AddParagraph(builder, WTEXT("abc"), MakeRun(builder.FindOrAddFont(Font(WTEXT("Arial")))));
    builder.CloseLastPara();
    std::vector<StreamBlock> blocks;
    builder.WriteBlock(blocks, c.lastBlock);
    const ParsedBlock block = ParseBlock(blocks.at(0));
    EXPECT_EQ(block.spans, c.written);
    EXPECT_EQ((block.counts.flags & kSectionSpans) != 0, !c.written.empty());
    EXPECT_EQ(owner.spans, c.left);
  }
  // Other stories carry no spans.
  FakeOwner owner;
  owner.mainStory = false;
  owner.spans = {{1, 1, 0}};
  HostImageBuilder builder(&owner);
  BuildAbStory(builder);
  std::vector<StreamBlock> blocks;
  builder.WriteBlock(blocks, true);
  EXPECT_TRUE(ParseBlock(blocks.at(0)).spans.empty());
}

// A story of `paragraphs` paragraphs of `units` units each, mark included.
void BuildLongStory(HostImageBuilder& builder, int paragraphs, int units) {
  const uint16_t font = builder.FindOrAddFont(Font(WTEXT("Arial")));
  // The mark is one of the units, so the text is one shorter. units must be at least 1, since -1
  // would turn into a huge size.
  const WideString text(static_cast<size_t>(units - 1), WTEXT('x'));
  for (int i = 0; i < paragraphs; ++i) AddParagraph(builder, text, MakeRun(font));
}

TEST(StoryOutput, AnEmptyStoryFails) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  builder.m_text = WTEXT("a");
  builder.CloseLastPara();
  std::vector<StreamBlock> list;
  EXPECT_EQ(CodeOf([&] { WriteFinishedStory(builder, StoryMode::kMain, list, nullptr); }), 9);
}

TEST(StoryOutput, AHeaderIsCutToOneBlock) {
  FakeOwner owner;
  owner.mainStory = false;
  HostImageBuilder builder(&owner);
  // 70 paragraphs of 1000 make 70000 units. The block keeps 65000, which is 65 whole paragraphs,
  // so the cut falls on a paragraph end.
  BuildLongStory(builder, 70, 1000);
  builder.CloseLastPara();
  std::vector<StreamBlock> list(1);  // a block already there stays first
  WriteFinishedStory(builder, StoryMode::kHeaderFooter, list, nullptr);
  ASSERT_EQ(list.size(), 2u);
  const ParsedBlock block = ParseBlock(list[1]);
  EXPECT_EQ(block.text.size(), 65000u);
  EXPECT_EQ(block.paragraphs.back().last, 65001);
  EXPECT_EQ(CheckBlockInvariants(block), "");
}

TEST(StoryOutput, TextFrameBlocksAreCountedByTheFrame) {
  FakeOwner owner;
  owner.mainStory = false;
  std::vector<StreamBlock> frames(1);  // entry 1: the default block
  DrawingObject frame;
  frame.flags |= DrawingObject::kKeepContentBlock;
  // Neither 9 can be right for this story, so a field that the write fails to set shows up in the
  // checks below.
  frame.frameContent = 9;
  frame.frameBlockCount = 9;
  HostImageBuilder builder(&owner);
  BuildLongStory(builder, 400, 100);  // 40000 units: two blocks
  builder.CloseLastPara();
  WriteFinishedStory(builder, StoryMode::kFrameOfBody, frames, &frame);
  EXPECT_EQ(frames.size(), 3u);
  // The default block is entry 1, so the frame's own two blocks are entries 2 and 3, and the frame
  // points at the first of them.
  EXPECT_EQ(frame.frameContent, 2);
  EXPECT_EQ(frame.frameBlockCount, 2);
  EXPECT_EQ(frame.flags & DrawingObject::kKeepContentBlock, 0u);

  // Without a current frame the blocks go nowhere.
  BuildLongStory(builder, 3, 10);
  builder.CloseLastPara();
  WriteFinishedStory(builder, StoryMode::kFrameOfBody, frames, nullptr);
  EXPECT_EQ(frames.size(), 3u);
  // The text is used up even when no block is stored, so nothing of it can run into the next
  // story.
  EXPECT_TRUE(builder.m_text.empty());
}

}  // namespace

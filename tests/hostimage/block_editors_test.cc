// The block editors: after each one the block parses again with consistent
// counts, byte count and positions.
#include <gtest/gtest.h>

#include <cstring>

#include "hostimage/block_editors.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"
#include "support/host_image_writer.h"

namespace {

// A block in a SharedBuffer, released with the holder.
class BlockBuffer {
 public:
  // The editors resize the block they work on, so the bytes are copied into a SharedBuffer of
  // exactly the block's size.
  explicit BlockBuffer(const Bytes& bytes) {
    uint32_t flags = 0;
    m_buffer.Resize(static_cast<uint32_t>(bytes.size()), flags);
    std::memcpy(m_buffer.data, bytes.data(), bytes.size());
  }
  // An edit changes the length and moves parts of the block, so a view or a record pointer taken
  // earlier no longer describes it. The tests parse again after each edit before they read.
  SharedBuffer& buffer() { return m_buffer; }
  // A copy, so that a test can compare the block before and after a refused edit.
  Bytes bytes() const { return Bytes(m_buffer.data, m_buffer.data + m_buffer.length); }
  // Parses the block and checks that its parts fill it exactly.
  void Parse(HostImageView& view, uint32_t flags = 0) const {
    view.Parse({m_buffer.data, m_buffer.length}, flags);
    EXPECT_EQ(view.totalSize, m_buffer.length);
    // The byte count covers what follows its own four bytes up to the block's end. In a block of
    // 246 bytes with its counts at 6 it is 246 - 6 - 4 = 236.
    EXPECT_EQ(view.counts.byteCount, m_buffer.length - view.OffsetOf(view.countsBlock) - 4);
  }

 private:
  SharedBuffer m_buffer;
};

TEST(AddAnchoredObjectToBlock, FirstEntryGoesInFrontOfTheSpansAndTheNextOneBehindIt) {
  // The block has spans and names but no anchored objects, so the first call has to create the
  // section in front of both and move them back.
  TestBlock desc = SimpleBlock(WTEXT("text"));
  desc.spans = std::vector<TestSpan>{TestSpan{1, 1, 5}};
  desc.names = std::vector<WideString>{WTEXT("n")};
  BlockBuffer block(BuildBlock(desc));

  // The size is that of the whole entry: a head of 60 bytes and 10 bytes of data.
  uint8_t* first = AddAnchoredObjectToBlock(block.buffer(), 70);
  ASSERT_NE(first, nullptr);
  PutU16(first + 8, 3);  // the caller fills the entry
  HostImageView view;
  // Collecting the names shows that the list behind the spans was moved without damage.
  block.Parse(view, HostImageView::kCollectNames);
  EXPECT_EQ(view.counts.flags & kAnchoredObjects, kAnchoredObjects);
  EXPECT_EQ(view.anchoredObjectCount, 1);
  EXPECT_EQ(view.anchoredObjects, first);
  EXPECT_EQ(view.anchoredObjectsSize, 70u);
  // The spans start behind the new entry and their own two-byte count.
  EXPECT_EQ(view.sectionSpans, first + 70 + 2);
  EXPECT_EQ(HostSectionSpan::Read(view.sectionSpans), (HostSectionSpan{1, 1, 5}));
  EXPECT_EQ(view.names_collected(), std::vector<WideString>{WTEXT("n")});
  const HostAnchoredObjectHead head = HostAnchoredObjectHead::Read(first);
  EXPECT_EQ(head.position, 3);
  // The editor has already set the data size, 70 - 60. The caller fills the other fields and must
  // leave this one, since a reader steps from entry to entry by it.
  EXPECT_EQ(head.dataSize, 10u);

  // 61 bytes is a head with one byte of data. The entry is appended, so the first one keeps its
  // place and content.
  uint8_t* second = AddAnchoredObjectToBlock(block.buffer(), 61);
  block.Parse(view);
  EXPECT_EQ(view.anchoredObjectCount, 2);
  EXPECT_EQ(second, view.anchoredObjects + 70);
  EXPECT_EQ(HostAnchoredObjectHead::Read(view.anchoredObjects).position, 3);

  // An entry of 60 bytes would have no data. It is refused with a null result, before a byte of
  // the block has changed.
  const Bytes before = block.bytes();
  EXPECT_EQ(AddAnchoredObjectToBlock(block.buffer(), 60), nullptr);
  EXPECT_EQ(block.bytes(), before);
}

TEST(AddAnchoredObjectToBlock, PresentSectionWithCountZeroGetsItsFirstEntry) {
  TestBlock desc = SimpleBlock(WTEXT("t"));
  // An empty list is not the same as none: the section is present with a count of zero. The count
  // is reused, so the block grows by exactly the 64 bytes of the entry.
  desc.anchored = std::vector<TestAnchored>{};
  BlockBuffer block(BuildBlock(desc));
  const size_t size = block.buffer().length;
  ASSERT_NE(AddAnchoredObjectToBlock(block.buffer(), 64), nullptr);
  EXPECT_EQ(block.buffer().length, size + 64);  // no second count
  HostImageView view;
  block.Parse(view);
  EXPECT_EQ(view.anchoredObjectCount, 1);
}

// A block of two paragraphs "ab\n" "cde" with two runs (the second a link,
// ending at the text end or, with a length of 3, one before it),
// a table row over the first paragraph, spans and CharStyles.
TestBlock InsertTarget(uint16_t link_length) {
  // Positions count from 1: a, b and the line end are 1 to 3, c, d and e are 4 to 6, and 7 is the
  // terminator, which the second paragraph includes.
  TestBlock b = SimpleBlock(WTEXT("ab\ncde"));
  b.runs = {TestRun{.first = 1, .length = 3, .style = 4},
            TestRun{.first = 4, .length = link_length, .tagId = 1, .tagKind = 1, .style = 5}};
  b.paragraphs = {TestParagraph{1, 1, 3}, TestParagraph{1, 4, 7}};
  // The first cell covers position 1 and the second covers 2 to 3, so an insertion at 2 or 3 must
  // stretch the second cell alone.
  b.tables = {TestTable{.rows = 1, .cells = 2, .cellRecords = {TestCell{1, 1}, TestCell{2, 3}}}};
  b.cellProps = {TestCellProps{}};
  b.tagged = {TestTagged{.id = 1, .kind = 1, .data = {'u', 0, 0, 0}}};
  b.charStyles = true;
  b.spans = std::vector<TestSpan>{TestSpan{1, 1, 3}, TestSpan{2, 4, 7}};
  b.anchored = std::vector<TestAnchored>{TestAnchored{.position = 1}, TestAnchored{.position = 5}};
  return b;
}

// The records that carry positions, copied out of a parsed block so that a case can compare them
// with plain values.
struct Shifted {
  WideString text;
  std::vector<HostCharFormat> runs;
  std::vector<HostParaRecord> paragraphs;
  std::vector<HostTableCell> cells;
  std::vector<HostSectionSpan> spans;
  std::vector<uint16_t> charStyles;
};

// Steps through the record arrays by their fixed sizes: 20 bytes for a run, 18 for a style
// reference, 6 for a paragraph and 22 for a span. It expects one style per run and a first table
// with two cells behind a 12-byte head, as InsertTarget builds them.
Shifted Read(const HostImageView& v) {
  Shifted s;
  s.text = WideString(v.text, v.textLength);
  for (uint32_t i = 0; i < v.counts.charFormatCount; ++i) {
    s.runs.push_back(HostCharFormat::Read(v.charFormats + 20 * i));
    s.charStyles.push_back(HostStyleRef::Read(v.charStyles + 18 * i).style);
  }
  for (uint32_t i = 0; i < v.counts.paragraphCount; ++i) {
    s.paragraphs.push_back(HostParaRecord::Read(v.paragraphs + 6 * i));
  }
  for (uint32_t i = 0; i < 2; ++i) s.cells.push_back(HostTableCell::Read(v.tables + 12 + 18 * i));
  for (uint32_t i = 0; i < v.sectionSpanCount; ++i) {
    s.spans.push_back(HostSectionSpan::Read(v.sectionSpans + 22 * i));
  }
  return s;
}

TEST(InsertInlineObjectInBlock, PositionsMoveOnAsATableOfInsertionPoints) {
  // Runs are given as first and length, the other ranges as first and last position.
  struct Case {
    uint32_t p;
    uint32_t at;  // where the unit lands
    WideString text;
    std::vector<std::pair<uint16_t, uint16_t>> runs;  // first, length
    std::vector<std::pair<uint16_t, uint16_t>> paragraphs;
    std::vector<std::pair<uint16_t, uint16_t>> cells;
    std::vector<std::pair<uint16_t, uint16_t>> spans;
  };
  // A range whose first position is behind the insertion point moves on whole; one that starts at
  // or before it and ends at or behind it grows by one. With p = 3 the paragraph 1 to 3 becomes 1
  // to 4 and 4 to 7 becomes 5 to 8; with p = 5 the first stays and the second becomes 4 to 8.
  const Case cases[] = {
      // Inside the first run and the first cell.
      {2,
       2,
       WTEXT("a\x01") WTEXT("b\ncde"),
       {{1, 4}, {5, 4}},
       {{1, 4}, {5, 8}},
       {{1, 1}, {2, 4}},
       {{1, 4}, {5, 8}}},
      // At the first run's end (its last position is 3).
      {3,
       3,
       WTEXT("ab\x01\ncde"),
       {{1, 4}, {5, 4}},
       {{1, 4}, {5, 8}},
       {{1, 1}, {2, 4}},
       {{1, 4}, {5, 8}}},
      // Behind the table and in the second paragraph.
      {5,
       5,
       WTEXT("ab\nc\x01") WTEXT("de"),
       {{1, 3}, {4, 5}},
       {{1, 3}, {4, 8}},
       {{1, 1}, {2, 3}},
       {{1, 3}, {4, 8}}},
      // Beyond the text: at length + 1, inside the last run.
      {40,
       7,
       WTEXT("ab\ncde\x01"),
       {{1, 3}, {4, 5}},
       {{1, 3}, {4, 8}},
       {{1, 1}, {2, 3}},
       {{1, 3}, {4, 8}}},
      // No run reaches p and the last run is a link, so the anchor gets a
      // new run of its own.
      {7,
       7,
       WTEXT("ab\ncde\x01"),
       {{1, 3}, {4, 3}, {7, 1}},
       {{1, 3}, {4, 8}},
       {{1, 1}, {2, 3}},
       {{1, 3}, {4, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    // Three expected runs mark the case that needs the shorter link, which covers 4 to 6 and
    // leaves position 7 to no run.
    const bool short_link = c.runs.size() == 3;
    BlockBuffer block(BuildBlock(InsertTarget(short_link ? 3 : 4)));
    // 25 bytes are a head of 20 and 5 bytes of data. Name id 0 means that the object has no name.
    uint8_t* record = InsertInlineObjectInBlock(block.buffer(), 25, c.p, {}, 0);
    HostImageView view;
    block.Parse(view);
    const Shifted s = Read(view);
    EXPECT_EQ(s.text, c.text);
    // The unit with value 1 stands in the text for the object; positions count from 1, so the
    // index is one lower.
    EXPECT_EQ(view.text[c.at - 1], 1);
    ASSERT_EQ(s.runs.size(), c.runs.size());
    for (size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(std::make_pair(s.runs[i].first, s.runs[i].length), c.runs[i]) << i;
    }
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(std::make_pair(s.paragraphs[i].first, s.paragraphs[i].last), c.paragraphs[i]);
      EXPECT_EQ(std::make_pair(s.cells[i].first, s.cells[i].last), c.cells[i]);
      EXPECT_EQ(std::make_pair(s.spans[i].first, s.spans[i].last), c.spans[i]);
    }
    EXPECT_EQ(view.counts.inlineObjectCount, 1);
    EXPECT_EQ(record, view.inlineObjects);
    EXPECT_EQ(HostInlineObjectHead::Read(record).dataSize, 5u);
    EXPECT_EQ(view.objectExt, nullptr);
    const uint8_t* second_anchored = view.anchoredObjects + 60;
    EXPECT_EQ(HostAnchoredObjectHead::Read(view.anchoredObjects).position, c.p <= 1 ? 2 : 1);
    // An anchored object sitting exactly at the insertion point moves on: 5 becomes 6 when p is 5.
    // A run, paragraph, cell or span that starts there keeps its first position.
    EXPECT_EQ(HostAnchoredObjectHead::Read(second_anchored).position, c.at <= 5 ? 6 : 5);
    if (c.runs.size() == 3) {
      // The new run copies the link's run outside its record, with its style.
      EXPECT_EQ(s.runs[2].tagId, 0);
      EXPECT_EQ(s.runs[2].tagKind, 0);
      EXPECT_EQ(s.charStyles, (std::vector<uint16_t>{4, 5, 5}));
    }
  }
}

TEST(InsertInlineObjectInBlock, RecordsFollowTheAnchorOrderAndNamesGetObjectExt) {
  BlockBuffer block(BuildBlock(SimpleBlock(WTEXT("abcd"))));
  HostImageView view;
  // An unnamed object in a block without ObjectExt adds none.
  uint8_t* second = InsertInlineObjectInBlock(block.buffer(), 22, 3, {}, 0);
  // The type, the first field of the record, is set to a value that tells the two records apart
  // after the next insertion has moved them.
  PutU16(second, 0x8002);
  block.Parse(view);
  EXPECT_EQ(view.counts.flags & kObjectExt, 0);
  // A named object in front of it: its record goes first, and every object
  // gets an ObjectExt entry, zero but the new one.
  uint8_t* first = InsertInlineObjectInBlock(block.buffer(), 20, 1, {}, 7);
  PutU16(first, 0x8001);
  block.Parse(view);
  EXPECT_EQ(WideString(view.text), WTEXT("\x01") WTEXT("ab\x01") WTEXT("cd"));
  EXPECT_EQ(view.counts.inlineObjectCount, 2);
  EXPECT_EQ(HostInlineObjectHead::Read(view.inlineObjects).type, 0x8001);
  // The object at position 1 has a record of 20 bytes without data, so the older record now begins
  // at 20, although it was inserted first.
  EXPECT_EQ(HostInlineObjectHead::Read(view.inlineObjects + 20).type, 0x8002);
  EXPECT_EQ(HostObjectExt::Read(view.objectExt).nameId, 7);
  // ObjectExt entries are 42 bytes each and stand in the order of the inline records, so the id 7
  // belongs to the first object.
  EXPECT_EQ(HostObjectExt::Read(view.objectExt + 42).nameId, 0);
  // With the section present, an unnamed object still gets its entry.
  InsertInlineObjectInBlock(block.buffer(), 20, 7, {}, 0);
  block.Parse(view);
  EXPECT_EQ(view.counts.inlineObjectCount, 3);
  // The third object was inserted at 7, one behind the six units then in the text, so its record
  // comes last and its ObjectExt entry is at 2 * 42 = 84.
  EXPECT_EQ(view.inlineObjectsSize, 20u + 22 + 20);
  EXPECT_EQ(HostObjectExt::Read(view.objectExt).nameId, 7);
  EXPECT_EQ(HostObjectExt::Read(view.objectExt + 84).nameId, 0);
}

TEST(InsertInlineObjectInBlock, AnchorsBehindTheInsertionMoveOn) {
  BlockBuffer block(BuildBlock(SimpleBlock(WTEXT("abcdef"))));
  // The second value is the anchor position and the third the object position. When the anchor is
  // at p the object position decides: 4 with 5 moves, 4 with 4 stays. The unplaced frame moves
  // both values, although its object position 3 is before p.
  BlockObjectAnchor anchors[] = {
      {0, 2, 2, false},                         // before p: stays
      {0, 4, 5, false},                         // object behind p: moves
      {0, 4, 4, false},                         // object at p: stays
      {0, 6, 3, true},                          // an unplaced inline frame: moves
      {BlockObjectAnchor::kSkip, 6, 6, false},  // skipped
  };
  InsertInlineObjectInBlock(block.buffer(), 20, 4, anchors, 0);
  EXPECT_EQ(anchors[0].anchorPosition, 2);
  EXPECT_EQ(anchors[1].anchorPosition, 5);
  EXPECT_EQ(anchors[1].objectPosition, 6);
  EXPECT_EQ(anchors[2].anchorPosition, 4);
  EXPECT_EQ(anchors[3].anchorPosition, 7);
  EXPECT_EQ(anchors[3].objectPosition, 4);
  // The skipped entry keeps 6, although that is behind the insertion at 4.
  EXPECT_EQ(anchors[4].anchorPosition, 6);
}

TEST(InsertInlineObjectInBlock, SixteenBitLimitsAndBadArgumentsAreRefused) {
  // 65532 units: the last paragraph would end at 65534 after the insertion.
  const WideString text(65532, WTEXT('x'));
  BlockBuffer fits(BuildBlock(SimpleBlock(text)));
  // CodeOf gives 0 when nothing was thrown. The paragraph ends at 65533 with its terminator, so
  // one more unit is still accepted.
  EXPECT_EQ(CodeOf([&] { InsertInlineObjectInBlock(fits.buffer(), 20, 1, {}, 0); }), 0);
  HostImageView view;
  fits.Parse(view);
  EXPECT_EQ(HostParaRecord::Read(view.paragraphs).last, 65534);
  // A further insertion would bring the end to 65535. It fails with code 9, and the comparison
  // proves that the limit is checked before the block is touched.
  const Bytes full = fits.bytes();
  EXPECT_EQ(CodeOf([&] { InsertInlineObjectInBlock(fits.buffer(), 20, 1, {}, 0); }), 9);
  EXPECT_EQ(fits.bytes(), full);

  BlockBuffer small(BuildBlock(SimpleBlock(WTEXT("ab"))));
  // 19 bytes is less than the 20-byte head of an inline record.
  EXPECT_EQ(CodeOf([&] { InsertInlineObjectInBlock(small.buffer(), 19, 1, {}, 0); }), 9);
  TestBlock narrow = SimpleBlock(WTEXT(""));
  // With 8-bit text the run and the paragraph must cover two characters and the terminator, hence
  // 3. Insertion into such a block is refused with the same code.
  narrow.narrowText = std::string("ab");
  narrow.runs[0].length = 3;
  narrow.paragraphs[0].last = 3;
  BlockBuffer eight_bit(BuildBlock(narrow));
  EXPECT_EQ(CodeOf([&] { InsertInlineObjectInBlock(eight_bit.buffer(), 20, 1, {}, 0); }), 9);
}

TEST(ReplaceBlockNameList, EverySizeCaseLeavesAParsingBlock) {
  auto pool_of = [](std::initializer_list<const WCHAR*> names) {
    StringPool pool;
    for (const WCHAR* n : names) pool.Intern(n);
    return pool;
  };
  // A held value of nullopt means no name section at all, unlike an empty list.
  struct Case {
    const char* name;
    std::optional<std::vector<WideString>> held;
    StringPool pool;
    std::vector<WideString> expected;
  };
  // A name takes two bytes per character and two for its terminator. "ab" and "c" take 6 + 4 = 10
  // bytes, as do "xy" and "z"; "long name" shrinks from 20 bytes to the 4 of "s"; "a" alone grows
  // from 4 bytes to 18 with "bigger".
  const Case cases[] = {
      {"equal sizes",
       std::vector<WideString>{WTEXT("ab"), WTEXT("c")},
       pool_of({WTEXT("xy"), WTEXT("z")}),
       {WTEXT("xy"), WTEXT("z")}},
      {"smaller", std::vector<WideString>{WTEXT("long name")}, pool_of({WTEXT("s")}), {WTEXT("s")}},
      {"empty pool", std::vector<WideString>{WTEXT("gone")}, StringPool{}, {}},
      {"larger",
       std::vector<WideString>{WTEXT("a")},
       pool_of({WTEXT("a"), WTEXT("bigger")}),
       {WTEXT("a"), WTEXT("bigger")}},
      {"absent section", std::nullopt, pool_of({WTEXT("new")}), {WTEXT("new")}},
      {"absent, empty pool", std::nullopt, StringPool{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBlock desc = SimpleBlock(WTEXT("x\x01"));
    desc.runs[0].length = 3;
    desc.paragraphs[0].last = 3;
    desc.names = c.held;
    desc.inlineObjects = {TestInlineObject{.nameId = 1}};
    desc.objectExt = true;  // a section behind the names
    BlockBuffer block(BuildBlock(desc));
    ReplaceBlockNameList(block.buffer(), c.pool);
    HostImageView view;
    block.Parse(view, HostImageView::kCollectNames);
    EXPECT_EQ(view.names_collected(), c.expected);
    // An empty pool leaves no section behind, not even a count of zero, so the flag must be clear.
    EXPECT_EQ((view.counts.flags & kNameList) != 0, !c.expected.empty());
    // The section behind the names moved with its content intact. The editor replaces the list
    // alone and does not renumber the ids that refer to it.
    EXPECT_EQ(HostObjectExt::Read(view.objectExt).nameId, 1);
  }
}

TEST(CollectBlockNames, InternsTheNamesInTheirOrder) {
  TestBlock desc = SimpleBlock(WTEXT("x"));
  desc.names = std::vector<WideString>{WTEXT("second"), WTEXT("first")};
  const Bytes bytes = BuildBlock(desc);
  StringPool pool;
  // The result is the size of the pool and not the number of names read. Ids start at 1.
  EXPECT_EQ(CollectBlockNames(bytes, pool), 2u);
  EXPECT_EQ(pool.at(1), WTEXT("second"));
  pool.Intern(WTEXT("third"));
  // Both names of the block are already in the pool and are not added twice, so the count is 3
  // with the one interned in between.
  EXPECT_EQ(CollectBlockNames(bytes, pool), 3u);
}

}  // namespace

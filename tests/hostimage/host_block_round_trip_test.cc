// Blocks with every record kind, written by the test writer, parse back
// through HostImageView to the same records.
#include <gtest/gtest.h>

#include "hostimage/host_block_records.h"
#include "hostimage/host_empty_block.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_section_entries.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"

namespace {

// The view keeps pointers into the bytes instead of copying the records, so the bytes must outlive
// the use of the view.
void ParseBytes(HostImageView& view, const Bytes& bytes, uint32_t flags = 0) {
  view.Parse(bytes, flags);
}

// Gives the code of the error that parsing throws, or 0 when the block parses. An exception of
// another type passes through and fails the test.
int ParseCode(const Bytes& bytes, uint32_t flags = 0) {
  HostImageView view;
  try {
    ParseBytes(view, bytes, flags);
  } catch (const CFError& e) {
    return e.Code();
  }
  return 0;
}

// A block that holds every part and optional section but CodePage.
TestBlock RichBlock() {
  TestBlock b;
  // The literal is split because a hex escape takes all the hex digits that follow: "\x01cd" would
  // be read as a single character.
  b.text = WTEXT("ab\x01") WTEXT("cd\n\x01") WTEXT("e");  // 8 units, objects at 3 and 7
  // The runs cover 1 to 4 and 5 to 9 without a gap. Position 9 is the terminator behind the 8
  // units, which the last run and the last paragraph include.
  b.runs = {TestRun{.font = 1, .first = 1, .length = 4, .baseline = -20, .color = 0x0000FF},
            TestRun{.font = 2,
                    .first = 5,
                    .length = 5,
                    .tagId = 1,
                    .tagKind = 1,
                    .background = 0x00FF00,
                    .style = 3}};
  // The two fonts differ in every field set here, so a reader that used the wrong record or offset
  // would be noticed.
  b.fonts = {TestFont{}, TestFont{.height = -240,
                                  .weight = 700,
                                  .italic = 1,
                                  .underline = 2,
                                  .charset = 2,
                                  .face = WTEXT("Symbol")}};
  b.paragraphs = {TestParagraph{.format = 1, .first = 1, .last = 6, .style = 1},
                  TestParagraph{.format = 2, .first = 7, .last = 9, .style = 2}};
  TestParaFormat numbered;
  numbered.flags = 0xC020;
  numbered.firstLineIndent = -360;
  // Two of the 14 tab slots are used; the test checks that the writer fills the others with the
  // unused value.
  numbered.tabs = {TestTab{2, 720}, TestTab{5, 9000}};
  numbered.list = TestListBytes{.kind = 3,
                                .level = 1,
                                .suffix = 9,
                                .flags = 1,
                                .number = 4,
                                .prefixChar = WTEXT('('),
                                .bulletSize = 0xFFFF,
                                .suffixTextId = 2};
  b.formats = {TestParaFormat{}, numbered};
  // Data of 3 and 41 bytes makes the record sizes odd. Records follow one another without padding,
  // so the second head starts at the unaligned offset 23.
  b.inlineObjects = {TestInlineObject{.type = 0x8000, .width = 100, .data = {1, 2, 3}, .nameId = 1},
                     TestInlineObject{.type = 0x8001, .flags = 0x4000, .data = Bytes(41, 7)}};
  b.tables = {
      TestTable{.rows = 1,
                .cells = 2,
                .cellRecords = {TestCell{1, 3, 0, 1440, 1}, TestCell{4, 6, 1440, 2880, 1}}}};
  b.cellProps = {TestCellProps{.borderWidths = {10, 20, 30, 40},
                               .shading = 0x123456,
                               .verticalAlignment = 2,
                               .rowFlags = 2,
                               .rowHeight = -300}};
  // One tagged record has data and no value, the other a value and no data, which covers both
  // shapes.
  b.tagged = {TestTagged{.id = 1, .kind = 1, .data = {'h', 0, 0, 0}},
              TestTagged{.id = 2, .kind = 3, .value = 0x20005}};
  b.paraNumbering = true;
  b.charStyles = true;
  b.paraStyles = true;
  // Two rows of one cell need two cell records, as the one row of two cells in the main table
  // does.
  b.nestedTables = std::vector<TestTable>{
      TestTable{.rows = 2, .cells = 1, .cellRecords = {TestCell{1, 2}, TestCell{3, 4}}}};
  b.anchored = std::vector<TestAnchored>{TestAnchored{.position = 2,
                                                      .x = -50,
                                                      .width = 1000,
                                                      .flags = 0x20,
                                                      .wrap = {1, 2, 3, 4},
                                                      .nameId = 2,
                                                      .data = Bytes(5, 9)},
                                         TestAnchored{.type = 0x8007, .anchoring = 3}};
  b.spans = std::vector<TestSpan>{TestSpan{1, 1, 6}, TestSpan{2, 7, 9}};
  // An empty name is a real entry and takes two bytes for its terminator, so the count must not
  // drop it.
  b.names = std::vector<WideString>{WTEXT("Picture 1"), WTEXT("")};
  b.objectExt = true;
  return b;
}

TEST(HostBlockRoundTrip, EveryRecordKindReadsBackAsWritten) {
  TestBlock desc = RichBlock();
  TestBlockLayout layout;
  // The layout receives the offset at which the writer put each part. The view's pointers are
  // checked against these offsets, not against sums worked out by the parser.
  const Bytes bytes = BuildBlock(desc, &layout);
  HostImageView view;
  ParseBytes(view, bytes, HostImageView::kCollectNames);

  EXPECT_EQ(view.textLength, 8);
  EXPECT_EQ(view.unitSize, 2u);
  // Nine units are compared, so the terminator is checked along with the text.
  EXPECT_EQ(WideString(view.text, 9), desc.text + WTEXT('\0'));
  EXPECT_EQ(view.nextBlock, bytes.data() + bytes.size());
  EXPECT_EQ(view.totalSize, bytes.size());
  EXPECT_EQ(view.counts.byteCount, bytes.size() - layout.counts - 4);
  // Of the low ten bits bit 1 alone is clear, which fits a block that has every optional section
  // but CodePage.
  EXPECT_EQ(view.counts.flags, 0x3FD);

  // Every part sits where the writer put it.
  const uint8_t* base = bytes.data();
  EXPECT_EQ(view.charFormats, base + layout.charFormats);
  EXPECT_EQ(view.fonts, base + layout.fonts);
  EXPECT_EQ(view.paragraphs, base + layout.paragraphs);
  EXPECT_EQ(view.paragraphFormats, base + layout.paragraphFormats);
  EXPECT_EQ(view.inlineObjects, base + layout.inlineObjects);
  EXPECT_EQ(view.tables, base + layout.tables);
  EXPECT_EQ(view.cellProps, base + layout.cellProps);
  EXPECT_EQ(view.taggedRecords, base + layout.tagged);
  EXPECT_EQ(view.fontNames, base + layout.fontNames);
  EXPECT_EQ(view.codePageRecord, nullptr);
  EXPECT_EQ(view.paraNumbering, base + layout.paraNumbering);
  EXPECT_EQ(view.charStyles, base + layout.charStyles);
  EXPECT_EQ(view.paraStyles, base + layout.paraStyles);
  // Sections with a count of their own start with two bytes for it, and the view points behind
  // them at the first entry. The parts compared without the 2 have their number elsewhere and
  // start right at their offset.
  EXPECT_EQ(view.nestedTables, base + layout.nestedTables + 2);
  EXPECT_EQ(view.anchoredObjects, base + layout.anchored + 2);
  EXPECT_EQ(view.sectionSpans, base + layout.spans + 2);
  EXPECT_EQ(view.names, base + layout.names + 2);
  EXPECT_EQ(view.objectExt, base + layout.objectExt);
  // Each sum lists the records one by one: a head of 20 bytes with 3 bytes of data, then another
  // with 41.
  EXPECT_EQ(view.inlineObjectsSize, 20u + 3 + 20 + 41);
  EXPECT_EQ(view.tablesSize, 12u + 2 * 18);
  EXPECT_EQ(view.taggedRecordsSize, 14u + 4 + 14);
  EXPECT_EQ(view.nestedTablesSize, 12u + 2 * 18);
  EXPECT_EQ(view.anchoredObjectsSize, 60u + 5 + 60);
  // "Picture 1" has nine characters and a terminator, 20 bytes; the empty name has the terminator
  // alone.
  EXPECT_EQ(view.namesSize, 20u + 2);
  EXPECT_EQ(view.nestedTableCount, 1);
  EXPECT_EQ(view.anchoredObjectCount, 2);
  EXPECT_EQ(view.sectionSpanCount, 2);
  EXPECT_EQ(view.nameCount, 2);
  EXPECT_EQ(view.names_collected(), (std::vector<WideString>{WTEXT("Picture 1"), WTEXT("")}));

  const HostCharFormat run = HostCharFormat::Read(view.charFormats + 20);
  // Values that the description of the second run leaves unset, such as 0x40000000, come from the
  // test writer's defaults.
  EXPECT_EQ(run, (HostCharFormat{2, 5, 5, 0, 0x40000000, 1, 0, 1, 0x00FF00}));
  EXPECT_EQ(HostCharFormat::Read(view.charFormats).baseline, -20);
  EXPECT_EQ(HostCharFormat::Read(view.charFormats).color, 0x0000FF);

  const HostFontRecord font = HostFontRecord::Read(view.fonts + 50);
  EXPECT_EQ(font.attributes.height, -240);
  EXPECT_EQ(font.attributes.weight, 700);
  EXPECT_EQ(font.attributes.italic, 1);
  EXPECT_EQ(font.attributes.underline, 2);
  EXPECT_EQ(font.attributes.charset, 2);
  // Quality and pitch are not set in RichBlock, so these two lines check the writer's defaults.
  EXPECT_EQ(font.attributes.quality, 2);
  EXPECT_EQ(font.attributes.pitchAndFamily, 0x12);
  const HostFontNameExt face = HostFontNameExt::Read(view.fontNames + 80);
  EXPECT_EQ(WideString(face.face.data()), WTEXT("Symbol"));

  EXPECT_EQ(HostParaRecord::Read(view.paragraphs + 6), (HostParaRecord{2, 7, 9}));
  const HostParagraphFormat format = HostParagraphFormat::Read(view.paragraphFormats + 62);
  EXPECT_EQ(format.flags, 0xC020);
  EXPECT_EQ(format.firstLineIndent, -360);
  EXPECT_EQ(format.lineSpacing, 100);
  EXPECT_EQ(format.tabs[0], (HostTabStop{2, 720}));
  EXPECT_EQ(format.tabs[1], (HostTabStop{5, 9000}));
  // An unused slot holds type 1 at position 0x7fff and not zeros, and that is how a reader
  // recognises the end of the list.
  for (uint32_t i = 2; i < 14; ++i) EXPECT_EQ(format.tabs[i], (HostTabStop{1, 0x7fff}));
  const HostListBytes list = HostParaNumberingExt::Read(view.paraNumbering + 32).list;
  EXPECT_EQ(list, (HostListBytes{3, 1, 9, 1, 4, WTEXT('('), 0, 0, 0xFFFF, 0, 2}));
  // The first format describes no list, yet it has an entry too: the section has one per paragraph
  // format, so the second starts at 32.
  EXPECT_EQ(HostParaNumberingExt::Read(view.paraNumbering).list.kind, 1);

  const HostInlineObjectHead first = HostInlineObjectHead::Read(view.inlineObjects);
  EXPECT_EQ(first.type, 0x8000);
  EXPECT_EQ(first.width, 100);
  EXPECT_EQ(first.dataSize, 3u);
  // The next head is found by adding the data size to the head size, 20 + 3.
  const HostInlineObjectHead second = HostInlineObjectHead::Read(view.inlineObjects + 23);
  EXPECT_EQ(second.type, 0x8001);
  EXPECT_EQ(second.flags, 0x4000);
  EXPECT_EQ(second.dataSize, 41u);

  EXPECT_EQ(HostTableRecordHead::Read(view.tables).cells, 2);
  // A table record is a head of 12 bytes followed by cells of 18 bytes, so this is the second
  // cell.
  EXPECT_EQ(HostTableCell::Read(view.tables + 12 + 18), (HostTableCell{4, 6, 1440, 2880, 1}));
  const HostCellProps props = HostCellProps::Read(view.cellProps);
  EXPECT_EQ(props.borderWidths[3], 40);
  EXPECT_EQ(props.shading, 0x123456);
  EXPECT_EQ(props.verticalAlignment, 2);
  EXPECT_EQ(props.rowFlags, 2);
  EXPECT_EQ(props.rowHeight, -300);

  EXPECT_EQ(HostTaggedRecordHead::Read(view.taggedRecords), (HostTaggedRecordHead{1, 1, 0, 4}));
  EXPECT_EQ(HostTaggedRecordHead::Read(view.taggedRecords + 18),
            (HostTaggedRecordHead{2, 3, 0x20005, 0}));

  // Style references run parallel to the runs here and to the paragraphs on the next line: entry
  // two belongs to the second of each.
  EXPECT_EQ(HostStyleRef::Read(view.charStyles + 18).style, 3);
  EXPECT_EQ(HostStyleRef::Read(view.paraStyles + 18).style, 2);
  EXPECT_EQ(HostTableCell::Read(view.nestedTables + 12 + 18).last, 4);

  const HostAnchoredObjectHead anchored = HostAnchoredObjectHead::Read(view.anchoredObjects);
  EXPECT_EQ(anchored.position, 2);
  EXPECT_EQ(anchored.x, -50);
  EXPECT_EQ(anchored.width, 1000);
  EXPECT_EQ(anchored.flags, 0x20);
  EXPECT_EQ(anchored.wrapDistances, (std::array<uint16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(anchored.nameId, 2);
  EXPECT_EQ(anchored.dataSize, 5u);
  EXPECT_EQ(HostAnchoredObjectHead::Read(view.anchoredObjects + 65).type, 0x8007);

  EXPECT_EQ(HostSectionSpan::Read(view.sectionSpans + 22), (HostSectionSpan{2, 7, 9}));
  EXPECT_EQ(HostObjectExt::Read(view.objectExt).nameId, 1);
  // The second object has no name but still has an entry, with id 0, since entries are matched to
  // objects by their order.
  EXPECT_EQ(HostObjectExt::Read(view.objectExt + 42).nameId, 0);
}

TEST(HostBlockRoundTrip, RecordWritersProduceTheBytesTheWriterProduces) {
  // The library's own record writers agree with the test writer byte for byte.
  const Bytes bytes = BuildBlock(RichBlock());
  HostImageView view;
  ParseBytes(view, bytes);
  // The target is filled with 0xCC first. A byte that Write leaves out then keeps that value and
  // shows up as a difference, where a zeroed buffer could hide it.
  auto same = [](auto record, const uint8_t* at, size_t size) {
    std::vector<uint8_t> out(size, 0xCC);
    record.Write(out.data());
    return std::equal(out.begin(), out.end(), at);
  };
  // Both records of each kind are written back, the one with mostly default values and the one
  // with its fields set.
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(
        same(HostCharFormat::Read(view.charFormats + 20 * i), view.charFormats + 20 * i, 20));
    EXPECT_TRUE(same(HostFontRecord::Read(view.fonts + 50 * i), view.fonts + 50 * i, 50));
    EXPECT_TRUE(same(HostParagraphFormat::Read(view.paragraphFormats + 62 * i),
                     view.paragraphFormats + 62 * i, 62));
    EXPECT_TRUE(same(HostParaNumberingExt::Read(view.paraNumbering + 32 * i),
                     view.paraNumbering + 32 * i, 32));
    EXPECT_TRUE(same(HostFontNameExt::Read(view.fontNames + 80 * i), view.fontNames + 80 * i, 80));
    EXPECT_TRUE(
        same(HostSectionSpan::Read(view.sectionSpans + 22 * i), view.sectionSpans + 22 * i, 22));
  }
  // For records with data behind them the head alone is compared, since Write produces just that
  // part.
  EXPECT_TRUE(same(HostInlineObjectHead::Read(view.inlineObjects), view.inlineObjects, 20));
  EXPECT_TRUE(same(HostAnchoredObjectHead::Read(view.anchoredObjects), view.anchoredObjects, 60));
  EXPECT_TRUE(same(HostTaggedRecordHead::Read(view.taggedRecords), view.taggedRecords, 14));
  EXPECT_TRUE(same(HostCellProps::Read(view.cellProps), view.cellProps, 28));
  EXPECT_TRUE(same(HostTableCell::Read(view.tables + 12), view.tables + 12, 18));
  EXPECT_TRUE(same(HostObjectExt::Read(view.objectExt), view.objectExt, 42));
}

TEST(HostBlockLayout, DefaultEmptyBlockIsExactlyTheDocumentedBytes) {
  // The writer's one-paragraph block with an empty text and an 8-bit "Arial"
  // in the font record is the same 246 bytes.
  TestBlock desc = SimpleBlock(WTEXT(""));
  desc.fonts[0].ansiFace = "Arial";
  const Bytes expected = BuildBlock(desc);
  // The sum is 6 bytes of text, 22 of counts, 20 for the run, 50 for the font, 6 for the
  // paragraph, 62 for its format and 80 for the font name: 246.
  ASSERT_EQ(expected.size(), 246u);
  EXPECT_EQ(Bytes(kHostEmptyBlock.begin(), kHostEmptyBlock.end()), expected);

  const Bytes bytes(kHostEmptyBlock.begin(), kHostEmptyBlock.end());
  HostImageView view;
  ParseBytes(view, bytes);
  const HostBlockCounts& c = view.counts;
  // An empty text is a four-byte head and a two-byte terminator, so the counts start at 6 and 246
  // - 6 - 4 gives 236.
  EXPECT_EQ(c.byteCount, 236u);
  EXPECT_EQ((std::array<uint16_t, 9>{c.charFormatCount, c.fontCount, c.paragraphCount,
                                     c.paragraphFormatCount, c.inlineObjectCount, c.tableCount,
                                     c.cellPropsCount, c.taggedRecordCount, c.flags}),
            (std::array<uint16_t, 9>{1, 1, 1, 1, 0, 0, 0, 0, 0x1}));
  // Even with no text there is one run and one paragraph, each covering position 1, the
  // terminator.
  EXPECT_EQ(HostCharFormat::Read(view.charFormats),
            (HostCharFormat{1, 1, 1, 0, 0x40000000, 0, 0, 0, 0x50000000}));
  EXPECT_EQ(HostParaRecord::Read(view.paragraphs), (HostParaRecord{1, 1, 1}));
  EXPECT_EQ(view.nextBlock, bytes.data() + 246);
}

TEST(HostBlockLayout, EightBitBlockHasOneByteUnitsAndItsCountsAt4PlusNPlus1) {
  TestBlock desc = SimpleBlock(WTEXT(""));
  desc.narrowText = std::string("caf\xE9 \x80");  // 6 bytes in code page 1252
  // Six characters and the terminator make 7, the same rule as for 16-bit text.
  desc.runs[0].length = 7;
  desc.paragraphs[0].last = 7;
  TestBlockLayout layout;
  const Bytes bytes = BuildBlock(desc, &layout);
  EXPECT_EQ(layout.counts, 4u + 6 + 1);
  HostImageView view;
  ParseBytes(view, bytes);
  EXPECT_EQ(view.unitSize, 1u);
  EXPECT_EQ(view.countsBlock, bytes.data() + 11);
  // narrowText points at the bytes in the block, while text holds them converted: 0xE9 becomes
  // U+00E9 and 0x80 the euro sign U+20AC.
  EXPECT_EQ(view.narrowText, bytes.data() + 4);
  EXPECT_EQ(WideString(view.text), WTEXT("caf\u00E9 \u20AC"));
  EXPECT_EQ(view.codePage, 1252);
}

TEST(HostBlockLayout, CountedSectionsWithCountZeroTakeTwoBytesAndEmptyObjectExtNone) {
  TestBlock desc = SimpleBlock(WTEXT("x"));
  // The four empty lists are present sections, unlike lists left unset, so each writes its count.
  desc.nestedTables = std::vector<TestTable>{};
  desc.anchored = std::vector<TestAnchored>{};
  desc.spans = std::vector<TestSpan>{};
  desc.names = std::vector<WideString>{};
  desc.objectExt = true;  // but no inline objects
  TestBlockLayout layout;
  const Bytes bytes = BuildBlock(desc, &layout);
  EXPECT_EQ(layout.anchored - layout.nestedTables, 2u);
  // Four sections of two bytes make 8. ObjectExt adds none, because it has no count and one entry
  // per inline object.
  EXPECT_EQ(layout.end - layout.nestedTables, 8u);
  HostImageView view;
  ParseBytes(view, bytes);
  EXPECT_EQ(view.totalSize, bytes.size());
  EXPECT_EQ(view.anchoredObjectCount, 0);
  // In a plain parse an empty section gives a null pointer, so a reader must go by the count.
  EXPECT_EQ(view.anchoredObjects, nullptr);
  EXPECT_EQ(view.objectExt, nullptr);
  // Insertion points: a present empty section points behind its count.
  ParseBytes(view, bytes, HostImageView::kInsertionPoints);
  EXPECT_EQ(view.anchoredObjects, bytes.data() + layout.anchored + 2);
  // ObjectExt would start at the end of the block, so an editor can insert there although the
  // section has no bytes.
  EXPECT_EQ(view.objectExt, bytes.data() + bytes.size());
}

TEST(HostBlockLayout, ZeroCharFontParagraphOrFormatCountIsInvalidFormat) {
  for (int which = 0; which < 4; ++which) {
    // The block is built anew on each pass, so a single count is false at a time and each of the
    // four is proved to be checked.
    TestBlock desc = SimpleBlock(WTEXT("ab"));
    TestCountLies& lie = desc.lies;
    (which == 0   ? lie.charFormats
     : which == 1 ? lie.fonts
     : which == 2 ? lie.paragraphs
                  : lie.paragraphFormats) = 0;
    EXPECT_EQ(ParseCode(BuildBlock(desc)), 1) << which;
  }
}

}  // namespace

namespace {

TEST(HostParagraphFormat, UsedTabsEndAtTheFirstUnusedSlotThatIsNotAnEdgeTab) {
  HostParagraphFormat format;
  // A new format has all its slots unused, so the count is 0.
  EXPECT_EQ(format.UsedTabCount(), 0u);
  format.tabs[0] = HostTabStop{2, 720};
  // Type 5 counts as used even at 0x7fff, the position that ends the list for type 1. The count
  // therefore goes on to slot 2 and gives 2.
  format.tabs[1] = HostTabStop{5, 0x7fff};
  EXPECT_EQ(format.UsedTabCount(), 2u);
  // With no unused slot left the count must stop at the 14 slots of the array.
  for (HostTabStop& tab : format.tabs) tab = HostTabStop{1, 100};
  EXPECT_EQ(format.UsedTabCount(), 14u);
}

TEST(HostPictureData, PartsAreFoundWithinTheStatedSizes) {
  Bytes data(40, 0);
  // The total size of 36 is less than the 40 bytes at hand, so the last four are not part of the
  // data.
  PokeLe32(data, 4, 36);
  PokeLe16(data, 16, 2);  // a link path of 2 bytes
  PokeLe16(data, 18, 4);  // picture bytes from 30
  data[20] = 'p', data[21] = 'n', data[22] = 'g';
  data[24] = 'a', data[25] = 'b';
  std::optional<HostPictureData> d = ReadHostPictureData(data);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type, "png");
  EXPECT_EQ(d->linkPath.size(), 2u);
  EXPECT_EQ(d->linkPath[1], 'b');
  // The link path starts at 24 and takes 2 bytes, and the 4 stated at offset 18 lead on from 26 to
  // 30. The picture is the rest up to the total size, 36 - 30 = 6.
  EXPECT_EQ(d->picture.data(), data.data() + 30);
  EXPECT_EQ(d->picture.size(), 6u);
  // Sizes that pass the data.
  PokeLe32(data, 4, 41);
  EXPECT_FALSE(ReadHostPictureData(data));
  PokeLe32(data, 4, 36);
  // 26 + 11 = 37 is one past the total size of 36, although it is still inside the 40 bytes.
  PokeLe16(data, 18, 11);
  EXPECT_FALSE(ReadHostPictureData(data));
  // 26 + 0xFFFF would wrap to 25 in 16 bits and look valid, so the sum has to be made in a wider
  // type.
  PokeLe16(data, 18, 0xFFFF);
  EXPECT_FALSE(ReadHostPictureData(data));
  EXPECT_FALSE(ReadHostPictureData(std::span<const uint8_t>(data.data(), 25)));
}

}  // namespace

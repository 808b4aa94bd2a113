// Section records through ParseHostSections, and finding the trailer.
#include <gtest/gtest.h>

#include "hostimage/host_image_header.h"
#include "hostimage/host_image_trailer.h"
#include "hostimage/host_sections.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"

namespace {

// Gives 0 or the code of the refusal. out is filled only on success and keeps its old contents
// otherwise. The views point into bytes, so a caller that asks for them must keep that buffer
// alive and unchanged while it uses them.
int ParseCode(const Bytes& bytes, uint32_t count, std::vector<HostSectionView>* out = nullptr) {
  std::vector<HostSectionView> views;
  try {
    ParseHostSections(views, bytes.data(), bytes.data() + bytes.size(), count);
  } catch (const CFError& e) {
    return e.Code();
  }
  if (out != nullptr) *out = views;
  return 0;
}

TEST(HostSections, FieldsBlocksItemListsAndColumnArraysAreFound) {
  TestSection s;
  // The four values differ, as do the links, so that a field read from its neighbour's place shows
  // up.
  s.distances = {400, 401, 402, 403};
  s.links = {0, 1, 2, 3};
  s.layoutFlags = 0x40010100;
  // Slots 0 and 3 are filled and 1 and 2 left empty, to show that an empty slot takes no room
  // between two blocks.
  s.blocks[0] = BuildBlock(SimpleBlock(WTEXT("header")));
  s.blocks[3] = BuildBlock(SimpleBlock(WTEXT("first footer")));
  s.itemLists[1] = std::vector<TestItem>{TestItem{.data = Bytes(5, 1)}, TestItem{}};
  s.tail = TestColumnTail{3, 15, 720};
  s.widths = std::vector<uint32_t>{1000, 2000, 3000};
  s.spacings = std::vector<uint32_t>{100, 200};
  Bytes bytes = BuildSection(s);
  const Bytes second = BuildSection(TestSection{});
  const size_t second_at = bytes.size();
  bytes.insert(bytes.end(), second.begin(), second.end());

  std::vector<HostSectionView> views;
  ASSERT_EQ(ParseCode(bytes, 2, &views), 0);
  const HostSectionView& v = views[0];
  EXPECT_EQ(v.recordSize, second_at);
  EXPECT_EQ(v.fixedSize, 50u);
  // Blocks 0 and 3 give the bits 1 << 0 and 1 << 3, item list 1 gives 0x200, and the two column
  // arrays give 0x1000 and 0x2000.
  EXPECT_EQ(v.contentFlags, 0x1 | 0x8 | 0x200 | 0x1000 | 0x2000);
  EXPECT_EQ(v.firstFooterDistance, 403);
  EXPECT_EQ(v.pageWidth, 12240);
  EXPECT_EQ(v.marginBottom, 1440);
  EXPECT_EQ(v.layoutFlags, 0x40010100u);
  EXPECT_EQ(v.firstFooterLink, 3);
  // The first block follows the 50-byte fixed part directly.
  EXPECT_EQ(v.header, bytes.data() + 50);
  EXPECT_EQ(v.firstHeader, nullptr);
  EXPECT_EQ(v.footer, nullptr);
  EXPECT_EQ(v.firstFooter, v.header + s.blocks[0]->size());
  EXPECT_EQ(v.BlockOf(kSlotFirstFooter), v.firstFooter);
  EXPECT_EQ(v.LinkOf(kSlotFooter), 2);
  EXPECT_EQ(v.itemLists[0].count, 0u);
  EXPECT_EQ(v.itemLists[1].count, 2u);
  // The list's count takes two bytes behind the last block, and items points past it to the first
  // item. List 0 is absent and takes no bytes at all.
  EXPECT_EQ(v.itemLists[1].items, v.firstFooter + s.blocks[3]->size() + 2);
  EXPECT_EQ(v.tail.columns, 3);
  EXPECT_EQ(v.tail.separator, 15);
  EXPECT_EQ(v.tail.spacing, 720);
  ASSERT_NE(v.columnWidths, nullptr);
  // Three widths of four bytes each make 12.
  EXPECT_EQ(v.columnSpacings, v.columnWidths + 12);
  // There is one spacing fewer than there are columns: two of four bytes each, which must end
  // exactly where the second record starts.
  EXPECT_EQ(v.columnSpacings + 8, bytes.data() + second_at);
  // The second record: no tail means one column of equal width.
  EXPECT_EQ(views[1].record, bytes.data() + second_at);
  EXPECT_EQ(views[1].tail.columns, 1);
  EXPECT_EQ(views[1].layoutFlags, 0x80000200u | 0x20);
  EXPECT_EQ(views[1].columnWidths, nullptr);
}

TEST(HostSections, ShortAndLongFixedPartsAndEqualColumns) {
  // A fixed part of 40 bytes: the links keep their defaults, the block
  // begins at 40.
  TestSection s40;
  // The writer cuts the fixed part here, so fields behind byte 40 are not in the record and must
  // not be read out of the footer block that follows.
  s40.fixedSize = 40;
  s40.blocks[2] = BuildBlock(SimpleBlock(WTEXT("f")));
  std::vector<HostSectionView> views;
  Bytes bytes = BuildSection(s40);
  ASSERT_EQ(ParseCode(bytes, 1, &views), 0);
  EXPECT_EQ(views[0].footer, bytes.data() + 40);
  EXPECT_EQ(views[0].footerLink, 0);
  // Only the low half of the layout flags lies inside 40 bytes.
  EXPECT_EQ(views[0].layoutFlags, 0x0200u | 0x20);

  // A fixed part of 60: the ten extra bytes are stepped over unread.
  TestSection s60;
  s60.fixedSize = 60;
  s60.links = {2, 0, 0, 0};
  s60.blocks[0] = BuildBlock(SimpleBlock(WTEXT("h")));
  bytes = BuildSection(s60);
  ASSERT_EQ(ParseCode(bytes, 1, &views), 0);
  EXPECT_EQ(views[0].header, bytes.data() + 60);
  EXPECT_EQ(views[0].headerLink, 2);

  // Equal-width columns have no arrays whatever the content flags say.
  TestSection equal;
  equal.layoutFlags = 0x80000220;
  equal.tail = TestColumnTail{2, 0, 360};
  // Claims both arrays although neither is written. If the parser went by these bits, it would
  // look for widths behind the tail, where the record has already ended.
  equal.extraContentFlags = 0x3000;
  bytes = BuildSection(equal);
  ASSERT_EQ(ParseCode(bytes, 1, &views), 0);
  EXPECT_EQ(views[0].tail.columns, 2);
  EXPECT_EQ(views[0].tail.spacing, 360);
  EXPECT_EQ(views[0].columnWidths, nullptr);
  EXPECT_EQ(views[0].columnSpacings, nullptr);
}

TEST(HostSections, RecordsSmallerThanTheirContentsAreRefused) {
  struct Case {
    const char* name;
    TestSection section;
    uint32_t count;
    int code;
  };
  // Starts from a record that is right in itself, two columns with two widths and one spacing, and
  // applies the change last, so that it can also undo any of these.
  auto with = [](auto change) {
    TestSection s;
    s.tail = TestColumnTail{2, 0, 0};
    s.widths = std::vector<uint32_t>{1, 2};
    s.spacings = std::vector<uint32_t>{3};
    change(s);
    return s;
  };
  // An 8-bit header block makes the local view hold a buffer when the
  // failure comes, so a leak would show under the sanitiser.
  TestBlock narrow = SimpleBlock(WTEXT(""));
  narrow.narrowText = std::string("abc");
  narrow.runs[0].length = 4;
  narrow.paragraphs[0].last = 4;
  // Code 9 stands for a record too small for its contents, code 1 for a fault inside a block. The
  // array cases turn on the column count: three columns need 12 bytes of widths where 8 are
  // written, or 8 bytes of spacings where 4 are written.
  const Case cases[] = {
      {"record passes the limit", with([](TestSection& s) { s.recordSize = 4000; }), 1, 9},
      {"record below 8 bytes", with([](TestSection& s) { s.recordSize = 6; }), 1, 9},
      {"fixed part below 8", with([](TestSection& s) { s.fixedSize = 6; }), 1, 9},
      {"fixed part above the record",
       with([](TestSection& s) { s.fixedSize = 50, s.recordSize = 49; }), 1, 9},
      {"block passes the record",
       with([&](TestSection& s) { s.blocks[0] = BuildBlock(narrow), s.recordSize = 60; }), 1, 9},
      {"widths pass the record",
       with([&](TestSection& s) { s.blocks[0] = BuildBlock(narrow), s.tail->columns = 40000; }), 1,
       9},
      {"widths alone pass the record",
       with([](TestSection& s) { s.spacings.reset(), s.tail->columns = 3; }), 1, 9},
      {"spacings pass the record",
       with([](TestSection& s) { s.widths.reset(), s.tail->columns = 3; }), 1, 9},
      {"item count", with([](TestSection& s) {
         // The case that must pass: 50 fixed bytes and a two-byte count of 0 fill the 52 bytes
         // exactly. The column parts are taken out because they would no longer fit.
         s.itemLists[0] = std::vector<TestItem>{}, s.recordSize = 52, s.tail.reset(),
         s.widths.reset(), s.spacings.reset();
       }),
       1, 0},
      {"item data size", with([](TestSection& s) {
         // Added to a 32-bit position this size would wrap round and seem to fit.
         s.itemLists[0] = std::vector<TestItem>{TestItem{.dataSize = 0xFFFFFFFFu}};
       }),
       1, 9},
      {"more records than bytes", with([](TestSection&) {}), 3, 9},
      {"malformed header block", with([](TestSection& s) {
         TestBlock b = SimpleBlock(WTEXT("x"));
         // The record's own sizes are right here; only the block is false, so the code is the
         // block parser's 1 and not 9.
         b.lies.fonts = 0;
         s.blocks[1] = BuildBlock(b);
       }),
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseCode(BuildSection(c.section), c.count), c.code);
  }
}

TEST(HostSections, EveryTruncationOfARecordIsRefused) {
  TestSection s;
  s.blocks[0] = BuildBlock(SimpleBlock(WTEXT("head")));
  s.itemLists[0] = std::vector<TestItem>{TestItem{.data = Bytes(3, 3)}};
  s.tail = TestColumnTail{2, 0, 0};
  s.widths = std::vector<uint32_t>{1, 2};
  s.spacings = std::vector<uint32_t>{3};
  const Bytes bytes = BuildSection(s);
  // Makes sure that the whole record is accepted, so the refusals below are due to the cut alone.
  ASSERT_EQ(ParseCode(bytes, 1), 0);
  for (size_t size = 0; size < bytes.size(); ++size) {
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
    // Any code will do, since a cut may be noticed by the record's checks or by those of a block
    // inside it. Size 0 counts as well: one record is asked for and there are no bytes.
    EXPECT_NE(ParseCode(prefix, 1), 0) << size;
  }
}

TEST(HostImageTrailer, FoundBehindTheItemsOrBehindTheLastBlock) {
  TestImage image;
  image.blocks = {BuildBlock(SimpleBlock(WTEXT("one"))), BuildBlock(SimpleBlock(WTEXT("two")))};
  image.sections = {BuildSection(TestSection{})};
  TestImageLayout layout;
  Bytes bytes = BuildImage(image, &layout);
  HostImageView view;
  const uint8_t* end = bytes.data() + bytes.size();
  // With no items the trailer is found by walking the blocks, so the view passed in is left on the
  // last one, as the next check shows.
  EXPECT_EQ(FindHostImageTrailer(bytes.data(), end, HostImageHeader::Read(bytes.data()), view),
            bytes.data() + layout.trailer);
  EXPECT_EQ(WideString(view.text), WTEXT("two"));

  image.items = {TestItem{.data = Bytes(7, 1)}, TestItem{}};
  bytes = BuildImage(image, &layout);
  // The image was built anew, so the old end pointer no longer belongs to it.
  end = bytes.data() + bytes.size();
  const HostImageHeader header = HostImageHeader::Read(bytes.data());
  EXPECT_EQ(header.itemCount, 2);
  EXPECT_EQ(header.itemOffset, layout.items);
  EXPECT_EQ(FindHostImageTrailer(bytes.data(), end, header, view), bytes.data() + layout.trailer);
  // Each item takes 36 bytes and then its data: 36 + 7 for the first and 36 for the empty second,
  // 79 in all.
  EXPECT_EQ(layout.trailer, layout.items + 36 + 7 + 36);

  // Items that pass the end, and blocks that do.
  image.items[1].dataSize = 100000;
  bytes = BuildImage(image);
  EXPECT_THROW(FindHostImageTrailer(bytes.data(), bytes.data() + bytes.size(),
                                    HostImageHeader::Read(bytes.data()), view),
               CFError);
  // Without items the walk goes over the blocks again. The count now says three where two are
  // written, and the trailer is left out so that its bytes cannot be read as the third block.
  image.items.clear();
  image.blockCount = 3;
  image.trailer = false;
  bytes = BuildImage(image);
  EXPECT_THROW(FindHostImageTrailer(bytes.data(), bytes.data() + bytes.size(),
                                    HostImageHeader::Read(bytes.data()), view),
               CFError);
}

}  // namespace

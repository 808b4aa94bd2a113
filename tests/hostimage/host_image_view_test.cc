// HostImageView::Parse over good and bad blocks: walking a story, 8-bit
// text, insertion points, copies, and every kind of lying count or length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_image_trailer.h"
#include "hostimage/host_image_view.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_reading.h"
#include "support/host_image_writer.h"
#include "support/run_command.h"
#include "support/test_paths.h"

namespace {

// Gives 0 when the block parses and the error's own code when it is refused. Only CFError is
// caught, so another exception leaves the helper and fails the calling test. The view is local and
// so fresh on each call: nothing from an earlier parse can hide a refusal.
int ParseCode(const uint8_t* block, size_t size, uint32_t flags = 0) {
  HostImageView view;
  try {
    view.Parse({block, size}, flags);
  } catch (const CFError& e) {
    return e.Code();
  }
  return 0;
}
int ParseCode(const Bytes& bytes, uint32_t flags = 0) {
  return ParseCode(bytes.data(), bytes.size(), flags);
}

// One valid block that fills every part the tests go on to break. The counts agree with each
// other: four text units and one closing position make 5, which is the paragraph's last position
// and also the end of the second run. Keep it valid, since the truncation and lie tests rest on a
// change to it being the only fault.
TestBlock BlockWithEverything() {
  // The literal is split in two because b is a hex digit: written in one piece, "\x01b" would be a
  // single unit of value 0x1B. The two 0x01 units are as many as the inline objects added below.
  TestBlock b = SimpleBlock(WTEXT("a\x01") WTEXT("b\x01"));
  b.runs[0].length = 4;
  // This run covers position 5 alone, right behind the first run's four. Its tag id 1 and kind 7
  // are those of the tagged record below, so change the two together.
  b.runs.push_back(TestRun{.first = 5, .length = 1, .tagId = 1, .tagKind = 7});
  b.paragraphs[0].last = 5;
  b.inlineObjects = {TestInlineObject{.data = {1, 2}}, TestInlineObject{.data = {3}}};
  b.tables = {TestTable{.rows = 1, .cells = 1, .cellRecords = {TestCell{1, 2}}}};
  b.cellProps = {TestCellProps{}};
  b.tagged = {TestTagged{.id = 1, .kind = 7, .data = {'P', 0, 0, 0}}};
  b.paraNumbering = true;
  b.charStyles = true;
  b.paraStyles = true;
  b.nestedTables =
      std::vector<TestTable>{TestTable{.rows = 1, .cells = 1, .cellRecords = {TestCell{}}}};
  b.anchored = std::vector<TestAnchored>{TestAnchored{.data = {9, 9, 9}}};
  b.spans = std::vector<TestSpan>{TestSpan{1, 1, 5}};
  b.names = std::vector<WideString>{WTEXT("n1"), WTEXT("name 2")};
  b.objectExt = true;
  return b;
}

// ParseNext takes no address: it goes on from the state the last Parse or ParseNext left in the
// view. So one view is kept through the whole test, and the blocks lie back to back with nothing
// between them.
TEST(HostImageView, NullAddressParsesTheNextBlockOfTheStory) {
  Bytes story;
  std::vector<size_t> starts;
  for (const WCHAR* text : {WTEXT("one"), WTEXT("two!"), WTEXT("three")}) {
    // Offsets are kept rather than pointers, because the insert below may move the vector's
    // storage.
    starts.push_back(story.size());
    const Bytes block = BuildBlock(SimpleBlock(text));
    story.insert(story.end(), block.begin(), block.end());
  }
  HostImageView view;
  // The view gets the bytes of the whole story, not of the first block. That range is what lets
  // ParseNext go on to the later blocks and what stops it after the third.
  view.Parse(story, 0);
  EXPECT_EQ(WideString(view.text), WTEXT("one"));
  view.ParseNext(0);
  EXPECT_EQ(view.block, story.data() + starts[1]);
  EXPECT_EQ(WideString(view.text), WTEXT("two!"));
  view.ParseNext(0);
  EXPECT_EQ(WideString(view.text), WTEXT("three"));
  EXPECT_EQ(view.nextBlock, story.data() + story.size());
  // There is no fourth block: the next parse meets the end of the bytes.
  try {
    // Here the next block would start exactly at the end, with no bytes left, and the refusal is
    // code 1. FAIL returns from the test, so a parse that succeeds is reported too.
    view.ParseNext(0);
    FAIL();
  } catch (const CFError& e) {
    EXPECT_EQ(e.Code(), 1);
  }
}

// One 8-bit text and what must come of it. An empty codePage means the block has no code page
// section, which is not the same as a section holding 0. lastPosition goes into the last
// paragraph; expectedPage and expectedText are compared only when expectedCode is 0.
struct CodePageCase {
  const char* name;
  std::optional<int32_t> codePage;
  std::string bytes;
  uint16_t lastPosition;
  int expectedCode;
  int32_t expectedPage;
  WideString expectedText;
};

TEST(HostImageView, EightBitTextIsWidenedInItsCodePage) {
  // The paragraph check counts widened units plus one, not bytes. The five UTF-8 bytes of the
  // fifth row become four units, so last position 5 is accepted, and 6 in the row below is refused
  // with code 9. The first row widens to three units and passes with a last position of 9, because
  // 1252 skips the check.
  const CodePageCase cases[] = {
      // 1252 goes through the table and is not checked against the paragraphs.
      {"1252 table", 1252, "\x80\x81z", 9, 0, 1252, WTEXT("\u20AC\u0081z")},
      // No section, 0 and an unknown page: the ANSI code page (1252 here).
      {"no section", std::nullopt, "\x93q\x94", 4, 0, 1252, WTEXT("\u201Cq\u201D")},
      {"page 0", 0, "ab", 3, 0, 1252, WTEXT("ab")},
      {"unknown page", 12345, "ab", 3, 0, 1252, WTEXT("ab")},
      // Another page converts, and its length must meet the last paragraph.
      {"utf-8 matching", 65001, "caf\xC3\xA9", 5, 0, 65001, WTEXT("caf\u00E9")},
      {"utf-8 mismatch", 65001, "caf\xC3\xA9", 6, 9, 65001, WTEXT("")},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBlock desc = SimpleBlock(WTEXT(""));
    desc.narrowText = c.bytes;
    desc.codePage = c.codePage;
    desc.paragraphs[0].last = c.lastPosition;
    const Bytes bytes = BuildBlock(desc);
    HostImageView view;
    int code = 0;
    try {
      view.Parse(bytes, 0);
    } catch (const CFError& e) {
      code = e.Code();
    }
    EXPECT_EQ(code, c.expectedCode);
    // After a refusal the page and text are not compared.
    if (code != 0) continue;
    EXPECT_EQ(view.codePage, c.expectedPage);
    EXPECT_EQ(WideString(view.text), c.expectedText);
  }
}

TEST(HostImageView, InsertionPointsSitBehindThePrecedingPart) {
  // Without AnchoredObjects: behind NestedTables when it is there...
  TestBlock desc = SimpleBlock(WTEXT("x"));
  desc.paraStyles = true;
  // An empty list is not a missing one: the section is written with its count of 0 and nothing
  // else. Those two bytes are the + 2 checked below.
  desc.nestedTables = std::vector<TestTable>{};
  desc.spans = std::vector<TestSpan>{TestSpan{1, 1, 2}};
  TestBlockLayout layout;
  Bytes bytes = BuildBlock(desc, &layout);
  HostImageView view;
  view.Parse(bytes, HostImageView::kInsertionPoints);
  EXPECT_EQ(view.anchoredObjects, bytes.data() + layout.anchored);
  EXPECT_EQ(layout.anchored, layout.nestedTables + 2);
  // ...and behind ParaStyles when there is no nested-table section.
  desc.nestedTables.reset();
  // The new bytes replace the old buffer, so pointers from the parse above must not be used again
  // until the view has parsed this one.
  bytes = BuildBlock(desc, &layout);
  view.Parse(bytes, HostImageView::kInsertionPoints);
  // The ParaStyles part takes 18 bytes here, so the position right behind it is its start plus 18.
  EXPECT_EQ(view.anchoredObjects, bytes.data() + layout.paraStyles + 18);
  // Two absent neighbours share one insertion point, since neither takes up any bytes.
  EXPECT_EQ(view.nestedTables, view.anchoredObjects);
  EXPECT_EQ(view.inlineObjects, bytes.data() + layout.inlineObjects);
  // The last part's insertion point is the end of the block, one past its last byte. It is a place
  // to insert at, not an address to read from.
  EXPECT_EQ(view.objectExt, bytes.data() + bytes.size());
  // Without the flag absent parts stay null.
  view.Parse(bytes, 0);
  EXPECT_EQ(view.anchoredObjects, nullptr);
  EXPECT_EQ(view.inlineObjects, nullptr);
  EXPECT_EQ(view.names, nullptr);
}

TEST(HostImageView, CopyFromSharesTheWidenedTextAndCopiesNames) {
  TestBlock desc = SimpleBlock(WTEXT(""));
  // 8-bit text has to be widened into a buffer apart from the block's bytes, and the lifetime of
  // that buffer is what this test is about. Three characters and the closing position give the 4
  // used for the run and the paragraph.
  desc.narrowText = std::string("abc");
  desc.runs[0].length = 4;
  desc.paragraphs[0].last = 4;
  desc.names = std::vector<WideString>{WTEXT("first")};
  const Bytes bytes = BuildBlock(desc);
  // The source is on the heap so that it can be destroyed before the copy is read.
  auto source = std::make_unique<HostImageView>();
  source->Parse(bytes, HostImageView::kCollectNames);
  HostImageView copy;
  copy.CopyFrom(*source);
  EXPECT_EQ(copy.text, source->text);  // the same buffer, shared
  // Copying a view onto itself must not let go of the shared text before taking it again.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.text, source->text);
  source.reset();  // the copy keeps the text alive
  EXPECT_EQ(WideString(copy.text), WTEXT("abc"));
  EXPECT_EQ(copy.names_collected(), std::vector<WideString>{WTEXT("first")});
  EXPECT_EQ(copy.counts.fontCount, 1);
}

TEST(HostImageView, WideTextAtAnOddAddressIsReadAsUnits) {
  const Bytes block = BuildBlock(SimpleBlock(WTEXT("odd")));
  // The one byte in front puts the block at an odd address, as the vector's own storage starts at
  // an even one. Code that read the units through a 16-bit pointer would rely on an alignment that
  // a block inside an image need not have.
  Bytes shifted(1, 0xEE);
  shifted.insert(shifted.end(), block.begin(), block.end());
  HostImageView view;
  view.Parse(HostBlockBytes(shifted.data() + 1, shifted.data() + shifted.size()), 0);
  EXPECT_EQ(WideString(view.text), WTEXT("odd"));
}

TEST(HostImageView, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  const Bytes bytes = BuildBlock(BlockWithEverything());
  // The full block must parse first; otherwise the refusals below could come from a fault in the
  // block and say nothing about its length.
  ASSERT_EQ(ParseCode(bytes), 0);
  for (size_t size = 0; size < bytes.size(); ++size) {
    // An exact-size copy, so that any read behind it is caught by the sanitiser.
    auto prefix = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size), prefix.get());
    // Collecting the names makes the parser walk the name list as well, so cuts inside that last
    // stretch are tried with the same reads as in use.
    EXPECT_EQ(ParseCode(prefix.get(), size, HostImageView::kCollectNames), 1) << size;
  }
}

TEST(HostImageView, LyingCountsAndLengthsAreRefused) {
  // A change that makes the valid block false in one place. apply is a plain function pointer, so
  // the lambdas in the table cannot capture anything.
  struct Lie {
    const char* name;
    void (*apply)(TestBlock&);
  };
  // sectionCountLie falls on the first of nested tables, anchored objects, spans and names that is
  // present, so the later cases reset the sections before their target. The big values try the
  // arithmetic: 0xFFFF rows by 0xFFFF cells is 0xFFFE0001, which fits 32 unsigned bits, but twice
  // that does not. A size of 0xFFFFFFFF added to a 32-bit position wraps to a smaller one.
  const Lie lies[] = {
      {"byte count past the end", [](TestBlock& b) { b.lies.byteCount = 0xFFFFFFF0u; }},
      {"byte count short of the parts", [](TestBlock& b) { b.lies.byteCount = 100; }},
      {"text longer than the block", [](TestBlock& b) { b.textLength = 60000; }},
      {"char formats", [](TestBlock& b) { b.lies.charFormats = 60000; }},
      {"fonts", [](TestBlock& b) { b.lies.fonts = 60000; }},
      {"inline objects", [](TestBlock& b) { b.lies.inlineObjects = 3; }},
      {"inline data size", [](TestBlock& b) { b.inlineObjects[1].dataSize = 0xFFFFFFFFu; }},
      {"tables", [](TestBlock& b) { b.lies.tables = 60000; }},
      {"rows x cells", [](TestBlock& b) { b.tables[0].rows = 0xFFFF, b.tables[0].cells = 0xFFFF; }},
      {"cell props", [](TestBlock& b) { b.lies.cellProps = 1000; }},
      {"tagged records", [](TestBlock& b) { b.lies.tagged = 60000; }},
      {"tagged data size", [](TestBlock& b) { b.tagged[0].dataSize = 0x7FFFFFFFu; }},
      {"nested table count", [](TestBlock& b) { b.sectionCountLie = 40000; }},
      {"anchored data size", [](TestBlock& b) { b.anchored->at(0).dataSize = 0xFFFFFF00u; }},
      {"anchored count", [](TestBlock& b) { b.nestedTables.reset(), b.sectionCountLie = 9; }},
      {"span count",
       [](TestBlock& b) { b.nestedTables.reset(), b.anchored.reset(), b.sectionCountLie = 500; }},
      {"name count",
       [](TestBlock& b) {
         b.nestedTables.reset(), b.anchored.reset(), b.spans.reset(), b.sectionCountLie = 3;
       }},
      {"unterminated name",
       [](TestBlock& b) { b.objectExt = false, b.names = std::vector<WideString>{WTEXT("ab")}; }},
      {"object ext without its bytes",
       [](TestBlock& b) { b.objectExt = false, b.extraFlags = 0x200; }},
  };
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.name);
    // Each lie starts from a new valid block, so no change carries over to the next case.
    TestBlock desc = BlockWithEverything();
    lie.apply(desc);
    Bytes bytes = BuildBlock(desc);
    if (std::string(lie.name) == "unterminated name") {
      // The name list ends the block: drop the last name's 0 unit.
      TestBlockLayout layout;
      bytes = BuildBlock(desc, &layout);
      bytes.resize(bytes.size() - 2);
      // The byte count does not include its own four bytes, hence the - 4. It is written again to
      // match the shortened block; otherwise the block would be refused for a count past the end,
      // and the missing terminator would never be reached.
      PokeLe32(bytes, layout.counts, static_cast<uint32_t>(bytes.size() - layout.counts - 4));
    }
    const auto copy = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    EXPECT_EQ(ParseCode(copy.get(), bytes.size(), HostImageView::kCollectNames), 1);
  }
}

}  // namespace

namespace {

// The places the parser records follow kHostBlockPlan: they tile the block
// from the counts block to its end, each present section where an
// independent writer put it, each absent one at its insertion point.
TEST(HostImageView, SectionPlacesTileTheBlockInPlanOrder) {
  TestBlock desc = SimpleBlock(WTEXT("ab"));
  desc.inlineObjects = {TestInlineObject{}};
  desc.objectExt = true;
  desc.codePage = 1252;
  desc.paraNumbering = true;
  desc.charStyles = true;
  desc.paraStyles = true;
  // Present with no entries, unlike Tables, which is left out altogether; the last checks of the
  // test tell the two apart.
  desc.nestedTables = std::vector<TestTable>{};
  desc.anchored = std::vector<TestAnchored>{TestAnchored{}};
  desc.spans = std::vector<TestSpan>{TestSpan{1, 1, 3}};
  desc.names = std::vector<WideString>{WTEXT("name")};
  TestBlockLayout layout;
  const Bytes bytes = BuildBlock(desc, &layout);
  HostImageView view;
  view.Parse(bytes, 0);
  // Only the sections this block holds are listed, with offsets from the writer's layout and not
  // from the parser's own plan.
  const std::pair<HostBlockSection, size_t> written[] = {
      {HostBlockSection::CharFormats, layout.charFormats},
      {HostBlockSection::Fonts, layout.fonts},
      {HostBlockSection::Paragraphs, layout.paragraphs},
      {HostBlockSection::ParagraphFormats, layout.paragraphFormats},
      {HostBlockSection::InlineObjects, layout.inlineObjects},
      {HostBlockSection::FontNames, layout.fontNames},
      {HostBlockSection::CodePage, layout.codePage},
      {HostBlockSection::ParaNumbering, layout.paraNumbering},
      {HostBlockSection::CharStyles, layout.charStyles},
      {HostBlockSection::ParaStyles, layout.paraStyles},
      {HostBlockSection::NestedTables, layout.nestedTables},
      {HostBlockSection::AnchoredObjects, layout.anchored},
      {HostBlockSection::SectionSpans, layout.spans},
      {HostBlockSection::NameList, layout.names},
      {HostBlockSection::ObjectExt, layout.objectExt},
  };
  for (const auto& [section, offset] : written) {
    SCOPED_TRACE(static_cast<int>(section));
    EXPECT_TRUE(view.section(section).present);
    EXPECT_EQ(view.section(section).offset, offset);
  }
  // The walk starts right behind the counts block. Each section must begin where the one before
  // ended, so a gap or an overlap fails at the first section it touches, and an absent section
  // must have its end equal to its offset.
  uint32_t at = view.OffsetOf(view.countsBlock) + HostBlockCounts::kSize;
  for (const HostSectionPlan& plan : kHostBlockPlan) {
    SCOPED_TRACE(static_cast<int>(plan.section));
    EXPECT_EQ(view.section(plan.section).offset, at);
    at = view.section(plan.section).end();
  }
  // The last section has to end with the block, so no bytes are left without an owner.
  EXPECT_EQ(at, bytes.size());
  EXPECT_FALSE(view.section(HostBlockSection::Tables).present);
  EXPECT_EQ(view.section(HostBlockSection::NestedTables).entries, 0u);
  EXPECT_EQ(view.section(HostBlockSection::NameList).entries, 1u);
}

}  // namespace

namespace {

// A one-block image whose block claims a byte count of 0, shorter than its
// own counts block, so that its block end falls before its first section: a
// bound check that adds to a position wraps on it.
const char kShortByteCountImage[] =
    "e6050100 0e000000 00000000 00000000 00000000 000000ff ffffffff ffffff01 00000000 00000000 00";
constexpr size_t kShortByteCountBlock = 14;
// The byte count lies 5 bytes into the block, so at 14 + 5 = 19 in the image.
constexpr size_t kShortByteCountAt = kShortByteCountBlock + 5;

// Blanks are dropped first, so they may stand anywhere, even inside a pair. A single digit left at
// the end is ignored, and characters that are not hex digits are not reported; the size check in
// the test guards the literal's length.
Bytes FromHex(const char* hex) {
  Bytes bytes;
  std::string digits;
  for (const char* p = hex; *p != 0; ++p)
    if (*p != ' ') digits.push_back(*p);
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  return bytes;
}

// Every byte count below the rest of the counts block is refused with 1, by
// the block parser and by the walk to the trailer, before a section is read.
TEST(HostImageView, AByteCountBelowItsCountsBlockIsRefused) {
  Bytes image = FromHex(kShortByteCountImage);
  ASSERT_EQ(image.size(), 41u);
  // The byte count covers what follows its own field, so the least it can truly be is the counts
  // block less that field. The loop tries each value below that, from 0 up.
  for (uint32_t count = 0; count < HostBlockCounts::kSize - HostBlockCounts::kByteCountSize;
       ++count) {
    SCOPED_TRACE(count);
    PokeLe32(image, kShortByteCountAt, count);
    const auto copy = std::make_unique<uint8_t[]>(image.size());
    std::copy(image.begin(), image.end(), copy.get());
    EXPECT_EQ(ParseCode(copy.get() + kShortByteCountBlock, image.size() - kShortByteCountBlock), 1);
    HostImageView view;
    try {
      // The walk to the trailer parses the blocks on its way, so it meets the same count from the
      // image's start. The header is read from the same copy the walk goes through.
      FindHostImageTrailer(copy.get(), copy.get() + image.size(), HostImageHeader::Read(copy.get()),
                           view);
      // Does not end the test, so the remaining counts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const CFError& e) {
      EXPECT_EQ(e.Code(), 1);
    }
  }
  // So does a block that holds every section.
  TestBlockLayout layout;
  Bytes block = BuildBlock(BlockWithEverything(), &layout);
  for (uint32_t count = 0; count < HostBlockCounts::kSize - HostBlockCounts::kByteCountSize;
       ++count) {
    PokeLe32(block, layout.counts, count);
    EXPECT_EQ(ParseCode(block), 1) << count;
  }
}

// A real image: the sample letter packed and imported by zrhost; empty
// when python3 cannot pack it.
Bytes SampleLetterImage() {
  if (!HaveProgram("python3")) return {};
  // mkdtemp writes the chosen name over the X characters, so this must be an array of its own and
  // not a pointer to a literal.
  char pattern[] = "/tmp/zr-hostimage-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::string package = (dir / "letter.docx").string();
  const std::string image = (dir / "letter.img").string();
  const CommandResult packed = RunCommand("python3 " + SourceDir() + "/scripts/make_sample.py " +
                                          SourceDir() + "/samples/letter " + package);
  const CommandResult imported = RunCommand(BuildDir() + "/zrhost import " + package + " " + image);
  Bytes bytes;
  // Both commands have run by now, and either one failing leaves the result empty. The stream
  // closes at the end of this scope, before the directory is removed.
  if (packed.status == 0 && imported.status == 0) {
    std::ifstream in(image, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove_all(dir);
  return bytes;
}

// Each block of a real image, main story and headers and footers alike,
// with its byte count shrunk to every smaller value: each is refused with 1,
// read from an exact-size copy of the block so that no read passes it.
TEST(HostImageView, EveryShrunkenByteCountOfARealImageIsRefused) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Bytes image = SampleLetterImage();
  // Without python3 the test is skipped above. An empty image here means that packing or importing
  // failed, and that is a failure, not a skip.
  ASSERT_GT(image.size(), HostImageHeader::kSize);
  const ReadImage read = ReadHostImage(image.data(), image.size());
  std::vector<const uint8_t*> blocks = read.mainBlocks;
  for (const HostSectionView& section : read.sections) {
    // Slots without a block give null and are left out.
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot)
      if (section.BlockOf(slot) != nullptr) blocks.push_back(section.BlockOf(slot));
  }
  ASSERT_GE(blocks.size(), 2u);
  for (const uint8_t* start : blocks) {
    const std::optional<uint32_t> size = HostBlockSize(start, image.data() + image.size());
    ASSERT_TRUE(size);
    // The block is cut out at its own size, so its true byte count reaches exactly to the end of
    // the buffer.
    Bytes block(start, start + *size);
    HostImageView view;
    view.Parse(block, 0);
    // Kept as an offset because the counts are changed in another buffer than the one the view
    // points into.
    const uint32_t counts_at = view.OffsetOf(view.countsBlock);
    const uint32_t byte_count = view.counts.byteCount;
    const auto copy = std::make_unique<uint8_t[]>(block.size());
    std::copy(block.begin(), block.end(), copy.get());
    for (uint32_t count = 0; count < byte_count; ++count) {
      // Each pass overwrites the same four bytes, so the copy never differs from the real block in
      // anything but its byte count.
      PutU32(copy.get() + counts_at, count);
      const int code = ParseCode(copy.get(), block.size(), HostImageView::kCollectNames);
      if (code != 1) {
        ADD_FAILURE() << "block at " << (start - image.data()) << ", byte count " << count << " of "
                      << byte_count << ": " << code;
        // One report for each block is enough; the outer loop goes on with the next block.
        break;
      }
    }
  }
}

}  // namespace

// The export's readers over images built by the test writer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "export/export_fixture.h"
#include "hostimage/host_document_record.h"
#include "hostimage/host_empty_block.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"
#include "win32.h"

namespace {

// A 514-byte parameter block.
struct Params {
  // The bytes start as zeros. The setters write little-endian fields at fixed offsets and return
  // the block, so calls can be chained; a later call on the same field overwrites the earlier one,
  // which lets a test start from Unset() and replace just what it needs.
  Bytes bytes = Bytes(514, 0);
  Params& PageSize(int32_t width, int32_t height) {
    PokeLe32(bytes, 20, static_cast<uint32_t>(width));
    PokeLe32(bytes, 24, static_cast<uint32_t>(height));
    return *this;
  }
  // The casts keep the bit pattern: a margin of -1 is stored as 0xFFFF and is -1 again when taken
  // as a signed 16-bit value.
  Params& Margins(int16_t l, int16_t t, int16_t r, int16_t b) {
    PokeLe16(bytes, 28, static_cast<uint16_t>(l));
    PokeLe16(bytes, 30, static_cast<uint16_t>(t));
    PokeLe16(bytes, 32, static_cast<uint16_t>(r));
    PokeLe16(bytes, 34, static_cast<uint16_t>(b));
    return *this;
  }
  Params& Background(uint32_t color) {
    PokeLe32(bytes, 44, color);
    return *this;
  }
  // Replaces the whole 32-bit word instead of adding bits, so Flags(0) on a copy clears a bit that
  // was set before.
  Params& Flags(uint32_t flags) {
    PokeLe32(bytes, 194, flags);
    return *this;
  }
  // Stores the address as two 32-bit halves, low half first. Widening to uint64_t keeps the shift
  // by 32 defined and gives an upper half of 0 where pointers have 32 bits. Just the address goes
  // in, so what it points at must outlive the export's use of the block.
  Params& Pointer(size_t offset, const void* p) {
    const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    PokeLe32(bytes, offset, static_cast<uint32_t>(v));
    PokeLe32(bytes, offset + 4, static_cast<uint32_t>(v >> 32));
    return *this;
  }
};

// Page width and height stay 0, the margins become -1 and the background lies above 24 bits. With
// these values the header reader falls back to the record, and from there to the defaults.
Params Unset() { return Params{}.Margins(-1, -1, -1, -1).Background(0x80000000u); }

// An image of one main block and the given sections and record.
TestImage OneBlockImage(const TestDocumentRecord& record, std::vector<Bytes> sections = {}) {
  TestImage image;
  image.blocks = {BuildBlock(SimpleBlock(WTEXT("body")))};
  image.record = record;
  // An empty list becomes one default section, so a test that wants an image without sections has
  // to clear the list afterwards.
  image.sections = sections.empty() ? std::vector<Bytes>{BuildSection(TestSection{})} : sections;
  return image;
}

// Owns the image bytes for as long as the export reads them.
struct Reader {
  // Both byte vectors are copies, so a caller may pass temporaries. Without a parameter block the
  // probe gets a null pointer, not the data() of an empty vector, which keeps "no block" apart
  // from a block with nothing set.
  explicit Reader(const Bytes& image_bytes, const Params* params = nullptr)
      : image(image_bytes), paramsBytes(params != nullptr ? params->bytes : Bytes{}) {
    exporter =
        std::make_unique<ExportProbe>(image, params != nullptr ? paramsBytes.data() : nullptr);
  }
  // Turns the exception into a number that tests can compare: 0 when the header was read,
  // otherwise the code the CFError carries. Other exception types pass through to the test
  // framework.
  int Read() {
    try {
      exporter->ReadDocumentHeader();
    } catch (const CFError& e) {
      return e.Code();
    }
    return 0;
  }
  // Reports like Read. The tests run Read first and stop if it fails, because the resolved
  // sections are compared with the sections parsed there.
  int Resolve() {
    try {
      exporter->ResolveSectionBreaks();
    } catch (const CFError& e) {
      return e.Code();
    }
    return 0;
  }
  Bytes image;
  Bytes paramsBytes;
  // Declared last so that it is destroyed first, while the byte buffers it was given still exist.
  std::unique_ptr<ExportProbe> exporter;
};

TEST(ReadDocumentHeader, ParameterBlockTakesPrecedenceOverTheRecord) {
  TestDocumentRecord record;
  record.pageWidth = 11000;
  record.pageHeight = 16000;
  // The order is left, top, right, bottom; four different values make a swapped pair show up in
  // the comparison.
  record.margins = {100, 200, 300, 400};
  record.background = 0x00123456;
  struct Case {
    const char* name;
    // The optional separates a missing block from one that is present but sets nothing; both must
    // lead to the record's values.
    std::optional<Params> params;
    const TestDocumentRecord* record;
    ExportPageSettings expected;
  };
  TestDocumentRecord unset;
  // The choice is made field by field. In the mix, width 0 gives the record's 11000 but height
  // 7000 stands; left 5 and bottom 8 stand, while top -1 and right -7 are negative and give 200
  // and 300; the background is unset and gives 0x123456.
  const Case cases[] = {
      {"no block: the record", std::nullopt, &record, {11000, 16000, 100, 200, 300, 400, 0x123456}},
      {"width 0 and margins -1: the record",
       Unset(),
       &record,
       {11000, 16000, 100, 200, 300, 400, 0x123456}},
      {"the block's own values",
       Params{}.PageSize(9000, 9500).Margins(1, 2, 3, 4).Background(0xFF),
       &record,
       {9000, 9500, 1, 2, 3, 4, 0xFF}},
      {"a mix",
       Unset().PageSize(0, 7000).Margins(5, -1, -7, 8),
       &record,
       {11000, 7000, 5, 200, 300, 8, 0x123456}},
      {"neither: the defaults",
       Unset(),
       &unset,
       {12240, 15840, 1800, 1440, 1800, 1440, static_cast<int32_t>(0x80000000u)}},
      {"a colour above 24 bits is none",
       Unset().Background(0x01000000u),
       &unset,
       {12240, 15840, 1800, 1440, 1800, 1440, static_cast<int32_t>(0x80000000u)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(BuildImage(OneBlockImage(*c.record)), c.params ? &*c.params : nullptr);
    ASSERT_EQ(reader.Read(), 0);
    const ExportPageSettings& page = reader.exporter->image().pageRecord;
    EXPECT_EQ(page.width, c.expected.width);
    EXPECT_EQ(page.height, c.expected.height);
    EXPECT_EQ(page.marginLeft, c.expected.marginLeft);
    EXPECT_EQ(page.marginTop, c.expected.marginTop);
    EXPECT_EQ(page.marginRight, c.expected.marginRight);
    EXPECT_EQ(page.marginBottom, c.expected.marginBottom);
    EXPECT_EQ(page.background, c.expected.background);
  }
}

TEST(ReadDocumentHeader, HeaderAndFooterDistancesSettleOnTheirDefaults) {
  TestSection s;
  // The distances use the same slot order as the blocks: header, first header, footer, first
  // footer. This section has no header block, so its header distance comes from slot 1, which is
  // 300, and its footer distance from slot 2, which is 250.
  s.distances = {-1, 300, 250, -1};
  s.blocks[1] = BuildBlock(SimpleBlock(WTEXT("first header")));  // no header: 300
  s.blocks[2] = BuildBlock(SimpleBlock(WTEXT("footer")));        // its own 250
  TestSection t;
  t.distances = {-1, -1, -1, -1};
  t.blocks[0] = BuildBlock(SimpleBlock(WTEXT("header")));        // negative: 567
  t.blocks[3] = BuildBlock(SimpleBlock(WTEXT("first footer")));  // no footer, first negative: 567
  TestSection none;                                              // neither: 720
  Reader reader(
      BuildImage(OneBlockImage({}, {BuildSection(s), BuildSection(t), BuildSection(none)})));
  ASSERT_EQ(reader.Read(), 0);
  const auto& v = reader.exporter->sections().parsed;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].headerDistance, 300);
  EXPECT_EQ(v[0].footerDistance, 250);
  EXPECT_EQ(v[1].headerDistance, 567);
  EXPECT_EQ(v[1].footerDistance, 567);
  EXPECT_EQ(v[2].headerDistance, 720);
  EXPECT_EQ(v[2].footerDistance, 720);
}

TEST(ReadDocumentHeader, TitleAndLocationFromTheBlockOrTheRecord) {
  TestDocumentRecord record;
  record.title = WTEXT("Record title");
  record.location = WTEXT("C:\\Record\\");
  // From the record when the block gives none.
  {
    Reader reader(BuildImage(OneBlockImage(record)), nullptr);
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.exporter->image().title, WTEXT("Record title"));
    EXPECT_EQ(reader.exporter->image().location, WTEXT("C:\\Record\\"));
  }
  // From the block: a movable title block and the location pointer.
  const WideString location = WTEXT("D:\\Block");
  // A movable block is known by its handle, not by an address, so it has to be locked to reach the
  // bytes. The handle itself is what goes into the parameter block.
  HGLOBAL title = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(title, nullptr);
  // Copies the four units without their terminator. The 16 bytes were zeroed at allocation, so the
  // unit after them is already 0 and the title ends there.
  std::memcpy(GlobalLock(title), WTEXT("Host"), 8);
  GlobalUnlock(title);
  // The block holds a handle and a raw pointer, so both the title memory and the location string
  // must stay alive until the last reader below is done. The 8 bytes at 36 end right before the
  // background at 44, and those at 12 right before the page width at 20.
  Params params = Unset().Flags(0x80).Pointer(36, title).Pointer(12, location.c_str());
  {
    Reader reader(BuildImage(OneBlockImage(record)), &params);
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.exporter->image().title, WTEXT("Host"));
    EXPECT_EQ(reader.exporter->image().location, WTEXT("D:\\Block"));
    // The location is kept as given, while the base path gains the closing backslash that it
    // lacks.
    EXPECT_EQ(reader.exporter->image().basePath, WTEXT("D:\\Block\\"));
  }
  // Without the flag the title block is not read; a block of 2 bytes is too
  // small; a block without a 0 unit gives nothing.
  for (SIZE_T size : {SIZE_T{0}, SIZE_T{2}, SIZE_T{8}}) {
    // Works on a copy, so clearing the flag in the first round does not carry over to the next
    // two.
    Params p = params;
    if (size == 0) {
      p.Flags(0);
    } else {
      ASSERT_NE(GlobalReAlloc(title, size, GMEM_MOVEABLE), nullptr);
      std::memcpy(GlobalLock(title), WTEXT("Host"), size);
      GlobalUnlock(title);
    }
    Reader reader(BuildImage(OneBlockImage(record)), &p);
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.exporter->image().title, WTEXT("Record title")) << size;
  }
  // GlobalFree returns null on success. It comes last because the parameter block refers to this
  // handle through the whole loop, and its success shows that the export left the memory to its
  // owner.
  EXPECT_EQ(GlobalFree(title), nullptr);
}

TEST(ReadDocumentHeader, BasePathFromTheLocation) {
  struct Case {
    const WCHAR* location;
    const WCHAR* base;
  };
  // Local and network locations come out in backslash form with one closing backslash, added if
  // missing: "C:/Docs" gives "C:\Docs\". In file URLs "%20" is decoded and "C|" becomes "C:". The
  // http location keeps its slashes and its "%20", and a relative path gives an empty base.
  const Case cases[] = {
      {WTEXT("file:///C:/My%20Docs/"), WTEXT("C:\\My Docs\\")},
      {WTEXT("file:///C|/x/y"), WTEXT("C:\\x\\y\\")},
      {WTEXT("file://///srv/share/d"), WTEXT("\\\\srv\\share\\d\\")},
      {WTEXT("\\\\srv\\share\\dir"), WTEXT("\\\\srv\\share\\dir\\")},
      {WTEXT("C:/Docs"), WTEXT("C:\\Docs\\")},
      {WTEXT("http://host/a%20b/"), WTEXT("http://host/a%20b/")},
      {WTEXT("relative/path"), WTEXT("")},
  };
  for (const Case& c : cases) {
    TestDocumentRecord record;
    record.location = c.location;
    Reader reader(BuildImage(OneBlockImage(record)));
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.exporter->image().basePath, c.base) << WideString(c.location).size();
  }
}

TEST(ReadDocumentHeader, StylesAndStringsAreReadByVersion) {
  TestDocumentRecord record;
  record.title = WTEXT("t");
  record.styles = {TestStyle{.name = WTEXT("Normal")},
                   TestStyle{.kind = 2, .name = WTEXT("Emphasis")}};
  record.strings = {WTEXT("one"), WTEXT(""), WTEXT("three")};
  // One version for each side of the two limits: 800 reads neither list, 900 reads the styles but
  // no strings, and 1500 reads both. The image content is the same each time, so the version alone
  // makes the difference.
  for (uint16_t version : {800, 900, 1500}) {
    TestImage image = OneBlockImage(record);
    image.version = version;
    Reader reader(BuildImage(image));
    ASSERT_EQ(reader.Read(), 0);
    ExportProbe& e = *reader.exporter;
    EXPECT_EQ(e.styles().list.size(), version >= 900 ? 2u : 0u) << version;
    EXPECT_EQ(e.image().stringList.size(), version >= 1500 ? 3u : 0u) << version;
    if (version == 1500) {
      EXPECT_EQ(e.styles().list[1].name, WTEXT("Emphasis"));
      // Style records lie back to back. The first one takes 274 fixed bytes plus its name:
      // "Normal" is 6 units and a terminator, 7 * 2 = 14 bytes, so the second record starts 288
      // bytes further on.
      EXPECT_EQ(e.styles().list[1].record, e.styles().list[0].record + 274 + 14);
      EXPECT_EQ(e.image().stringList,
                (std::vector<WideString>{WTEXT("one"), WTEXT(""), WTEXT("three")}));
    }
  }
}

TEST(ReadDocumentHeader, UnusableRecordsAreSkippedAndSectionsStillRead) {
  struct Case {
    const char* name;
    // The lambdas capture nothing and therefore convert to plain function pointers. They change
    // the description of a valid image before it is built, so a case differs from a readable image
    // just by its own change.
    void (*apply)(TestImage&);
  };
  const Case cases[] = {
      {"N below 48", [](TestImage& i) { i.record.reset(), i.recordSize = 0; }},
      {"head below 48", [](TestImage& i) { i.record->headSize = 40; }},
      {"N below head + title + location", [](TestImage& i) { i.record->titleSize = 60000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocumentRecord record;
    record.pageWidth = 5000;
    record.title = WTEXT("unused");
    TestImage image = OneBlockImage(record);
    c.apply(image);
    Reader reader(BuildImage(image));
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.exporter->image().documentRecord, nullptr);
    // The record asked for 5000, so the default 12240 shows that no value of a skipped record gets
    // through. Such a record is no error: the read returns 0 and goes on to the section.
    EXPECT_EQ(reader.exporter->image().pageRecord.width, 12240);
    EXPECT_EQ(reader.exporter->image().title, WTEXT(""));
    EXPECT_EQ(reader.exporter->sections().parsed.size(), 1u);
  }
}

TEST(ReadDocumentHeader, LyingTrailersAreRefused) {
  struct Case {
    const char* name;
    void (*apply)(TestImage&);
    int code;
  };
  // The sizes are chosen against the real ones. The style needs 274 + 14 = 288 bytes, so 200 is
  // too small, and 274 + 8 cuts the name after four units. The title "abc" takes 8 bytes with its
  // terminator, so 4 bytes end after "ab". A false block count is the one case that reports 1
  // instead of 9.
  const Case cases[] = {
      {"section count 0", [](TestImage& i) { i.sectionCount = 0, i.sections.clear(); }, 9},
      {"N beyond the image", [](TestImage& i) { i.recordSize = 100000; }, 9},
      {"style record larger than stated",
       [](TestImage& i) { i.record->styles[0].recordSize = 200; }, 9},
      {"style records beyond N", [](TestImage& i) { i.record->styleCount = 5; }, 9},
      {"style name without its 0",
       [](TestImage& i) {
         i.record->styles[0].terminateName = false, i.record->styles[0].recordSize = 274 + 8;
       },
       9},
      {"strings longer than stated", [](TestImage& i) { i.record->stringListSize = 4; }, 9},
      {"string list beyond N", [](TestImage& i) { i.record->stringListSize = 5000; }, 9},
      {"title without its 0", [](TestImage& i) { i.record->titleSize = 4; }, 9},
      {"section count beyond the image", [](TestImage& i) { i.sectionCount = 9; }, 9},
      {"block count beyond the image", [](TestImage& i) { i.blockCount = 4; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocumentRecord record;
    record.title = WTEXT("abc");
    record.styles = {TestStyle{.name = WTEXT("Normal")}};
    record.strings = {WTEXT("s1"), WTEXT("s2")};
    TestImage image = OneBlockImage(record);
    c.apply(image);
    Reader reader(BuildImage(image));
    EXPECT_EQ(reader.Read(), c.code);
  }
}

TEST(ReadDocumentHeader, EveryTruncationOfAnImageIsRefused) {
  TestDocumentRecord record;
  record.title = WTEXT("t");
  record.location = WTEXT("C:\\x");
  record.styles = {TestStyle{.name = WTEXT("Normal")}};
  record.strings = {WTEXT("s")};
  TestSection s;
  s.blocks[0] = BuildBlock(SimpleBlock(WTEXT("h")));
  // Column data is added to the section so that the cuts below also fall inside this part of the
  // record.
  s.tail = TestColumnTail{2, 0, 0};
  s.widths = std::vector<uint32_t>{1, 2};
  const Bytes bytes = BuildImage(OneBlockImage(record, {BuildSection(s)}));
  // The whole image must read without error first; otherwise the failures in the loop would prove
  // nothing about the cuts.
  ASSERT_EQ(Reader(bytes).Read(), 0);
  // Starts at 14, the size of the image header, so the header is complete in every round. The code
  // that comes back may differ with the place of the cut, so the test asks just for a value other
  // than 0.
  for (size_t size = 14; size < bytes.size(); ++size) {
    Reader reader(Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)));
    EXPECT_NE(reader.Read(), 0) << size;
  }
}

// Main blocks whose spans name sections, and sections with the given
// header blocks and links.
struct SectionLayout {
  std::array<bool, 4> blocks{};  // header, first header, footer, first footer
  // One link for each slot, in the order of the blocks. A link is a section number counted from 1,
  // and 0 means no link.
  std::array<uint16_t, 4> links{};
  // Bits added to the section's layout flags; the tests pass 0x10000 to make a section inherit.
  uint32_t inherit = 0;
};

// The outer list has one entry for each main block. A span is a section number, a first position
// and a last position, all counted from 1, so {2, 3, 5} puts positions 3 to 5 into the second
// section.
Bytes SectionImage(const std::vector<std::vector<TestSpan>>& block_spans,
                   const std::vector<SectionLayout>& sections, uint16_t version = 1510) {
  TestImage image;
  image.version = version;
  for (const auto& spans : block_spans) {
    TestBlock b = SimpleBlock(WTEXT("text"));
    // An empty list leaves the spans of SimpleBlock as they are, which is how a test gets a block
    // without spans of its own.
    if (!spans.empty()) b.spans = spans;
    image.blocks.push_back(BuildBlock(b));
  }
  image.record = TestDocumentRecord{};
  for (size_t i = 0; i < sections.size(); ++i) {
    TestSection s;
    for (int slot = 0; slot < 4; ++slot) {
      if (sections[i].blocks[slot]) {
        // The text names the section by its index, "s0" for the first, so blocks of different
        // sections differ in content. One digit is enough for up to ten sections.
        s.blocks[slot] = BuildBlock(SimpleBlock(WTEXT("s") + WideString(1, WTEXT('0') + i)));
      }
    }
    s.links = sections[i].links;
    s.layoutFlags |= sections[i].inherit;
    image.sections.push_back(BuildSection(s));
  }
  return BuildImage(image);
}

// The tests compare this address, not the bytes behind it, so the resolver has to hand out this
// very block.
const uint8_t* Empty() { return kHostEmptyBlock.data(); }

TEST(ResolveSectionBreaks, SharedHeadersAreReferencedOnce) {
  // Three sections; the second and third use the first one's header.
  Reader reader(SectionImage({{{1, 1, 2}, {2, 3, 3}, {3, 4, 5}}},
                             {{{true}}, {{}, {1, 0, 0, 0}}, {{}, {1, 0, 0, 0}}}));
  ASSERT_EQ(reader.Read(), 0);
  ASSERT_EQ(reader.Resolve(), 0);
  const auto& r = reader.exporter->sections().resolved;
  ASSERT_EQ(reader.exporter->sections().resolvedCount, 3u);
  // The resolved entry points at the parsed block itself and takes the end of that section's
  // record as its limit.
  EXPECT_EQ(r[0].blocks[kResolvedHeader], reader.exporter->sections().parsed[0].header);
  EXPECT_EQ(r[0].blockLimits[kResolvedHeader], reader.exporter->sections().parsed[0].recordEnd);
  // Null means that nothing new is written: the link leads to the block the first section already
  // used.
  EXPECT_EQ(r[1].blocks[kResolvedHeader], nullptr);
  EXPECT_EQ(r[2].blocks[kResolvedHeader], nullptr);
  EXPECT_EQ(r[1].section, 2u);
  EXPECT_EQ(r[0].writerValues, (std::array<int32_t, 2>{1, 49}));
  EXPECT_EQ(r[0].pageNumberStart, -1);
}

TEST(ResolveSectionBreaks, HeadersEndInheritAndLoop) {
  // A section without a header after one with a header gets the explicit
  // empty block; with the inherit flag it takes the previous one's.
  {
    Reader reader(SectionImage({{{1, 1, 2}, {2, 3, 5}}}, {{{true, false, true}}, {}}));
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.Resolve(), 0);
    const auto& r = reader.exporter->sections().resolved;
    // The explicit empty block says that the header stops here. A null would be read as "no
    // change", as in the inherited case below, and the first section's header would go on.
    EXPECT_EQ(r[1].blocks[kResolvedHeader], Empty());
    EXPECT_EQ(r[1].blocks[kResolvedFooter], Empty());
  }
  {
    Reader reader(SectionImage({{{1, 1, 2}, {2, 3, 5}}}, {{{true}}, {{}, {}, 0x10000}}));
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.Resolve(), 0);
    // Inherited: the same block, so it is written once.
    EXPECT_EQ(reader.exporter->sections().resolved[1].blocks[kResolvedHeader], nullptr);
  }
  // A chain of links that loops gives no block; a link that names no
  // section ends the call.
  {
    // The links run 1 to 2, 2 to 3, 3 back to 2. Each section also has a header of its own, yet
    // the result is null, so a link goes before the section's own block.
    Reader reader(SectionImage({{{1, 1, 5}}}, {{{true}, {2}}, {{true}, {3}}, {{true}, {2}}}));
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.Resolve(), 0);
    EXPECT_EQ(reader.exporter->sections().resolved[0].blocks[kResolvedHeader], nullptr);
  }
  // There are two sections, so 3 is the first number past the end and 60000 is far beyond it. The
  // first section's footer links to the second, and the bad link sits there, so it is met on the
  // second step of the chain.
  for (uint16_t link : {uint16_t{3}, uint16_t{60000}}) {
    Reader reader(
        SectionImage({{{1, 1, 5}}}, {{{false, false, true}, {0, 0, 2}}, {{}, {0, 0, link}}}));
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.Resolve(), 9) << link;
  }
}

TEST(ResolveSectionBreaks, TitlePagesArePromotedAndTheNextOneGetsAnEmptyFirstHeader) {
  // Section 1: header and first footer, so a title page whose first header
  // becomes its header. Section 2: a title page without first header.
  // Section 3 has no title page: its first-page blocks are cleared.
  Reader reader(SectionImage(
      {{{1, 1, 2}, {2, 3, 3}, {3, 4, 5}}},
      {{{true, false, false, true}}, {{true, false, false, true}}, {{true, false, true, false}}}));
  ASSERT_EQ(reader.Read(), 0);
  ASSERT_EQ(reader.Resolve(), 0);
  const auto& r = reader.exporter->sections().resolved;
  const auto& s = reader.exporter->sections().parsed;
  // The first footer alone is enough to make this a title page, although the section has no first
  // header of its own.
  EXPECT_TRUE(r[0].titlePage);
  EXPECT_EQ(r[0].blocks[kResolvedFirstHeader], s[0].header);
  EXPECT_EQ(r[0].blocks[kResolvedFirstFooter], s[0].firstFooter);
  EXPECT_TRUE(r[1].titlePage);
  // The second section has the same layout as the first, so its own header fills the first-header
  // slot here too.
  EXPECT_EQ(r[1].blocks[kResolvedFirstHeader], s[1].header);
  EXPECT_FALSE(r[2].titlePage);
  // This section has a header and a footer but no first-page block. Both first-page slots must be
  // null, so nothing of the earlier title pages remains in them.
  EXPECT_EQ(r[2].blocks[kResolvedFirstHeader], nullptr);
  EXPECT_EQ(r[2].blocks[kResolvedFirstFooter], nullptr);
}

TEST(ResolveSectionBreaks, SpansAcrossBlocksAndOneSectionImages) {
  // A section that goes on into the next block adds nothing there.
  {
    // The spans name sections 1, 2, then 2 and 1 in the next block. The second 2 continues the one
    // before, so four spans give three entries, and a section may come back later as an entry of
    // its own.
    Reader reader(SectionImage({{{1, 1, 3}, {2, 4, 5}}, {{2, 1, 2}, {1, 3, 5}}}, {{}, {}}));
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.Resolve(), 0);
    ASSERT_EQ(reader.exporter->sections().resolvedCount, 3u);
    EXPECT_EQ(reader.exporter->sections().resolved[2].section, 1u);
    // The story walk starts again at the first block afterwards.
    ASSERT_TRUE(reader.exporter->AdvanceStoryBlock(0));
    EXPECT_EQ(reader.exporter->image().block.block, reader.image.data() + HostImageHeader::kSize);
  }
  // Without spans in the first block, or below 1400: one section with the
  // first section's blocks.
  for (uint16_t version : {1510, 1300}) {
    // At 1300 the block does have a span, and it names section 2. The result is still section 1,
    // which shows that spans do not count below 1400; at 1510 the list is empty.
    const bool spans = version == 1300;
    Reader reader(SectionImage({spans ? std::vector<TestSpan>{{2, 1, 5}} : std::vector<TestSpan>{}},
                               {{{true, true}}, {{true}}}, version));
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.Resolve(), 0);
    const auto& r = reader.exporter->sections().resolved;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].section, 1u);
    EXPECT_TRUE(r[0].titlePage);
    EXPECT_EQ(r[0].blocks[kResolvedFirstHeader], reader.exporter->sections().parsed[0].firstHeader);
  }
}

TEST(ResolveSectionBreaks, SpansThatNameNoSectionAreInvalidContent) {
  // The images below have two sections, so 3 and 5 are beyond the count. Read accepts these
  // images: the spans are checked when the breaks are resolved, and the code is 2, not the 9 of a
  // bad link.
  const std::vector<std::vector<std::vector<TestSpan>>> bad = {
      {{{1, 2, 5}}},             // the first span does not begin at 1
      {{{1, 1, 0}}},             // it ends at 0
      {{{0, 1, 5}}},             // section 0
      {{{3, 1, 5}}},             // beyond the count
      {{{1, 1, 2}, {5, 3, 5}}},  // a later span beyond the count
      {{{1, 1, 5}}, {}},         // a block without spans after spans
  };
  for (const auto& blocks : bad) {
    Reader reader(SectionImage(blocks, {{}, {}}));
    ASSERT_EQ(reader.Read(), 0);
    EXPECT_EQ(reader.Resolve(), 2);
  }
}

TEST(AdvanceStoryBlock, LooksOneBlockAheadOverAThreeBlockStory) {
  TestImage image;
  TestBlock one = SimpleBlock(WTEXT("one"));
  // Ties the first run of this block to record 2. Block "two" gets the same number and "three"
  // does not, so the open field reaches over one block border and stops at the next.
  one.runs[0].tagId = 2;
  TestBlock two = SimpleBlock(WTEXT("two"));
  two.runs[0].tagId = 2;
  two.names = std::vector<WideString>{WTEXT("name")};
  image.blocks = {BuildBlock(one), BuildBlock(two), BuildBlock(SimpleBlock(WTEXT("three")))};
  image.record = TestDocumentRecord{};
  image.sections = {BuildSection(TestSection{})};
  Reader reader(BuildImage(image));
  ExportProbe& e = *reader.exporter;
  ASSERT_EQ(reader.Read(), 0);

  EXPECT_FALSE(e.FieldContinuesInNextBlock());  // no open record
  e.story().fieldRecordId = 2;
  // Before the first block the next block is the first one.
  EXPECT_TRUE(e.FieldContinuesInNextBlock());
  ASSERT_TRUE(e.AdvanceStoryBlock(0));
  EXPECT_EQ(WideString(e.image().block.text), WTEXT("one"));
  EXPECT_EQ(WideString(e.image().nextBlock.text), WTEXT("two"));
  EXPECT_TRUE(e.image().lookAheadValid);
  EXPECT_TRUE(e.FieldContinuesInNextBlock());
  // Names asked for: the look-ahead is parsed again to collect them.
  ASSERT_TRUE(e.AdvanceStoryBlock(HostImageView::kCollectNames));
  EXPECT_EQ(WideString(e.image().block.text), WTEXT("two"));
  // The step before had already parsed this block as its look-ahead, without the request for
  // names. The names must be here all the same once the block becomes the current one.
  EXPECT_EQ(e.image().block.names_collected(), std::vector<WideString>{WTEXT("name")});
  EXPECT_FALSE(e.FieldContinuesInNextBlock());  // "three" is not in record 2
  ASSERT_TRUE(e.AdvanceStoryBlock(0));
  EXPECT_EQ(WideString(e.image().block.text), WTEXT("three"));
  // The last block can still be entered, but nothing lies behind it; the step after it returns
  // false.
  EXPECT_FALSE(e.image().lookAheadValid);
  EXPECT_FALSE(e.FieldContinuesInNextBlock());  // no next block
  EXPECT_FALSE(e.AdvanceStoryBlock(0));
}

TEST(InitDefaultTabs, StopsEveryIntervalUpToTheLimit) {
  Reader reader(BuildImage(OneBlockImage({})));
  ExportProbe& e = *reader.exporter;
  e.InitDefaultTabs(1134);
  EXPECT_EQ(e.formatting().defaultTabInterval, 1134);
  EXPECT_EQ(e.formatting().defaultTabs[0], (HostTabStop{1, 1134}));
  // The last stop checked is the 14th: 14 * 1134 = 15876, still below the limit.
  EXPECT_EQ(e.formatting().defaultTabs[13], (HostTabStop{1, 15876}));
  e.InitDefaultTabs(3000);
  EXPECT_EQ(e.formatting().defaultTabs[9], (HostTabStop{1, 30000}));
  // The 11th stop would be at 33000, above 0x7FFF = 32767, so it and the later ones are set to the
  // limit. The 10th, at 30000, still fits.
  EXPECT_EQ(e.formatting().defaultTabs[10], (HostTabStop{1, 0x7FFF}));
  EXPECT_EQ(e.formatting().defaultTabs[13], (HostTabStop{1, 0x7FFF}));
  EXPECT_EQ(e.formatting().defaultTabInterval, 3000);
  // Zero, a negative value and one above 0x7FFF are no usable intervals. The 3000 stored before
  // must be replaced by 0, and even the first stop lies at the limit.
  for (int32_t interval : {0, -500, 40000}) {
    e.InitDefaultTabs(interval);
    EXPECT_EQ(e.formatting().defaultTabInterval, 0) << interval;
    EXPECT_EQ(e.formatting().defaultTabs[0], (HostTabStop{1, 0x7FFF}));
  }
}

TEST(AssignUniqueObjectName, TakenEmptyAndMarkedNamesGetANumberedPrefix) {
  Reader reader(BuildImage(OneBlockImage({})));
  ExportProbe& e = *reader.exporter;
  WideString name;
  // The returned number is a key for GetObjectName, which gives back the name that was really
  // assigned.
  const uint32_t x = e.AssignUniqueObjectName(WTEXT("x"));
  ASSERT_TRUE(e.GetObjectName(x, name));
  EXPECT_EQ(name, WTEXT("x"));
  e.GetObjectName(e.AssignUniqueObjectName(WTEXT("x")), name);
  // One counter serves all names: it goes up with each prefix handed out, so the empty name gets 3
  // although it was not used before.
  EXPECT_EQ(name, WTEXT("_zr_id_1_x"));
  e.GetObjectName(e.AssignUniqueObjectName(WTEXT("x")), name);
  EXPECT_EQ(name, WTEXT("_zr_id_2_x"));
  e.GetObjectName(e.AssignUniqueObjectName(WTEXT("")), name);
  EXPECT_EQ(name, WTEXT("_zr_id_3_"));
  e.GetObjectName(e.AssignUniqueObjectName(WTEXT("_zr_ignore")), name);
  // This name is not taken, but it begins with "_zr_" like the generated ones, so it gets a prefix
  // as well and cannot collide with them.
  EXPECT_EQ(name, WTEXT("_zr_id_4__zr_ignore"));
  // A text frame's export shares its parent's pool and number.
  ExportProbe nested(reader.image, nullptr, &e);
  nested.GetObjectName(nested.AssignUniqueObjectName(WTEXT("_zr_id_9_y")), name);
  EXPECT_EQ(name, WTEXT("_zr_id_5__zr_id_9_y"));
  EXPECT_FALSE(e.GetObjectName(0, name));
  EXPECT_FALSE(e.GetObjectName(99, name));
  // The name still held the previous result, so a failed lookup must have cleared it.
  EXPECT_EQ(name, WTEXT(""));
}

// Builds a record whose size word counts the bytes after itself, data_size - 4. The storage size
// sits at 38 to 41, so data_size must be at least 42.
Bytes OleRecord(uint32_t storage, size_t data_size, const char* class_name = "CZrobjItem") {
  Bytes d(data_size, 0);
  PokeLe32(d, 0, static_cast<uint32_t>(data_size - 4));
  PokeLe16(d, 8, 10);
  // Copies exactly 10 characters without a terminator, the length of "CZrobjItem"; another class
  // name must have at least that many.
  std::memcpy(d.data() + 10, class_name, 10);
  PokeLe32(d, 38, storage);
  return d;
}

TEST(FindObjItemStorage, SizeGatesAndOneClassTestPerExport) {
  Reader reader(BuildImage(OneBlockImage({})));
  ExportProbe& e = *reader.exporter;
  auto find = [&](const Bytes& d) {
    return e.FindObjItemStorage(d.data(), static_cast<uint32_t>(d.size()));
  };
  // Size gates: 42 bytes or less, a wrong size word, storage beyond the data.
  EXPECT_EQ(find(OleRecord(0, 42)), 0u);
  Bytes wrong = OleRecord(10, 100);
  // The right value for 100 bytes is 96; 95 is off by one.
  PokeLe32(wrong, 0, 95);
  EXPECT_EQ(find(wrong), 0u);
  EXPECT_EQ(find(OleRecord(59, 100)), 0u);  // would reach past the data
  // Records refused for their size do not use up the one class test, so it is still open for the
  // next record.
  EXPECT_FALSE(e.image().oleRecordDecided);
  // The fixed part takes 42 bytes, and 42 + 58 = 100 ends exactly with the data; 59 above was one
  // byte too many.
  EXPECT_EQ(find(OleRecord(58, 100)), 58u);
  EXPECT_TRUE(e.image().oleRecordRecognised);
  // A bad record later answers 0 for itself only.
  EXPECT_EQ(find(OleRecord(200, 100)), 0u);
  EXPECT_EQ(find(OleRecord(7, 100, "Different!")), 7u);  // decided once: recognised

  Reader other(BuildImage(OneBlockImage({})));
  // The sizes fit here, 42 + 7 is below 60, so the class name causes the 0. That settles it for
  // this export, and the next record gets 0 despite its matching name.
  EXPECT_EQ(other.exporter->FindObjItemStorage(OleRecord(7, 60, "Different!").data(), 60), 0u);
  EXPECT_EQ(other.exporter->FindObjItemStorage(OleRecord(7, 60).data(), 60), 0u);
}

}  // namespace

namespace {

// The library's own document-record writer and section layout, read back by
// the export.
TEST(ReadDocumentHeader, ReadsTheRecordThatHostDocumentRecordWrites) {
  HostDocumentRecord record;
  record.pageWidth = 11906;
  record.pageHeight = 16838;
  record.marginLeft = 1134;
  record.background = 0x00FFEEDD;
  record.SetTitle(WTEXT("Written title"));
  record.SetLocation(WTEXT("file:///C:/Out%20Dir/"));
  const WideString names[] = {WTEXT("Normal"), WTEXT("Heading 1")};
  SharedBuffer styles;
  uint32_t flags = 0;
  // Room for two records: the fixed parts, then 14 bytes for "Normal" and 20 for "Heading 1", both
  // with their terminators.
  styles.Resize(2 * 274 + 14 + 20, flags);
  uint8_t* at = styles.data;
  for (const WideString& name : names) {
    HostStyleFormat style;
    style.nameSize = static_cast<uint16_t>(name.size() * 2 + 2);
    style.recordSize = 274 + style.nameSize;
    style.Write(at);
    // Runs one step past the last character to write the terminator. The high bytes can be 0
    // because the names are plain ASCII.
    for (size_t i = 0; i <= name.size(); ++i) {
      at[274 + 2 * i] = static_cast<uint8_t>(i < name.size() ? name[i] : 0);
      at[275 + 2 * i] = 0;
    }
    at += style.recordSize;
  }
  record.SetStyleFormats(2, styles);
  // The test gives up its buffer before the record is written, and the styles must still come out
  // below.
  styles.Release();
  StringPool strings;
  strings.Intern(WTEXT("prefix"));
  strings.Intern(WTEXT("suffix"));
  record.SetStringList(strings, 0);

  const Bytes block = BuildBlock(SimpleBlock(WTEXT("body")));
  const Bytes section = BuildSection(TestSection{});
  Bytes image(14, 0);
  HostImageHeader header;
  header.version = 1510;
  header.blockCount = 1;
  header.Write(image.data());
  image.insert(image.end(), block.begin(), block.end());
  image.resize(image.size() + 4, 0);
  const size_t record_at = image.size();
  image.resize(record_at + 4 + record.size());
  // The pointers are taken after the resize, which may move the bytes. Write must return the exact
  // end, so size() leaves out the 4 extra bytes reserved in front.
  ASSERT_EQ(record.Write(image.data() + record_at), image.data() + image.size());
  // A section count of 1 as a 16-bit number, low byte first, followed by that section.
  image.push_back(1);
  image.push_back(0);
  image.insert(image.end(), section.begin(), section.end());

  Reader reader(image);
  ASSERT_EQ(reader.Read(), 0);
  ExportProbe& e = *reader.exporter;
  EXPECT_EQ(e.image().pageRecord.width, 11906);
  EXPECT_EQ(e.image().pageRecord.height, 16838);
  EXPECT_EQ(e.image().pageRecord.marginLeft, 1134);
  // The record was not given a top margin, so the default comes through.
  EXPECT_EQ(e.image().pageRecord.marginTop, 1440);
  EXPECT_EQ(e.image().pageRecord.background, 0x00FFEEDD);
  EXPECT_EQ(e.image().title, WTEXT("Written title"));
  EXPECT_EQ(e.image().location, WTEXT("file:///C:/Out%20Dir/"));
  EXPECT_EQ(e.image().basePath, WTEXT("C:\\Out Dir\\"));
  ASSERT_EQ(e.styles().list.size(), 2u);
  EXPECT_EQ(e.styles().list[1].name, WTEXT("Heading 1"));
  EXPECT_EQ(e.image().stringList, (std::vector<WideString>{WTEXT("prefix"), WTEXT("suffix")}));
  EXPECT_EQ(e.sections().parsed.size(), 1u);
}

}  // namespace

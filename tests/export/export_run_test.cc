// The export entry and run: result codes of bad images and bad cells, the
// two output modes, the parts of a minimal package, and the parts' own
// relationships.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "export/export_fixture.h"
#include "ole.h"
#include "runtime/filter_error.h"
#include "runtime/memory/filter_heap.h"
#include "runtime/text/wide_string.h"
#include "runtime/zr_version.h"
#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zrdox/zrdox.h"

namespace {

// A minimal image: one block of one paragraph, one section.
Bytes MinimalImage() {
  // What this block leaves unset comes from SimpleBlock and StoryImage, so the exact package text
  // compared further down depends on the defaults of both helpers.
  TestBlock block = SimpleBlock(WTEXT("Hello"));
  block.paraStyles = true;
  block.formats[0].tabs.clear();  // as its style: no paragraph properties
  return BuildImage(StoryImage({BuildBlock(block)}));
}

// Narrows each unit to one byte, which matches UTF-8 for units below 128 alone. The tests use it
// to put the wide version text into the expected app.xml.
std::string Utf8(WideStringView text) {
  std::string out;
  for (WCHAR u : text) out += static_cast<char>(u);  // ASCII only here
  return out;
}

// The code OpenInput of a top-level export raises for `image` (0 when it
// passes), with a block output and good cells.
int OpenInputCode(const Bytes& image) {
  // The output is a block because the file handle passed below is INVALID_HANDLE_VALUE. The two
  // cells are valid locals, so a code other than 0 comes from the image.
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  int code = 0;
  {
    // The inner scope destroys the exporter before its input block is freed, so its destructor
    // never runs against a released handle.
    ExportProbe exporter(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
    // OpenInput reports a refused image by throwing. The wrapper turns the exception into the
    // numeric code that ZR_Export would give, so the cases can compare plain numbers.
    code = RunAndMapExceptions([&] { exporter.OpenInput(); });
  }
  GlobalFree(input);
  return code;
}

// Builds an image that is zero except for its first eight bytes: version at 0, block count at 2
// and offset of the first block at 4, each little-endian. `total` must be at least 8 to hold them.
// No block is written, so such an image suits the header checks and not a full export.
Bytes Header(uint16_t version, uint16_t blocks, uint32_t offset, size_t total) {
  Bytes bytes(total, 0);
  PokeLe16(bytes, 0, version);
  PokeLe16(bytes, 2, blocks);
  PokeLe32(bytes, 4, offset);
  return bytes;
}

// The cases sit on both sides of each limit. Versions 1400 and 1510 pass, while 1399 gives 1 and
// 1511 gives 10. The first block must start at 14 or later and before the end of the image: offset
// 14 fails in 14 bytes and passes in 15, and offset 64 fails in 64 bytes. Version 1511 with no
// blocks still gives 10 and not 1, which fixes the version check ahead of the block count check.
TEST(OpenInput, ChecksTheHeaderBeforeAnythingIsRead) {
  const struct {
    const char* name;
    Bytes image;
    int code;
  } cases[] = {
      {"14 bytes", Header(1510, 1, 14, 14), 1},
      {"15 bytes with a valid header", Header(1510, 1, 14, 15), 0},
      {"1510", Header(1510, 1, 14, 64), 0},
      {"1400", Header(1400, 1, 14, 64), 0},
      {"1511", Header(1511, 1, 14, 64), 10},
      {"1511 without blocks: the version first", Header(1511, 0, 14, 64), 10},
      {"1399", Header(1399, 1, 14, 64), 1},
      {"no blocks", Header(1510, 0, 14, 64), 1},
      {"first block at 13", Header(1510, 1, 13, 64), 1},
      {"first block at the end of the image", Header(1510, 1, 64, 64), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenInputCode(c.image), c.code);
  }
}

// OpenInput alone already creates the package, the main document part and the state that later
// steps build on. The test stops after that call, so the values seen are the starting values and
// not leftovers of writing the body.
TEST(OpenInput, StartsThePackageWithTheDocumentPartAndTheDefaultFonts) {
  HGLOBAL input = BlockOf(MinimalImage());
  HGLOBAL output = nullptr;
  int32_t size = 0;
  {
    ExportProbe exporter(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
    exporter.OpenInput();
    // These are assertions and not expectations because the lines after them dereference the
    // pointer or index the list; going on after a failure would crash the test program.
    ASSERT_NE(exporter.package().opc, nullptr);
    ASSERT_EQ(exporter.package().opc->parts().size(), 1u);
    EXPECT_EQ(exporter.package().documentPart->name().m_text, WTEXT("/word/document.xml"));
    ASSERT_EQ(exporter.package().opc->relationships().size(), 1u);
    EXPECT_EQ(exporter.package().opc->relationships()[0]->m_type, kRelationshipOfficeDocument);
    ASSERT_EQ(exporter.fonts().list.size(), 3u);
    EXPECT_EQ(exporter.fonts().list[0].Face(), WTEXT("Arial"));
    EXPECT_EQ(exporter.fonts().list[1].Face(), WTEXT("Times New Roman"));
    EXPECT_EQ(exporter.fonts().list[2].Face(), WTEXT("Symbol"));
    // The font index counts from 1 while the list counts from 0, so Symbol at list[2] has index 3.
    EXPECT_EQ(exporter.fonts().symbolFontIndex, 3);
    // The pool starts with one entry under key 1, so list text added later has to take another key
    // if the full stop is to stay reachable.
    ASSERT_EQ(exporter.formatting().listTextPool.size(), 1u);
    EXPECT_EQ(exporter.formatting().listTextPool.at(1), WTEXT("."));
    // The parameter block is null here, so this is the language used when no country code is
    // supplied.
    EXPECT_EQ(exporter.image().lcid, 1024);
    EXPECT_EQ(exporter.image().dpi.x, 120);
  }
  GlobalFree(input);
}

// One exporter serves all the cases, so parts and relationships pile up from case to case. Each
// case therefore compares against counts taken just before its own call. Type 13, for example,
// must add one relationship to the package and none to the document part, and type 20 the reverse.
// The types marked -1 must add no part at all.
TEST(AddPart, TheContentTypeChoosesTheRelationshipAndItsSource) {
  HGLOBAL input = BlockOf(MinimalImage());
  HGLOBAL output = nullptr;
  int32_t size = 0;
  {
    ExportProbe exporter(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
    exporter.OpenInput();
    const struct {
      ContentTypeId type;
      RelationshipTypeId relationship;  // -1: no part
      bool fromPackage;
    } cases[] = {
        {13, 22, true},  {20, 26, false}, {21, 27, false}, {23, 32, false},
        {25, 41, false}, {27, 62, false}, {30, 82, true},  {18, -1, false},
        {14, -1, false}, {35, -1, false}, {-1, -1, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.type);
      const size_t parts = exporter.package().opc->parts().size();
      const size_t package_relationships = exporter.package().opc->relationships().size();
      const size_t document_relationships = exporter.package().documentPart->relationships().size();
      // A non-null pointer that is never dereferenced. It shows that AddPart itself clears the
      // cell when it refuses a type; starting from null, the check below would pass even if the
      // cell were left alone.
      OpcRelationship* relationship = reinterpret_cast<OpcRelationship*>(1);
      XmlWriterNode* root = exporter.AddPart(WTEXT("/word/part.xml"), c.type, &relationship);
      if (c.relationship < 0) {
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(relationship, nullptr);
        EXPECT_EQ(exporter.package().opc->parts().size(), parts);
        // A refused type has no root and no relationship, so the checks below would dereference
        // null.
        continue;
      }
      ASSERT_NE(root, nullptr);
      ASSERT_NE(relationship, nullptr);
      EXPECT_EQ(relationship->m_type, c.relationship);
      EXPECT_EQ(relationship->m_target.m_text, WTEXT("/word/part.xml"));
      // Together with the next check this proves that exactly one of the two lists grows, by one
      // entry, and that the other keeps its length.
      EXPECT_EQ(exporter.package().opc->relationships().size(),
                package_relationships + (c.fromPackage ? 1 : 0));
      EXPECT_EQ(exporter.package().documentPart->relationships().size(),
                document_relationships + (c.fromPackage ? 0 : 1));
    }
  }
  GlobalFree(input);
}

// Compares whole parts as text, white space included, so a change in indentation, attribute order
// or line ends shows up here. The relationship ids are the exception: they depend on how many
// exports ran earlier in the process and are compared relative to the first one.
TEST(ZrExport, AMinimalImageGivesTheMinimalPackage) {
  const ExportOutcome outcome = ExportToBlock(MinimalImage());
  ASSERT_EQ(outcome.code, 0);
  // The size cell must hold the length of the package itself, so a caller can use it to read the
  // block.
  EXPECT_EQ(static_cast<size_t>(outcome.size), outcome.package.size());
  const auto entries = PackageEntries(outcome.package);
  std::vector<std::string> names;
  // PackageEntries returns a std::map, so the names come in byte order and not in archive order:
  // '[' sorts before '_', and '_' before the lower-case letters.
  for (const auto& [name, text] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                             "docProps/app.xml", "docProps/core.xml",
                                             "word/_rels/document.xml.rels", "word/document.xml",
                                             "word/fontTable.xml", "word/styles.xml"}));
  // The declaration is followed by CR LF, whereas the lines after it end in LF alone. Both have to
  // be kept for the exact comparisons.
  const std::string d = std::string(kDeclaration) + "\r\n";
  // The first id in the package relationships belongs to the main document. The styles and font
  // table ids continue from it as +3 and +4 in the document's own relationships, so one base
  // serves both parts.
  const int base = FirstId(entries.at("_rels/.rels"));
  ASSERT_GT(base, 0);
  const std::string rel_type = "http://schemas.openxmlformats.org/";

  // The comparison starts at the first Override, so the entries before it are not checked here.
  // The overrides appear in the order in which the parts were added: document, core, app, styles,
  // font table.
  EXPECT_EQ(
      entries.at("[Content_Types].xml").substr(entries.at("[Content_Types].xml").find("<Override")),
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
      "\t<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
      "\t<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.extended-properties+xml\"/>\n"
      "\t<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
      "\t<Override PartName=\"/word/fontTable.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>\n"
      "</Types>");
  // Targets in this part are relative to the package root, hence "word/document.xml". In the
  // document's relationships below they are relative to the word folder, hence plain "styles.xml".
  EXPECT_EQ(
      RelativeIds(entries.at("_rels/.rels"), base),
      d +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "relationships\">\n"
          "\t<Relationship Id=\"rId+0\" Type=\"" +
          rel_type +
          "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>\n"
          "\t<Relationship Id=\"rId+1\" Type=\"" +
          rel_type +
          "package/2006/relationships/metadata/core-properties\" "
          "Target=\"docProps/core.xml\"/>\n"
          "\t<Relationship Id=\"rId+2\" Type=\"" +
          rel_type +
          "officeDocument/2006/relationships/extended-properties\" "
          "Target=\"docProps/app.xml\"/>\n"
          "</Relationships>");
  EXPECT_EQ(RelativeIds(entries.at("word/_rels/document.xml.rels"), base),
            d +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\">\n"
                "\t<Relationship Id=\"rId+3\" Type=\"" +
                rel_type + "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>\n" +
                "\t<Relationship Id=\"rId+4\" Type=\"" + rel_type +
                "officeDocument/2006/relationships/fontTable\" Target=\"fontTable.xml\"/>\n"
                "</Relationships>");
  // The image sets no title, yet the title element is still written, empty.
  EXPECT_EQ(entries.at("docProps/core.xml"),
            d + "<cp:coreProperties "
                "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                "\t<dc:title/>\n"
                "</cp:coreProperties>");
  EXPECT_EQ(
      entries.at("docProps/app.xml"),
      d +
          "<Properties "
          "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
          "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\n"
          "\t<Application>ZR_DOX " +
          Utf8(ZR_VERSION_TEXT) +
          "</Application>\n"
          "</Properties>");
  // A template with three places, filled from left to right: name, charset and family. Pitch is
  // the same for the three default fonts.
  const std::string font =
      "\t<w:font w:name=\"%s\">\n\t\t<w:charset w:val=\"%s\"/>\n"
      "\t\t<w:family w:val=\"%s\"/>\n\t\t<w:pitch w:val=\"variable\"/>\n"
      "\t</w:font>\n";
  // Each round replaces the first "%s" still in the text, so the order of the values decides where
  // they land. For Symbol the rounds put in "Symbol", "02" and "roman".
  auto font_entry = [&](const char* name, const char* charset, const char* family) {
    std::string text = font;
    for (const char* value : {name, charset, family}) text.replace(text.find("%s"), 2, value);
    return text;
  };
  EXPECT_EQ(
      entries.at("word/fontTable.xml"),
      d + "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n" +
          font_entry("Arial", "00", "swiss") + font_entry("Times New Roman", "00", "roman") +
          font_entry("Symbol", "02", "roman") + "</w:fonts>");
  // The page values are in twips, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches, and the
  // side margins of 1800 are 1.25 inches. The paragraph carries its style and nothing else because
  // the block's format has no tab stops of its own.
  EXPECT_EQ(entries.at("word/document.xml"),
            d + "<w:document "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "wordprocessingDrawing\" "
                "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                "xmlns:w10=\"urn:schemas-microsoft-com:office:word\">\n"
                "\t<w:body>\n"
                "\t\t<w:p>\n"
                "\t\t\t<w:pPr>\n"
                "\t\t\t\t<w:pStyle w:val=\"Normal\"/>\n"
                "\t\t\t</w:pPr>\n"
                "\t\t\t<w:r>\n"
                "\t\t\t\t<w:t xml:space=\"preserve\">Hello</w:t>\n"
                "\t\t\t</w:r>\n"
                "\t\t</w:p>\n"
                "\t\t<w:sectPr>\n"
                "\t\t\t<w:pgSz w:w=\"12240\" w:h=\"15840\"/>\n"
                "\t\t\t<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" "
                "w:header=\"720\" w:footer=\"720\"/>\n"
                "\t\t</w:sectPr>\n"
                "\t</w:body>\n"
                "</w:document>");
}

TEST(ZrExport, TheTitleIsTextAndItsMarkupIsEscaped) {
  TestImage image = StoryImage({BuildBlock(SimpleBlock(WTEXT("x")))});
  image.record->title = WTEXT("Fish & <Chips>");
  const ExportOutcome outcome = ExportToBlock(BuildImage(image));
  ASSERT_EQ(outcome.code, 0);
  EXPECT_NE(EntryText(outcome.package, "docProps/core.xml")
                .find("<dc:title>Fish &amp; &lt;Chips&gt;</dc:title>"),
            std::string::npos);
}

// The id counter outlives a single export. Tests that compare two packages must therefore go
// through RelativeIds. If the first package starts at rId 11, the second starts at 16.
TEST(ZrExport, RelationshipIdsKeepRisingFromOneExportToTheNext) {
  const ExportOutcome first = ExportToBlock(MinimalImage());
  const ExportOutcome second = ExportToBlock(MinimalImage());
  ASSERT_EQ(first.code, 0);
  ASSERT_EQ(second.code, 0);
  const int a = FirstId(EntryText(first.package, "_rels/.rels"));
  const int b = FirstId(EntryText(second.package, "_rels/.rels"));
  // Five ids per minimal package: document, core, app, styles, font table.
  EXPECT_EQ(b, a + 5);
}

// Images that lie, and the code each gives.
TEST(ZrExport, BadImagesGiveTheirCodes) {
  // Each image below starts out valid and gets one false value, so its code can be traced to that
  // value. Here the stated section count no longer matches the section that StoryImage supplies.
  TestImage no_record = StoryImage({BuildBlock(SimpleBlock(WTEXT("x")))});
  no_record.sectionCount = 0;
  TestImage bad_span = StoryImage({});
  TestBlock spans = SimpleBlock(WTEXT("x"));
  // The span refers to section 7, while the image has the single default section.
  spans.spans = std::vector<TestSpan>{{7, 1, 2}};
  bad_span.blocks = {BuildBlock(spans)};
  TestImage overrun = StoryImage({BuildBlock(SimpleBlock(WTEXT("x")))});
  // The image says it has two blocks but carries one, so the reader runs out of bytes when it
  // looks for the second.
  overrun.blockCount = 2;
  TestImage bad_paragraph = StoryImage({});
  TestBlock far = SimpleBlock(WTEXT("x"));
  // The text is a single character, so a paragraph that ends at 40 reaches far beyond it.
  far.paragraphs[0].last = 40;
  bad_paragraph.blocks = {BuildBlock(far)};
  TestImage bad_format = StoryImage({});
  TestBlock format = SimpleBlock(WTEXT("x"));
  format.paragraphs[0].format = 5;
  bad_format.blocks = {BuildBlock(format)};
  TestImage bad_font = StoryImage({});
  TestBlock font = SimpleBlock(WTEXT("x"));
  font.runs[0].font = 9;
  bad_font.blocks = {BuildBlock(font)};
  const struct {
    const char* name;
    Bytes image;
    int code;
  } cases[] = {
      {"no input", {}, 1},
      {"version 1511", Header(1511, 1, 14, 64), 10},
      {"a section count of 0", BuildImage(no_record), 9},
      {"a span naming no section", BuildImage(bad_span), 2},
      {"more blocks than the image holds", BuildImage(overrun), 1},
      {"a paragraph past the text", BuildImage(bad_paragraph), 2},
      {"a paragraph format that does not exist", BuildImage(bad_format), 2},
      {"a font that does not exist", BuildImage(bad_font), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no successful export would write, so the check below shows that a failed export
    // leaves the size cell untouched.
    int32_t size = -7;
    HGLOBAL output = nullptr;
    // An empty image stands for a null input handle here and not for a block of zero bytes.
    HGLOBAL input = c.image.empty() ? nullptr : BlockOf(c.image);
    EXPECT_EQ(ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size), c.code);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(size, -7);
    if (input != nullptr) GlobalFree(input);
  }
}

// A one-block image whose block's byte count (at offset 19) is shorter than
// its counts block: every such count gives 1, read from a movable block of
// exactly the image's size.
TEST(ZrExport, AByteCountBelowItsCountsBlockIsRefused) {
  // The image is 41 bytes long. The count occupies offsets 19 to 22, which leaves 18 bytes after
  // it, exactly the counts block. The loop therefore tries the counts 0 to 17, those too small to
  // cover it.
  Bytes image = {0xe6, 0x05, 0x01, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                 0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  for (uint32_t count = 0; count < 18; ++count) {
    SCOPED_TRACE(count);
    PokeLe32(image, 19, count);
    // A new block for each count keeps its size equal to the image's, so a read past the end would
    // leave the allocation and not land in spare bytes.
    HGLOBAL input = BlockOf(image);
    HGLOBAL output = nullptr;
    int32_t size = -7;
    EXPECT_EQ(ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size), 1);
    EXPECT_EQ(output, nullptr);
    GlobalFree(input);
  }
}

// A page that can be read but not written, for cells the export must refuse.
struct ReadOnlyPage {
  // The page is mapped writable first and then restricted. It is zero-filled and can be read, so a
  // check that merely reads the cell would accept it; an attempt to write is what tells it from a
  // good cell.
  ReadOnlyPage() {
    page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(page, 4096, PROT_READ);
  }
  ~ReadOnlyPage() { munmap(page, 4096); }
  void* page;
};

// Each case pairs one unusable cell with one good cell. The good cell must keep its starting
// value, which shows that the export refuses before it hands over a block or reports a size.
TEST(ZrExport, CellsThatCannotBeWrittenFailBeforeAnythingIsBuilt) {
  const Bytes image = MinimalImage();
  ReadOnlyPage read_only;
  HGLOBAL good_cell = nullptr;
  int32_t good_size = -7;
  const struct {
    const char* name;
    HGLOBAL* output;
    int32_t* size;
  } cases[] = {
      {"null output cell", nullptr, &good_size},
      {"read-only output cell", static_cast<HGLOBAL*>(read_only.page), &good_size},
      {"null size cell", &good_cell, nullptr},
      {"read-only size cell", &good_cell, static_cast<int32_t*>(read_only.page)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL input = BlockOf(image);
    // Counted after the input block is made, so an equal count after the call means that the
    // export left no block of its own behind.
    const SIZE_T live = ZrTestLiveGlobalBlocks();
    EXPECT_EQ(ZR_Export(input, INVALID_HANDLE_VALUE, c.output, nullptr, c.size), 5);
    EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
    EXPECT_EQ(good_cell, nullptr);
    EXPECT_EQ(good_size, -7);
    GlobalFree(input);
  }
}

// ZR_Export refuses to run without a usable filter heap, as ZR_Import does:
// Internal, nothing handed over, the size cell untouched.
TEST(ZrExport, AnUnusableFilterHeapIsRefused) {
  const Bytes image = MinimalImage();
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  int32_t size = -7;
  const SIZE_T live = ZrTestLiveGlobalBlocks();
  // The heap belongs to the whole process, so between here and FilterHeapInit nothing is asserted:
  // an early return would leave the later tests without a heap. The outcome is kept in locals and
  // checked once the heap is back.
  FilterHeapDestroy();
  const int code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
  // Read before the heap is set up again, to show that the export did not quietly create one for
  // itself.
  const bool still_unset = !FilterHeapAvailable();
  ASSERT_TRUE(FilterHeapInit(1));
  EXPECT_TRUE(still_unset);
  EXPECT_EQ(code, 9);
  EXPECT_EQ(output, nullptr);
  EXPECT_EQ(size, -7);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
  // With the heap back the same call succeeds.
  EXPECT_EQ(ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size), 0);
  EXPECT_NE(output, nullptr);
  // On success the block belongs to the caller, so the test frees it.
  if (output != nullptr) GlobalFree(output);
  GlobalFree(input);
}

// The export holds COM for its thread only while it runs: after a success
// and after a failure the thread's COM is uninitialised again, so a new
// CoInitialize on it is the first.
TEST(ZrExport, ComIsHeldOnlyWhileTheExportRuns) {
  // One image that succeeds and one that fails in OpenInput, so both ways out of the export are
  // covered.
  const Bytes good = MinimalImage();
  const Bytes bad = Header(1511, 1, 14, 64);
  for (const Bytes* image : {&good, &bad}) {
    HRESULT first = E_FAIL;
    int code = -1;
    // COM is initialised per thread. A new thread for each image starts without it, whatever the
    // test's main thread or an earlier case has done.
    std::thread thread([&] {
      HGLOBAL input = BlockOf(*image);
      HGLOBAL output = nullptr;
      int32_t size = 0;
      code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
      if (output != nullptr) GlobalFree(output);
      GlobalFree(input);
      // CoInitialize returns S_OK for the first initialisation on a thread and S_FALSE when COM is
      // already held there. An export that forgot to release COM would therefore show up as
      // S_FALSE, which SUCCEEDED alone would not notice.
      first = CoInitialize(nullptr);
      if (SUCCEEDED(first)) CoUninitialize();
    });
    // The thread writes `code` and `first` through references, so they may be read only after the
    // join.
    thread.join();
    EXPECT_EQ(code, image == &good ? 0 : 10);
    EXPECT_EQ(first, S_OK);
  }
}

// An open descriptor of a new temporary file, and the file's bytes.
struct TempFile {
  // The members are initialised in the order declared: the path needs the directory and the
  // descriptor needs the path, so the order must stay. On destruction the descriptor is closed
  // first and the directory goes last.
  TempDir dir;
  std::string path = (dir.path() / "out.docx").string();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ~TempFile() {
    if (fd >= 0) close(fd);
  }
};

// The export must start at the file's current position, leave what lies before it alone and cut
// off what lies after the package. The file holds 5 bytes to keep and 5000 filler bytes, and the
// position is set back to 5.
TEST(ZrExport, AFileGetsThePackageAtItsPositionAndEndsWithIt) {
  TempFile file;
  ASSERT_GE(file.fd, 0);
  const std::string before = "kept:";
  ASSERT_EQ(write(file.fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
  ASSERT_EQ(write(file.fd, std::string(5000, 'x').data(), 5000), 5000);
  ASSERT_EQ(lseek(file.fd, static_cast<off_t>(before.size()), SEEK_SET),
            static_cast<off_t>(before.size()));
  // A duplicated descriptor shares its file position with the original, so the seek above holds
  // for the handle too. Closing the handle closes the duplicate, and TempFile still closes its own
  // descriptor.
  HANDLE handle = ZrHandleFromDescriptor(dup(file.fd));
  HGLOBAL input = BlockOf(MinimalImage());
  int32_t size = -7;
  // With a file the output cell is not looked at.
  EXPECT_EQ(ZR_Export(input, handle, nullptr, nullptr, &size), 0);
  CloseHandle(handle);
  GlobalFree(input);

  const Bytes written = ReadFileBytes(file.path);
  // Filler left behind the package would make the file longer than 5 bytes plus the reported size,
  // so this check covers the truncation as well.
  ASSERT_EQ(written.size(), before.size() + static_cast<size_t>(size));
  EXPECT_EQ(std::string(written.begin(), written.begin() + 5), before);
  const Bytes package(written.begin() + 5, written.end());
  // The same package as by block, up to the relationship ids.
  const ExportOutcome by_block = ExportToBlock(MinimalImage());
  ASSERT_EQ(by_block.code, 0);
  const auto by_file_entries = PackageEntries(package);
  const auto by_block_entries = PackageEntries(by_block.package);
  ASSERT_EQ(by_file_entries.size(), by_block_entries.size());
  // The two packages come from separate exports and have different first ids, so each is reduced
  // by its own base before the comparison.
  const int file_base = FirstId(by_file_entries.at("_rels/.rels"));
  const int block_base = FirstId(by_block_entries.at("_rels/.rels"));
  for (const auto& [name, text] : by_file_entries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RelativeIds(text, file_base), RelativeIds(by_block_entries.at(name), block_base));
  }
}

TEST(ZrExport, AShortWriteIsAFailedWriteAndReportsNoSize) {
  TempFile file;
  HANDLE handle = ZrHandleFromDescriptor(dup(file.fd));
  HGLOBAL input = BlockOf(MinimalImage());
  int32_t size = -7;
  const SIZE_T live = ZrTestLiveGlobalBlocks();
  // Armed directly before the export, after the setup is done, because it affects the next write
  // alone.
  ZrTestShortNextWrite(10);
  EXPECT_EQ(ZR_Export(input, handle, nullptr, nullptr, &size), 5);
  EXPECT_EQ(size, -7);
  // The finished package exists in memory when the write fails, so an equal count shows that it
  // was released on this path as well.
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
  CloseHandle(handle);
  GlobalFree(input);
}

TEST(ZrExport, AParameterBlockThatCannotBeReadIsIgnored) {
  // 514 bytes that run into a page without access.
  char* pages = static_cast<char*>(
      mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  // The block is passed so that 100 of its 514 bytes lie in the first page and the other 414 in
  // this one. Its start can be read and its end cannot, so looking at the first bytes would not be
  // enough to reject it.
  mprotect(pages + 4096, 4096, PROT_NONE);
  TestImage image = StoryImage({BuildBlock(SimpleBlock(WTEXT("x")))});
  image.record->title = WTEXT("From the image");
  const ExportOutcome outcome = ExportToBlock(BuildImage(image), pages + 4096 - 100);
  munmap(pages, 8192);
  ASSERT_EQ(outcome.code, 0);
  // The export still succeeds and takes the title from the image, as it would without a parameter
  // block.
  EXPECT_NE(EntryText(outcome.package, "docProps/core.xml").find(">From the image<"),
            std::string::npos);
}

// The country code is the 16-bit value at offset 254 of the 514-byte block. Code 0 keeps the
// language 1024, the same as with no block, and code 49 gives 1031. OpenInput is enough to set it,
// so no package is written and one input block serves both rounds.
TEST(ZrExport, TheParameterBlocksCountryCodeSetsTheLanguage) {
  HGLOBAL input = BlockOf(MinimalImage());
  HGLOBAL output = nullptr;
  int32_t size = 0;
  for (const auto& [country, lcid] : {std::pair{0, 1024}, std::pair{49, 1031}}) {
    Bytes params(514, 0);
    PokeLe16(params, 254, static_cast<uint16_t>(country));
    ExportProbe exporter(input, INVALID_HANDLE_VALUE, &output, params.data(), &size);
    exporter.OpenInput();
    EXPECT_EQ(exporter.image().lcid, lcid) << country;
  }
  GlobalFree(input);
}

// Every allocation failed in turn: each run gives 3 and leaves nothing, and
// none prints anything (libxml2's own reports included).
TEST(ZrExport, RunningOutOfMemoryIsReportedAsSuchAndLeavesNothing) {
  // Run n makes the n-th allocation fail. If an export made 500 allocations, runs 1 to 500 would
  // each fail once and run 501 would complete and end the loop. The limit of 20000 stops a test
  // that never gets there.
  const Bytes image = MinimalImage();
  bool finished = false;
  long failed_runs = 0;
  testing::internal::CaptureStderr();
  for (long n = 1; n < 20000 && !finished; ++n) {
    SCOPED_TRACE(n);
    HGLOBAL input = BlockOf(image);
    HGLOBAL output = nullptr;
    int32_t size = -7;
    const SIZE_T live = ZrTestLiveGlobalBlocks();
    ZrTestFailNthAllocation(n);
    const int code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
    // The failure is no longer pending once it has struck. Asking this tells a run that met the
    // failure from one that finished with fewer than n allocations.
    const bool failed_allocation = !ZrTestAllocationFailurePending();
    // Disarmed before anything else allocates; otherwise the test's own code could take the
    // failure in place of the export.
    ZrTestFailNthAllocation(0);
    if (!failed_allocation) {
      EXPECT_EQ(code, 0);
      finished = true;
      GlobalFree(output);
    } else {
      ++failed_runs;
      EXPECT_EQ(code, 3);
      EXPECT_EQ(output, nullptr);
      EXPECT_EQ(size, -7);
      EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
    }
    GlobalFree(input);
    // Leaves the loop by break so that the captured error output is still collected; returning
    // from the test here would leave the capture open.
    if (failed_allocation && code != 3) break;  // the capture still ends below
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(finished);
  // Guards against a failure hook that never strikes, in which case the first run would succeed
  // and the loop would have tested nothing.
  EXPECT_GT(failed_runs, 100);
}

TEST(ZrExport, ThePackageIsAnArchiveOtherToolsRead) {
  const ExportOutcome outcome = ExportToBlock(MinimalImage());
  ASSERT_EQ(outcome.code, 0);
  TempDir dir;
  const std::string path = (dir.path() / "minimal.docx").string();
  WriteFileBytes(path, outcome.package);
  // The check is skipped where the program is not installed, so the test can pass there without
  // having checked the archive with it.
  if (HaveProgram("unzip")) {
    const CommandResult run = RunCommand("unzip -t " + path);
    EXPECT_EQ(run.status, 0) << run.output;
  }
  if (HaveProgram("python3")) {
    const CommandResult run =
        RunCommand("python3 " + SourceDir() + "/tests/interop/zip_test_archive.py " + path);
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

}  // namespace

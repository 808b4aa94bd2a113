// Hostile packages built in code: ZIP bombs, lying and overlapping entries,
// XML built to exhaust a parser, chains and nestings of 100,000 links, and
// counts driven past the 16 bits the image gives them. Each import ends with
// its result code within a bounded time and a bounded memory, and a failed
// one leaves the caller's result slot as it was and no block behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/memory/pointer_field.h"
#include "support/package_builder.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

// The bounds every case must keep, with a wide margin over what the worst
// case takes under AddressSanitizer: processor time of the import, bytes it
// requests from the platform's heaps (frees not subtracted), and the peak
// resident size of the test process during the import (input included).
constexpr double kMaxSeconds = 60;
constexpr SIZE_T kMaxRequestedBytes = SIZE_T{1} << 30;
constexpr long kMaxResidentKilobytes = 3L << 20;

// More than a 16-bit count holds.
constexpr int kPast16Bits = 70'000;
constexpr int kChainLinks = 100'000;

const std::string kW = package_text::kWordNamespace;

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  text.reserve(unit.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

Bytes Minimal(const std::string& body) { return PackageBuilder::MinimalDocument(body).Build(); }

// The minimal document with one more part of `type` at /`name`.
Bytes WithPart(const std::string& body, const std::string& name, const char* type,
               const std::string& xml) {
  PackageBuilder builder = PackageBuilder::MinimalDocument(body);
  builder.AddOverride("/" + name, type).Set(name, xml);
  return builder.Build();
}

// A raw deflate stream that inflates to `size` spaces, about a thousandth of
// its size: one block of a mebibyte of spaces, repeated (each refers back
// into the spaces before it), then an empty final block.
Bytes SpacesBomb(uint64_t size) {
  constexpr size_t kChunk = size_t{1} << 20;
  const Bytes spaces(kChunk, ' ');
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  auto compress = [&](const Bytes& input, int flush) {
    Bytes output(deflateBound(&stream, input.size()) + 64);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, flush);
    output.resize(output.size() - stream.avail_out);
    return output;
  };
  Bytes bomb = compress(spaces, Z_SYNC_FLUSH);
  const Bytes repeated = compress(spaces, Z_SYNC_FLUSH);
  for (uint64_t done = 2 * kChunk; done <= size; done += kChunk)
    bomb.insert(bomb.end(), repeated.begin(), repeated.end());
  const Bytes end = compress({}, Z_FINISH);
  bomb.insert(bomb.end(), end.begin(), end.end());
  deflateEnd(&stream);
  return bomb;
}

// The minimal document with the part `name` holding `data` as its deflated
// bytes and declaring `declared` uncompressed bytes.
Bytes WithRawEntry(const std::string& name, Bytes data, uint32_t declared) {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  ZipEntryRecipe* entry = nullptr;
  for (ZipEntryRecipe& e : recipe.entries)
    if (e.name == name) entry = &e;
  if (entry == nullptr) entry = &recipe.entries.emplace_back(Entry(name, {}));
  entry->compressedSize = static_cast<uint32_t>(data.size());
  entry->uncompressedSize = declared;
  entry->crc = 0;
  entry->data = std::move(data);
  return BuildZip(recipe);
}

Bytes ManyEntries() {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  while (recipe.entries.size() < 65'535)
    recipe.entries.push_back(Entry("word/media/e" + std::to_string(recipe.entries.size()), {}));
  return BuildZip(recipe);
}

// Every directory entry after the first points at the first local header.
Bytes OverlappingEntries() {
  ZipLayout layout;
  Bytes archive = BuildZip(PackageBuilder::MinimalDocument().Recipe(), &layout);
  for (size_t i = 1; i < layout.directoryEntries.size(); ++i)
    PutLe32(archive, layout.directoryEntries[i] + 42,
            static_cast<uint32_t>(layout.localHeaders[0]));
  return archive;
}

// The end record counts more entries than the directory holds.
Bytes LyingEntryCount() {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  recipe.entryCount = 40'000;
  return BuildZip(recipe);
}

// The main document's sizes reach far past the end of the archive.
Bytes LyingCompressedSize() {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  for (ZipEntryRecipe& entry : recipe.entries)
    if (entry.name == "word/document.xml") entry.compressedSize = 0x7FFF'FFFF;
  return BuildZip(recipe);
}

Bytes WrongChecksum() {
  ZipArchiveRecipe recipe = PackageBuilder::MinimalDocument().Recipe();
  for (ZipEntryRecipe& entry : recipe.entries)
    if (entry.name == "word/document.xml") entry.crc = 0x1234'5678;
  return BuildZip(recipe);
}

// A document part whose body is `prolog` + `body`, not through DocumentXml.
Bytes WithDocumentText(const std::string& text) {
  return PackageBuilder::MinimalDocument().Set("word/document.xml", text).Build();
}

std::string DocumentStart(const std::string& prolog) {
  return prolog + "<w:document xmlns:w=\"" + kW + "\"><w:body>";
}

Bytes BillionLaughs() {
  std::string prolog = "<!DOCTYPE w:document [<!ENTITY l0 \"ha\">";
  for (int i = 1; i <= 9; ++i) {
    prolog += "<!ENTITY l" + std::to_string(i) + " \"" +
              Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
  }
  prolog += "]>";
  return WithDocumentText(DocumentStart(prolog) + "<w:p><w:r><w:t>&l9;</w:t></w:r></w:p>" +
                          "</w:body></w:document>");
}

// The text the external entity would bring in, were it loaded.
constexpr const char* kOutsideText = "outside-text-never-read";

Bytes ExternalEntity(const std::string& file) {
  const std::string prolog =
      "<!DOCTYPE w:document [<!ENTITY outside SYSTEM \"file://" + file + "\">]>";
  return WithDocumentText(DocumentStart(prolog) + "<w:p><w:r><w:t>a&outside;b</w:t></w:r></w:p>" +
                          "</w:body></w:document>");
}

Bytes DeepElements() {
  return Minimal(Repeat("<w:customXml>", 10'000) + "<w:p/>" + Repeat("</w:customXml>", 10'000));
}

Bytes MegabyteAttributes() {
  const std::string big(1 << 20, 'A');
  return Minimal("<w:p><w:pPr><w:pStyle w:val=\"" + big +
                 "\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"" + big + "\"/><w:color w:val=\"" +
                 big + "\"/></w:rPr><w:t xml:space=\"" + big + "\">a</w:t></w:r></w:p>");
}

std::string StyleId(int i) { return "s" + std::to_string(i); }

// `links` paragraph styles, each based on the one before it, with a
// property of its own, and a paragraph in the last.
Bytes StyleChain(int links) {
  std::string styles = "<w:styles xmlns:w=\"" + kW + "\">";
  for (int i = 0; i < links; ++i) {
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"" + StyleId(i) + "\"><w:name w:val=\"" +
              StyleId(i) + "\"/>";
    if (i > 0) styles += "<w:basedOn w:val=\"" + StyleId(i - 1) + "\"/>";
    styles += "<w:rPr><w:sz w:val=\"" + std::to_string(20 + i % 50) + "\"/></w:rPr></w:style>";
  }
  styles += "</w:styles>";
  return WithPart("<w:p><w:pPr><w:pStyle w:val=\"" + StyleId(links - 1) +
                      "\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
                  "word/styles.xml", package_text::kStylesType, styles);
}

constexpr const char* kNumberingType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

// Lists whose definitions each link to a numbering style that names the
// next list, and a paragraph in the first.
Bytes NumberingChain() {
  std::string numbering = "<w:numbering xmlns:w=\"" + kW + "\">";
  for (int i = 0; i < kChainLinks; ++i) {
    numbering += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) +
                 "\"><w:numStyleLink w:val=\"" + StyleId(i + 1) +
                 "\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                 "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>";
  }
  for (int i = 0; i < kChainLinks; ++i) {
    numbering += "<w:num w:numId=\"" + std::to_string(i + 1) + "\"><w:abstractNumId w:val=\"" +
                 std::to_string(i) + "\"/></w:num>";
  }
  numbering += "</w:numbering>";
  return WithPart(
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
      "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
      "word/numbering.xml", kNumberingType, numbering);
}

// Tables `depth` deep, each the only table of its parent's one cell.
Bytes NestedTables(int depth) {
  const std::string open = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p>";
  const std::string close = "<w:p/></w:tc></w:tr></w:tbl>";
  return Minimal(Repeat(open, depth) + Repeat(close, depth) + "<w:p/>");
}

Bytes ManySections() {
  return Minimal(
      Repeat("<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>", kChainLinks));
}

// One paragraph of runs that differ from their neighbours.
Bytes ManyRunsInOneParagraph() {
  return Minimal("<w:p>" +
                 Repeat("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>",
                        kPast16Bits / 2) +
                 "</w:p>");
}

Bytes ManyRunsAndParagraphs() {
  return Minimal(
      Repeat("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
             kPast16Bits));
}

Bytes ManyEmptyParagraphs() { return Minimal(Repeat("<w:p/>", kPast16Bits)); }

constexpr const char* kFontTableType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";

// As many fonts, each declared and used by a run of its own.
Bytes ManyFonts() {
  std::string fonts = "<w:fonts xmlns:w=\"" + kW + "\">";
  std::string body = "<w:p>";
  for (int i = 0; i < kPast16Bits; ++i) {
    const std::string name = "Font" + std::to_string(i);
    fonts += "<w:font w:name=\"" + name + "\"><w:charset w:val=\"00\"/></w:font>";
    body += "<w:r><w:rPr><w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name +
            "\"/></w:rPr><w:t>a</w:t></w:r>";
    if (i % 100 == 99) body += "</w:p><w:p>";
  }
  return WithPart(body + "</w:p>", "word/fontTable.xml", kFontTableType, fonts + "</w:fonts>");
}

Bytes ManyStyles() {
  std::string styles = "<w:styles xmlns:w=\"" + kW + "\">";
  std::string body;
  for (int i = 0; i < kPast16Bits; ++i) {
    const char* type = i % 2 == 0 ? "paragraph" : "character";
    styles += std::string("<w:style w:type=\"") + type + "\" w:styleId=\"" + StyleId(i) +
              "\"><w:name w:val=\"" + StyleId(i) + "\"/></w:style>";
    if (i % 1000 == 0) body += "<w:p><w:pPr><w:pStyle w:val=\"" + StyleId(i) + "\"/></w:pPr></w:p>";
  }
  body += "<w:p><w:pPr><w:pStyle w:val=\"" + StyleId(kPast16Bits - 2) +
          "\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"" + StyleId(kPast16Bits - 1) +
          "\"/></w:rPr><w:t>a</w:t></w:r></w:p>";
  return WithPart(body, "word/styles.xml", package_text::kStylesType, styles + "</w:styles>");
}

// Links and fields, each of which leaves a tagged record.
Bytes ManyTaggedRecords() {
  return Minimal(
      Repeat("<w:p><w:hyperlink w:anchor=\"here\"><w:r><w:t>a</w:t></w:r></w:hyperlink>"
             "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
             kPast16Bits));
}

struct HostileCase {
  const char* what;
  std::function<Bytes()> build;
  std::vector<int16_t> codes;  // the codes the case may give
  // The most bytes the import may ask of the heaps, where a case needs a
  // tighter bound than every case's.
  SIZE_T maxRequested = kMaxRequestedBytes;
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's peak resident size since the last ResetPeakResident (the
// kernel's high-water mark, which writing 5 to clear_refs resets).
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

// Imports `package` as a host does and checks the bounds (at most
// `max_requested` bytes asked of the heaps) and the caller's cells; returns
// the result code, and the image of a success in `*image`.
int16_t ImportWithinBounds(const Bytes& package, Bytes* image,
                           SIZE_T max_requested = kMaxRequestedBytes) {
  const SIZE_T blocks = ZrTestLiveGlobalBlocks();
  HGLOBAL input = BytesToGlobal(package);
  std::array<uint8_t, import_result_slot::kSize> slot;
  slot.fill(0xA5);
  PutU16(slot.data(), kHighestHostVersion);
  const auto untouched = slot;
  ResetPeakResident();
  ZrTestResetAllocationStatistics();
  const double start = ThreadSeconds();
  const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot.data(), nullptr, 0);
  const double seconds = ThreadSeconds() - start;
  const SIZE_T requested = ZrTestAllocatedBytes();
  EXPECT_LE(seconds, kMaxSeconds);
  EXPECT_LE(requested, max_requested);
  const long resident = PeakResidentKilobytes();
  EXPECT_LE(resident, kMaxResidentKilobytes);
  std::printf("  %6.2f s, %7zu KiB requested, %7ld KiB peak resident, code %d\n", seconds,
              requested >> 10, resident, code);
  if (code == 0) {
    *image = TakeGlobalBytes(
        static_cast<HGLOBAL>(GetPointerField(slot.data(), import_result_slot::kResultHandle)));
  } else {
    EXPECT_EQ(slot, untouched) << "the result slot was written on failure";
  }
  GlobalFree(input);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), blocks);
  return code;
}

// Whether `text` (ASCII) lies in `bytes` as 8-bit or as UTF-16 text.
bool Contains(const Bytes& bytes, const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end() ||
         std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end()) != bytes.end();
}

TEST(HostilePackagesTest, EachGivesItsCodeWithinBoundedTimeAndMemory) {
  constexpr uint64_t kGigabyte = uint64_t{1} << 30;
  // 3: past the conversion's budgets; 4: a part that does not inflate to
  // what it declares; 1: no ZIP directory; 9: the main part cannot be
  // fetched; 2: not well-formed (the reader's depth and entity-expansion
  // bounds), or more sections or styles than the image can count; 9: more
  // font records in one story than a 16-bit index reaches.
  const HostileCase cases[] = {
      {"an unread part inflating to 3 GiB, declared",
       [] {
         return WithRawEntry("word/media/bomb.bin", SpacesBomb(3 * kGigabyte),
                             static_cast<uint32_t>(3 * kGigabyte));
       },
       {3}},
      {"the main document inflating to 2 GiB, declaring 1 KiB",
       [] { return WithRawEntry("word/document.xml", SpacesBomb(2 * kGigabyte), 1024); },
       {4}},
      {"a small entry declaring 4 GiB",
       [] { return WithRawEntry("word/document.xml", RandomBytes(1000, 3), UINT32_MAX); },
       {4}},
      {"65,535 entries", ManyEntries, {0}},
      {"every entry at the first local header", OverlappingEntries, {9}},
      {"an end record counting 40,000 entries", LyingEntryCount, {1}},
      {"a compressed size past the archive's end", LyingCompressedSize, {9}},
      {"a wrong checksum of the main document", WrongChecksum, {4}},
      {"elements nested 10,000 deep", DeepElements, {0, 2}},
      {"a billion laughs", BillionLaughs, {2}},
      {"attributes of a mebibyte", MegabyteAttributes, {0}},
      {"a style chain of 100,000 links", [] { return StyleChain(kChainLinks); }, {3}},
      // Far below the bound on inherited tokens.
      {"a style chain of 1,000 links", [] { return StyleChain(1'000); }, {0}},
      {"a numbering chain of 100,000 links", NumberingChain, {0}},
      {"tables nested 1,000 deep", [] { return NestedTables(1'000); }, {0, 2}},
      // Shallow enough for the reader: the table code itself meets the
      // nesting (9: a nested row that cannot be narrowed to its cell).
      {"tables nested 80 deep", [] { return NestedTables(80); }, {0, 2, 9}},
      {"100,000 sections", ManySections, {2}},
      {"70,000 runs in one paragraph", ManyRunsInOneParagraph, {0}},
      {"70,000 paragraphs of two runs", ManyRunsAndParagraphs, {0}},
      {"70,000 empty paragraphs", ManyEmptyParagraphs, {0}},
      {"70,000 fonts", ManyFonts, {9}},
      // A styles part of 5.6 MB: a style record holds no table-condition
      // lists of its own unless it has some, and the list of styles never
      // holds two copies while it grows.
      {"70,000 styles", ManyStyles, {2}, SIZE_T{128} << 20},
      // Record ids are 16-bit within a story: past 65535 records the
      // renumbering refuses the story.
      {"70,000 links and fields", ManyTaggedRecords, {9}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::printf("%s\n", c.what);
    Bytes image;
    const int16_t code = ImportWithinBounds(c.build(), &image, c.maxRequested);
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), code), c.codes.end()) << "gave " << code;
  }
}

TEST(HostilePackagesTest, AnExternalEntityIsNeverLoaded) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "outside.txt";
  WriteFileBytes(file, BytesOf(kOutsideText));
  Bytes image;
  const int16_t code = ImportWithinBounds(ExternalEntity(file.string()), &image);
  EXPECT_TRUE(code == 0 || code == 2) << code;
  EXPECT_FALSE(Contains(image, kOutsideText));
}

}  // namespace

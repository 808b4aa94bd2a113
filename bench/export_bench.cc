// Throughput of ZR_Export (host image in, package in a movable block out)
// beside its floor: serialising the same XML parts with libxml2's own
// serialiser from trees built beforehand, and deflating each with zlib
// (raw, default level) as the package writer does.
//
// Input: a synthetic host image of a long main story (many blocks of
// paragraphs with several runs, tabs and breaks) and two sections with a
// header and a footer; with the argument 1, a fifth of the paragraphs stand
// in tables of one row of two cells (one record per row, as the import
// writes them).
//
// Beside them the corpus's five largest documents (support/largest_documents.h),
// each imported once at start-up: their export beside the same floor over
// their exported XML parts plus deflating their other parts (pictures,
// embedded objects) once, as the package writer stores them.
//
// The floor runs first; BM_Export then also reports `ratio`: its mean time
// per export over the floor's mean time per pass (when the floor has run).
// Times include the kernel's: checking the output cells, the stand-in's
// VirtualQuery reads /proc/self/maps, which weighs on a small document.
// bench/callgrind_ratios.sh compares instructions instead.
// The corpus folder is the first argument that is not a benchmark flag, or
// ZRDOX_CORPUS, or ../shared/corpus beside the source tree.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "com.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"
#include "support/largest_documents.h"
#include "zip/part.h"
#include "zip/zip_package.h"
#include "zrdox/zrdox.h"

namespace {

TestBlock StoryBlock(int block_number, bool with_spans, int sections, bool tables) {
  TestBlock block;
  block.paraStyles = true;
  TestFont bold;
  bold.weight = 700;
  bold.face = WTEXT("Times New Roman");
  block.fonts = {TestFont{}, bold};
  TestParaFormat format;
  for (uint16_t i = 1; i <= 14; ++i)
    format.tabs.push_back(TestTab{1, static_cast<uint16_t>(1134 * i)});
  block.formats = {format};
  const WideString sentence =
      WTEXT("Paragraph text with some words to write, \u00e9t\u00e9 & <markup>");
  for (int p = 0; p < 250; ++p) {
    const auto first = static_cast<uint16_t>(block.text.size() + 1);
    const WideString number = [&] {
      std::string n = std::to_string(block_number * 1000 + p);
      return WideString(n.begin(), n.end());
    }();
    // Three runs: plain, bold, plain with a tab and a line break.
    block.runs.push_back(
        TestRun{.font = 1, .first = first, .length = static_cast<uint16_t>(number.size() + 1)});
    block.text += number + WTEXT(" ");
    const auto bold_first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += sentence;
    block.runs.push_back(
        TestRun{.font = 2, .first = bold_first, .length = static_cast<uint16_t>(sentence.size())});
    const auto plain_first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += WTEXT("\tmore\x0B") WTEXT("text");
    const auto last = static_cast<uint16_t>(block.text.size() + 1);
    block.runs.push_back(TestRun{
        .font = 1, .first = plain_first, .length = static_cast<uint16_t>(last - plain_first + 1)});
    block.paragraphs.push_back(TestParagraph{.first = first, .last = last, .style = 1});
    if (p + 1 < 250) block.text += WTEXT('\r');
  }
  if (tables) {
    block.cellProps = {
        TestCellProps{.borderWidths = {15, 15, 15, 15}, .margins = {108, 0, 108, 0}}};
    for (size_t p = 0; p + 1 < block.paragraphs.size(); p += 10) {
      const TestParagraph& left = block.paragraphs[p];
      const TestParagraph& right = block.paragraphs[p + 1];
      block.tables.push_back(
          TestTable{.rows = 1,
                    .cells = 2,
                    .cellRecords = {TestCell{left.first, left.last, 0, 4000, 1},
                                    TestCell{right.first, right.last, 4000, 4000, 1}}});
    }
  }
  if (with_spans) {
    const auto end = static_cast<uint16_t>(block.text.size() + 1);
    block.spans = std::vector<TestSpan>{{static_cast<uint16_t>(sections), 1, end}};
  }
  return block;
}

Bytes SyntheticImage(bool tables) {
  TestImage image;
  const int blocks = 60;
  for (int b = 0; b < blocks; ++b) {
    image.blocks.push_back(BuildBlock(StoryBlock(b, true, b < blocks / 2 ? 1 : 2, tables)));
  }
  TestDocumentRecord record;
  TestStyle normal;
  normal.name = WTEXT("Normal");
  record.styles = {normal};
  record.title = WTEXT("Benchmark");
  image.record = record;
  TestSection first;
  TestBlock header = SimpleBlock(WTEXT("Header"));
  header.paraStyles = true;
  first.blocks[0] = BuildBlock(header);
  first.blocks[2] = BuildBlock(header);
  TestSection second;
  second.layoutFlags = 0x40000200;
  image.sections = {BuildSection(first), BuildSection(second)};
  return BuildImage(image);
}

// The image without tables (0) or with them (1).
const Bytes& Image(int64_t variant) {
  static const Bytes plain = SyntheticImage(false);
  static const Bytes tables = SyntheticImage(true);
  return variant == 0 ? plain : tables;
}

HGLOBAL BlockOf(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// The entries of one package exported from `image`, inflated.
std::map<std::string, std::string> ExportedParts(const Bytes& image) {
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  std::map<std::string, std::string> parts;
  if (ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size) == 0) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(output));
    ZipPackage zip;
    if (zip.Open({bytes, static_cast<size_t>(size)})) {
      for (const auto& [name, stored] : zip.parts()) {
        SAFEARRAY* array = nullptr;
        if (stored.Extract(&array) != ZipResult::Ok) continue;
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        parts[name].assign(static_cast<const char*>(data), array->rgsabound[0].cElements);
        SafeArrayUnaccessData(array);
        SafeArrayDestroy(array);
      }
    }
    GlobalUnlock(output);
    GlobalFree(output);
  }
  GlobalFree(input);
  return parts;
}

// Raw deflate at the default level into a buffer of the bound's size.
size_t Deflate(const xmlChar* bytes, int length, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&z, static_cast<uLong>(length)));
  z.next_in = const_cast<xmlChar*>(bytes);
  z.avail_in = static_cast<uInt>(length);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  const size_t written = z.total_out;
  deflateEnd(&z);
  return written;
}

// The XML parts of the package exported from `image` as trees, and the
// bytes of its other parts (pictures).
struct FloorTrees {
  explicit FloorTrees(const Bytes& image) {
    for (const auto& [name, text] : ExportedParts(image)) {
      if (!name.ends_with(".xml") && !name.ends_with(".rels")) {
        binaries.push_back(text);
        continue;
      }
      xmlDocPtr doc =
          xmlReadMemory(text.data(), static_cast<int>(text.size()), name.c_str(), nullptr, 0);
      if (doc != nullptr) docs.push_back(doc);
    }
  }
  ~FloorTrees() {
    for (xmlDocPtr doc : docs) xmlFreeDoc(doc);
  }
  FloorTrees(const FloorTrees&) = delete;
  FloorTrees& operator=(const FloorTrees&) = delete;

  std::vector<xmlDocPtr> docs;
  std::vector<std::string> binaries;
};

// One pass of the floor: every tree serialised and deflated.
size_t FloorPass(const FloorTrees& trees, std::vector<uint8_t>& out) {
  size_t total = 0;
  for (xmlDocPtr doc : trees.docs) {
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(doc, &bytes, &length, "UTF-8");
    total += Deflate(bytes, length, out);
    xmlFree(bytes);
  }
  for (const std::string& binary : trees.binaries) {
    total += Deflate(reinterpret_cast<const xmlChar*>(binary.data()),
                     static_cast<int>(binary.size()), out);
  }
  return total;
}

// The floor's mean time per pass in its last run, per image; 0 before it
// has run.
double g_floor_ms[2] = {0, 0};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_ExportFloor(benchmark::State& state) {
  // The same parts as trees, built before timing.
  const FloorTrees trees(Image(state.range(0)));
  std::vector<uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(FloorPass(trees, out));
  g_floor_ms[state.range(0)] = MillisecondsSince(start) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Image(state.range(0)).size()));
}
BENCHMARK(BM_ExportFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Exports `image` once per iteration of `state`; sets "ratio" (the mean
// time per export over `floor_ms`, when that is not 0) and "package_bytes".
void TimeExports(benchmark::State& state, const Bytes& image, double floor_ms) {
  HGLOBAL input = BlockOf(image);
  int64_t package_bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    HGLOBAL output = nullptr;
    int32_t size = 0;
    if (ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size) != 0) {
      state.SkipWithError("export failed");
      break;
    }
    package_bytes = size;
    GlobalFree(output);
  }
  const double export_ms = MillisecondsSince(start) / static_cast<double>(state.iterations());
  GlobalFree(input);
  if (floor_ms > 0) state.counters["ratio"] = export_ms / floor_ms;
  state.counters["package_bytes"] = static_cast<double>(package_bytes);
}

void BM_Export(benchmark::State& state) {
  const Bytes& image = Image(state.range(0));
  TimeExports(state, image, g_floor_ms[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- The corpus's largest documents ----

struct CorpusDocument {
  LargestDocument document;
  double floorMs = 0;  // 0 before the floor ran
};

std::vector<CorpusDocument> g_corpus_documents;

void BM_CorpusFloor(benchmark::State& state, CorpusDocument* corpus) {
  const FloorTrees trees(corpus->document.image);
  std::vector<uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(FloorPass(trees, out));
  corpus->floorMs = MillisecondsSince(start) / static_cast<double>(state.iterations());
}

void BM_CorpusExport(benchmark::State& state, CorpusDocument* corpus) {
  TimeExports(state, corpus->document.image, corpus->floorMs);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) folder = argv[i];
  }
  if (folder.empty() && std::getenv("ZRDOX_CORPUS") != nullptr)
    folder = std::getenv("ZRDOX_CORPUS");
  if (folder.empty()) folder = ZR_DEFAULT_CORPUS_DIR;
  for (LargestDocument& document : LargestDocuments(folder))
    g_corpus_documents.push_back(CorpusDocument{std::move(document)});
  // Each floor runs before its export, which reports its time as a ratio.
  for (CorpusDocument& corpus : g_corpus_documents) {
    const std::string& name = corpus.document.name;
    benchmark::RegisterBenchmark(("CorpusFloor/" + name).c_str(), BM_CorpusFloor, &corpus)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("CorpusExport/" + name).c_str(), BM_CorpusExport, &corpus)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

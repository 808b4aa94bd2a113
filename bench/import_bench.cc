// ZR_Import of the five largest documents of the shared corpus (that import
// with result 0) beside its floor: extracting the XML parts of the same
// package and parsing them with libxml2's SAX2 parser with empty callbacks,
// the story parts (main document, headers, footers) twice, as the import
// reads them in two passes. The import is handed the package in a movable
// block made once per run, outside the timed loop, as the floor reads the
// same bytes in memory.
//
// The corpus folder is the first argument that is not a benchmark flag, or
// ZR_CORPUS_DIR, or ../shared/corpus beside the source tree.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com.h"
#include "win32.h"
#include "zip/part.h"
#include "zip/zip_package.h"
#include "zrdox/zrdox.h"

namespace {

struct Document {
  std::string name;
  std::vector<uint8_t> bytes;
  // Seconds per iteration of the floor's fastest run so far; 0 before it
  // ran.
  double floorSeconds = 0;
};

std::vector<Document> g_documents;

// A movable block holding a copy of the document's bytes, as a host hands a
// package over; the caller frees it.
HGLOBAL InputBlock(const Document& document) {
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, document.bytes.size());
  std::memcpy(GlobalLock(input), document.bytes.data(), document.bytes.size());
  GlobalUnlock(input);
  return input;
}

// One import of the package in `input` (which the import only reads); the
// image it makes is freed.
int16_t ImportOnce(HGLOBAL input) {
  uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
  const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
  if (code == 0) {
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot, sizeof image);
    GlobalFree(image);
  }
  return code;
}

void LoadDocuments(const std::string& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().generic_string();
    if (entry.is_regular_file() && entry.path().extension() == ".docx" &&
        path.find("/broken/") == std::string::npos) {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a) > std::filesystem::file_size(b);
  });
  for (const auto& path : paths) {
    if (g_documents.size() == 5) break;
    std::ifstream in(path, std::ios::binary);
    Document document{std::filesystem::relative(path, folder).generic_string(),
                      std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
    HGLOBAL input = InputBlock(document);
    const int16_t code = ImportOnce(input);
    GlobalFree(input);
    if (code == 0) g_documents.push_back(std::move(document));
  }
}

bool IsStoryPart(const std::string& name) {
  return name == "word/document.xml" || name.starts_with("word/header") ||
         name.starts_with("word/footer");
}

// Seconds per iteration of the loop that `run` times over `state`.
template <typename Run>
double TimePerIteration(benchmark::State& state, Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return state.iterations() == 0 ? 0 : elapsed.count() / static_cast<double>(state.iterations());
}

// Reports, beside the time, "x_floor": the import's time per iteration over
// its floor's fastest, when the floor ran before it.
void BM_Import(benchmark::State& state, Document* document) {
  HGLOBAL input = InputBlock(*document);
  const double seconds = TimePerIteration(state, [&] {
    for (auto _ : state) benchmark::DoNotOptimize(ImportOnce(input));
  });
  GlobalFree(input);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document->bytes.size()));
  if (document->floorSeconds > 0) state.counters["x_floor"] = seconds / document->floorSeconds;
}

void BM_Floor(benchmark::State& state, Document* document) {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  const double seconds = TimePerIteration(state, [&] {
    for (auto _ : state) {
      ZipPackage package;
      package.Open(document->bytes);
      for (const auto& [name, entry] : package.parts()) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        SAFEARRAY* array = nullptr;
        if (entry.Extract(&array) != ZipResult::Ok || array == nullptr) continue;
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        const int size = static_cast<int>(array->rgsabound[0].cElements);
        const int passes = IsStoryPart(name) ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
          xmlParserCtxtPtr context =
              xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
          xmlCtxtUseOptions(context, XML_PARSE_NONET);
          xmlParseChunk(context, static_cast<const char*>(data), size, 1);
          xmlFreeParserCtxt(context);
        }
        SafeArrayUnaccessData(array);
        SafeArrayDestroy(array);
      }
    }
  });
  if (seconds > 0 && (document->floorSeconds == 0 || seconds < document->floorSeconds))
    document->floorSeconds = seconds;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document->bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) folder = argv[i];
  }
  if (folder.empty() && std::getenv("ZR_CORPUS_DIR") != nullptr)
    folder = std::getenv("ZR_CORPUS_DIR");
  if (folder.empty()) folder = ZR_DEFAULT_CORPUS_DIR;
  LoadDocuments(folder);
  // Each floor runs before its import, which reports its time as a ratio.
  for (Document& document : g_documents) {
    benchmark::RegisterBenchmark(("Floor/" + document.name).c_str(), BM_Floor, &document)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Import/" + document.name).c_str(), BM_Import, &document)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

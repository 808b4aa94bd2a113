// ZR_Import of the five largest documents of the shared corpus (that import
// with result 0) beside its floor: extracting the XML parts of the same
// package and parsing them with libxml2's SAX2 parser with empty callbacks,
// the story parts (main document, headers, footers) twice, as the import
// reads them in two passes, and extracting its pictures, whose bytes the
// image carries. The import is handed the package in a movable
// block made once per run, outside the timed loop, as the floor reads the
// same bytes in memory.
//
// Generated tables, each at two sizes, so that the time per cell shows how
// the import grows: a table of 10,000 (and 5,000) rows of 10 cells, and one
// of 200 (and 100) rows of 10 cells in which every column merges each pair
// of rows vertically.
//
// Beside them "dense": a text-dense package of about 1 MB of document.xml in
// long plain paragraphs, built at start-up from the corpus documents' text
// (each paragraph one run); --write_dense=FILE also writes it to FILE, for
// profiling a host's import of it.
//
// The corpus folder is the first argument that is not a benchmark flag, or
// ZRDOX_CORPUS, or ../shared/corpus beside the source tree.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "com.h"
#include "support/largest_documents.h"
#include "support/package_builder.h"
#include "support/test_paths.h"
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
  // The table cells of a generated table document; 0 for the others.
  size_t cells = 0;
};

std::vector<Document> g_documents;

// ---- The text-dense document ----

// The bytes of the part `name` of the package `bytes`; empty when the
// package does not open or lacks the part.
std::string ExtractPart(const std::vector<uint8_t>& bytes, std::string_view name) {
  ZipPackage package;
  Part part;
  if (!package.Open(bytes) || !package.GetPartUtf8(name, &part)) return {};
  SAFEARRAY* array = nullptr;
  if (part.Extract(&array) != ZipResult::Ok || array == nullptr) return {};
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  std::string text(static_cast<const char*>(data), array->rgsabound[0].cElements);
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
  return text;
}

// True when `xml` holds at `at` the start tag `tag` ("<w:t") itself, not a
// longer name that begins with it, and not an empty element.
bool IsStartTag(std::string_view xml, size_t at, std::string_view tag) {
  if (xml.compare(at, tag.size(), tag) != 0) return false;
  const size_t next = at + tag.size();
  if (next >= xml.size() || (xml[next] != '>' && xml[next] != ' ')) return false;
  const size_t close = xml.find('>', next);
  return close != std::string_view::npos && xml[close - 1] != '/';
}

// Appends the text of each paragraph of `xml` to `texts`.
void CollectParagraphTexts(std::string_view xml, std::vector<std::string>& texts) {
  constexpr std::string_view kTextStart = "<w:t";
  constexpr std::string_view kTextEnd = "</w:t>";
  constexpr std::string_view kParagraphEnd = "</w:p>";
  std::string paragraph;
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    if (IsStartTag(xml, at, kTextStart)) {
      const size_t content = xml.find('>', at) + 1;
      const size_t end = xml.find(kTextEnd, content);
      if (end == std::string_view::npos) break;
      paragraph.append(xml.substr(content, end - content));
      at = end + kTextEnd.size();
    } else if (xml.compare(at, kParagraphEnd.size(), kParagraphEnd) == 0) {
      if (!paragraph.empty()) texts.push_back(std::move(paragraph));
      paragraph.clear();
      at += kParagraphEnd.size();
    } else {
      ++at;
    }
  }
}

// The text of each paragraph of word/document.xml (its w:t contents joined,
// still escaped as XML), for every document under `folder` in path order;
// documents that do not open or declare a document type are passed over.
// Empty paragraphs are left out.
std::vector<std::string> CorpusParagraphTexts(const std::string& folder) {
  std::vector<std::string> texts;
  for (const auto& path : DocxPathsBelow(folder, BrokenDocuments::LeftOut)) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const std::string xml = ExtractPart(bytes, "word/document.xml");
    // A document type declaration may define entities the dense part lacks.
    if (xml.find("<!DOCTYPE") == std::string::npos) CollectParagraphTexts(xml, texts);
  }
  return texts;
}

// word/document.xml of paragraphs of at least `paragraph_bytes` of text,
// each joined from `texts` (in order, round after round, separated by a
// blank), until the part holds at least `part_bytes`. REQUIRES: `texts` is
// not empty.
std::string DenseDocumentXml(const std::vector<std::string>& texts, size_t part_bytes,
                             size_t paragraph_bytes) {
  std::string body;
  body.reserve(part_bytes + paragraph_bytes * 2);
  size_t next = 0;
  while (body.size() < part_bytes) {
    body += "<w:p><w:r><w:t xml:space=\"preserve\">";
    const size_t start = body.size();
    while (body.size() - start < paragraph_bytes) {
      if (body.size() != start) body += ' ';
      body += texts[next];
      next = (next + 1) % texts.size();
    }
    body += "</w:t></w:r></w:p>";
  }
  return DocumentXml(body + "<w:sectPr/>");
}

// The package ([Content_Types].xml, _rels/.rels and `document_xml` as
// word/document.xml, deflated) as the bytes of a .docx.
std::vector<uint8_t> DensePackage(const std::string& document_xml) {
  return PackageBuilder::MinimalDocument().Set("word/document.xml", document_xml).Build();
}

// ---- Importing and the floor ----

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

// ---- Generated tables ----

// A document of one table of `rows` rows of `columns` cells, each holding a
// short paragraph; with `merged`, every column merges each pair of rows.
Document TableDocument(const std::string& name, int rows, int columns, bool merged) {
  std::string body = "<w:tbl><w:tblGrid>";
  for (int c = 0; c < columns; ++c) body += "<w:gridCol w:w=\"900\"/>";
  body += "</w:tblGrid>";
  for (int r = 0; r < rows; ++r) {
    body += "<w:tr>";
    const char* merge = r % 2 == 0 ? "<w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>"
                                   : "<w:tcPr><w:vMerge/></w:tcPr>";
    for (int c = 0; c < columns; ++c) {
      body += std::string("<w:tc>") + (merged ? merge : "") + "<w:p><w:r><w:t>r" +
              std::to_string(r) + "c" + std::to_string(c) + "</w:t></w:r></w:p></w:tc>";
    }
    body += "</w:tr>";
  }
  body += "</w:tbl><w:p/>";
  Document document{name, PackageBuilder::MinimalDocument(body).Build()};
  document.cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  return document;
}

// Adds the generated table documents that import with result 0.
void AddTableDocuments() {
  for (Document document : {TableDocument("table/5000x10", 5000, 10, false),
                            TableDocument("table/10000x10", 10000, 10, false),
                            TableDocument("vmerge/100x10", 100, 10, true),
                            TableDocument("vmerge/200x10", 200, 10, true)}) {
    HGLOBAL input = InputBlock(document);
    const int16_t code = ImportOnce(input);
    GlobalFree(input);
    if (code == 0) g_documents.push_back(std::move(document));
  }
}

// Adds the corpus's largest documents (LargestDocuments).
void LoadDocuments(const std::string& folder) {
  for (LargestDocument& document : LargestDocuments(folder))
    g_documents.push_back(Document{std::move(document.name), std::move(document.package)});
}

// Adds the dense document when the corpus gives it text and it imports
// with result 0; writes it to `path` unless that is empty.
void AddDenseDocument(const std::string& folder, const std::string& path) {
  constexpr size_t kPartBytes = size_t{1} << 20;
  constexpr size_t kParagraphBytes = 2000;
  const std::vector<std::string> texts = CorpusParagraphTexts(folder);
  if (texts.empty()) return;
  Document document{"dense", DensePackage(DenseDocumentXml(texts, kPartBytes, kParagraphBytes))};
  if (!path.empty()) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(document.bytes.data()),
              static_cast<std::streamsize>(document.bytes.size()));
  }
  HGLOBAL input = InputBlock(document);
  const int16_t code = ImportOnce(input);
  GlobalFree(input);
  if (code == 0) g_documents.push_back(std::move(document));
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
  if (document->cells != 0) {
    state.counters["us_per_cell"] = seconds * 1e6 / static_cast<double>(document->cells);
  }
}

// Whether the part `name` is a picture, whose bytes the import copies into
// the image.
bool IsPicturePart(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* extension :
       {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".emf", ".wmf", ".tif", ".tiff"}) {
    if (lower.ends_with(extension)) return true;
  }
  return false;
}

void BM_Floor(benchmark::State& state, Document* document) {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  const double seconds = TimePerIteration(state, [&] {
    for (auto _ : state) {
      ZipPackage package;
      package.Open(document->bytes);
      for (const auto& [name, entry] : package.parts()) {
        SAFEARRAY* array = nullptr;
        if (IsPicturePart(name)) {
          // A picture is carried into the image: inflated, checked and copied once.
          if (entry.Extract(&array) == ZipResult::Ok && array != nullptr) SafeArrayDestroy(array);
          continue;
        }
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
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
  constexpr std::string_view kWriteDense = "--write_dense=";
  std::string folder;
  std::string dense_path;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with(kWriteDense)) {
      dense_path = argv[i] + kWriteDense.size();
    } else if (std::strncmp(argv[i], "--", 2) != 0) {
      folder = argv[i];
    }
  }
  if (folder.empty() && std::getenv("ZRDOX_CORPUS") != nullptr)
    folder = std::getenv("ZRDOX_CORPUS");
  if (folder.empty()) folder = ZR_DEFAULT_CORPUS_DIR;
  LoadDocuments(folder);
  AddDenseDocument(folder, dense_path);
  AddTableDocuments();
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

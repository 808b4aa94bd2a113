// Throughput of the stand-in SAX reader (a reader created per document, as
// the import does, with a handler that does nothing) beside its floor:
// libxml2's own SAX2 parser with empty callbacks over the same bytes.
//
// Input: every *.xml file of the folder named by the first argument that is
// not a benchmark flag, or by ZR_BENCH_XML_DIR (for instance the
// word/document.xml parts of the largest corpus documents); without one, a
// synthetic WordprocessingML body of about 8 MB.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "com.h"
#include "com_classes.h"
#include "msxml.h"

namespace {

// Times two parsers over one shared set of in-memory XML texts and prints the ratio of their
// times. LoadDocuments must run before the benchmarks, because both loops only read the texts and
// their total size. StandInReader first copies each text into a byte array and then creates a COM
// reader per document, while BareLibxml2 hands the same bytes straight to libxml2. RatioReporter
// gathers the times by benchmark name as runs are reported and divides them once all have
// finished.
std::vector<std::string> g_documents;
// Added up at the end of LoadDocuments, which is therefore meant to be called once; a second call
// would count the earlier documents again.
size_t g_total_bytes = 0;

// Paragraphs of runs with properties, attributes in two namespaces and
// text with entities, like a long body part.
std::string SyntheticDocument() {
  // The root declares all three prefixes used in the body; without them a namespace-aware parser
  // would report errors.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body>";
  for (int i = 0; i < 20000; ++i) {
    // Only the number changes between paragraphs. The \x escapes are the UTF-8 bytes of an
    // accented letter; a hex digit placed straight after one would be read as part of the escape.
    text +=
        "<w:p w14:paraId=\"1A2B3C4D\" w:rsidR=\"00C45E2F\" w:rsidRDefault=\"00C45E2F\">"
        "<w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\" w:line=\"276\"/>"
        "</w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:b/>"
        "<w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">Paragraph " +
        std::to_string(i) +
        " with some text, &amp; an entity, and more words to read. </w:t></w:r>"
        "<w:hyperlink r:id=\"rId7\"><w:r><w:t>link \xC3\xA9t\xC3\xA9</w:t></w:r></w:hyperlink>"
        "</w:p>";
  }
  return text + "</w:body></w:document>";
}

void LoadDocuments(const char* folder) {
  if (folder != nullptr && *folder != 0) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".xml")
        paths.push_back(entry.path());
    // Directory order is unspecified; sorting makes runs parse the files in the same order.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      std::ifstream file(path, std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      g_documents.push_back(bytes.str());
    }
    std::fprintf(stderr, "input: %zu documents from %s\n", g_documents.size(), folder);
  }
  if (g_documents.empty()) {
    g_documents.push_back(SyntheticDocument());
    std::fprintf(stderr, "input: synthetic document\n");
  }
  for (const std::string& document : g_documents) g_total_bytes += document.size();
}

// A content handler that does nothing.
class EmptyHandler final : public ISAXContentHandler {
 public:
  // Refuses every interface and clears the result, as COM asks of a failed query.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts suffice because the handler is a local of StandInReader and nothing deletes it
  // through Release.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT startDocument() override { return S_OK; }
  HRESULT endDocument() override { return S_OK; }
  HRESULT startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                       ISAXAttributes* attributes) override {
    benchmark::DoNotOptimize(attributes);
    return S_OK;
  }
  HRESULT endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    return S_OK;
  }
  HRESULT characters(const WCHAR* chars, int) override {
    benchmark::DoNotOptimize(chars);
    return S_OK;
  }
  HRESULT ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT skippedEntity(const WCHAR*, int) override { return S_OK; }
};

void StandInReader(benchmark::State& state) {
  CLSID clsid;
  // Looked up once, before the loop, so that resolving the class is not part of the measured time.
  if (FAILED(CLSIDFromProgID(WTEXT("Msxml2.SAXXMLReader.6.0"), &clsid))) {
    state.SkipWithError("no reader class");
    return;
  }
  // The byte arrays are made once; the import also hands over arrays it
  // already holds.
  std::vector<VARIANT> inputs;
  for (const std::string& document : g_documents) {
    VARIANT input;
    VariantInit(&input);
    input.vt = VT_ARRAY | VT_UI1;
    input.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(document.size()));
    void* data = nullptr;
    SafeArrayAccessData(input.parray, &data);
    std::memcpy(data, document.data(), document.size());
    // Pairs with SafeArrayAccessData; an array still locked could not be destroyed by VariantClear
    // later.
    SafeArrayUnaccessData(input.parray);
    // Copies the VARIANT with its array pointer, not the array, so only the entries in inputs are
    // cleared.
    inputs.push_back(input);
  }
  EmptyHandler handler;
  for (auto _ : state) {
    for (const VARIANT& input : inputs) {
      // Creating and releasing the reader falls inside the timed loop, so its cost per document
      // counts.
      ISAXXMLReader* reader = nullptr;
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISAXXMLReader,
                       reinterpret_cast<void**>(&reader));
      reader->putContentHandler(&handler);
      if (FAILED(reader->parse(input))) state.SkipWithError("parse failed");
      reader->Release();
    }
  }
  // Waits until the loop is over, since every iteration parses the same arrays.
  for (VARIANT& input : inputs) VariantClear(&input);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_total_bytes));
}

void BareStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int, int, const xmlChar**) {}
void BareEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void BareCharacters(void*, const xmlChar*, int) {}

void BareLibxml2(benchmark::State& state) {
  xmlSAXHandler handler;
  // Callbacks left null are skipped by libxml2.
  std::memset(&handler, 0, sizeof handler);
  // Without this value libxml2 ignores the namespace-aware element callbacks set below.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = BareStartElement;
  handler.endElementNs = BareEndElement;
  handler.characters = BareCharacters;
  for (auto _ : state) {
    for (const std::string& document : g_documents) {
      // The size is passed as an int, so a document must stay below 2 GB.
      if (xmlSAXUserParseMemory(&handler, nullptr, document.data(),
                                static_cast<int>(document.size())) != 0)
        state.SkipWithError("parse failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_total_bytes));
}

// RatioReporter finds both results by these function names, and its ratio holds only while the two
// share a time unit.
BENCHMARK(BareLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(StandInReader)->Unit(benchmark::kMillisecond);

// Prints the benchmarks as usual, then the stand-in's time over the floor's.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A repeated name overwrites the earlier entry, so with repetitions the last one is kept.
    for (const Run& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A filter may leave out either benchmark; then no ratio is printed. The counts are checked
    // first because operator[] would insert a missing name. For example, 30 ms over 24 ms prints
    // 1.25.
    if (m_times.count("BareLibxml2") != 0 && m_times.count("StandInReader") != 0 &&
        m_times["BareLibxml2"] > 0)
      std::printf("stand-in / bare libxml2 = %.2f (goal: at most 1.50)\n",
                  m_times["StandInReader"] / m_times["BareLibxml2"]);
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  // Comes first because it removes the flags it recognises from argv.
  benchmark::Initialize(&argc, argv);
  const char* folder = std::getenv("ZR_BENCH_XML_DIR");
  // An argument without a leading dash overrides the environment variable, and the last such
  // argument wins.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') folder = argv[i];
  xmlInitParser();
  LoadDocuments(folder);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

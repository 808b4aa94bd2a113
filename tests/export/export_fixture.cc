/*
 * Turns test images into exported packages and cuts the result down to strings a test can compare.
 * Block text and styles go into a TestImage, which Body serializes and passes through ZR_Export;
 * the package is then unzipped into a map of entries and the main document's body is cut out of
 * it. WrittenXml takes a shorter road and runs a writer callback on a bare root element, with no
 * image or package. Both roads strip line breaks and indentation, so expectations can be written
 * on one line.
 */
#include "export/export_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "com.h"
#include "runtime/library_entry.h"
#include "support/wine.h"
#include "support/zip_fixture.h"
#include "zip/part.h"
#include "zip/zip_package.h"
#include "zrdox/zrdox.h"

const char kDeclaration[] = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>";

namespace {

// The library attached as a loaded module is, so that its string resources
// (the application name of app.xml) can be loaded.
char g_module;

class AttachedLibrary : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(&g_module), DLL_PROCESS_ATTACH, nullptr));
  }
};

// The initializer registers the environment before main runs, so the library is attached before
// the first test. GoogleTest owns the object and deletes it.
testing::Environment* const g_attached = testing::AddGlobalTestEnvironment(new AttachedLibrary);

}  // namespace

HGLOBAL BlockOf(const Bytes& bytes) {
  // A movable block of size zero would be created as discarded, with no memory to lock, so empty
  // input still gets one byte, left uninitialized.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (block == nullptr) return nullptr;
  if (!bytes.empty()) {
    void* p = GlobalLock(block);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

ExportOutcome ExportToBlock(const Bytes& image, const void* params) {
  ExportOutcome outcome;
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  outcome.code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, params, &outcome.size);
  // Checked whatever the code is, so a test can also see a block handed over by a failed export.
  if (output != nullptr) {
    outcome.blockHandedOver = true;
    outcome.package = TakeGlobalBytes(output);
  }
  GlobalFree(input);
  return outcome;
}

// All or nothing: one part that fails to extract empties the whole map, so a test never compares a
// partial package.
std::map<std::string, std::string> PackageEntries(const Bytes& package) {
  std::map<std::string, std::string> entries;
  ZipPackage zip;
  if (!zip.Open(package)) return {};
  for (const auto& [name, stored] : zip.parts()) {
    SAFEARRAY* array = nullptr;
    if (stored.Extract(&array) != ZipResult::Ok || array == nullptr) return {};
    const Bytes bytes = TakeArrayBytes(array);
    entries[name] = WithoutRepeatedDeclarations(std::string(bytes.begin(), bytes.end()));
  }
  return entries;
}

std::string EntryText(const Bytes& package, const std::string& name) {
  const auto entries = PackageEntries(package);
  const auto it = entries.find(name);
  return it == entries.end() ? std::string() : it->second;
}

// Makes relationship ids independent of where numbering starts: with base 5, rId7 becomes rId+2
// and rId4 becomes rId+-1.
std::string RelativeIds(const std::string& xml, int base) {
  static const std::regex id("rId([0-9]+)");
  std::string out;
  auto begin = std::sregex_iterator(xml.begin(), xml.end(), id);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += xml.substr(last, static_cast<size_t>(it->position()) - last);
    out += "rId+" + std::to_string(std::stoi((*it)[1].str()) - base);
    last = static_cast<size_t>(it->position() + it->length());
  }
  return out + xml.substr(last);
}

std::string Compact(const std::string& xml) {
  static const std::regex indentation("\r?\n\t*");
  return std::regex_replace(xml, indentation, "");
}

// Gives the first id in text order, which need not be the lowest, or -1 if there is none.
int FirstId(const std::string& xml) {
  static const std::regex id("rId([0-9]+)");
  std::smatch match;
  return std::regex_search(xml, match, id) ? std::stoi(match[1].str()) : -1;
}

TestImage StoryImage(std::vector<Bytes> blocks, std::vector<Bytes> sections) {
  TestImage image;
  image.blocks = std::move(blocks);
  TestDocumentRecord record;
  TestStyle normal;
  normal.name = WTEXT("Normal");
  // The blocks' default font size: runs like their style carry no w:rPr.
  normal.fontHeight = -200;
  record.styles = {normal};
  image.record = record;
  image.sections = sections.empty() ? std::vector<Bytes>{BuildSection(TestSection{})} : sections;
  return image;
}

std::string WrittenXml(const std::function<void(XmlWriterNode*)>& write,
                       std::span<const NamespaceRecord> namespaces) {
  std::unique_ptr<XmlWriterNode> root = XmlWriterNode::NewRoot(nullptr);
  root->CreateRootElement(kElementDocument, NamespacePrefix(kNsWordprocessingMain),
                          NamespaceUri(kNsWordprocessingMain), namespaces);
  write(root.get());
  root->Finish(false);
  IStream* stream = nullptr;
  root->SaveToStream(&stream);
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  std::string text;
  if (stream->Stat(&stat, STATFLAG_NONAME) == S_OK &&
      GetHGlobalFromStream(stream, &memory) == S_OK) {
    const char* bytes = static_cast<const char*>(GlobalLock(memory));
    // The length comes from the stream, since the memory block behind it can be larger than what
    // was written.
    text.assign(bytes, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
  }
  stream->Release();
  text = Compact(WithoutRepeatedDeclarations(text));
  const size_t open = text.find('>', text.find("<w:document")) + 1;
  const size_t close = text.rfind("</w:document>");
  if (close == std::string::npos) return {};  // no children: a self-closed element
  return text.substr(open, close - open);
}

// A failed export gives an empty string, so pass `code` to tell it from an empty body. Without a
// body tag pair the whole document is returned.
std::string Body(const TestImage& image, int* code) {
  const ExportOutcome outcome = ExportToBlock(BuildImage(image));
  if (code != nullptr) *code = outcome.code;
  if (outcome.code != 0) return {};
  const std::string document = Compact(EntryText(outcome.package, "word/document.xml"));
  const size_t start = document.find("<w:body>");
  const size_t end = document.find("</w:body>");
  if (start == std::string::npos || end == std::string::npos) return document;
  return document.substr(start + 8, end - start - 8);
}

// Positions are 1-based and `last` is the paragraph's mark. For "ab" and "c" the text is "ab\rc",
// with ranges 1..3 and 4..5; the final mark lies one past the stored text. Positions are 16-bit,
// which bounds the total length.
TestBlock Paragraphs(const std::vector<WideString>& texts, std::vector<uint16_t> styles) {
  TestBlock block = SimpleBlock(WTEXT(""));
  block.formats[0].tabs.clear();  // as its style: no paragraph properties
  block.text.clear();
  block.paragraphs.clear();
  block.paraStyles = true;
  for (size_t k = 0; k < texts.size(); ++k) {
    TestParagraph paragraph;
    paragraph.first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += texts[k];
    paragraph.last = static_cast<uint16_t>(block.text.size() + 1);
    paragraph.style = k < styles.size() ? styles[k] : 1;
    block.paragraphs.push_back(paragraph);
    if (k + 1 < texts.size()) block.text += WTEXT('\r');
  }
  // The single run also covers the final mark: 4 stored characters give length 5.
  block.runs[0].length = static_cast<uint16_t>(block.text.size() + 1);
  return block;
}

// The text road over every document of the shared corpus: each is imported
// (the damaged ones give their documented code), its image parses back with
// its sections, and the main story holds the text of the document's
// paragraphs, in order.
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/xmlreader.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_types.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/tables/windows1252_table.h"
#include "runtime/text/upper_case.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_reading.h"
#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The documents whose import does not give 0, and why.
const std::map<std::string, int16_t> kDocumentedCodes = {
    {"broken/bug53475-password-is-pass.docx", 1},  // OLE compound file
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-5313273089884160.docx", 1},
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-6120975439364096.docx", 1},
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-6733884933668864.docx", 4},  // bad part
    {"broken/missing_relationships.docx", 1},  // no [Content_Types].xml
    {"broken/protected_agile.docx", 1},        // OLE compound file
    {"broken/truncated62886.docx", 1},         // no central directory
    // Strict conformance: the root is not a w:document of the namespace
    // the import reads.
    {"mammoth.js/strict-format.docx", 1},
    {"open-xml-sdk/Strict01.docx", 1},
    {"open-xml-sdk/eastAsianLayout-East_Asian_Typography_Settings-vert-1.docx", 1},
    {"pandoc/7691.docx", 1},
};

// Opens the package as the import does and extracts its main part.
class MainPartReader : public CFImport {
 public:
  MainPartReader(HGLOBAL input, uint8_t* slot)
      : CFImport(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0) {}
  std::vector<uint8_t> MainPart() {
    OpenDocument();
    Part part;
    if (!m_packageState.package.GetPart(m_packageState.mainPartName, &part)) return {};
    SAFEARRAY* array = nullptr;
    if (part.Extract(&array) != ZipResult::Ok || array == nullptr) return {};
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out(bytes, bytes + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    return out;
  }
};

// A w:t counts when the path from its w:p holds only runs and the
// wrappers whose runs flow as text (alternate content read as its
// Fallback, inserted and moved-to content as the final document has it),
// and the w:p lies outside tables, text boxes, drawings, objects and
// deleted or moved-from content.
bool CountsAsParagraphText(const std::vector<std::string>& stack) {
  auto p = std::find(stack.rbegin(), stack.rend(), "w:p");
  if (p == stack.rend()) return false;
  static const std::vector<std::string> kOutside = {
      "w:tbl",     "w:txbxContent", "w:drawing", "w:pict", "w:object",   "w:del",    "w:moveFrom",
      "mc:Choice", "w:fldChar",     "w:rPr",     "w:pPr",  "w:footnote", "w:comment"};
  for (const std::string& name : stack) {
    if (std::find(kOutside.begin(), kOutside.end(), name) != kOutside.end()) return false;
  }
  static const std::vector<std::string> kFlowing = {"w:r",
                                                    "w:hyperlink",
                                                    "w:fldSimple",
                                                    "w:smartTag",
                                                    "w:sdt",
                                                    "w:sdtContent",
                                                    "w:customXml",
                                                    "w:ins",
                                                    "w:moveTo",
                                                    "w:t",
                                                    "w:tab",
                                                    "w:cr",
                                                    "w:br",
                                                    "w:softHyphen",
                                                    "w:noBreakHyphen",
                                                    "w:sym",
                                                    "mc:AlternateContent",
                                                    "mc:Fallback"};
  for (auto it = stack.rbegin(); it != p; ++it) {
    if (std::find(kFlowing.begin(), kFlowing.end(), *it) == kFlowing.end()) return false;
  }
  return true;
}

void DropMessage(void*, const char*, ...) {}

// The UTF-16 text of each paragraph of the main part, by a plain walk over
// its w:t elements; the units the import drops (0, 1, 10) are left out.
std::vector<WideString> ParagraphTexts(const std::vector<uint8_t>& xml) {
  std::vector<WideString> paragraphs;
  xmlTextReaderPtr reader =
      xmlReaderForMemory(reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()),
                         nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOENT);
  if (reader == nullptr) return paragraphs;
  // What the walk meets (a network entity it refuses) is not printed.
  const xmlGenericErrorFunc saved_handler = xmlGenericError;
  void* const saved_context = xmlGenericErrorContext;
  xmlSetGenericErrorFunc(nullptr, DropMessage);
  std::vector<std::string> stack;
  WideString current;
  bool in_text = false;
  int bodies = 0;
  while (xmlTextReaderRead(reader) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    const auto* ns = reinterpret_cast<const char*>(xmlTextReaderConstNamespaceUri(reader));
    const auto* local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    std::string name;
    if (ns != nullptr && std::string(ns) == kWordNs) {
      name = std::string("w:") + local;
    } else if (ns != nullptr &&
               std::string(ns) == "http://schemas.openxmlformats.org/markup-compatibility/2006") {
      name = std::string("mc:") + local;
    } else {
      name = local == nullptr ? "" : local;
    }
    if (type == XML_READER_TYPE_ELEMENT) {
      const bool empty = xmlTextReaderIsEmptyElement(reader) != 0;
      // Only the first w:body is read.
      if (name == "w:body" && ++bodies > 1) break;
      stack.push_back(name);
      // The run content that the import writes as characters.
      if (stack.size() >= 2 && stack[stack.size() - 2] == "w:r" && CountsAsParagraphText(stack)) {
        if (name == "w:tab") current += WTEXT('\t');
        if (name == "w:cr") current += WTEXT('\v');
        if (name == "w:softHyphen") current += WCHAR{31};
        if (name == "w:noBreakHyphen") current += WTEXT('-');
        if (name == "w:sym") {
          // Private-use symbol codes read as their Windows-1252 characters;
          // so do the codes below U+0100, as in a symbol font (the corpus's
          // other fonts use none that differ).
          xmlChar* code = xmlTextReaderGetAttributeNs(reader, BAD_CAST "char", BAD_CAST kWordNs);
          xmlChar* font = xmlTextReaderGetAttributeNs(reader, BAD_CAST "font", BAD_CAST kWordNs);
          const std::string hex = code == nullptr ? "" : reinterpret_cast<const char*>(code);
          const bool has_font = font != nullptr && font[0] != 0;
          xmlFree(code);
          xmlFree(font);
          unsigned long c = 0;
          if (hex.size() >= 4 && has_font &&
              hex.substr(0, 4).find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            c = std::stoul(hex.substr(0, 4), nullptr, 16);
          }
          if (c >= 0xF020 && c <= 0xF0FF) c = kWindows1252[c - 0xF000];
          if (c < 0x100) c = kWindows1252[c];
          if (c != 0 && c != 1 && c != 10) current += static_cast<WCHAR>(c);
        }
        if (name == "w:br") {
          xmlChar* kind = xmlTextReaderGetAttributeNs(reader, BAD_CAST "type", BAD_CAST kWordNs);
          const std::string k = kind == nullptr ? "" : reinterpret_cast<const char*>(kind);
          xmlFree(kind);
          if (k.empty() || k == "textWrapping") current += WTEXT('\v');
          if (k == "page") current += WTEXT('\f');
          if (k == "column") current += WCHAR{14};
        }
      }
      if (name == "w:p" && !empty) current.clear();
      if (name == "w:t") in_text = CountsAsParagraphText(stack);
      if (empty) {
        if (name == "w:p" && CountsAsParagraphText(stack)) paragraphs.emplace_back();
        stack.pop_back();
        if (name == "w:t") in_text = false;
      }
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      if (name == "w:p" && CountsAsParagraphText(stack)) paragraphs.push_back(current);
      if (name == "w:t") in_text = false;
      if (!stack.empty()) stack.pop_back();
    } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
                type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_CDATA) &&
               in_text) {
      const auto* value = reinterpret_cast<const unsigned char*>(xmlTextReaderConstValue(reader));
      // UTF-8 to UTF-16.
      for (size_t i = 0; value != nullptr && value[i] != 0;) {
        uint32_t c = value[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        ++i;
        for (int k = 0; k < extra && value[i] != 0; ++k, ++i) c = (c << 6) | (value[i] & 0x3F);
        if (c == 0 || c == 1 || c == 10) continue;
        if (c >= 0x10000) {
          c -= 0x10000;
          current += static_cast<WCHAR>(0xD800 + (c >> 10));
          current += static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
        } else {
          current += static_cast<WCHAR>(c);
        }
      }
    }
  }
  xmlFreeTextReader(reader);
  xmlSetGenericErrorFunc(saved_context, saved_handler);
  return paragraphs;
}

TEST(TextRoadCorpusTest, EveryDocumentImportsParsesBackAndKeepsItsText) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  ASSERT_GT(documents.size(), 100u);
  size_t documented = 0, imported = 0, parsed = 0, with_sections = 0, text_kept = 0;
  size_t with_headers = 0;
  std::vector<std::string> text_missing;
  std::vector<std::string> object_lines;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const auto known = kDocumentedCodes.find(name);
    ASSERT_TRUE(!name.starts_with("broken/") || known != kDocumentedCodes.end())
        << "undocumented broken file";
    const int16_t expected = known == kDocumentedCodes.end() ? 0 : known->second;

    const Bytes bytes = ReadFileBytes(path);
    HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(input, nullptr);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(input)));
    GlobalUnlock(input);
    uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
    const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
    EXPECT_EQ(code, expected);
    if (code == expected) ++documented;
    if (code != 0) {
      GlobalFree(input);
      continue;
    }
    ++imported;
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot, sizeof image);
    ReadImage read;
    size_t pictures = 0, anchored = 0, frames = 0;
    const int32_t parse_code = [&] {
      try {
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(image));
        read = ReadHostImage(bytes, GlobalSize(image));
        // The objects of the main story: inline pictures and anchored records.
        for (const uint8_t* block : read.mainBlocks) {
          HostImageView view;
          view.Init();
          view.Parse(HostBlockBytes(block, bytes + GlobalSize(image)), 0);
          pictures += view.counts.inlineObjectCount;
          anchored += view.anchoredObjectCount;
          // A text frame's content is an image of its own, read back too.
          const uint8_t* object = view.anchoredObjects;
          for (uint16_t k = 0; k < view.anchoredObjectCount; ++k) {
            const HostAnchoredObjectHead head = HostAnchoredObjectHead::Read(object);
            const uint8_t* data = object + HostAnchoredObjectHead::kSize;
            if (head.type == static_cast<uint16_t>(HostObjectType::TextFrame)) {
              ++frames;
              ReadHostImage(data, head.dataSize);
            }
            object = data + head.dataSize;
          }
          view.Reset();
        }
      } catch (const CFError& error) {
        return error.Code();
      }
      return 0;
    }();
    if (pictures + anchored != 0)
      object_lines.push_back(name + ": " + std::to_string(pictures) + " inline, " +
                             std::to_string(anchored) + " anchored, " + std::to_string(frames) +
                             " text frames");
    GlobalUnlock(image);
    GlobalFree(image);
    EXPECT_EQ(parse_code, 0);
    if (parse_code == 0) ++parsed;
    if (!read.sections.empty()) ++with_sections;
    EXPECT_FALSE(read.sections.empty());
    for (const auto& slots : read.hdrftrTexts) {
      if (std::any_of(slots.begin(), slots.end(), [](const auto& t) { return !t.empty(); })) {
        ++with_headers;
        break;
      }
    }

    // Runs in capitals reach the host upper-cased: both sides are compared
    // in upper case.
    WideString text;
    for (const WideString& block : read.mainTexts) text += block;
    // Object characters stand for pictures and objects, not for text.
    std::erase(text, WTEXT('\x0001'));
    for (WCHAR& c : text) c = ToUpperChar(c);
    uint8_t reader_slot[8] = {0xE6, 0x05};
    MainPartReader reader(input, reader_slot);
    const std::vector<WideString> paragraphs = ParagraphTexts(reader.MainPart());
    size_t at = 0;
    bool kept = true;
    for (WideString paragraph : paragraphs) {
      if (paragraph.empty()) continue;
      for (WCHAR& c : paragraph) c = ToUpperChar(c);
      const size_t found = text.find(paragraph, at);
      if (found == WideString::npos) {
        kept = false;
        std::string shown;
        for (WCHAR c : paragraph.substr(0, 60)) shown += c < 0x80 ? static_cast<char>(c) : '?';
        text_missing.push_back(name + ": \"" + shown + "\"");
        break;
      }
      at = found + paragraph.size();
    }
    GlobalFree(input);
    if (kept) ++text_kept;
    EXPECT_TRUE(kept) << "a paragraph's text is missing from the main story";
  }
  std::printf(
      "corpus: %zu documents; %zu gave their documented code; %zu imported; %zu parsed "
      "back; %zu with sections; %zu with header or footer text; %zu kept their "
      "paragraph text in order\n",
      documents.size(), documented, imported, parsed, with_sections, with_headers, text_kept);
  for (const std::string& name : text_missing) std::printf("  text missing: %s\n", name.c_str());
  for (const std::string& line : object_lines) std::printf("  objects: %s\n", line.c_str());
}

// The command-line host over every document, the package handed over in
// turn as a movable block, a file handle and plain memory: each exits with
// the document's code.
TEST(TextRoadCorpusTest, ZrhostImportsEveryDocument) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  char pattern[] = "/tmp/zrhost-corpus-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::string out = (dir / "out.img").string();
  const char* const vias[] = {"block", "file", "memory"};
  size_t index = 0, matched = 0;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const auto known = kDocumentedCodes.find(name);
    const int expected = known == kDocumentedCodes.end() ? 0 : known->second;
    const std::string via = vias[index++ % 3];
    const CommandResult run =
        RunCommand(BuildDir() + "/zrhost import --via " + via + " '" + path.string() + "' " + out);
    EXPECT_EQ(run.status, expected) << via << ": " << run.output;
    if (run.status == expected) ++matched;
  }
  std::filesystem::remove_all(dir);
  std::printf("zrhost import: %zu of %zu documents exited with their documented code\n", matched,
              documents.size());
}

}  // namespace

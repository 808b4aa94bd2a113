// Fixtures of the field tests: the markup of runs, paragraphs and fields,
// and the whole import of a document whose main story or header the tests
// read back as runs and tagged records.
#ifndef ZR_TESTS_IMPORT_FIELDS_FIELD_FIXTURES_H_
#define ZR_TESTS_IMPORT_FIELDS_FIELD_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/fields/field_probe.h"
#include "runtime/text/wide_string.h"
#include "zrdox/filter_params.h"

namespace field_fixtures {

inline const std::string kW = package_text::kWordNamespace;

inline std::string R(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }
inline std::string FieldChar(const std::string& type) {
  return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>";
}
inline std::string Instr(const std::string& text) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>";
}
// A complex field with its instruction and result content.
inline std::string Complex(const std::string& instruction, const std::string& result) {
  return FieldChar("begin") + Instr(instruction) + FieldChar("separate") + result +
         FieldChar("end");
}
inline std::string Simple(const std::string& instruction, const std::string& result) {
  return "<w:fldSimple w:instr=\"" + instruction + "\">" + result + "</w:fldSimple>";
}
inline std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }

// The units of a literal, its NULs included and its terminator left out.
template <size_t N>
WideString D(const WCHAR (&units)[N]) {
  return WideString(units, N - 1);
}

// The host's options: host field support and link records.
inline constexpr uint32_t kHostFields = FilterFlagFieldList;
inline constexpr uint32_t kLinks = FilterFlagHyperlinkFields;

// The blocks of the main story of the package `builder` makes.
inline std::vector<BlockFields> MainBlocksOf(const PackageBuilder& builder, uint32_t flags,
                                             const WideString* list = nullptr) {
  FieldProbe probe(builder, flags, list);
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  std::vector<BlockFields> blocks;
  for (size_t i = 0; i < image.mainBlocks.size(); ++i) {
    blocks.push_back(ReadBlockFields(image.mainBlocks[i], image.end));
  }
  return blocks;
}
// The blocks of the main story of a document with `body`.
inline std::vector<BlockFields> MainBlocks(const std::string& body, uint32_t flags,
                                           const WideString* list = nullptr) {
  return MainBlocksOf(PackageBuilder::MinimalDocument(body), flags, list);
}
// The one block of the main story of the package `builder` makes.
inline BlockFields MainBlockOf(const PackageBuilder& builder, uint32_t flags,
                               const WideString* list = nullptr) {
  std::vector<BlockFields> blocks = MainBlocksOf(builder, flags, list);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? BlockFields{} : blocks.front();
}
inline BlockFields MainBlock(const std::string& body, uint32_t flags,
                             const WideString* list = nullptr) {
  return MainBlockOf(PackageBuilder::MinimalDocument(body), flags, list);
}

// The header block of a document whose one section has `sect_pr_extra`
// (w:pgNumType and the like) and a default header holding `header_body`.
inline BlockFields HeaderBlock(const std::string& header_body, const std::string& sect_pr_extra,
                               uint32_t flags, const WideString* list = nullptr,
                               const std::string& body = "<w:p/>") {
  PackageBuilder builder = PackageBuilder::MinimalDocument(
      body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/>" + sect_pr_extra +
      "</w:sectPr>");
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({HeaderFooterRelationship("h", true, "header1.xml")}));
  builder.Set("word/header1.xml", "<w:hdr xmlns:w=\"" + kW + "\">" + header_body + "</w:hdr>");
  FieldProbe probe(builder, flags, list);
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  if (image.sections.empty()) return {};
  const uint8_t* block = image.sections[0].BlockOf(kSlotHeader);
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return {};
  return ReadBlockFields(block, image.sections[0].recordEnd);
}

// The tags the runs carrying text carry, in order.
inline std::vector<uint16_t> TextTags(const BlockFields& block) {
  std::vector<uint16_t> tags;
  for (const TaggedRun& run : block.runs) {
    if (!run.text.empty() && run.text != WTEXT("\n") && run.text != WideString(1, WTEXT('\0'))) {
      tags.push_back(run.tag);
    }
  }
  return tags;
}

inline bool HasEmptyRunTagged(const BlockFields& block, uint16_t tag, uint8_t kind) {
  for (const TaggedRun& run : block.runs) {
    if (run.text.empty() && run.tag == tag && run.kind == kind) return true;
  }
  return false;
}

}  // namespace field_fixtures

#endif  // ZR_TESTS_IMPORT_FIELDS_FIELD_FIXTURES_H_

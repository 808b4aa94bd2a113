// NumberingProbe: an import over a package with a numbering part, whose
// numbering records the tests read, and the list bytes of the paragraphs of
// an imported main story.
#ifndef ZR_TESTS_IMPORT_NUMBERING_NUMBERING_PROBE_H_
#define ZR_TESTS_IMPORT_NUMBERING_NUMBERING_PROBE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_format_kinds.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_reading.h"
#include "support/package_builder.h"

inline constexpr const char* kNumberingType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

// `content` inside a w:numbering element (the w: prefix bound).
inline std::string NumberingXml(const std::string& content) {
  return std::string("<w:numbering xmlns:w=\"") + package_text::kWordNamespace + "\">" + content +
         "</w:numbering>";
}

// A minimal document with `body` and `numbering` as its numbering part.
inline PackageBuilder NumberedDocument(const std::string& numbering,
                                       const std::string& body = "<w:p/>") {
  PackageBuilder builder = PackageBuilder::MinimalDocument(body);
  builder.AddOverride("/word/numbering.xml", kNumberingType);
  builder.Set("word/numbering.xml", NumberingXml(numbering));
  return builder;
}

class NumberingProbe : public StoryProbe {
 public:
  using CFImport::ReadNumbering;
  using CFImport::SetListNumberKind;
  using StoryProbe::StoryProbe;

  // OpenDocument and ReadNumbering; the CFError code, 0 for none.
  int32_t ReadDefinitions() {
    return CodeOf([this] {
      OpenDocument();
      ReadNumbering();
    });
  }
  NumberingState& numberingState() { return m_numberingState; }
  // The string of the document name pool with `id` ("" for 0).
  WideString Name(uint32_t id) const {
    return id == 0 ? WideString() : m_builderState.documentNames.at(id);
  }
};

// One paragraph of an imported block: its text without the paragraph mark,
// its list bytes (kind 1 when the block has no ParaNumbering section), and
// the block's names of its text ids.
struct ListParagraph {
  WideString text;
  HostListBytes list;
  WideString prefixText;
  WideString suffixText;
};

struct NumberedBlock {
  bool hasParaNumbering = false;
  std::vector<ListParagraph> paragraphs;
};

// The paragraphs of the story block at `block`.
inline NumberedBlock ReadNumberedBlockAt(const uint8_t* block, const uint8_t* limit) {
  NumberedBlock out;
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), HostImageView::kCollectNames);
  out.hasParaNumbering = view.paraNumbering != nullptr;
  const std::vector<WideString>& names = view.names_collected();
  const auto name = [&](uint16_t id) {
    return id >= 1 && id <= names.size() ? names[id - 1u] : WideString();
  };
  for (uint32_t i = 0; i < view.counts.paragraphCount; ++i) {
    const HostParaRecord record = HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    ListParagraph paragraph;
    if (record.first >= 1 && record.last >= record.first && record.last <= view.textLength + 1u)
      paragraph.text.assign(view.text + record.first - 1, record.last - record.first);
    if (view.paraNumbering != nullptr && record.format >= 1) {
      paragraph.list = HostListBytes::Read(view.paraNumbering +
                                           HostParaNumberingExt::kSize * (record.format - 1u));
    }
    paragraph.prefixText = name(paragraph.list.prefixTextId);
    paragraph.suffixText = name(paragraph.list.suffixTextId);
    out.paragraphs.push_back(paragraph);
  }
  view.Reset();
  return out;
}

// The paragraphs of the first main-story block of `image`.
inline NumberedBlock ReadNumberedBlock(const ReadImage& image, const std::vector<uint8_t>& bytes) {
  EXPECT_FALSE(image.mainBlocks.empty());
  if (image.mainBlocks.empty()) return NumberedBlock{};
  return ReadNumberedBlockAt(image.mainBlocks[0], bytes.data() + bytes.size());
}

// Imports `builder` at `host_version` and reads its first block.
inline NumberedBlock ImportNumbered(const PackageBuilder& builder, uint16_t host_version = 1510) {
  NumberingProbe probe(builder, host_version);
  ReadImage image;
  EXPECT_EQ(probe.RunImport(&image), 0);
  return ReadNumberedBlock(image, probe.imageBytes);
}

#endif  // ZR_TESTS_IMPORT_NUMBERING_NUMBERING_PROBE_H_

// Helpers of the document-builder tests: a fake import that owns the
// builder, stories assembled through the builder's operations, and blocks
// read back through HostImageView.
#ifndef ZR_TESTS_IMPORT_BUILDER_BUILDER_TEST_SUPPORT_H_
#define ZR_TESTS_IMPORT_BUILDER_BUILDER_TEST_SUPPORT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_versions.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/host_image_builder_owner.h"
#include "import/builder/stream_block.h"
#include "runtime/text/wide_string.h"

namespace builder_test {

// The import as the builder sees it. Pictures are written as inline objects
// of type 0x8000 whose 4 data bytes hold the picture's width.
class FakeOwner : public HostImageBuilderOwner {
 public:
  uint16_t blockFlags = 0x19;
  uint32_t features =
      HostFeatureBit(HostFeature::NameLists) | HostFeatureBit(HostFeature::ObjectNames);
  bool mainStory = true;
  std::vector<SectionSpan> spans;
  StringPool names;

  uint16_t BlockFlags() const override { return blockFlags; }
  uint32_t FeatureMask() const override { return features; }
  std::vector<SectionSpan>* MainStorySectionSpans() override {
    return mainStory ? &spans : nullptr;
  }
  const StringPool& DocumentNames() const override { return names; }
  uint64_t MeasurePictureObjects(std::span<PictureRecord> pictures, bool anchored,
                                 bool* has_names) override;
  uint8_t* WritePictureObjects(uint8_t* out, std::span<const PictureRecord> pictures,
                               bool anchored) override;
};

ParagraphFormatRecord PlainFormat();
FontRecord Font(WideStringView face);
// A run in font `font`, with `tag` of `kind` when tag is not 0.
CharFormatRun MakeRun(uint16_t font, uint16_t tag = 0, uint8_t kind = 0);

// Appends `text` and a paragraph mark, emits `run` up to the mark and closes
// the paragraph with `format` (or the plain format).
void AddParagraph(HostImageBuilder& builder, WideStringView text, CharFormatRun run);
void AddParagraph(HostImageBuilder& builder, WideStringView text, CharFormatRun run,
                  const ParagraphFormatRecord& format);
// Adds a record of `kind` with `id` whose data is `name` with its NUL.
void AddNamedRecord(HostImageBuilder& builder, uint16_t id, uint8_t kind, WideStringView name);

// One block read back through HostImageView, field by field.
struct ParsedBlock {
  struct Table {
    uint16_t rows = 0;
    uint16_t cells = 0;
    std::vector<HostTableCell> cellRecords;
  };
  struct Tagged {
    HostTaggedRecordHead head;
    std::vector<uint8_t> data;
  };
  WideString text;  // without the terminating 0
  HostBlockCounts counts;
  std::vector<HostCharFormat> runs;
  std::vector<HostFontRecord> fonts;
  std::vector<HostFontNameExt> fontNames;
  std::vector<HostParaRecord> paragraphs;
  std::vector<HostParagraphFormat> formats;
  std::vector<HostListBytes> numbering;  // with ParaNumbering
  std::vector<uint16_t> charStyles;      // with CharStyles
  std::vector<uint16_t> paraStyles;      // with ParaStyles
  std::vector<HostInlineObjectHead> objects;
  std::vector<Table> tables;
  std::vector<HostCellProps> cellProps;
  std::vector<Tagged> tagged;
  std::vector<HostSectionSpan> spans;
  std::vector<WideString> names;
  std::vector<uint16_t> objectNameIds;  // with ObjectExt
  uint32_t size = 0;                    // the block's byte size
};

// Parses the block's bytes (which must fill the block exactly).
ParsedBlock ParseBlock(const StreamBlock& block);

// The positions, indexes and links of a parsed block that every block the
// builder writes must keep; an empty string when they hold, else what does
// not.
std::string CheckBlockInvariants(const ParsedBlock& block);

}  // namespace builder_test

#endif  // ZR_TESTS_IMPORT_BUILDER_BUILDER_TEST_SUPPORT_H_

// Reads a result image back for the story tests: the main story's blocks
// with their text and section spans, the document record's place and the
// section records with their header and footer texts.
#ifndef ZR_TESTS_SUPPORT_HOST_IMAGE_READING_H_
#define ZR_TESTS_SUPPORT_HOST_IMAGE_READING_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_sections.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

struct SpanEntry {
  uint16_t section = 0;
  uint16_t first = 0;
  uint16_t end = 0;
  friend bool operator==(const SpanEntry&, const SpanEntry&) = default;
};

struct ReadImage {
  uint16_t hostVersion = 0;
  uint16_t blockCount = 0;
  // The text units of each main-story block (terminator included).
  std::vector<WideString> mainTexts;
  std::vector<std::vector<SpanEntry>> mainSpans;
  std::vector<uint32_t> mainSizes;
  // Where each main-story block starts (inside the bytes read).
  std::vector<const uint8_t*> mainBlocks;
  uint32_t documentRecordSize = 0;
  std::vector<HostSectionView> sections;
  // Header and footer texts by section and HostSectionSlot; empty when
  // absent.
  std::vector<std::array<WideString, kSectionSlotCount>> hdrftrTexts;
  const uint8_t* end = nullptr;
};

// The whole text of one story block, terminator included.
inline WideString BlockText(const uint8_t* block, const uint8_t* limit,
                            std::vector<SpanEntry>* spans = nullptr) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  WideString text(view.text, view.text + view.textLength + 1);
  if (spans != nullptr && view.sectionSpans != nullptr) {
    for (uint16_t i = 0; i < view.sectionSpanCount; ++i) {
      const uint8_t* p = view.sectionSpans + 22u * i;
      spans->push_back({GetU16(p), GetU16(p + 2), GetU16(p + 4)});
    }
  }
  view.Reset();
  return text;
}

// One character run of a block: its text and the font record it names.
struct BlockRun {
  WideString text;
  std::string face;
  uint8_t charset = 0;
  int16_t height = 0;
};

// The character runs of one story block, in order.
inline std::vector<BlockRun> BlockRuns(const uint8_t* block, const uint8_t* limit) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  std::vector<BlockRun> runs;
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    const HostCharFormat format =
        HostCharFormat::Read(view.charFormats + HostCharFormat::kSize * i);
    BlockRun run;
    // Positions are 1-based.
    if (format.first >= 1 && format.first - 1u + format.length <= view.textLength + 1u) {
      run.text.assign(view.text + format.first - 1, format.length);
    }
    if (format.font >= 1 && format.font <= view.counts.fontCount) {
      const HostFontRecord font =
          HostFontRecord::Read(view.fonts + HostFontRecord::kSize * (format.font - 1u));
      // The face is in the font-name section, in UTF-16 (ASCII in the tests).
      if (view.fontNames != nullptr) {
        const HostFontNameExt name =
            HostFontNameExt::Read(view.fontNames + HostFontNameExt::kSize * (format.font - 1u));
        for (WCHAR unit : name.face) {
          if (unit == 0) break;
          run.face.push_back(static_cast<char>(unit));
        }
      }
      run.charset = font.attributes.charset;
      run.height = font.attributes.height;
    }
    runs.push_back(run);
  }
  view.Reset();
  return runs;
}

// Parses an image of `size` bytes; throws CFError as the parsers do.
inline ReadImage ReadHostImage(const uint8_t* data, size_t size) {
  ReadImage image;
  const uint8_t* limit = data + size;
  image.hostVersion = GetU16(data);
  image.blockCount = GetU16(data + 2);
  const uint8_t* p = data + GetU32(data + 4);
  for (uint16_t i = 0; i < image.blockCount; ++i) {
    HostImageView view;
    view.Init();
    view.Parse(HostBlockBytes(p, limit), 0);
    std::vector<SpanEntry> spans;
    image.mainTexts.push_back(BlockText(p, limit, &spans));
    image.mainSpans.push_back(spans);
    image.mainSizes.push_back(static_cast<uint32_t>(view.nextBlock - p));
    image.mainBlocks.push_back(p);
    p = view.nextBlock;
    view.Reset();
  }
  p += 4;  // u32 0
  image.documentRecordSize = GetU32(p);
  p += 4 + image.documentRecordSize;
  const uint16_t count = GetU16(p);
  p += 2;
  image.end = ParseHostSections(image.sections, p, limit, count);
  for (const HostSectionView& section : image.sections) {
    std::array<WideString, kSectionSlotCount> texts;
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const uint8_t* block = section.BlockOf(slot);
      if (block != nullptr) texts[slot] = BlockText(block, section.recordEnd);
    }
    image.hdrftrTexts.push_back(texts);
  }
  return image;
}

#endif  // ZR_TESTS_SUPPORT_HOST_IMAGE_READING_H_

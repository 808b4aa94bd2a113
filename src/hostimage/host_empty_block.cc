/*
 * Builds the block at compile time by writing each record at the running offset `at`, in the order
 * HostImageView steps through sections. Each write must be followed by its own advance, and the
 * final offset is checked against the declared size.
 */
#include "hostimage/host_empty_block.h"

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"

namespace {

constexpr std::array<uint8_t, kHostEmptyBlockSize> MakeEmptyBlock() {
  std::array<uint8_t, kHostEmptyBlockSize> b{};
  uint8_t* p = b.data();
  // Length word: no text, UTF-16 units; then the terminating unit.
  PutU16(p, 0);
  PutU16(p + 2, kHostUnitKindWide);
  uint32_t at = kHostLengthWordSize + 2;

  HostBlockCounts counts;
  // Leaves out everything up to and including its own 4 bytes; HostBlockSize adds them back to
  // reach 246.
  counts.byteCount = kHostEmptyBlockSize - at - 4;
  // HostImageView::Parse refuses a block in which any of these four counts is 0, even without
  // text.
  counts.charFormatCount = 1;
  counts.fontCount = 1;
  counts.paragraphCount = 1;
  counts.paragraphFormatCount = 1;
  counts.flags = kFontNames;
  counts.Write(p + at);
  at += HostBlockCounts::kSize;

  HostCharFormat run;
  run.font = 1;
  run.first = 1;
  // The length is 1 although the text is empty, because the terminating unit is counted.
  run.length = 1;
  run.Write(p + at);
  at += HostCharFormat::kSize;

  HostFontRecord font;
  font.attributes.height = -200;
  font.attributes.weight = 400;
  font.attributes.quality = 2;
  font.attributes.pitchAndFamily = 0x12;
  const char* face = "Arial";
  for (uint32_t i = 0; face[i] != 0; ++i) font.face[i] = static_cast<uint8_t>(face[i]);
  font.Write(p + at);
  at += HostFontRecord::kSize;

  HostParaRecord paragraph{1, 1, 1};
  paragraph.Write(p + at);
  at += HostParaRecord::kSize;

  HostParagraphFormat format;
  format.lineSpacing = 100;
  for (uint32_t i = 0; i < HostParagraphFormat::kTabCount; ++i) {
    // The positions run 1134, 2268 and so on.
    format.tabs[i] = HostTabStop{1, static_cast<uint16_t>(1134 * (i + 1))};
  }
  format.Write(p + at);
  at += HostParagraphFormat::kSize;

  HostFontNameExt name;
  for (uint32_t i = 0; face[i] != 0; ++i) name.face[i] = static_cast<WCHAR>(face[i]);
  name.Write(p + at);
  at += HostFontNameExt::kSize;
  // Not a constant expression unless every byte was laid out.
  if (at != kHostEmptyBlockSize) throw "empty block size";
  return b;
}

}  // namespace

constinit const std::array<uint8_t, kHostEmptyBlockSize> kHostEmptyBlock = MakeEmptyBlock();

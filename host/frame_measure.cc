/*
 * Estimates how tall the text of a host image is and answers the window message that asks for it.
 * AnswerHostWindowMessage locks the block, MeasureFrameContent walks the image's blocks with one
 * view, and BlockHeight adds up their paragraphs, taking the line size from TallestFont. Lines are
 * counted from explicit breaks only, so wrapping adds no height, and the width is reported as 0.
 */
#include "host/frame_measure.h"

#include <algorithm>
#include <span>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_text_units.h"
#include "win32.h"
#include "zrdox/filter_params.h"

namespace {

// A line is this many percent of its font's size when the paragraph sets
// single spacing.
constexpr int64_t kSingleLinePercent = 120;
// The font size of a line without a font.
constexpr int64_t kDefaultFontTwips = 240;
// Bit 15 of a paragraph's line spacing: the low 15 bits are twips.
constexpr uint16_t kExactLineSpacing = 0x8000;

// The tallest font of the characters in [first, last] (1-based) of a
// parsed block, in twips.
int64_t TallestFont(const HostImageView& view, uint32_t first, uint32_t last) {
  int64_t tallest = 0;
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    const HostCharFormat format =
        HostCharFormat::Read(view.charFormats + size_t{i} * HostCharFormat::kSize);
    // A run with first 5 and length 3 covers characters 5 to 7 and gives 8 here, so a paragraph
    // starting at 8 skips it.
    const uint32_t end = uint32_t{format.first} + format.length;  // one past the run
    if (end <= first || format.first > last) continue;
    if (format.font < 1 || format.font > view.counts.fontCount) continue;
    const HostFontAttributes font =
        HostFontAttributes::Read(view.fonts + size_t{format.font - 1u} * HostFontRecord::kSize);
    // Only negative heights count, by their magnitude; a positive one loses to the initial 0.
    // Widening before the negation keeps it from overflowing.
    tallest = std::max<int64_t>(tallest, -int64_t{font.height});
  }
  return tallest > 0 ? tallest : kDefaultFontTwips;
}

// The height of the paragraphs of one parsed block.
int64_t BlockHeight(const HostImageView& view) {
  int64_t height = 0;
  for (uint32_t k = 0; k < view.counts.paragraphCount; ++k) {
    const HostParaRecord para =
        HostParaRecord::Read(view.paragraphs + size_t{k} * HostParaRecord::kSize);
    HostParagraphFormat format;
    if (para.format >= 1 && para.format <= view.counts.paragraphFormatCount) {
      format = HostParagraphFormat::Read(view.paragraphFormats +
                                         size_t{para.format - 1u} * HostParagraphFormat::kSize);
    }
    int64_t lines = 1;
    for (uint32_t q = para.first; q <= para.last && q <= view.textLength; ++q) {
      // Positions are 1-based, so 0 has no character to look up.
      if (q >= 1 && view.text[q - 1] == host_unit::kLineBreak) ++lines;
    }
    const int64_t font = TallestFont(view, para.first, para.last);
    int64_t line = font * kSingleLinePercent / 100;
    // Bit 15 is tested first, or an exact spacing would be taken as a percentage. 0x8168 gives 360
    // twips whatever the font; 150 with a 240-twip font gives 288 * 150 / 100 = 432.
    if ((format.lineSpacing & kExactLineSpacing) != 0) {
      line = format.lineSpacing & ~kExactLineSpacing;
    } else if (format.lineSpacing != 0) {
      line = line * format.lineSpacing / 100;
    }
    height += format.spaceBefore + format.spaceAfter + lines * line;
  }
  return height;
}

}  // namespace

bool MeasureFrameContent(const uint8_t* image, size_t size, int64_t* width, int64_t* height) {
  if (image == nullptr || size < HostImageHeader::kSize) return false;
  const HostImageHeader header = HostImageHeader::Read(image);
  if (header.firstBlockOffset < HostImageHeader::kSize || header.firstBlockOffset >= size)
    return false;
  int64_t total = 0;
  try {
    HostImageView view;
    view.Init();
    view.Parse(HostBlockBytes(image + header.firstBlockOffset, image + size), 0);
    for (uint16_t b = 0; b < header.blockCount; ++b) {
      // Parse has already read the first block, so ParseNext is called from the second on.
      if (b != 0) view.ParseNext(0);
      total += BlockHeight(view);
    }
  } catch (...) {
    return false;  // damaged content: not measured
  }
  *width = 0;
  *height = total;
  return true;
}

// `handled` tells whether the message was the extent request, even when measuring fails; the
// result is 1 only if `extent` was filled in. The content block stays the sender's and is not
// freed.
LRESULT AnswerHostWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = message == filter_params::kFrameExtentMessage;
  if (!*handled) return 0;
  auto* extent = reinterpret_cast<RECT*>(lparam);
  auto content = reinterpret_cast<HGLOBAL>(wparam);
  if (extent == nullptr || content == nullptr) return 0;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(content));
  if (bytes == nullptr) return 0;
  int64_t width = 0;
  int64_t height = 0;
  const bool measured = MeasureFrameContent(bytes, GlobalSize(content), &width, &height);
  // MeasureFrameContent turns exceptions into false, so the unlock is reached whether or not
  // measuring worked.
  GlobalUnlock(content);
  if (!measured) return 0;
  extent->left = 0;
  extent->top = 0;
  extent->right = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
  extent->bottom = static_cast<LONG>(std::min<int64_t>(height, INT32_MAX));
  return 1;
}

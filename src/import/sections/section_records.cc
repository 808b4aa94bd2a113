// The operations on a SectionRecord: distances, page-number format, the
// references taken over from the previous section, and the normalisation
// that finishes a section and fills its host fixed part.
#include <cstdint>
#include <limits>

#include "import/sections/section_records.h"
#include "runtime/number_text.h"

namespace {

// The absolute value, INT32_MIN giving INT32_MAX rather than overflowing.
int32_t AbsoluteMargin(int32_t value) {
  if (value >= 0) return value;
  if (value == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
  return -value;
}

}  // namespace

void SectionRecord::SetHeaderDistance(const WCHAR* text) {
  header_distance = ParseInt32(text, false);
}

void SectionRecord::SetFooterDistance(const WCHAR* text) {
  footer_distance = ParseInt32(text, false);
}

void SectionRecord::SetPageNumberFormat(int32_t format_index) {
  switch (format_index) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
      page_number_format = format_index;
      break;
    default:
      page_number_format = 1;
      break;
  }
}

void SectionRecord::CopyHeaderFooterRefs(const SectionRecord& other) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    references[static_cast<size_t>(slot)] = other.references[static_cast<size_t>(slot)];
  }
}

void SectionRecord::Normalize() {
  margin_left = AbsoluteMargin(margin_left);
  margin_top = AbsoluteMargin(margin_top);
  margin_right = AbsoluteMargin(margin_right);
  margin_bottom = AbsoluteMargin(margin_bottom);
  // The sums of two non-negative int32 values fit in 32 unsigned bits.
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  if (u(margin_top) + u(margin_bottom) >= u(page_height)) {
    margin_top = 0;
    margin_bottom = 0;
  }
  if (u(margin_left) + u(margin_right) >= u(page_width)) {
    margin_left = 0;
    margin_right = 0;
  }
  if (column_count == 0) {
    column_count = 1;
    flags |= kSectionEqualColumns;
  }
  const uint32_t half_height = u(page_height) / 2;
  if (u(header_distance) >= half_height) header_distance = 0;
  if (u(footer_distance) >= half_height) footer_distance = 0;
  references[kRefEvenHeader].clear();
  references[kRefEvenFooter].clear();

  fixed.contentFlags = 0;
  fixed.headerDistance = static_cast<int16_t>(header_distance);
  fixed.firstHeaderDistance = static_cast<int16_t>(header_distance);
  fixed.footerDistance = static_cast<int16_t>(footer_distance);
  fixed.firstFooterDistance = static_cast<int16_t>(footer_distance);
  fixed.pageWidth = page_width;
  fixed.pageHeight = page_height;
  fixed.marginLeft = static_cast<int16_t>(margin_left);
  fixed.marginTop = static_cast<int16_t>(margin_top);
  fixed.marginRight = static_cast<int16_t>(margin_right);
  fixed.marginBottom = static_cast<int16_t>(margin_bottom);
  fixed.layoutFlags = orientation == kOrientationPortrait ? kLayoutPortrait : kLayoutLandscape;
  const bool new_page =
      type == kSectionEvenPage || type == kSectionNextPage || type == kSectionOddPage;
  fixed.layoutFlags |= new_page ? kLayoutNewPage : kLayoutContinuous;
}

// The operations on a SectionRecord: distances, page-number format, the
// references taken over from the previous section, and the normalisation
// that finishes a section and fills its host fixed part.
#include <cstdint>
#include <limits>

#include "import/sections/section_records.h"
#include "runtime/text/number_text.h"

namespace {

// The absolute value, INT32_MIN giving INT32_MAX rather than overflowing.
int32_t AbsoluteMargin(int32_t value) {
  if (value >= 0) return value;
  if (value == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
  return -value;
}

}  // namespace

void SectionRecord::SetHeaderDistance(const WCHAR* text) {
  headerDistance = ParseInt32(text, false);
}

void SectionRecord::SetFooterDistance(const WCHAR* text) {
  footerDistance = ParseInt32(text, false);
}

void SectionRecord::SetPageNumberFormat(int32_t format_index) {
  switch (format_index) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
      pageNumberFormat = format_index;
      break;
    default:
      pageNumberFormat = 1;
      break;
  }
}

void SectionRecord::CopyHeaderFooterRefs(const SectionRecord& other) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    references[static_cast<size_t>(slot)] = other.references[static_cast<size_t>(slot)];
  }
}

void SectionRecord::Normalize() {
  // The signs go first, because a negative margin read as unsigned in the sums below would look
  // larger than the page.
  marginLeft = AbsoluteMargin(marginLeft);
  marginTop = AbsoluteMargin(marginTop);
  marginRight = AbsoluteMargin(marginRight);
  marginBottom = AbsoluteMargin(marginBottom);
  // The sums of two non-negative int32 values fit in 32 unsigned bits.
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  // Margins that leave no room are dropped as a pair: on a page 15840 high, 8000 and 7840 add up
  // to 15840 and both become 0.
  if (u(marginTop) + u(marginBottom) >= u(pageHeight)) {
    marginTop = 0;
    marginBottom = 0;
  }
  if (u(marginLeft) + u(marginRight) >= u(pageWidth)) {
    marginLeft = 0;
    marginRight = 0;
  }
  // A count of 0 means unequal columns were announced but none was stored, so the section falls
  // back to one column.
  if (columnCount == 0) {
    columnCount = 1;
    flags |= kSectionEqualColumns;
  }
  // The unsigned comparison also catches negative distances: -720 becomes 4294966576 and is
  // dropped. With a height of 15840 the half is 7920, so 7919 is kept and 7920 becomes 0.
  const uint32_t half_height = u(pageHeight) / 2;
  if (u(headerDistance) >= half_height) headerDistance = 0;
  if (u(footerDistance) >= half_height) footerDistance = 0;
  // The next section copies its references from this record, so it does not inherit even-page
  // names either.
  references[kRefEvenHeader].clear();
  references[kRefEvenFooter].clear();

  // The host part is filled last, from the corrected values above.
  fixed.contentFlags = 0;
  fixed.headerDistance = static_cast<int16_t>(headerDistance);
  fixed.firstHeaderDistance = static_cast<int16_t>(headerDistance);
  fixed.footerDistance = static_cast<int16_t>(footerDistance);
  fixed.firstFooterDistance = static_cast<int16_t>(footerDistance);
  fixed.pageWidth = pageWidth;
  fixed.pageHeight = pageHeight;
  fixed.marginLeft = static_cast<int16_t>(marginLeft);
  fixed.marginTop = static_cast<int16_t>(marginTop);
  fixed.marginRight = static_cast<int16_t>(marginRight);
  fixed.marginBottom = static_cast<int16_t>(marginBottom);
  fixed.layoutFlags = orientation == kOrientationPortrait ? kLayoutPortrait : kLayoutLandscape;
  // The remaining types, continuous and next column, both get the continuous layout flag.
  const bool new_page =
      type == kSectionEvenPage || type == kSectionNextPage || type == kSectionOddPage;
  fixed.layoutFlags |= new_page ? kLayoutNewPage : kLayoutContinuous;
}

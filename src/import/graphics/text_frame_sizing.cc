// Text frames grown to what the host needs for their content: the host
// window measures the content through two messages, and the frame's
// interior is made to hold that extent, the growth taken from the wrap
// distances right and bottom.
#include <algorithm>

#include "import/cf_import.h"
#include "user.h"
#include "zrdox/filter_params.h"

static_assert(filter_params::kFrameExtentMessage == WM_USER + 276);

namespace {

// A dpi that is not positive counts as this.
constexpr int32_t kFallbackDpi = 120;
constexpr int64_t kTwipsPerInch = 1440;
// Two screen pixels at one inch: 2 x 1440 twips / dpi.
constexpr int64_t kTwoPixelTwips = 2 * kTwipsPerInch;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CFImport::AskHostForFrameExtent(HGLOBAL content, int64_t* width, int64_t* height) {
  if (m_hostWindow == nullptr || content == nullptr) return false;
  const int32_t dpi_x = m_storyState.screen.x > 0 ? m_storyState.screen.x : kFallbackDpi;
  const int32_t dpi_y = m_storyState.screen.y > 0 ? m_storyState.screen.y : kFallbackDpi;
  // What the host's window procedure raises is its failure, not the
  // import's: its answer is then ignored.
  try {
    RECT extent{};
    const LRESULT handled =
        SendMessageA(m_hostWindow, filter_params::kFrameExtentMessage,
                     reinterpret_cast<WPARAM>(content), reinterpret_cast<LPARAM>(&extent));
    if ((handled & 0xFFFF) == 0) return false;
    *width = int64_t{extent.right} - extent.left;
    *height = int64_t{extent.bottom} - extent.top;
    MINMAXINFO limits{};
    SendMessageA(m_hostWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (limits.ptMinTrackSize.x > 0 && limits.ptMinTrackSize.y > 0) {
      *width = MulDiv(limits.ptMinTrackSize.x + 1, kTwipsPerInch, dpi_x);
      *height = MulDiv(limits.ptMinTrackSize.y + 1, kTwipsPerInch, dpi_y);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void CFImport::GrowTextFrameToHostMinimum(DrawingObject& object, HGLOBAL content) {
  const int32_t dpi_x = m_storyState.screen.x > 0 ? m_storyState.screen.x : kFallbackDpi;
  int64_t c = kTwoPixelTwips / dpi_x;
  if ((object.flags & DrawingObject::kFramed) != 0)
    c = std::max<int64_t>(c, 2 * int64_t{object.borderWidth});
  const int64_t w = int64_t{object.right} - object.left;
  const int64_t h = int64_t{object.bottom} - object.top;
  int64_t iw = w - object.marginRight - object.marginLeft - c;
  int64_t ih = h - object.marginBottom - object.marginTop - c;
  int64_t gw = 0, gh = 0;
  if (iw < 0) {
    gw = -iw;
    iw = 0;
  }
  if (ih < 0) {
    gh = -ih;
    ih = 0;
  }
  int64_t needed_w = 0, needed_h = 0;
  if (AskHostForFrameExtent(content, &needed_w, &needed_h)) {
    if (needed_w >= iw) gw += needed_w - iw + 1;
    if (needed_h >= ih) gh += needed_h - ih + 1;
  }
  if (gw > 0) {
    object.right = Clamp32(object.right + gw);
    object.wrapRight = Clamp32(std::max<int64_t>(object.wrapRight - gw, 0));
  }
  if (gh > 0) {
    object.bottom = Clamp32(object.bottom + gh);
    object.wrapBottom = Clamp32(std::max<int64_t>(object.wrapBottom - gh, 0));
  }
}

// Text frames grown to the host's measure of their content: the window
// messages to a fake host window, the interior rule and the growth taken
// from the wrap distances.
#include <gtest/gtest.h>

#include <stdexcept>

#include "import/import_probe.h"
#include "user.h"

namespace {

// What the fake host answers.
struct HostAnswer {
  // The table below fills this struct by position, so the order of the fields matters.
  bool handles = true;
  LONG width = 0, height = 0;  // twips
  LONG minX = 0, minY = 0;     // pixels
  bool throws = false;
  int messages = 0;
};
// A window procedure is a plain function with no context of its own, so each case passes its
// answers through this global.
HostAnswer g_answer;

// Answers the two questions the sizing asks: the extent of the content in twips, then the minimum
// track size in pixels.
LRESULT FakeHost(HWND, UINT message, WPARAM content, LPARAM address) {
  ++g_answer.messages;
  if (g_answer.throws) throw std::runtime_error("host failure");
  if (message == WM_USER + 276) {
    EXPECT_NE(content, 0u);
    auto* rect = reinterpret_cast<RECT*>(address);
    rect->right = g_answer.width;
    rect->bottom = g_answer.height;
    // The refusal is nonzero on purpose, so a caller that tests the whole result would wrongly
    // accept the 5000 x 5000 extent.
    return g_answer.handles ? 1 : 0x10000;  // the low 16 bits decide
  }
  if (message == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(address);
    info->ptMinTrackSize = {g_answer.minX, g_answer.minY};
  }
  return 0;
}

class SizingProbe : public ImportProbe {
 public:
  using CFImport::GrowTextFrameToHostMinimum;
  using CFImport::m_storyState;
  using ImportProbe::m_hostWindow;
};

TEST(TextFrameSizing, GrowsToTheHostsMeasure) {
  struct Case {
    const char* name;
    bool window;
    HostAnswer answer;
    int32_t width, height;  // of the box
    int32_t border;         // framed when not 0
    int32_t right, bottom, wrapRight, wrapBottom;
  };
  // A box 1440 x 720 at 120 dpi, margins 144/72: interior 1128 x 552 (c = 24).
  const Case cases[] = {
      {"no window, enough room", false, {}, 1440, 720, 0, 1440, 720, 180, 100},
      {"no window, a deficit", false, {}, 200, 100, 0, 312, 168, 68, 32},
      {"host extent below", true, {true, 1000, 500}, 1440, 720, 0, 1440, 720, 180, 100},
      {"host extent equal", true, {true, 1128, 552}, 1440, 720, 0, 1441, 721, 179, 99},
      {"host extent above", true, {true, 1328, 752}, 1440, 720, 0, 1641, 921, 0, 0},
      {"not handled", true, {false, 5000, 5000}, 1440, 720, 0, 1440, 720, 180, 100},
      {"min track size", true, {true, 1, 1, 100, 50}, 1440, 720, 0, 1525, 781, 95, 39},
      {"host throws", true, {true, 5000, 5000, 0, 0, true}, 1440, 720, 0, 1440, 720, 180, 100},
      {"border 30: c = 60", true, {true, 1092, 516}, 1440, 720, 30, 1441, 721, 179, 99},
  };
  HWND window = ZrCreateWindow(&FakeHost);
  for (const Case& c : cases) {
    SizingProbe probe;
    probe.m_storyState.screen = {120, 120};
    probe.m_hostWindow = c.window ? window : nullptr;
    g_answer = c.answer;
    DrawingObject frame;
    frame.right = c.width;
    frame.bottom = c.height;
    frame.wrapRight = 180;
    frame.wrapBottom = 100;
    // Cleared first, so that a case is framed only when it has a border.
    frame.flags &= ~static_cast<uint32_t>(DrawingObject::kFramed);
    if (c.border != 0) {
      frame.flags |= DrawingObject::kFramed;
      frame.borderWidth = c.border;
    }
    // The fake host checks only that the handle is not null, so the contents do not matter.
    HGLOBAL content = GlobalAlloc(GMEM_MOVEABLE, 16);
    probe.GrowTextFrameToHostMinimum(frame, content);
    GlobalFree(content);
    EXPECT_EQ(frame.right, c.right) << c.name;
    EXPECT_EQ(frame.bottom, c.bottom) << c.name;
    EXPECT_EQ(frame.wrapRight, c.wrapRight) << c.name;
    EXPECT_EQ(frame.wrapBottom, c.wrapBottom) << c.name;
  }
  DestroyWindow(window);
}

// At 120 dpi a pixel is 12 twips and the allowance is 24, which leaves an interior of exactly zero
// in both directions. That is enough room, so nothing grows; a larger pixel would leave a deficit
// and move the edges.
TEST(TextFrameSizing, ANonPositiveResolutionCountsAs120) {
  SizingProbe probe;
  probe.m_storyState.screen = {0, -5};
  DrawingObject frame;
  frame.flags &= ~static_cast<uint32_t>(DrawingObject::kFramed);
  frame.right = 312;  // interior 312 - 288 - 24 = 0
  frame.bottom = 168;
  probe.GrowTextFrameToHostMinimum(frame, nullptr);
  EXPECT_EQ(frame.right, 312);
  EXPECT_EQ(frame.bottom, 168);
}

}  // namespace

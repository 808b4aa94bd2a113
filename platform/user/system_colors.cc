// System colours: the classic fixed scheme of the system colour indexes 0 to
// 30, each with a brush that the system owns. Index 25 has no colour.
#include <array>

#include "testing_user_gdi.h"
#include "user.h"

struct ZrBrush {
  int index;
};

namespace {

constexpr int kSystemColorSlots = 31;
constexpr int kUnsupportedIndex = 25;

constexpr DWORD Rgb(DWORD red, DWORD green, DWORD blue) { return red | green << 8 | blue << 16; }

// clang-format off
constexpr std::array<DWORD, kSystemColorSlots> kClassicColors = {
    /*  0 scroll bar */ Rgb(212, 208, 200),
    /*  1 background */ Rgb(58, 110, 165),
    /*  2 active caption */ Rgb(10, 36, 106),
    /*  3 inactive caption */ Rgb(128, 128, 128),
    /*  4 menu */ Rgb(212, 208, 200),
    /*  5 window */ Rgb(255, 255, 255),
    /*  6 window frame */ Rgb(0, 0, 0),
    /*  7 menu text */ Rgb(0, 0, 0),
    /*  8 window text */ Rgb(0, 0, 0),
    /*  9 caption text */ Rgb(255, 255, 255),
    /* 10 active border */ Rgb(212, 208, 200),
    /* 11 inactive border */ Rgb(212, 208, 200),
    /* 12 application workspace */ Rgb(128, 128, 128),
    /* 13 highlight */ Rgb(10, 36, 106),
    /* 14 highlight text */ Rgb(255, 255, 255),
    /* 15 button face */ Rgb(212, 208, 200),
    /* 16 button shadow */ Rgb(128, 128, 128),
    /* 17 gray text */ Rgb(128, 128, 128),
    /* 18 button text */ Rgb(0, 0, 0),
    /* 19 inactive caption text */ Rgb(212, 208, 200),
    /* 20 button highlight */ Rgb(255, 255, 255),
    /* 21 3-D dark shadow */ Rgb(64, 64, 64),
    /* 22 3-D light */ Rgb(212, 208, 200),
    /* 23 tooltip text */ Rgb(0, 0, 0),
    /* 24 tooltip background */ Rgb(255, 255, 225),
    /* 25 (none) */ 0,
    /* 26 hot-tracked item */ Rgb(0, 0, 128),
    /* 27 active caption gradient */ Rgb(166, 202, 240),
    /* 28 inactive caption gradient */ Rgb(192, 192, 192),
    /* 29 menu highlight */ Rgb(10, 36, 106),
    /* 30 menu bar */ Rgb(212, 208, 200),
};
// clang-format on

struct SystemColorState {
  std::array<DWORD, kSystemColorSlots> colors;
  std::array<bool, kSystemColorSlots> has_brush;
};

SystemColorState ClassicState() {
  SystemColorState state{kClassicColors, {}};
  for (int i = 0; i < kSystemColorSlots; ++i) state.has_brush[i] = i != kUnsupportedIndex;
  return state;
}

SystemColorState& State() {
  static SystemColorState state = ClassicState();
  return state;
}

std::array<ZrBrush, kSystemColorSlots>& Brushes() {
  static std::array<ZrBrush, kSystemColorSlots> brushes = [] {
    std::array<ZrBrush, kSystemColorSlots> all{};
    for (int i = 0; i < kSystemColorSlots; ++i) all[i].index = i;
    return all;
  }();
  return brushes;
}

bool IsSlot(int index) { return index >= 0 && index < kSystemColorSlots; }

}  // namespace

ZR_PLATFORM_API DWORD GetSysColor(int index) {
  if (!IsSlot(index)) return 0;
  return State().colors[index];
}

ZR_PLATFORM_API HBRUSH GetSysColorBrush(int index) {
  if (!IsSlot(index) || !State().has_brush[index]) return nullptr;
  return &Brushes()[index];
}

ZR_PLATFORM_API void ZrTestSetSystemColor(int index, DWORD color, BOOL has_brush) {
  if (!IsSlot(index)) return;
  State().colors[index] = color;
  State().has_brush[index] = has_brush != 0;
}

ZR_PLATFORM_API void ZrTestResetSystemColors(void) { State() = ClassicState(); }

// The words of VML attributes: the boolean words, the shape-style property
// names and value words, and the group editas words. Each list is sorted
// in UTF-16 code-unit order; its enum names the positions.
#ifndef ZR_IMPORT_GRAPHICS_VML_STYLE_WORDS_H_
#define ZR_IMPORT_GRAPHICS_VML_STYLE_WORDS_H_

#include <array>
#include <cstdint>

#include "win32.h"

// "f" and "false" are false; "t", "true" and any other text true.
inline constexpr std::array<const WCHAR*, 4> kVmlBooleanWords = {WTEXT("f"), WTEXT("false"),
                                                                 WTEXT("t"), WTEXT("true")};
enum VmlBooleanWord : int32_t { kVmlF, kVmlFalse, kVmlT, kVmlTrue };
// The value of a VML boolean (vml_attributes.cc).
bool ParseVmlBoolean(const WCHAR* text);

inline constexpr std::array<const WCHAR*, 20> kStylePropertyNames = {
    WTEXT("height"),
    WTEXT("left"),
    WTEXT("margin-bottom"),
    WTEXT("margin-left"),
    WTEXT("margin-right"),
    WTEXT("margin-top"),
    WTEXT("mso-position-horizontal"),
    WTEXT("mso-position-horizontal-relative"),
    WTEXT("mso-position-vertical"),
    WTEXT("mso-position-vertical-relative"),
    WTEXT("mso-wrap-distance-bottom"),
    WTEXT("mso-wrap-distance-left"),
    WTEXT("mso-wrap-distance-right"),
    WTEXT("mso-wrap-distance-top"),
    WTEXT("mso-wrap-style"),
    WTEXT("position"),
    WTEXT("top"),
    WTEXT("visibility"),
    WTEXT("width"),
    WTEXT("z-index"),
};
enum StyleProperty : int32_t {
  kStyleHeight,
  kStyleLeft,
  kStyleMarginBottom,
  kStyleMarginLeft,
  kStyleMarginRight,
  kStyleMarginTop,
  kStylePositionHorizontal,
  kStylePositionHorizontalRelative,
  kStylePositionVertical,
  kStylePositionVerticalRelative,
  kStyleWrapDistanceBottom,
  kStyleWrapDistanceLeft,
  kStyleWrapDistanceRight,
  kStyleWrapDistanceTop,
  kStyleWrapStyle,
  kStylePosition,
  kStyleTop,
  kStyleVisibility,
  kStyleWidth,
  kStyleZIndex,
};

inline constexpr std::array<const WCHAR*, 21> kStyleValueWords = {
    WTEXT("absolute"), WTEXT("auto"),    WTEXT("bottom"),  WTEXT("center"), WTEXT("char"),
    WTEXT("hidden"),   WTEXT("inherit"), WTEXT("inside"),  WTEXT("left"),   WTEXT("line"),
    WTEXT("margin"),   WTEXT("none"),    WTEXT("outside"), WTEXT("page"),   WTEXT("relative"),
    WTEXT("right"),    WTEXT("square"),  WTEXT("static"),  WTEXT("text"),   WTEXT("top"),
    WTEXT("visible"),
};
enum StyleValue : int32_t {
  kValueAbsolute,
  kValueAuto,
  kValueBottom,
  kValueCenter,
  kValueChar,
  kValueHidden,
  kValueInherit,
  kValueInside,
  kValueLeft,
  kValueLine,
  kValueMargin,
  kValueNone,
  kValueOutside,
  kValuePage,
  kValueRelative,
  kValueRight,
  kValueSquare,
  kValueStatic,
  kValueText,
  kValueTop,
  kValueVisible,
};

// v:group editas: only a canvas is an ordinary group.
inline constexpr std::array<const WCHAR*, 7> kEditAsWords = {
    WTEXT("bullseye"), WTEXT("canvas"),  WTEXT("cycle"), WTEXT("orgchart"),
    WTEXT("radial"),   WTEXT("stacked"), WTEXT("venn")};
inline constexpr int32_t kEditAsCanvas = 1;

// w10:wrap type.
inline constexpr std::array<const WCHAR*, 5> kVmlWrapWords = {
    WTEXT("none"), WTEXT("square"), WTEXT("through"), WTEXT("tight"), WTEXT("topAndBottom")};
enum VmlWrap : int32_t { kWrapNone, kWrapSquare, kWrapThrough, kWrapTight, kWrapTopAndBottom };

// v:textbox insetmode: other than custom, the inner margins are 0.
inline constexpr std::array<const WCHAR*, 2> kInsetModeWords = {WTEXT("auto"), WTEXT("custom")};
inline constexpr int32_t kInsetModeCustom = 1;

#endif  // ZR_IMPORT_GRAPHICS_VML_STYLE_WORDS_H_

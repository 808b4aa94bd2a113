// The words of DrawingML anchor positions and their position codes
// (DrawingObject::HorizontalReference / VerticalReference and Alignment).
// Each table is sorted by its words and searched with FindNameStrided.
#ifndef ZR_IMPORT_GRAPHICS_ANCHOR_WORDS_H_
#define ZR_IMPORT_GRAPHICS_ANCHOR_WORDS_H_

#include <array>
#include <cstdint>

#include "import/graphics/drawing_object.h"
#include "win32.h"

// A relativeFrom word: the reference and alignment it sets.
struct RelativeFromWord {
  const WCHAR* name;
  int32_t reference;
  int32_t alignment;
};

// An align word: the alignment it sets.
struct AlignWord {
  const WCHAR* name;
  int32_t alignment;
};

// wp:positionH relativeFrom; any other value gives (page, offset).
inline constexpr std::array<RelativeFromWord, 8> kHorizontalRelativeFromWords = {{
    {WTEXT("character"), DrawingObject::kHorizontalCharacter, DrawingObject::kAlignOffset},
    {WTEXT("column"), DrawingObject::kHorizontalColumn, DrawingObject::kAlignOffset},
    {WTEXT("insideMargin"), DrawingObject::kHorizontalMargin, DrawingObject::kAlignInside},
    {WTEXT("leftMargin"), DrawingObject::kHorizontalMargin, DrawingObject::kAlignStart},
    {WTEXT("margin"), DrawingObject::kHorizontalMargin, DrawingObject::kAlignOffset},
    {WTEXT("outsideMargin"), DrawingObject::kHorizontalMargin, DrawingObject::kAlignOutside},
    {WTEXT("page"), DrawingObject::kHorizontalPage, DrawingObject::kAlignOffset},
    {WTEXT("rightMargin"), DrawingObject::kHorizontalMargin, DrawingObject::kAlignEnd},
}};

// wp:positionV relativeFrom; any other value gives (page, offset).
inline constexpr std::array<RelativeFromWord, 8> kVerticalRelativeFromWords = {{
    {WTEXT("bottomMargin"), DrawingObject::kVerticalMargin, DrawingObject::kAlignEnd},
    {WTEXT("insideMargin"), DrawingObject::kVerticalMargin, DrawingObject::kAlignInside},
    {WTEXT("line"), DrawingObject::kVerticalLine, DrawingObject::kAlignOffset},
    {WTEXT("margin"), DrawingObject::kVerticalMargin, DrawingObject::kAlignOffset},
    {WTEXT("outsideMargin"), DrawingObject::kVerticalMargin, DrawingObject::kAlignOutside},
    {WTEXT("page"), DrawingObject::kVerticalPage, DrawingObject::kAlignOffset},
    {WTEXT("paragraph"), DrawingObject::kVerticalParagraph, DrawingObject::kAlignOffset},
    {WTEXT("topMargin"), DrawingObject::kVerticalMargin, DrawingObject::kAlignStart},
}};

// wp:align of wp:positionH and of wp:positionV; other text changes nothing.
inline constexpr std::array<AlignWord, 5> kHorizontalAlignWords = {{
    {WTEXT("center"), DrawingObject::kAlignCenter},
    {WTEXT("inside"), DrawingObject::kAlignInside},
    {WTEXT("left"), DrawingObject::kAlignStart},
    {WTEXT("outside"), DrawingObject::kAlignOutside},
    {WTEXT("right"), DrawingObject::kAlignEnd},
}};
inline constexpr std::array<AlignWord, 5> kVerticalAlignWords = {{
    {WTEXT("bottom"), DrawingObject::kAlignEnd},
    {WTEXT("center"), DrawingObject::kAlignCenter},
    {WTEXT("inside"), DrawingObject::kAlignInside},
    {WTEXT("outside"), DrawingObject::kAlignOutside},
    {WTEXT("top"), DrawingObject::kAlignStart},
}};

#endif  // ZR_IMPORT_GRAPHICS_ANCHOR_WORDS_H_

// DrawingObject: the import's record of one drawing object (a VML shape,
// rectangle, image or text box, a VML group, a DrawingML anchor, or a VML
// shape type used as a template). Lengths are twips unless said otherwise.
// The record owns its captured content; copies go through Assign (the copy
// constructor and assignment use it).
#ifndef ZR_IMPORT_GRAPHICS_DRAWING_OBJECT_H_
#define ZR_IMPORT_GRAPHICS_DRAWING_OBJECT_H_

#include <array>
#include <cstdint>

#include "com.h"
#include "hostimage/story_mode.h"

struct DrawingObject {
  enum Flags : uint32_t {
    kGroup = 0x1,
    kTopLevel = 0x4,
    kSkip = 0x8,            // never output (named with the ignore marker)
    kOpenedInTable = 0x10,  // anchored inside a table cell
    kInline = 0x20,
    kBehindText = 0x40,
    kFramed = 0x80,  // a border line is drawn, so the border width counts
    kLayoutInCell = 0x100,
    kNoWrap = 0x200,
    kWrapTopAndBottom = 0x400,
    kFilled = 0x800,
    kKeepContentBlock = 0x2000,
    kInlineFrame = 0x4000,
    kNameReinterned = 0x8000,
    kNameStripped = 0x10000,     // the object-id prefix was taken off the name
    kOleAttribute = 0x20000,     // VML ole attribute true
    kCapturedContent = 0x40000,  // taken over from a shape-type template
    kSimplePosition = 0x80000,
    kNested = 0x100000,         // inside a group, or inside another object than the frame read
    kTopLevelShape = 0x200000,  // top-level v:shape of a w:pict or w:object
    kExplicitWrap = 0x400000,   // a w10:wrap was given; taken over from a shape-type template
  };
  // Shape types the import gives.
  static constexpr int32_t kShapeRectangle = 1;
  static constexpr int32_t kShapePictureFrame = 75;
  static constexpr int32_t kShapeTextBox = 202;
  static constexpr int32_t kShapeTypeLast = 202;
  static constexpr uint32_t kNoFill = 0x80000000;
  // Position codes of the alignment and reference fields.
  enum Alignment : int32_t {
    kAlignOffset = 0,  // the offset is used
    kAlignStart = 1,   // left, top
    kAlignCenter = 2,
    kAlignEnd = 3,  // right, bottom
    kAlignInside = 4,
    kAlignOutside = 5,
  };
  enum HorizontalReference : int32_t {
    kHorizontalMargin = 0,
    kHorizontalPage = 1,
    kHorizontalColumn = 2,
    kHorizontalCharacter = 3,
  };
  enum VerticalReference : int32_t {
    kVerticalMargin = 0,
    kVerticalPage = 1,
    kVerticalParagraph = 2,
    kVerticalLine = 3,
  };
  // The kind of an object that holds a picture.
  static constexpr int32_t kKindPicture = 1;
  static constexpr uint32_t kDefaultFlags = kFramed | kFilled;
  static constexpr uint32_t kTemplateFlags = kCapturedContent | kExplicitWrap;

  uint32_t flags = kDefaultFlags;
  int32_t kind = 0;             // 1 picture object; taken over with the shape type
  int32_t shapeType = 0;        // VML shape type (75 picture frame, 202 text box, ...)
  int32_t shapeTypeData = 0;    // taken over with the shape type
  int32_t level = 0;            // 1 top level, parent's level + 1 for a group member
  int32_t parent = 0;           // 1-based index of the parent group's record, 0 top level
  int32_t frameContent = 0;     // 1-based index of the first text-frame block, 0 none
  int32_t frameBlockCount = 0;  // number of those blocks
  int32_t picture = 0;          // 1-based index of the PictureRecord, 0 none
  // The box: relative to the anchor reference at top level, in the group's
  // coordinate space for a group member.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // A group's coordinate space: origin and origin + size.
  int32_t groupOriginX = 0;
  int32_t groupOriginY = 0;
  int32_t groupFarX = 0;
  int32_t groupFarY = 0;
  // Text box insets.
  int32_t marginLeft = 144;
  int32_t marginTop = 72;
  int32_t marginRight = 144;
  int32_t marginBottom = 72;
  // Distance between the object and wrapping text.
  int32_t wrapLeft = 180;
  int32_t wrapTop = 0;
  int32_t wrapRight = 180;
  int32_t wrapBottom = 0;
  int32_t textWidth = 0;            // width of a text box's story
  uint32_t fillColor = 0x80000000;  // 0x00BBGGRR; 0x80000000 none
  uint32_t color2 = 0x00FFFFFF;
  uint32_t color3 = 0x00FFFFFF;
  int32_t colorData = 0;  // taken over with the colours
  int32_t borderWidth = 15;
  int32_t horizontalAlignment = 0;  // 0 offset, 1 left, 2 centre, 3 right, 4 inside, 5 outside
  int32_t horizontalReference = 2;  // 0 margin, 1 page, 2 column, 3 character
  int32_t verticalAlignment = 0;    // 0 offset, 1 top, 2 centre, 3 bottom, 4 inside, 5 outside
  int32_t verticalReference = 2;    // 0 margin, 1 page, 2 paragraph, 3 line
  int32_t nameId = 0;               // 1-based in the document name pool, 0 none
  std::array<int32_t, 4> reserved{};
  int32_t coordOriginX = 0;
  int32_t coordOriginY = 0;
  int32_t coordSizeX = 1000;
  int32_t coordSizeY = 1000;
  VARIANT capturedContent;                 // the re-serialised w:txbxContent of a text box
  StoryMode storyMode = StoryMode::kMain;  // the story the object is anchored in
  int32_t headerFooterKind = 0;
  int32_t section = 0;         // 0-based
  int32_t anchorPosition = 0;  // 1-based text position in the story
  int32_t hostAlignment = 0;   // 2 left, 4 right, 8 centre
  int32_t hostAlignmentData = 0;
  int32_t absoluteX = 0;
  int32_t absoluteY = 0;

  DrawingObject() { VariantInit(&capturedContent); }
  ~DrawingObject() { VariantClear(&capturedContent); }
  DrawingObject(const DrawingObject& other) : DrawingObject() { Assign(other); }
  DrawingObject& operator=(const DrawingObject& other) {
    Assign(other);
    return *this;
  }

  // Every field to its default; with `layout_in_cell` the flags start with
  // kLayoutInCell as well. The captured content is cleared. Throws ComError
  // when clearing fails.
  void SetDefaults(bool layout_in_cell);
  // A full copy of other; the captured content is copied (VariantCopy).
  // Assigning a record to itself does nothing. Throws ComError when the copy
  // fails.
  void Assign(const DrawingObject& other);
  // Applies a shape-type template: adds its kTemplateFlags bits and takes
  // its shape-type words, frame content, frame block count, picture, wrap
  // distances, colours, border width, captured content, host alignment and
  // absolute position. Merging a record with itself does nothing.
  void MergeShapeType(const DrawingObject& shape_type_template);
};

// Sets `flag` in `flags` when `on`, else clears it.
inline void SetFlagBit(uint32_t& flags, uint32_t flag, bool on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

#endif  // ZR_IMPORT_GRAPHICS_DRAWING_OBJECT_H_

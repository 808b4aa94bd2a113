// The drawing-object record: defaults, copies and shape-type templates.
#include <gtest/gtest.h>

#include "com.h"
#include "import/builder/stream_block.h"
#include "import/graphics/drawing_object.h"
#include "runtime/text/wide_string.h"

namespace {

// Gives the sentinel "(none)" for an empty variant and also for a VT_BSTR that holds a null
// pointer, so a lost string shows as a failed comparison instead of a null dereference.
WideString Captured(const DrawingObject& object) {
  if (object.capturedContent.vt != VT_BSTR || object.capturedContent.bstrVal == nullptr) {
    return WTEXT("(none)");
  }
  return WideString(object.capturedContent.bstrVal);
}

// Clears the variant first, because overwriting bstrVal would leak the string it already owns.
// SysAllocString makes a separate copy, so each record that goes through here owns its own BSTR.
void Capture(DrawingObject& object, const WCHAR* text) {
  VariantClear(&object.capturedContent);
  object.capturedContent.vt = VT_BSTR;
  object.capturedContent.bstrVal = SysAllocString(text);
}

TEST(DrawingObject, FreshRecordHoldsTheDefaults) {
  DrawingObject object;
  // Level, flags and captured content are dirtied first, so the checks below prove that
  // SetDefaults resets a used record.
  object.level = 3;
  object.flags = 0;
  Capture(object, WTEXT("<w:txbxContent/>"));
  object.SetDefaults(false);
  EXPECT_EQ(object.flags, 0x880u);
  EXPECT_EQ(object.level, 0);
  EXPECT_EQ(object.marginLeft, 144);
  EXPECT_EQ(object.marginTop, 72);
  EXPECT_EQ(object.marginRight, 144);
  EXPECT_EQ(object.marginBottom, 72);
  EXPECT_EQ(object.wrapLeft, 180);
  EXPECT_EQ(object.wrapTop, 0);
  EXPECT_EQ(object.wrapRight, 180);
  EXPECT_EQ(object.wrapBottom, 0);
  EXPECT_EQ(object.fillColor, 0x80000000u);
  EXPECT_EQ(object.color2, 0x00FFFFFFu);
  EXPECT_EQ(object.borderWidth, 15);
  EXPECT_EQ(object.horizontalReference, 2);
  EXPECT_EQ(object.verticalReference, 2);
  EXPECT_EQ(object.coordSizeX, 1000);
  EXPECT_EQ(object.coordSizeY, 1000);
  EXPECT_EQ(object.capturedContent.vt, VT_EMPTY);
  // The argument adds one bit, 0x100: 0x880 becomes 0x980.
  object.SetDefaults(true);
  EXPECT_EQ(object.flags, 0x980u);
}

TEST(DrawingObject, MergeShapeTypeTakesTheTemplatesFieldsAndAddsItsTwoBits) {
  DrawingObject shape;
  shape.flags = DrawingObject::kSkip;
  shape.level = 2;
  shape.parent = 1;
  shape.left = 10;
  shape.nameId = 4;
  shape.marginLeft = 7;
  shape.anchorPosition = 33;
  DrawingObject shape_type;
  // Two flags go in but one comes out: kExplicitWrap is carried over while kGroup stays behind,
  // and the shape's own kSkip survives because the bits are added, not assigned.
  shape_type.flags = DrawingObject::kExplicitWrap | DrawingObject::kGroup;
  shape_type.kind = 1;
  shape_type.shapeType = 202;
  shape_type.wrapLeft = 99;
  shape_type.fillColor = 0x123456;
  shape_type.borderWidth = 40;
  shape_type.picture = 5;
  shape_type.hostAlignment = 8;
  shape_type.absoluteX = 1000;
  // Level and marginLeft are set on both records with different values, so a merge that copied
  // them would show up in the checks of the kept fields.
  shape_type.level = 9;
  shape_type.marginLeft = 1;
  Capture(shape_type, WTEXT("content"));
  shape.MergeShapeType(shape_type);
  EXPECT_EQ(shape.flags, DrawingObject::kSkip | DrawingObject::kExplicitWrap);
  EXPECT_EQ(shape.kind, 1);
  EXPECT_EQ(shape.shapeType, 202);
  EXPECT_EQ(shape.wrapLeft, 99);
  EXPECT_EQ(shape.fillColor, 0x123456u);
  EXPECT_EQ(shape.borderWidth, 40);
  EXPECT_EQ(shape.picture, 5);
  EXPECT_EQ(shape.hostAlignment, 8);
  EXPECT_EQ(shape.absoluteX, 1000);
  EXPECT_EQ(Captured(shape), WTEXT("content"));
  // Kept: level, parent, box, margins, name, anchor.
  EXPECT_EQ(shape.level, 2);
  EXPECT_EQ(shape.parent, 1);
  EXPECT_EQ(shape.left, 10);
  EXPECT_EQ(shape.marginLeft, 7);
  EXPECT_EQ(shape.nameId, 4);
  EXPECT_EQ(shape.anchorPosition, 33);

  // Merging a record into itself must keep its string; clearing the target's variant before
  // copying would destroy the source too.
  const DrawingObject before = shape;
  shape.MergeShapeType(shape);
  EXPECT_EQ(shape.flags, before.flags);
  EXPECT_EQ(Captured(shape), WTEXT("content"));
}

TEST(DrawingObject, CopiesOwnTheirCapturedContent) {
  DrawingObject frame;
  frame.frameContent = 2;
  Capture(frame, WTEXT("<w:txbxContent>a</w:txbxContent>"));
  StreamBlock block;
  block.m_frame.Assign(frame);
  StreamBlock copy = block;
  // Replacing the source's string and clearing the middle record frees both earlier strings, so
  // the copy reads correctly only if it holds its own BSTR.
  Capture(frame, WTEXT("changed"));
  VariantClear(&block.m_frame.capturedContent);
  EXPECT_EQ(Captured(copy.m_frame), WTEXT("<w:txbxContent>a</w:txbxContent>"));
  EXPECT_EQ(copy.m_frame.frameContent, 2);
  // Self-assignment has the same hazard as the self-merge: the string must not be freed before it
  // is copied.
  copy.m_frame.Assign(copy.m_frame);
  EXPECT_EQ(Captured(copy.m_frame), WTEXT("<w:txbxContent>a</w:txbxContent>"));
}

}  // namespace

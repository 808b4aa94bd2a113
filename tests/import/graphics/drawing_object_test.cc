// The drawing-object record: defaults, copies and shape-type templates.
#include <gtest/gtest.h>

#include "com.h"
#include "import/builder/stream_block.h"
#include "import/graphics/drawing_object.h"

namespace {

std::u16string Captured(const DrawingObject& object) {
  if (object.captured_content.vt != VT_BSTR || object.captured_content.bstrVal == nullptr) {
    return u"(none)";
  }
  return std::u16string(object.captured_content.bstrVal);
}

void Capture(DrawingObject& object, const char16_t* text) {
  VariantClear(&object.captured_content);
  object.captured_content.vt = VT_BSTR;
  object.captured_content.bstrVal = SysAllocString(text);
}

TEST(DrawingObject, FreshRecordHoldsTheDefaults) {
  DrawingObject object;
  object.level = 3;
  object.flags = 0;
  Capture(object, u"<w:txbxContent/>");
  object.SetDefaults(false);
  EXPECT_EQ(object.flags, 0x880u);
  EXPECT_EQ(object.level, 0);
  EXPECT_EQ(object.margin_left, 144);
  EXPECT_EQ(object.margin_top, 72);
  EXPECT_EQ(object.margin_right, 144);
  EXPECT_EQ(object.margin_bottom, 72);
  EXPECT_EQ(object.wrap_left, 180);
  EXPECT_EQ(object.wrap_top, 0);
  EXPECT_EQ(object.wrap_right, 180);
  EXPECT_EQ(object.wrap_bottom, 0);
  EXPECT_EQ(object.fill_color, 0x80000000u);
  EXPECT_EQ(object.color2, 0x00FFFFFFu);
  EXPECT_EQ(object.border_width, 15);
  EXPECT_EQ(object.horizontal_reference, 2);
  EXPECT_EQ(object.vertical_reference, 2);
  EXPECT_EQ(object.coord_size_x, 1000);
  EXPECT_EQ(object.coord_size_y, 1000);
  EXPECT_EQ(object.captured_content.vt, VT_EMPTY);
  object.SetDefaults(true);
  EXPECT_EQ(object.flags, 0x980u);
}

TEST(DrawingObject, MergeShapeTypeTakesTheTemplatesFieldsAndAddsItsTwoBits) {
  DrawingObject shape;
  shape.flags = DrawingObject::kSkip;
  shape.level = 2;
  shape.parent = 1;
  shape.left = 10;
  shape.name_id = 4;
  shape.margin_left = 7;
  shape.anchor_position = 33;
  DrawingObject shape_type;
  shape_type.flags = DrawingObject::kExplicitWrap | DrawingObject::kGroup;
  shape_type.kind = 1;
  shape_type.shape_type = 202;
  shape_type.wrap_left = 99;
  shape_type.fill_color = 0x123456;
  shape_type.border_width = 40;
  shape_type.picture = 5;
  shape_type.host_alignment = 8;
  shape_type.absolute_x = 1000;
  shape_type.level = 9;
  shape_type.margin_left = 1;
  Capture(shape_type, u"content");
  shape.MergeShapeType(shape_type);
  EXPECT_EQ(shape.flags, DrawingObject::kSkip | DrawingObject::kExplicitWrap);
  EXPECT_EQ(shape.kind, 1);
  EXPECT_EQ(shape.shape_type, 202);
  EXPECT_EQ(shape.wrap_left, 99);
  EXPECT_EQ(shape.fill_color, 0x123456u);
  EXPECT_EQ(shape.border_width, 40);
  EXPECT_EQ(shape.picture, 5);
  EXPECT_EQ(shape.host_alignment, 8);
  EXPECT_EQ(shape.absolute_x, 1000);
  EXPECT_EQ(Captured(shape), u"content");
  // Kept: level, parent, box, margins, name, anchor.
  EXPECT_EQ(shape.level, 2);
  EXPECT_EQ(shape.parent, 1);
  EXPECT_EQ(shape.left, 10);
  EXPECT_EQ(shape.margin_left, 7);
  EXPECT_EQ(shape.name_id, 4);
  EXPECT_EQ(shape.anchor_position, 33);

  const DrawingObject before = shape;
  shape.MergeShapeType(shape);
  EXPECT_EQ(shape.flags, before.flags);
  EXPECT_EQ(Captured(shape), u"content");
}

TEST(DrawingObject, CopiesOwnTheirCapturedContent) {
  DrawingObject frame;
  frame.frame_content = 2;
  Capture(frame, u"<w:txbxContent>a</w:txbxContent>");
  StreamBlock block;
  block.m_frame.Assign(frame);
  StreamBlock copy = block;
  Capture(frame, u"changed");
  VariantClear(&block.m_frame.captured_content);
  EXPECT_EQ(Captured(copy.m_frame), u"<w:txbxContent>a</w:txbxContent>");
  EXPECT_EQ(copy.m_frame.frame_content, 2);
  copy.m_frame.Assign(copy.m_frame);
  EXPECT_EQ(Captured(copy.m_frame), u"<w:txbxContent>a</w:txbxContent>");
}

}  // namespace

#include "import/graphics/drawing_object.h"

namespace {

// VariantClear or VariantCopy that failed ends the call with its HRESULT.
void Check(HRESULT result) {
  if (FAILED(result)) throw ComError(result);
}

}  // namespace

void DrawingObject::SetDefaults(bool layout_in_cell) {
  Check(VariantClear(&captured_content));
  DrawingObject fresh;
  Assign(fresh);
  if (layout_in_cell) flags |= kLayoutInCell;
}

void DrawingObject::Assign(const DrawingObject& other) {
  if (this == &other) return;
  Check(VariantCopy(&captured_content, &other.captured_content));
  flags = other.flags;
  kind = other.kind;
  shape_type = other.shape_type;
  shape_type_data = other.shape_type_data;
  level = other.level;
  parent = other.parent;
  frame_content = other.frame_content;
  frame_block_count = other.frame_block_count;
  picture = other.picture;
  left = other.left;
  top = other.top;
  right = other.right;
  bottom = other.bottom;
  group_origin_x = other.group_origin_x;
  group_origin_y = other.group_origin_y;
  group_far_x = other.group_far_x;
  group_far_y = other.group_far_y;
  margin_left = other.margin_left;
  margin_top = other.margin_top;
  margin_right = other.margin_right;
  margin_bottom = other.margin_bottom;
  wrap_left = other.wrap_left;
  wrap_top = other.wrap_top;
  wrap_right = other.wrap_right;
  wrap_bottom = other.wrap_bottom;
  text_width = other.text_width;
  fill_color = other.fill_color;
  color2 = other.color2;
  color3 = other.color3;
  color_data = other.color_data;
  border_width = other.border_width;
  horizontal_alignment = other.horizontal_alignment;
  horizontal_reference = other.horizontal_reference;
  vertical_alignment = other.vertical_alignment;
  vertical_reference = other.vertical_reference;
  name_id = other.name_id;
  reserved = other.reserved;
  coord_origin_x = other.coord_origin_x;
  coord_origin_y = other.coord_origin_y;
  coord_size_x = other.coord_size_x;
  coord_size_y = other.coord_size_y;
  story_mode = other.story_mode;
  header_footer_kind = other.header_footer_kind;
  section = other.section;
  anchor_position = other.anchor_position;
  host_alignment = other.host_alignment;
  host_alignment_data = other.host_alignment_data;
  absolute_x = other.absolute_x;
  absolute_y = other.absolute_y;
}

void DrawingObject::MergeShapeType(const DrawingObject& shape_type_template) {
  if (this == &shape_type_template) return;
  const DrawingObject& t = shape_type_template;
  Check(VariantCopy(&captured_content, &t.captured_content));
  flags |= t.flags & kTemplateFlags;
  kind = t.kind;
  shape_type = t.shape_type;
  shape_type_data = t.shape_type_data;
  frame_content = t.frame_content;
  frame_block_count = t.frame_block_count;
  picture = t.picture;
  wrap_left = t.wrap_left;
  wrap_top = t.wrap_top;
  wrap_right = t.wrap_right;
  wrap_bottom = t.wrap_bottom;
  fill_color = t.fill_color;
  color2 = t.color2;
  color3 = t.color3;
  color_data = t.color_data;
  border_width = t.border_width;
  host_alignment = t.host_alignment;
  host_alignment_data = t.host_alignment_data;
  absolute_x = t.absolute_x;
  absolute_y = t.absolute_y;
}

/*
 * Resets, copies and merges the records that describe drawing objects. Each operation deals with
 * the captured VARIANT through the OLE calls first and copies the plain fields afterwards, so a
 * failed call throws ComError before any of those fields has changed. SetDefaults is built on
 * Assign, while MergeShapeType takes over only part of a template.
 */
#include "import/graphics/drawing_object.h"

namespace {

// VariantClear or VariantCopy that failed ends the call with its HRESULT.
void Check(HRESULT result) {
  if (FAILED(result)) throw ComError(result);
}

}  // namespace

// The defaults are those of a freshly constructed object, copied over this one, so nothing set
// earlier remains.
void DrawingObject::SetDefaults(bool layout_in_cell) {
  Check(VariantClear(&capturedContent));
  DrawingObject fresh;
  Assign(fresh);
  if (layout_in_cell) flags |= kLayoutInCell;
}

// Fields are copied one by one, so a field added to the type must be added here too, or copies and
// resets will miss it.
void DrawingObject::Assign(const DrawingObject& other) {
  if (this == &other) return;
  // VariantCopy leaves its source unchanged; some system headers omit the const.
  Check(VariantCopy(&capturedContent, const_cast<VARIANT*>(&other.capturedContent)));
  flags = other.flags;
  kind = other.kind;
  shapeType = other.shapeType;
  shapeTypeData = other.shapeTypeData;
  level = other.level;
  parent = other.parent;
  frameContent = other.frameContent;
  frameBlockCount = other.frameBlockCount;
  picture = other.picture;
  left = other.left;
  top = other.top;
  right = other.right;
  bottom = other.bottom;
  groupOriginX = other.groupOriginX;
  groupOriginY = other.groupOriginY;
  groupFarX = other.groupFarX;
  groupFarY = other.groupFarY;
  marginLeft = other.marginLeft;
  marginTop = other.marginTop;
  marginRight = other.marginRight;
  marginBottom = other.marginBottom;
  wrapLeft = other.wrapLeft;
  wrapTop = other.wrapTop;
  wrapRight = other.wrapRight;
  wrapBottom = other.wrapBottom;
  textWidth = other.textWidth;
  fillColor = other.fillColor;
  color2 = other.color2;
  color3 = other.color3;
  colorData = other.colorData;
  borderWidth = other.borderWidth;
  horizontalAlignment = other.horizontalAlignment;
  horizontalReference = other.horizontalReference;
  verticalAlignment = other.verticalAlignment;
  verticalReference = other.verticalReference;
  nameId = other.nameId;
  reserved = other.reserved;
  coordOriginX = other.coordOriginX;
  coordOriginY = other.coordOriginY;
  coordSizeX = other.coordSizeX;
  coordSizeY = other.coordSizeY;
  storyMode = other.storyMode;
  headerFooterKind = other.headerFooterKind;
  section = other.section;
  anchorPosition = other.anchorPosition;
  hostAlignment = other.hostAlignment;
  hostAlignmentData = other.hostAlignmentData;
  absoluteX = other.absoluteX;
  absoluteY = other.absoluteY;
}

// Position, margins, level, parent, alignment codes and name stay the object's own; the fields
// listed here are overwritten even where the template holds only defaults.
void DrawingObject::MergeShapeType(const DrawingObject& shape_type_template) {
  if (this == &shape_type_template) return;
  const DrawingObject& t = shape_type_template;
  Check(VariantCopy(&capturedContent, const_cast<VARIANT*>(&t.capturedContent)));
  // Flags are added within the mask, so a template can set a flag but not clear one.
  flags |= t.flags & kTemplateFlags;
  kind = t.kind;
  shapeType = t.shapeType;
  shapeTypeData = t.shapeTypeData;
  frameContent = t.frameContent;
  frameBlockCount = t.frameBlockCount;
  picture = t.picture;
  wrapLeft = t.wrapLeft;
  wrapTop = t.wrapTop;
  wrapRight = t.wrapRight;
  wrapBottom = t.wrapBottom;
  fillColor = t.fillColor;
  color2 = t.color2;
  color3 = t.color3;
  colorData = t.colorData;
  borderWidth = t.borderWidth;
  hostAlignment = t.hostAlignment;
  hostAlignmentData = t.hostAlignmentData;
  absoluteX = t.absoluteX;
  absoluteY = t.absoluteY;
}

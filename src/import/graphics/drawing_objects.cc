// The drawing-object list while a story is read: opening an object, its
// end-of-attributes bookkeeping, the anchor that ties a top-level object to
// the text, and leaving an object for its parent.
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/object_name_markers.h"

// Maintains the list of drawing objects and the 1-based number of the current one, where 0 means
// none. Opening appends a record and makes it current, finishing settles the flags, distances and
// fill that depend on several attributes together, and entering a number moves to another object
// or to none. The anchor must be recorded while the object is still current, because its number
// and position come from there.
void CFImport::OpenDrawingObject(bool group) {
  DrawingState& s = m_drawingState;
  const int32_t p = s.drawingObjectNumber;
  if (p < 0 || static_cast<size_t>(p) > s.drawingObjects.size())
    ThrowCFError(FilterError::Internal);
  DrawingObject& object = s.drawingObjects.emplace_back();
  s.drawingObjectNumber = static_cast<int32_t>(s.drawingObjects.size());
  if (p != 0) {
    // Looked up only after the append, because growing the vector can move the earlier records.
    const DrawingObject& parent = s.drawingObjects[static_cast<size_t>(p) - 1];
    object.parent = p;
    object.level = parent.level + 1;
    // An object whose parent is the frame being read is not nested unless that frame is a group.
    if ((parent.flags & DrawingObject::kGroup) != 0 || p != s.savedDrawingObjectNumber)
      object.flags |= DrawingObject::kNested;
  } else {
    object.flags |= DrawingObject::kTopLevel;
    if (InsideTable()) object.flags |= DrawingObject::kOpenedInTable;
    object.level = 1;
  }
  object.storyMode = m_storyState.storyMode;
  object.headerFooterKind = m_storyState.headerFooterSlot;
  object.section = m_sectionState.sectionIndex;
  // The position of the next character: with 10 characters written the object is anchored at 11.
  object.anchorPosition = m_builder->TextLength() + 1;
  if (group) object.flags |= DrawingObject::kGroup;
}

void CFImport::MarkIgnoredShape() {
  DrawingObject* object = CurrentDrawingObject();
  // A stripped name is not tested for the marker again.
  if (object == nullptr || object->nameId == 0 ||
      (object->flags & DrawingObject::kNameStripped) != 0)
    return;
  const StringPool& names = m_builderState.documentNames;
  if (object->nameId < 0 || static_cast<uint32_t>(object->nameId) > names.size())
    ThrowCFError(FilterError::Internal);
  if (HasIgnoreMarker(names.at(static_cast<uint32_t>(object->nameId))))
    object->flags |= DrawingObject::kSkip;
}

void CFImport::FinishShapeAttributes() {
  MarkIgnoredShape();
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  uint32_t& flags = object->flags;
  if ((flags & DrawingObject::kNested) == 0 && object->left == 0 && object->top == 0) {
    const bool at_character = object->horizontalReference == DrawingObject::kHorizontalCharacter &&
                              object->verticalReference == DrawingObject::kVerticalLine;
    const bool plain_shape =
        (flags & DrawingObject::kTopLevelShape) != 0 && (flags & DrawingObject::kExplicitWrap) == 0;
    if (at_character || plain_shape) flags |= DrawingObject::kInline;
  }
  // Clears the default side distances of 180 as well as distances that were read.
  if ((flags & DrawingObject::kNoWrap) != 0) {
    object->wrapLeft = object->wrapTop = object->wrapRight = object->wrapBottom = 0;
  }
  // A colour uses the low 24 bits, so 0x01FF0000 becomes no fill while 0x00FF0000 stays if the
  // object is filled.
  if (object->fillColor != DrawingObject::kNoFill &&
      ((flags & DrawingObject::kFilled) == 0 || (object->fillColor >> 24) != 0)) {
    object->fillColor = DrawingObject::kNoFill;
  }
}

void CFImport::RecordObjectAnchor() {
  const DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) ThrowCFError(FilterError::Internal);
  ObjectAnchor anchor;
  anchor.section = m_sectionState.sectionIndex;
  anchor.position = object->anchorPosition;
  anchor.object = m_drawingState.drawingObjectNumber;
  m_builder->m_anchors.push_back(anchor);
}

int32_t CFImport::ParentObjectNumber() {
  const DrawingObject* object = CurrentDrawingObject();
  return object != nullptr && object->level >= 2 ? object->parent : 0;
}

// Leaving the shape type too makes the number refer to the object list and not to a template.
void CFImport::EnterDrawingObject(int32_t number) {
  m_drawingState.drawingObjectNumber = number;
  m_drawingState.currentShapeType = 0;
}

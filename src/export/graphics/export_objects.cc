// The export's object records: their heads, id lists and frame children.
#include "export/graphics/export_objects.h"

void ExportObject::ClearHead() {
  const ExportObjectKind own_kind = kind;
  anchored = false;
  pageRelative = false;
  alignment = 0;
  scaleX = 0;
  scaleY = 0;
  width = 0;
  height = 0;
  wrapKind = 0;
  anchorPosition = 0;
  x = 0;
  y = 0;
  wrapLeft = 0;
  wrapTop = 0;
  wrapRight = 0;
  wrapBottom = 0;
  sectionNumber = 0;
  storySlot = -1;
  objectNumber = 0;
  kind = own_kind;
}

ExportPicture::ExportPicture() : ExportObject(ExportObjectKind::kPicture) { SetIdCount(1); }

ExportOleObject::ExportOleObject() : ExportObject(ExportObjectKind::kOleObject) { SetIdCount(2); }

ExportFrame::ExportFrame() : ExportObject(ExportObjectKind::kFrame) {}

ExportFrame::~ExportFrame() { Clear(); }

void ExportFrame::Clear() {
  // Children of children are destroyed by their own frames' destructors.
  anchoredChildren.clear();
  inlineChildren.clear();
}

void ExportFrame::Reset() {
  ClearHead();
  Clear();
  content = {};
  blockCount = 0;
  firstBlock = nullptr;
  documentRecord = nullptr;
  documentRecordSize = 0;
}

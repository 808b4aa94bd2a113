// DrawingState: what CFImport keeps of drawing objects: the objects of the
// stories read so far, their pictures, the VML shape-type templates, the
// scratch state of the drawing being read and the written stories of their
// text frames.
#ifndef ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_
#define ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_

#include <array>
#include <cstdint>
#include <vector>

#include "import/builder/stream_block.h"
#include "import/graphics/drawing_object.h"
#include "import/graphics/ole_reference.h"
#include "import/graphics/picture_record.h"
#include "runtime/text/wide_string.h"

// What one w:drawing gives besides its picture; all zero between drawings.
struct DrawingScratch {
  WideString pictureHyperlink;            // resolved target of the picture's a:hlinkClick
  std::array<int32_t, 4> effectExtent{};  // left, top, right, bottom, twips; not used further
  int32_t extentX = 0;                    // wp:extent, twips
  int32_t extentY = 0;
  int32_t docPrNameId = 0;  // document name pool, 0 none
  bool anchored = false;
  bool hidden = false;
  bool hasPicture = false;      // a pic:pic was read: other graphics produce nothing
  bool positionLocked = false;  // a:graphicFrameLocks noMove
  bool sizeLocked = false;      // a:graphicFrameLocks noResize
};

// What a v:shape or v:rect opens.
enum class VmlShapeKind { kRectangle, kTopLevelShape, kMemberShape };

// The list lengths at the start of a w:pict or w:object.
struct PictSnapshot {
  size_t anchors = 0;  // the builder's
  size_t objects = 0;
  size_t pictures = 0;  // anchored pictures
  size_t frameBlocks = 0;
};

struct DrawingState {
  // Every drawing object of the stories read so far, in document order.
  std::vector<DrawingObject> drawingObjects;
  // 1-based number of the current drawing object; 0 for none.
  int32_t drawingObjectNumber = 0;
  // Number of the text frame whose story is being read; 0 otherwise.
  int32_t savedDrawingObjectNumber = 0;
  // 1-based index into shapeTypes while a v:shapetype is read (the current
  // object is then that template); 0 otherwise.
  int32_t currentShapeType = 0;
  // The written stories of text frames.
  std::vector<StreamBlock> textFrameBlocks;
  // Pictures of anchored objects; an object names its picture 1-based.
  std::vector<PictureRecord> anchoredPictures;
  // The picture the handlers are filling.
  PictureRecord currentPicture;
  DrawingScratch scratch;
  // The text of a wp:align or wp:posOffset.
  WideString collectedText;

  // The v:shapetype templates read so far; they live as long as the import.
  std::vector<DrawingObject> shapeTypes;
  // w:dxaOrig and w:dyaOrig of the current w:object, twips.
  int32_t declaredWidth = 0;
  int32_t declaredHeight = 0;
  PictSnapshot snapshot;
  // The embedded objects o:OLEObject named, in document order; pictures
  // name them 1-based. They live until the result is assembled.
  std::vector<OleReference> oleReferences;
  // The OLE object records written so far; each takes the next number.
  uint32_t oleObjectCount = 0;
  bool insideShapeType = false;
  bool insideObject = false;  // a w:object, not a w:pict, is being read

  // No object, no picture of an object, no text frame.
  void Reset() {
    drawingObjects.clear();
    textFrameBlocks.clear();
    anchoredPictures.clear();
    drawingObjectNumber = 0;
    savedDrawingObjectNumber = 0;
    currentShapeType = 0;
  }
};

#endif  // ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_

// DrawingState: what CFImport keeps of drawing objects: the objects of the
// stories read so far and the written stories of their text frames.
#ifndef ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_
#define ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_

#include <cstdint>
#include <vector>

#include "import/builder/stream_block.h"
#include "import/graphics/drawing_object.h"

struct DrawingState {
  // Every drawing object of the stories read so far, in document order.
  std::vector<DrawingObject> drawingObjects;
  // 1-based number of the current drawing object; 0 for none.
  int32_t drawingObjectNumber = 0;
  // Number of the text frame whose story is being read; 0 otherwise.
  int32_t savedDrawingObjectNumber = 0;
  // The written stories of text frames.
  std::vector<StreamBlock> textFrameBlocks;

  // No object, no text frame.
  void Reset() {
    drawingObjects.clear();
    textFrameBlocks.clear();
    drawingObjectNumber = 0;
    savedDrawingObjectNumber = 0;
  }
};

#endif  // ZR_IMPORT_GRAPHICS_DRAWING_STATE_H_

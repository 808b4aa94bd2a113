// StreamBlock: one written story block with the frame record of a text
// frame's story and the anchored objects of the block's text. Copies share
// the bytes, copy the frame record (DrawingObject::Assign) and the anchors.
#ifndef ZR_IMPORT_BUILDER_STREAM_BLOCK_H_
#define ZR_IMPORT_BUILDER_STREAM_BLOCK_H_

#include <vector>

#include "import/builder/record_buffer.h"
#include "import/graphics/drawing_object.h"
#include "import/graphics/object_anchor.h"

struct StreamBlock {
  // The bytes of one HostTextBlock; its byte length is the block's size and
  // its count is 0.
  RecordBuffer m_bytes;
  // Defaults when the block is made; copied with the block.
  DrawingObject m_frame;
  // The anchored objects of the block's story; placement consumes them.
  std::vector<ObjectAnchor> m_anchors;
};

#endif  // ZR_IMPORT_BUILDER_STREAM_BLOCK_H_

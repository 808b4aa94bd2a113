// The block output at the end of a story: what the import's story end does
// once the story's final paragraph is closed and its last run emitted.
#ifndef ZR_IMPORT_BUILDER_STORY_OUTPUT_H_
#define ZR_IMPORT_BUILDER_STORY_OUTPUT_H_

#include <vector>

#include "hostimage/story_mode.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/stream_block.h"
#include "import/graphics/drawing_object.h"

// Drops the redundant empty runs, refuses an empty story (no run, font,
// paragraph or paragraph format: CFError 9), writes a header or footer story
// as one block cut to kMaxBlockContent positions and any other story through
// WriteChunks, and appends the blocks in order to `destination`: the main
// story's list, the section's list for the header or footer being read, or
// the text-frame list. For a text-frame story `frame` is the current text
// frame; without one (null) the blocks are discarded. The frame counts its
// blocks and records the 1-based index in the text-frame list of its first
// one (a frame marked DrawingObject::kKeepContentBlock starts counting
// afresh). The builder is left empty.
void WriteFinishedStory(HostImageBuilder& builder, StoryMode mode,
                        std::vector<StreamBlock>& destination, DrawingObject* frame);

#endif  // ZR_IMPORT_BUILDER_STORY_OUTPUT_H_

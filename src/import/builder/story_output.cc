/*
 * Turns the story held in a builder into blocks and passes them to the caller's list. They are
 * gathered in a local list first, so a failure while writing them leaves the destination
 * untouched.
 */
#include "import/builder/story_output.h"

#include "import/builder/story_splitting.h"
#include "runtime/filter_error.h"

void WriteFinishedStory(HostImageBuilder& builder, StoryMode mode,
                        std::vector<StreamBlock>& destination, DrawingObject* frame) {
  builder.DropEmptyCharFormats();
  if (builder.m_charFormats.empty() || builder.m_fonts.empty() || builder.m_paragraphs.empty() ||
      builder.m_paragraphFormats.empty()) {
    ThrowCFError(FilterError::Internal);
  }
  std::vector<StreamBlock> blocks;
  if (mode == StoryMode::kHeaderFooter) {
    builder.Truncate(kMaxBlockContent);
    builder.WriteBlock(blocks, true);
  } else {
    builder.WriteChunks(blocks);
  }
  if (mode == StoryMode::kMain || mode == StoryMode::kHeaderFooter) {
    destination.insert(destination.end(), blocks.begin(), blocks.end());
    return;
  }
  if (frame == nullptr) return;
  for (StreamBlock& block : blocks) {
    if ((frame->flags & DrawingObject::kKeepContentBlock) != 0) {
      // Clearing the flag at the first block makes the reset happen once; later blocks add to the
      // count.
      frame->flags &= ~uint32_t{DrawingObject::kKeepContentBlock};
      frame->frameContent = 0;
      frame->frameBlockCount = 0;
    }
    destination.push_back(block);
    if (frame->frameBlockCount++ == 0) {
      // Taken after the push, so with 4 blocks already listed the first new one gives 5.
      frame->frameContent = static_cast<int32_t>(destination.size());
    }
  }
}

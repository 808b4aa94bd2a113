// StoryMode: which kind of story is being read or written. Both directions
// use it; the values are the host's own codes for the story kinds.
#ifndef ZR_HOSTIMAGE_STORY_MODE_H_
#define ZR_HOSTIMAGE_STORY_MODE_H_

#include <cstdint>

enum class StoryMode : int32_t {
  kMain = 0,
  kHeaderFooter = 2,
  // A text frame's story anchored in the main story.
  kFrameOfBody = 6,
  // A text frame's story anchored in a header or footer.
  kFrameOfHeaderFooter = 7,
};

#endif  // ZR_HOSTIMAGE_STORY_MODE_H_

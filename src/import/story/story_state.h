// StoryState: what CFImport keeps of the story being read: its mode, the
// header or footer slot, the text width and the paragraph numbers.
#ifndef ZR_IMPORT_STORY_STORY_STATE_H_
#define ZR_IMPORT_STORY_STORY_STATE_H_

#include <cstdint>

#include "hostimage/story_mode.h"
#include "runtime/screen_resolution.h"

struct StoryState {
  ScreenResolution screen;
  // The width available to text in the current story and section.
  int32_t textWidth = 0;
  StoryMode storyMode = StoryMode::kMain;
  int32_t headerFooterSlot = 0;
  // The running paragraph number of the first pass.
  int32_t paragraphNumber = 0;
  // The story's last paragraph number, from its first pass.
  int32_t lastParagraphNumber = 0;
  // The story's final paragraph has been closed.
  bool storyEnded = false;

  // For the next block of a story.
  void Reset() { storyEnded = false; }
};

#endif  // ZR_IMPORT_STORY_STORY_STATE_H_

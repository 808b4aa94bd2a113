// ExportStoryState: the story being written: its kind, the paragraph being
// written and the tagged record whose text is being written.
#ifndef ZR_EXPORT_STORY_STORY_STATE_H_
#define ZR_EXPORT_STORY_STORY_STATE_H_

#include <cstdint>

#include "hostimage/story_mode.h"

// The paragraph the story writer is writing: its format index, first and
// last position and paragraph style number.
struct ExportParagraph {
  uint16_t format = 0;
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t style = 0;
};

// Where the story writer is in the current block: the next text position
// to read, the next character run to select and the position at which it
// starts (0: no further run boundary).
struct StoryPosition {
  uint32_t position = 1;
  uint32_t nextRun = 0;
  uint32_t runBoundary = 1;
};

struct ExportStoryState {
  StoryMode mode = StoryMode::kMain;
  ExportParagraph paragraph;
  // The tagged record (field, link, bookmark) whose text is being written
  // and its kind; 0 none. fieldOpen: the field's begin mark is written and
  // its end mark is not; fieldResultSkipped: its result text is not written.
  uint16_t fieldRecordId = 0;
  uint8_t fieldTagKind = 0;
  bool fieldOpen = false;
  bool fieldResultSkipped = false;

  // Forgets the paragraph written last, for a new story.
  void ResetForStory() { paragraph = ExportParagraph{}; }
};

#endif  // ZR_EXPORT_STORY_STORY_STATE_H_

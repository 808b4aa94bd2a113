// Story splitting: the limits by which a long story is cut into blocks, and
// the candidate cuts of a story. The operations are members of
// HostImageBuilder (WriteChunks, Truncate).
//
// A block addresses its text with 16-bit positions: no block holds a
// position above kHostMaxPosition (65534), the terminating 0 and the final
// paragraph included, so a block's text before its terminator is at most
// kMaxBlockContent units.
#ifndef ZR_IMPORT_BUILDER_STORY_SPLITTING_H_
#define ZR_IMPORT_BUILDER_STORY_SPLITTING_H_

#include <cstdint>

#include "hostimage/host_block_layout.h"

// A story (or the rest of one) of at most this many units, terminating 0
// included, is written as one block.
inline constexpr int32_t kSingleBlockLimit = 30000;
// Candidates below this are passed over while a later one of at most
// kCutTarget exists.
inline constexpr int32_t kSmallCutLimit = 10000;
// The size a cut aims at: a first candidate up to it is taken, and inside a
// long text stretch the first clean paragraph end from it on.
inline constexpr int32_t kCutTarget = 20000;
// No paragraph end from here on is chosen inside a text stretch; a single
// paragraph longer than this is divided.
inline constexpr int32_t kParagraphCutLimit = 60000;
// The lowest position searched for a line break in a paragraph that longer.
inline constexpr int32_t kLineBreakSearchFloor = 40001;
// The most units a block holds before its terminating 0: the largest row
// end accepted as a cut, and the limit of header and footer stories.
inline constexpr int32_t kMaxBlockContent = static_cast<int32_t>(kHostMaxPosition) - 1;

// A position after which a story may be cut (the last position of the
// piece before it).
struct CutCandidate {
  enum Kind : int32_t {
    kTextEnd = 0,  // the end of text outside tables: before a table, or the story's end
    kRowEnd = 1,   // the last position of a table row's last cell
  };
  int32_t position = 0;
  int32_t kind = kTextEnd;
};

#endif  // ZR_IMPORT_BUILDER_STORY_SPLITTING_H_

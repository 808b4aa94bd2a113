// SectionSpanCursor: the walk over the section spans of the main story's
// blocks as the story writer meets them, deciding where a section break
// begins and in which paragraph it ends.
#ifndef ZR_EXPORT_STORY_SECTION_SPAN_CURSOR_H_
#define ZR_EXPORT_STORY_SECTION_SPAN_CURSOR_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"

class SectionSpanCursor {
 public:
  // Takes the spans of `block` (none for a null block: a story other than
  // the main body). `more_blocks`: another block of the story follows,
  // whose closing paragraph starts at `closing_first`; `look_ahead` is that
  // next block when it is parsed, else null. The count of breaks and the
  // section last met go on from the blocks before.
  void StartBlock(const HostImageView* block, bool more_blocks, uint32_t closing_first,
                  const HostImageView* look_ahead);
  // Takes the span that starts at text position `position`, if one does.
  // True when that span begins a section break: the caller makes section()
  // current; breaks() has counted it.
  bool Advance(uint32_t position);

  // The spans of the block, which the table layout moves to the ends of
  // table rows.
  std::vector<HostSectionSpan>& spans() { return m_spans; }
  // The section (1-based) of the span taken last.
  uint16_t section() const { return m_lastSection; }
  // The last position of the span taken last; 0 when the section does not
  // end in this block (or no span was taken).
  uint32_t span_end() const { return m_spanEnd; }
  // The section breaks begun so far in the story.
  uint32_t breaks() const { return m_breaks; }

 private:
  std::vector<HostSectionSpan> m_spans;
  size_t m_nextSpan = 0;
  uint32_t m_nextSpanStart = 0;  // 0 none
  uint32_t m_spanEnd = 0;        // 0 none
  bool m_moreBlocks = false;
  uint32_t m_closingFirst = 0;
  const HostImageView* m_lookAhead = nullptr;
  // Kept across the blocks of the story.
  uint32_t m_breaks = 0;
  uint16_t m_lastSection = 0;
  bool m_continuation = false;
};

#endif  // ZR_EXPORT_STORY_SECTION_SPAN_CURSOR_H_

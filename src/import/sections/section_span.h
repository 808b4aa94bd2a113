// SectionSpan: the stretch of the main story that belongs to one section
// (12 bytes). Spans are appended and closed at each section break and taken
// from the head of their list as the main story's blocks are written, which
// also moves the later spans into the coordinates of the next block.
#ifndef ZR_IMPORT_SECTIONS_SECTION_SPAN_H_
#define ZR_IMPORT_SECTIONS_SECTION_SPAN_H_

#include <cstdint>

struct SectionSpan {
  int32_t section = 0;  // 1-based
  int32_t first = 0;    // first text position
  int32_t end = 0;      // end position; 0 while the span is open

  friend bool operator==(const SectionSpan&, const SectionSpan&) = default;
};

#endif  // ZR_IMPORT_SECTIONS_SECTION_SPAN_H_

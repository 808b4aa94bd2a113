// SectionState: what CFImport keeps of the document's sections: their
// records, the cursor of both passes and the spans of the main story.
#ifndef ZR_IMPORT_SECTIONS_SECTION_STATE_H_
#define ZR_IMPORT_SECTIONS_SECTION_STATE_H_

#include <cstdint>
#include <vector>

#include "import/sections/section_records.h"
#include "import/sections/section_span.h"

struct SectionState {
  std::vector<SectionRecord> sections;
  // Index of the current SectionRecord; -1 for none.
  int32_t sectionCursor = -1;
  // Set at the end of the main story's first pass.
  int32_t sectionCount = 0;
  // 0-based, second pass.
  int32_t sectionIndex = 0;
  std::vector<SectionSpan> sectionSpans;
  // The current paragraph ends a section: set by a paragraph's w:sectPr in
  // the first pass and, in the second, before a paragraph that ends one.
  bool sectionBoundary = false;
};

#endif  // ZR_IMPORT_SECTIONS_SECTION_STATE_H_

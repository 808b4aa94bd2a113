// ExportSectionState: the sections of the image and the section breaks of the
// main story as the export writes them.
#ifndef ZR_EXPORT_SECTIONS_SECTION_STATE_H_
#define ZR_EXPORT_SECTIONS_SECTION_STATE_H_

#include <cstdint>
#include <vector>

#include "export/sections/resolved_section.h"
#include "hostimage/host_sections.h"

struct ExportSectionState {
  // The section records of the trailer: their count, the first one and
  // each parsed.
  uint16_t count = 0;
  const uint8_t* first = nullptr;
  std::vector<HostSectionView> parsed;
  // One entry per section break of the main story, and their number.
  std::vector<ResolvedSection> resolved;
  uint32_t resolvedCount = 0;
  // The section the story writer is in.
  HostSectionView current;

  // Leaves the section the last story was in, for a new story.
  void ResetForStory() { current = HostSectionView{}; }
};

#endif  // ZR_EXPORT_SECTIONS_SECTION_STATE_H_

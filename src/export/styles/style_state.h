// ExportStyleState: the style records of the image and the style of the paragraph
// being written.
#ifndef ZR_EXPORT_STYLES_STYLE_STATE_H_
#define ZR_EXPORT_STYLES_STYLE_STATE_H_

#include <cstdint>
#include <vector>

#include "export/styles/style_entry.h"

struct ExportStyleState {
  // The count the document record gives, and the records read (a nested
  // export takes its parent's).
  uint16_t count = 0;
  std::vector<StyleEntry> list;
  // The style of the paragraph being written; null before the first.
  const StyleEntry* current = nullptr;
};

#endif  // ZR_EXPORT_STYLES_STYLE_STATE_H_

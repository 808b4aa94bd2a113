// StyleEntry: one style record of the image as the export's style writer
// uses it.
#ifndef ZR_EXPORT_STYLES_STYLE_ENTRY_H_
#define ZR_EXPORT_STYLES_STYLE_ENTRY_H_

#include <cstdint>
#include <string>

#include "hostimage/host_block_records.h"
#include "runtime/text/wide_string.h"

struct StyleEntry {
  const uint8_t* record = nullptr;      // its HostStyleFormat in the image
  HostParagraphFormat paragraphFormat;  // filled by the style writer
  uint16_t fontIndex = 0;
  WideString name;
};

#endif  // ZR_EXPORT_STYLES_STYLE_ENTRY_H_

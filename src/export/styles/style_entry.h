// StyleEntry: one style record of the image as the export's style writer
// uses it.
#ifndef ZR_EXPORT_STYLES_STYLE_ENTRY_H_
#define ZR_EXPORT_STYLES_STYLE_ENTRY_H_

#include <cstdint>
#include <string>

#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_trailer_records.h"
#include "runtime/text/wide_string.h"

struct StyleEntry {
  const uint8_t* record = nullptr;  // its HostStyleFormat in the image
  // Filled by the style writer: the record's fields, its font as a font
  // record with its UTF-16 face, and its paragraph format with the flags
  // word normalised (paragraph styles only).
  HostStyleFormat format;
  HostFontRecord font;
  HostFontNameExt faceName;
  HostParagraphFormat paragraphFormat;
  uint16_t fontIndex = 0;
  WideString name;
};

#endif  // ZR_EXPORT_STYLES_STYLE_ENTRY_H_

// The ids of the names the import compares are computed in name_tables.h.
#ifndef ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_
#define ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_

#include "runtime/names/name_tables.h"

#endif  // ZR_IMPORT_FONTS_FONT_ELEMENT_IDS_H_

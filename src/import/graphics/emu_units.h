// DrawingML lengths (EMU, 635 per twip) as twips: (v + 317) / 635 over the
// text parsed as a 64-bit integer (a non-number gives 0), the quotient
// truncated toward zero and clamped to the int32 range.
#ifndef ZR_IMPORT_GRAPHICS_EMU_UNITS_H_
#define ZR_IMPORT_GRAPHICS_EMU_UNITS_H_

#include <cstdint>

#include "win32.h"

// Offsets (wp:posOffset, wp:simplePos, wp:effectExtent): saturating parse,
// signed division.
int32_t EmuToTwipsSigned(const WCHAR* text);
// Extents and distances: the value must fit 64 bits; a negative one counts
// as 0.
int32_t EmuToTwipsUnsigned(const WCHAR* text);

#endif  // ZR_IMPORT_GRAPHICS_EMU_UNITS_H_

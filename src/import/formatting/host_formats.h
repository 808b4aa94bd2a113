// The conversions of widths and border lines to host twips that the
// paragraph formats and the table code share.
#ifndef ZR_IMPORT_FORMATTING_HOST_FORMATS_H_
#define ZR_IMPORT_FORMATTING_HOST_FORMATS_H_

#include <cstdint>

#include "import/formatting/property_records.h"

// Width units: positions in kWidthUnitNames.
enum WidthUnit : int32_t {
  kWidthAuto = 0,
  kWidthDxa = 1,
  kWidthNil = 2,
  kWidthPct = 3,  // fiftieths of a percent
};

// A width as WordprocessingML gives it (w:w and w:type).
struct WidthSpec {
  int32_t type = kWidthAuto;  // WidthUnit
  int32_t value = 0;

  friend bool operator==(const WidthSpec&, const WidthSpec&) = default;
};

// `width` in twips: dxa its value, auto and nil 0, any other unit a
// fraction of `reference` in fiftieths of a percent, rounded, within int32
// (0 for reference 0).
int32_t ResolveWidth(const WidthSpec& width, int32_t reference);

// The host width in twips of one table border line: 0 for sides not drawn,
// 5 x size for double and thick, (size x 60 + 4) / 8 for triple, else
// (size x 20 + 4) / 8 (size in eighths of a point); a size of 0 gives 30
// for double, 15 for thick, 45 for triple and 15 for the others.
uint32_t BorderWidthToHost(const BorderSpec& border);

#endif  // ZR_IMPORT_FORMATTING_HOST_FORMATS_H_

/*
 * Translates between the two name tables by the name itself, so neither table's order has to match
 * the other's.
 */
#include "import/styles/theme_color_mapping.h"

#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"

int32_t ThemeColorSlotFromMapping(int32_t mapping_index) {
  if (mapping_index < 0 || mapping_index >= static_cast<int32_t>(kColorSchemeMappingNameCount)) {
    return -1;
  }
  return FindName(kColorSchemeMappingNames[mapping_index], kThemeColorNames);
}

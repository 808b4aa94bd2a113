/*
 * Turns the name or decimal number of an XML entity into one UTF-16 unit, by table lookup or
 * number parsing.
 */
#include "runtime/text/xml_entity.h"

#include <cstdint>

#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"

WCHAR DecodeXmlEntity(const WCHAR* entity) {
  if (entity == nullptr || entity[0] == 0) return 0;
  if (entity[0] == WTEXT('#')) {
    const WCHAR* digits = entity + 1;
    if (*digits == 0) return 0;
    for (const WCHAR* at = digits; *at != 0; ++at) {
      // The parser would stop quietly at a letter, so "#65a" is rejected here first.
      if (*at < WTEXT('0') || *at > WTEXT('9')) return 0;
    }
    const int32_t code = ParseDecimalUnclamped(digits);
    return code >= 32 && code <= 0xFFFF ? static_cast<WCHAR>(code) : WTEXT('X');
  }
  const int32_t found = FindNameStrided(entity, kXmlEntities);
  return found < 0 ? 0 : kXmlEntities[found].value;
}

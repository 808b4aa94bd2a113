#include "runtime/object_name_markers.h"

#include "runtime/tables/windows1252_table.h"
#include "runtime/text/wide_string.h"

bool HasIgnoreMarker(WideStringView name) { return name.starts_with(kIgnoreMarker); }

bool HasIdMarker(WideStringView name) { return name.starts_with(kIdMarker); }

void AddIgnoreMarker(WideString& name) { name.insert(0, kIgnoreMarker); }

void AddIdMarker(WideString& name, uint32_t number) {
  // The number is formatted as 8-bit text and widened through code page
  // 1252, like every 8-bit text the library writes into names.
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  WideString prefix(kIdMarker);
  while (count > 0) prefix.push_back(kWindows1252[static_cast<uint8_t>(digits[--count])]);
  prefix.push_back(kWindows1252[static_cast<uint8_t>('_')]);
  name.insert(0, prefix);
}

bool StripIdMarker(WideString& name) {
  if (!HasIdMarker(name)) return false;
  const size_t separator = name.find(WTEXT('_'), kIdMarker.size());
  name.erase(0, separator == WideString::npos ? kIdMarker.size() : separator + 1);
  return true;
}

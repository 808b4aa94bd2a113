/*
 * Edits wide strings in place, comparing plain code values so that the locale has no influence.
 */
#include "runtime/text/wide_string_helpers.h"

#include "runtime/text/wide_string.h"

void ReplaceChar(WideString& text, WCHAR from, WCHAR to) {
  for (WCHAR& unit : text) {
    if (unit == from) unit = to;
  }
}

bool ToUpperAscii(WideString& text) {
  bool changed = false;
  for (WCHAR& unit : text) {
    if (unit >= WTEXT('a') && unit <= WTEXT('z')) {
      unit = static_cast<WCHAR>(unit - (WTEXT('a') - WTEXT('A')));
      changed = true;
    }
  }
  return changed;
}

bool ToLowerAscii(WideString& text) {
  bool changed = false;
  for (WCHAR& unit : text) {
    if (unit >= WTEXT('A') && unit <= WTEXT('Z')) {
      unit = static_cast<WCHAR>(unit + (WTEXT('a') - WTEXT('A')));
      changed = true;
    }
  }
  return changed;
}

int32_t TrimBlanks(WideString& text) {
  const size_t last = text.find_last_not_of(WTEXT(' '));
  // No unit other than a blank was found, which covers the empty string too.
  if (last == WideString::npos) {
    text.clear();
    return 0;
  }
  text.erase(last + 1);
  // The unit that was at last is not blank, so this search finds one and never passes npos to
  // erase.
  text.erase(0, text.find_first_not_of(WTEXT(' ')));
  return static_cast<int32_t>(text.size());
}

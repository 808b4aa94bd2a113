// The markers that the library puts into the names of drawing objects and
// shapes: an id prefix ("_zr_id_", a decimal number and "_") that makes a
// name unique, and the ignore marker ("_zr_ignore") of frames that the
// writer made for its own layout and a reader skips.
#ifndef ZR_RUNTIME_OBJECT_NAME_MARKERS_H_
#define ZR_RUNTIME_OBJECT_NAME_MARKERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text/wide_string.h"

inline constexpr WideStringView kIdMarker = WTEXT("_zr_id_");
inline constexpr WideStringView kIgnoreMarker = WTEXT("_zr_ignore");

// True when the name begins with the ignore marker (exact case).
bool HasIgnoreMarker(WideStringView name);
// True when the name begins with the id marker (exact case).
bool HasIdMarker(WideStringView name);

// Puts the ignore marker in front of the name.
void AddIgnoreMarker(WideString& name);
// Puts the id marker, the decimal digits of `number` and "_" in front of the
// name.
void AddIdMarker(WideString& name, uint32_t number);
// Removes an id prefix: everything up to and including the first "_" after
// the id marker, or only the marker when no "_" follows it. False, leaving
// the name alone, when the name has no id marker.
bool StripIdMarker(WideString& name);

#endif  // ZR_RUNTIME_OBJECT_NAME_MARKERS_H_

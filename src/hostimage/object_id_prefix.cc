/*
 * Replaces an object's name id by cutting the marker from a copy of the pooled text and interning
 * what remains.
 */
#include "hostimage/object_id_prefix.h"

#include <string>

#include "hostimage/host_image_header.h"
#include "hostimage/host_versions.h"
#include "runtime/object_name_markers.h"
#include "runtime/text/wide_string.h"

void StripObjectIdPrefix(int32_t& name_id, StringPool& document_pool, uint32_t feature_mask) {
  if (name_id == 0) return;
  if (!HasHostFeature(feature_mask, HostFeature::ObjectNames)) {
    name_id = 0;
    return;
  }
  // The pool's own string keeps its prefix, so the old id still yields the same text.
  WideString name;
  if (name_id > 0 && static_cast<uint32_t>(name_id) <= document_pool.size()) {
    name = document_pool.at(static_cast<uint32_t>(name_id));
  }
  if (!StripIdMarker(name)) return;
  name_id = static_cast<int32_t>(document_pool.Intern(name));
}

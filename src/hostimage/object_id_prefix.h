// Preparing a drawing object's name for the host: the uniqueness prefix that
// the export put in front of a name is removed again.
#ifndef ZR_HOSTIMAGE_OBJECT_ID_PREFIX_H_
#define ZR_HOSTIMAGE_OBJECT_ID_PREFIX_H_

#include <cstdint>

#include "hostimage/string_pool.h"

// `name_id` is a drawing object's name id in `document_pool`. Nothing happens
// for id 0. Without HostFeature::ObjectNames in `feature_mask` (hosts below 1510)
// the id becomes 0: the host gets no object names. Otherwise a name that
// begins with the id marker loses its prefix and the id becomes the pool id
// of what is left (0 when nothing is); an id beyond the pool counts as an
// empty name, and a name without the marker keeps its id.
void StripObjectIdPrefix(int32_t& name_id, StringPool& document_pool, uint32_t feature_mask);

#endif  // ZR_HOSTIMAGE_OBJECT_ID_PREFIX_H_

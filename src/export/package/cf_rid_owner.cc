#include "export/package/cf_rid_owner.h"

#include <climits>

#include "runtime/filter_error.h"
#include "export/package/package_writer.h"

namespace {

// The process's relationship-id counter: 0 at load, never reset.
int32_t g_relationshipIdCounter = 0;

}  // namespace

int32_t NextRelationshipId() {
  if (g_relationshipIdCounter == INT32_MAX) ThrowCFError(FilterError::Internal);
  return ++g_relationshipIdCounter;
}

int32_t CFRIdOwner::Id(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_ids.size()) throw ErrBadIDIndex{};
  return m_ids[static_cast<size_t>(index)];
}

std::u16string CFRIdOwner::IdText(int32_t index) const { return FormatRelationshipId(Id(index)); }

void CFRIdOwner::SetIdCount(size_t count) {
  // Running out of memory stays std::bad_alloc (reported as 3).
  m_ids.assign(count, 0);
  if (m_ids.size() != count) throw ErrBadIDCount{};
}

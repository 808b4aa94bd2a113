#include "export/package/relationship_id_owner.h"

#include <atomic>
#include <climits>

#include "export/package/package_writer.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

namespace {

// The process's relationship-id counter: 0 at load, never reset. It is
// process-wide by design (a second export goes on where the first stopped),
// so every thread that exports draws from this one counter: atomic.
std::atomic<int32_t> g_relationshipIdCounter{0};

}  // namespace

int32_t NextRelationshipId() {
  int32_t current = g_relationshipIdCounter.load(std::memory_order_relaxed);
  do {
    if (current == INT32_MAX) ThrowCFError(FilterError::Internal);
  } while (!g_relationshipIdCounter.compare_exchange_weak(current, current + 1,
                                                          std::memory_order_relaxed));
  return current + 1;
}

int32_t RelationshipIdOwner::Id(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_ids.size()) ThrowCFError(FilterError::Internal);
  return m_ids[static_cast<size_t>(index)];
}

WideString RelationshipIdOwner::IdText(int32_t index) const {
  return FormatRelationshipId(Id(index));
}

void RelationshipIdOwner::SetIdCount(size_t count) {
  // Running out of memory stays std::bad_alloc (reported as 3).
  m_ids.assign(count, 0);
  if (m_ids.size() != count) ThrowCFError(FilterError::Internal);
}

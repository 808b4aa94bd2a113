/*
 * Creates relationships that carry one id each, the caller's or the next of the process, once mode
 * and type are known to be ones the writer can store.
 */
#include "export/package/opc_relationship.h"

OpcRelationship::OpcRelationship(int32_t id) {
  // The list needs its one element before index 0 is assigned. An id of 7 is kept as it is; 0
  // draws a new one.
  SetIdCount(1);
  m_ids[0] = id != 0 ? id : NextRelationshipId();
}

bool OpcRelationship::IsWritable(int32_t target_mode, RelationshipTypeId type) {
  return (target_mode == kExternal || target_mode == kInternal) && type >= 0 &&
         static_cast<size_t>(type) < kRelationshipTypeCount;
}

std::unique_ptr<OpcRelationship> OpcRelationship::Make(OpcPackage* package, const PartUri& source,
                                                       const PartUri& target, int32_t target_mode,
                                                       RelationshipTypeId type, int32_t id) {
  if (!IsWritable(target_mode, type)) return nullptr;
  auto relationship = std::make_unique<OpcRelationship>(id);
  relationship->m_package = package;
  relationship->m_targetMode = target_mode;
  relationship->m_type = type;
  relationship->m_target = target;
  relationship->m_source = source;
  return relationship;
}

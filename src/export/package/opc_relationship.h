// OpcRelationship: one relationship of the package or of a part: source and
// target names, type, target mode and its relationship id.
#ifndef ZR_EXPORT_PACKAGE_OPC_RELATIONSHIP_H_
#define ZR_EXPORT_PACKAGE_OPC_RELATIONSHIP_H_

#include <cstdint>
#include <memory>

#include "export/package/part_uri.h"
#include "export/package/relationship_id_owner.h"
#include "runtime/names/name_tables.h"

class OpcPackage;

class OpcRelationship : public RelationshipIdOwner {
 public:
  // Values of m_targetMode.
  enum TargetMode : int32_t {
    kExternal = 0,  // written with TargetMode="External"
    kInternal = 1,  // a part of the package (the default)
  };

  // A relationship with the one id `id`, or the next id of the process
  // (NextRelationshipId) when `id` is 0. No package, type -1, both names
  // empty with kind -1, target mode internal. Throws CFError 9 when the
  // id list cannot be sized.
  explicit OpcRelationship(int32_t id);

  // True for a target mode of 0 or 1 and a type of the relationship-type
  // table (0..83): what the package writer can store.
  static bool IsWritable(int32_t target_mode, RelationshipTypeId type);
  // A relationship of `package` from `source` to `target` with the mode,
  // type and id (0: the next id of the process); null, drawing no id, when
  // IsWritable is false. Throws std::bad_alloc.
  static std::unique_ptr<OpcRelationship> Make(OpcPackage* package, const PartUri& source,
                                               const PartUri& target, int32_t target_mode,
                                               RelationshipTypeId type, int32_t id);

  // The relationship's id (its first and only one).
  int32_t RelationshipId() const { return Id(0); }

  OpcPackage* m_package = nullptr;  // borrowed
  RelationshipTypeId m_type = -1;
  PartUri m_source;  // "/" (kind 1) for a package relationship, else the owning part's name
  PartUri m_target;  // a part name (kind 0) or an external target (kind 1)
  int32_t m_targetMode = kInternal;
};

#endif  // ZR_EXPORT_PACKAGE_OPC_RELATIONSHIP_H_

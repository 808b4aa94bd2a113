// The records of the package directory: the declarations of
// "[Content_Types].xml" and the relationships of a relationships part.
#ifndef ZR_IMPORT_PACKAGE_PACKAGE_DIRECTORY_H_
#define ZR_IMPORT_PACKAGE_PACKAGE_DIRECTORY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

// One Default or Override declaration.
struct ContentTypeEntry {
  // The PartName of an Override or the Extension of a Default, as written.
  WideString name;
  // Position among the content types of the name tables (0 to 46).
  ContentTypeId contentType = -1;
};

// Values of RelationshipEntry::targetMode.
inline constexpr int32_t kTargetModeExternal = 0;
inline constexpr int32_t kTargetModeInternal = 1;
inline constexpr int32_t kTargetModeOther = -1;

// One Relationship element.
struct RelationshipEntry {
  WideString id;
  RelationshipTypeId type = -1;
  WideString target;
  // 0 External, 1 Internal (also without the attribute), -1 anything else.
  int32_t targetMode = kTargetModeInternal;

  // Stores a Target value; the literal values "NULL" and "null" are stored
  // as an empty target.
  void SetTarget(WideStringView value);
};

#endif  // ZR_IMPORT_PACKAGE_PACKAGE_DIRECTORY_H_

// The bound of the walks over a table tree: tables nest as deep as the
// document says, which the element-depth limit of the parser keeps far
// below this; rebuilt vertical merges add a level each.
#ifndef ZR_IMPORT_TABLES_TABLE_TREE_DEPTH_H_
#define ZR_IMPORT_TABLES_TABLE_TREE_DEPTH_H_

#include <cstdint>

#include "runtime/filter_error.h"

inline constexpr int32_t kMaxTableTreeDepth = 256;

// CFError 2 (the content is inconsistent) for a table `depth` levels below
// the root, when that passes kMaxTableTreeDepth.
inline void CheckTableTreeDepth(int32_t depth) {
  if (depth > kMaxTableTreeDepth) ThrowCFError(FilterError::InvalidContent);
}

#endif  // ZR_IMPORT_TABLES_TABLE_TREE_DEPTH_H_

// TableBuilder: the table tree of the story a HostImageBuilder collects:
// the outermost open table (the root), the table whose elements are being
// read, the nesting depth and the cell formats the tree uses. When the
// outermost table ends, the tree is resolved onto its grid, its vertical
// merges are regularised, its rows and cells are handed to the builder, and
// the tree is discarded.
//
// Defined in table_tree.cc, but OnTextRangeDeleted and OnTextRangesDeleted
// (table_text_edits.cc).
#ifndef ZR_IMPORT_TABLES_TABLE_BUILDER_H_
#define ZR_IMPORT_TABLES_TABLE_BUILDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "import/tables/cell_props_key.h"
#include "import/tables/table_state.h"

class CFImport;
class HostImageBuilder;

// Positions first..last (inclusive) of the builder's text.
struct TextRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

class TableBuilder {
 public:
  // Empty; the owning builder sets m_builder and the import m_owner.
  TableBuilder() = default;
  ~TableBuilder() { Reset(); }
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  // A w:tbl starts; `position` is the builder's text length. At depth 0 the
  // root is made and the default key becomes key 1; deeper, a child of the
  // current table. The table adopts its first-pass outline (by the element
  // ordinal of the w:tbl) and starts from the document's default paragraph
  // and run properties. REQUIRES: m_owner and m_builder.
  void BeginTable(uint32_t position);
  // The w:tbl ends at `position`. The outermost table is resolved,
  // regularised, emitted and the tree reset; an inner one only makes its
  // parent current. CFError 2 when no table is open.
  void EndTable(uint32_t position);
  // Discards the tree and the keys; depth and flags 0.
  void Reset();
  // The builder deleted the positions first..last (inclusive): the tree
  // follows, or is discarded when the range covers the root.
  void OnTextRangeDeleted(uint32_t first, uint32_t last);
  // The builder deleted `ranges` (sorted, apart) together: every position of
  // the tree moves down by the units deleted before it. REQUIRES: no cell or
  // table of the tree lies inside a range any more.
  void OnTextRangesDeleted(const std::vector<TextRange>& ranges);

  // OR of the flags of every table finished since the last reset
  // (kVMergeContinue: the tree needs regularisation).
  uint32_t m_flags = 0;
  CFImport* m_owner = nullptr;
  HostImageBuilder* m_builder = nullptr;
  std::unique_ptr<TableState> m_root;
  TableState* m_current = nullptr;
  int32_t m_depth = 0;  // open tables: 0 none, 1 the outermost
  // The cell formats of the tree, 1-based; entry 1 the default key.
  std::vector<CellPropsKey> m_keys;
  // For each tree key index, its 1-based index in the builder's document
  // key list; 0 not yet mapped.
  std::vector<int32_t> m_keyMap;
};

#endif  // ZR_IMPORT_TABLES_TABLE_BUILDER_H_

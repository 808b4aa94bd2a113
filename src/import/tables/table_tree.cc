// The table tree: tables, rows and cells as they start and end, positions
// and nesting, and the tree's lifecycle in the TableBuilder.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/cf_import.h"
#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"
#include "runtime/filter_error.h"

uint32_t FindOrAddCellPropsKey(std::vector<CellPropsKey>& keys, const CellPropsKey& key) {
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (found != keys.end()) return static_cast<uint32_t>(found - keys.begin()) + 1;
  if (keys.size() >= std::numeric_limits<uint16_t>::max()) ThrowCFError(FilterError::Internal);
  keys.push_back(key);
  return static_cast<uint32_t>(keys.size());
}

// ---- TableState -------------------------------------------------------------

TableState::TableState(CFImport* owner, HostImageBuilder* builder, TableState* parent,
                       uint32_t parent_row, uint32_t parent_cell)
    : m_parent(parent),
      m_parentRow(parent_row),
      m_parentCell(parent_cell),
      m_owner(owner),
      m_builder(builder) {
  m_savedTableProps = m_tableProps;
  if (owner != nullptr) m_textWidth = owner->m_storyState.textWidth;
}

TableState::~TableState() {
  if ((m_flags & kNestedNotOwned) != 0) {
    m_nested.clear();
  } else {
    DestroyTableStates(m_nested);
  }
}

void DestroyTableStates(std::vector<TableState*>& tables) {
  for (TableState*& table : tables) {
    delete table;
    table = nullptr;
  }
  tables.clear();
}

// ---- TableBuilder -----------------------------------------------------------

void TableBuilder::Reset() {
  m_root.reset();
  m_current = nullptr;
  m_keys.clear();
  m_keyMap.clear();
  m_depth = 0;
  m_flags = 0;
}

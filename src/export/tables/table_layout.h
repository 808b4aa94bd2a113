// TableLayout and TableCellLayout: the export's layout of the host's table
// records of one story block, built before the block's paragraphs are
// written: the cells in rows, the sorted column edges from which the grid,
// the cells' spans and the gaps before and after each row follow, the
// table's borders and margins, and per cell the layouts of the tables
// nested in it.
#ifndef ZR_EXPORT_TABLES_TABLE_LAYOUT_H_
#define ZR_EXPORT_TABLES_TABLE_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_section_entries.h"

class XmlWriterNode;
struct TableLayout;

// One cell: copies of its host cell (the left edge and width as the grid
// uses them, a zero width widened to 1 twip) and of its cell properties.
struct TableCellLayout {
  HostTableCell m_cell;
  HostCellProps m_props;
  int32_t m_span = 1;
  int32_t m_gridBefore = 0;  // first cell of a row only
  int32_t m_gridAfter = 0;   // last cell of a row only
  int32_t m_widthBefore = 0;
  int32_t m_widthAfter = 0;
  std::vector<std::unique_ptr<TableLayout>> m_nested;
};

// One table, or one piece of a host record cut at a section break between
// its rows. Owns its rows and, through them, the nested layouts.
struct TableLayout {
  int32_t m_first = 0;
  int32_t m_last = 0;
  TableLayout* m_parent = nullptr;    // the layout whose cell holds it
  const uint8_t* m_record = nullptr;  // the host record it was made from
  uint32_t m_numRows = 0;
  uint32_t m_numColumns = 0;
  uint32_t m_rowCursor = 0;
  uint32_t m_cellCursor = 0;
  int32_t m_borderTop = 0;
  int32_t m_borderLeft = 0;
  int32_t m_borderBottom = 0;
  int32_t m_borderRight = 0;
  int32_t m_borderInsideH = 0;
  int32_t m_borderInsideV = 0;
  int32_t m_marginTop = 0;
  int32_t m_marginLeft = 0;  // left and right include the border width
  int32_t m_marginBottom = 0;
  int32_t m_marginRight = 0;
  std::vector<int32_t> m_bounds;
  std::vector<std::vector<TableCellLayout>> m_rows;
  // The elements the table writer has open for it: the w:tbl from its
  // start to its end, the current w:tr and the open w:tc (null when none).
  XmlWriterNode* m_tableElement = nullptr;
  XmlWriterNode* m_rowElement = nullptr;
  XmlWriterNode* m_cellElement = nullptr;

  // The cell at the cursors, or null when the rows are done.
  TableCellLayout* CurrentCell();
  // The first cell of the first row, or null without one.
  TableCellLayout* FirstCell();
  // Releases the rows, cells, bounds and, recursively, the nested layouts.
  void Destroy();
};

using TableLayoutList = std::vector<std::unique_ptr<TableLayout>>;

// Where one host table record lies in the block, and the text it covers:
// the first position of its first cell and the last of its last.
struct TableRecordInfo {
  const uint8_t* data = nullptr;  // its head; rows x columns cells follow
  uint16_t rows = 0;
  uint16_t columns = 0;
  uint32_t first = 0;
  uint32_t last = 0;
};

// The section break a top-level table record may be cut at: the story
// writer's copy of the block's section spans (null: none), the span whose
// end is the break, the break's position (0: none) and the last position
// of the text being laid out.
struct TableSplit {
  std::vector<HostSectionSpan>* spans = nullptr;
  size_t span = 0;
  uint32_t breakAt = 0;
  uint32_t limit = 0;
};

// The deepest nesting of tables the layout follows; a deeper chain of
// records is not a table a document can hold.
inline constexpr uint32_t kMaxTableNesting = 64;

#endif  // ZR_EXPORT_TABLES_TABLE_LAYOUT_H_

// The table writer: opens the w:tbl, w:tr and w:tc elements that begin at
// the paragraph the story writer is about to write, and closes those that
// end at the paragraph it has written, walking the block's table layouts.
#include <algorithm>
#include <cstdint>

#include "export/cf_export.h"
#include "export/formatting/border_size.h"
#include "export/tables/table_layout.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"

namespace {

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

// What a border of width 0 is written as: the table's sides have none,
// a cell's side takes the table's away.
enum class NoBorder { kNone, kNil };

// Adds under `parent` the border element `side` for a width in twips.
void WriteBorder(XmlWriterNode* parent, ElementId side, int32_t width, NoBorder none) {
  const WCHAR* w = W();
  XmlWriterNode* border = parent->AddChild(side, w);
  // A width of 0 gets only w:val, since size, space and colour belong to a drawn line.
  if (width == 0) {
    border->SetAttribute(kAttributeVal, w, none == NoBorder::kNone ? WTEXT("none") : WTEXT("nil"));
    return;
  }
  border->SetAttribute(kAttributeVal, w, WTEXT("single"));
  // w:sz counts eighths of a point, so the width in twips is converted first.
  border->SetIntAttribute(kAttributeSz, w, BorderEighths(width));
  border->SetIntAttribute(kAttributeSpace, w, 0);
  border->SetAttribute(kAttributeColor, w, WTEXT("000000"));
}

// Adds under `parent` the element `name` with w:w `width` and w:type "dxa".
void WriteWidth(XmlWriterNode* parent, ElementId name, int32_t width) {
  const WCHAR* w = W();
  XmlWriterNode* element = parent->AddChild(name, w);
  element->SetIntAttribute(kAttributeW, w, width);
  element->SetAttribute(kAttributeLowerType, w, WTEXT("dxa"));
}

void WriteVal(XmlWriterNode* parent, ElementId name, int32_t value) {
  parent->AddChild(name, W())->SetIntAttribute(kAttributeVal, W(), value);
}

// The w:vAlign text of a host vertical alignment; null for none.
const WCHAR* VerticalAlignmentText(uint8_t alignment) {
  switch (alignment) {
    case 0:
      return WTEXT("top");
    case 1:
      return WTEXT("center");
    case 2:
      return WTEXT("bottom");
    // For any other value OpenTableCell leaves w:vAlign out.
    default:
      return nullptr;
  }
}

// The four sides in the order the border and margin elements take them.
constexpr HostCellSide kSides[] = {HostCellSide::kTop, HostCellSide::kLeft, HostCellSide::kBottom,
                                   HostCellSide::kRight};
// Runs parallel to kSides and to the border and margin arrays in OpenTableCell, which share one
// index; a change of order has to be made in all of them.
constexpr ElementId kSideElements[] = {kElementTop, kElementLeft, kElementBottom, kElementRight};

}  // namespace

int16_t CFExport::MaxRowHeight(const std::vector<TableCellLayout>& row) {
  // The height is stored per cell, and the row takes the largest. Starting from 0 turns a row of
  // negative heights into 0.
  int16_t height = 0;
  for (const TableCellLayout& cell : row) height = std::max(height, cell.m_props.rowHeight);
  return height;
}

bool CFExport::WriteTblGrid(XmlWriterNode* grid) {
  const std::vector<int32_t>& bounds = m_tables.table->m_bounds;
  // Each pair of neighbouring edges makes one column: 0, 100, 300 gives widths 100 and 200. The
  // difference is taken in 64 bits because two 32-bit edges can lie further apart than 32 bits
  // hold.
  for (size_t k = 1; k < bounds.size(); ++k) {
    const int64_t width = int64_t{bounds[k]} - bounds[k - 1];
    grid->AddChild(kElementGridCol, W())
        ->SetIntAttribute(kAttributeW, W(),
                          static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)));
  }
  return true;
}

// Writes w:tbl with its properties and grid and moves node into it. The layout must have its
// edges, and a table element still set means the table is already open. The property elements are
// added in the order the schema asks for.
void CFExport::OpenTableElement(XmlWriterNode*& node) {
  TableLayout& table = *m_tables.table;
  const WCHAR* w = W();
  if (table.m_bounds.empty() || table.m_tableElement != nullptr)
    ThrowCFError(FilterError::Internal);
  XmlWriterNode* tbl = node->AddChild(kElementTbl, w);
  table.m_tableElement = tbl;
  node = tbl;
  XmlWriterNode* properties = tbl->AddChild(kElementTblPr, w);
  XmlWriterNode* width = properties->AddChild(kElementTblW, w);
  width->SetIntAttribute(kAttributeW, w, 0);
  width->SetAttribute(kAttributeLowerType, w, WTEXT("auto"));
  properties->AddChild(kElementJc, w)->SetAttribute(kAttributeVal, w, WTEXT("left"));
  // For a top-level table the first cell's left border and margin are added to its edge: edge
  // -108, border 8 and margin 100 give an indent of 0. The walk's cell is still the table's first
  // at this point.
  int64_t indent = table.m_bounds.front();
  if (table.m_parent == nullptr && m_tables.cell != nullptr) {
    const HostCellProps& first = m_tables.cell->m_props;
    indent += int64_t{first.border(HostCellSide::kLeft)} + first.margin(HostCellSide::kLeft);
  }
  WriteWidth(properties, kElementTblInd,
             static_cast<int32_t>(std::clamp<int64_t>(indent, INT32_MIN, INT32_MAX)));
  XmlWriterNode* borders = properties->AddChild(kElementTblBorders, w);
  WriteBorder(borders, kElementTop, table.m_borderTop, NoBorder::kNone);
  WriteBorder(borders, kElementLeft, table.m_borderLeft, NoBorder::kNone);
  WriteBorder(borders, kElementBottom, table.m_borderBottom, NoBorder::kNone);
  WriteBorder(borders, kElementRight, table.m_borderRight, NoBorder::kNone);
  WriteBorder(borders, kElementInsideH, table.m_borderInsideH, NoBorder::kNone);
  WriteBorder(borders, kElementInsideV, table.m_borderInsideV, NoBorder::kNone);
  // With a fixed layout the column widths come from the grid and the cells, not from the text in
  // them, which is why the table's own width can stay automatic.
  properties->AddChild(kElementTblLayout, w)->SetAttribute(kAttributeLowerType, w, WTEXT("fixed"));
  XmlWriterNode* margins = properties->AddChild(kElementTblCellMar, w);
  WriteWidth(margins, kElementTop, table.m_marginTop);
  WriteWidth(margins, kElementLeft, table.m_marginLeft);
  WriteWidth(margins, kElementBottom, table.m_marginBottom);
  WriteWidth(margins, kElementRight, table.m_marginRight);
  WriteTblGrid(tbl->AddChild(kElementTblGrid, w));
}

// Opens the cell at the table's cursors, and before the first cell of a row the row itself. The
// table must be open and its previous cell closed; node then points into the new w:tc.
void CFExport::OpenTableCell(XmlWriterNode*& node) {
  TableLayout& table = *m_tables.table;
  TableCellLayout& cell = *m_tables.cell;
  const uint32_t r = table.m_rowCursor;
  const uint32_t c = table.m_cellCursor;
  if (r >= table.m_rows.size() || c >= table.m_rows[r].size() || table.m_tableElement == nullptr ||
      table.m_cellElement != nullptr) {
    ThrowCFError(FilterError::InvalidContent);
  }
  const std::vector<TableCellLayout>& row = table.m_rows[r];
  const HostCellProps& p = cell.m_props;
  const WCHAR* w = W();
  m_tables.openCell = &cell;
  if (c == 0) {
    table.m_rowElement = table.m_tableElement->AddChild(kElementTr, w);
    XmlWriterNode* properties = table.m_rowElement->AddChild(kElementTrPr, w);
    if ((p.rowFlags & kHostRowCannotSplit) != 0) properties->AddChild(kElementCantSplit, w);
    if (cell.m_gridBefore > 0) {
      WriteVal(properties, kElementGridBefore, cell.m_gridBefore);
      WriteWidth(properties, kElementWBefore, cell.m_widthBefore);
    }
    // Row properties come before the cells, so the gap after the row is read from its last cell
    // now, though that cell is opened later.
    const TableCellLayout& tail = row.back();
    if (tail.m_gridAfter > 0) {
      WriteVal(properties, kElementGridAfter, tail.m_gridAfter);
      WriteWidth(properties, kElementWAfter, tail.m_widthAfter);
    }
    XmlWriterNode* height = properties->AddChild(kElementTrHeight, w);
    height->SetIntAttribute(kAttributeVal, w, MaxRowHeight(row));
    height->SetAttribute(kAttributeHRule, w, WTEXT("atLeast"));
  }
  if (table.m_rowElement == nullptr) ThrowCFError(FilterError::InvalidContent);
  XmlWriterNode* tc = table.m_rowElement->AddChild(kElementTc, w);
  table.m_cellElement = tc;
  node = tc;
  XmlWriterNode* properties = tc->AddChild(kElementTcPr, w);
  WriteWidth(properties, kElementTcW, cell.m_cell.width);
  if (cell.m_span > 1) WriteVal(properties, kElementGridSpan, cell.m_span);

  // Borders and margins only where the cell differs from the table.
  const bool last_row = r + 1 == table.m_numRows;
  const bool last_cell = c + 1 == table.m_numColumns;
  // The border the table already gives each side, in the order of kSides. In a 2 by 2 table the
  // bottom right cell is compared with insideH at the top, insideV at the left and the outer
  // borders at the bottom and right.
  const int32_t table_borders[] = {
      r > 0 ? table.m_borderInsideH : table.m_borderTop,
      c > 0 ? table.m_borderInsideV : table.m_borderLeft,
      last_row ? table.m_borderBottom : table.m_borderInsideH,
      last_cell ? table.m_borderRight : table.m_borderInsideV,
  };
  const int32_t cell_margins[] = {
      p.margin(HostCellSide::kTop),
      int32_t{p.margin(HostCellSide::kLeft)} + p.border(HostCellSide::kLeft),
      p.margin(HostCellSide::kBottom),
      int32_t{p.margin(HostCellSide::kRight)} + p.border(HostCellSide::kRight),
  };
  const int32_t table_margins[] = {table.m_marginTop, table.m_marginLeft, table.m_marginBottom,
                                   table.m_marginRight};
  XmlWriterNode* borders = nullptr;
  for (size_t k = 0; k < 4; ++k) {
    const int32_t width = p.border(kSides[k]);
    // An equal side is left to the table. A side of width 0 where the table has a line is written
    // as nil to remove that line.
    if (width == table_borders[k]) continue;
    // The container is made at the first difference, so a cell like the table gets no empty
    // element. The margins below work the same way.
    if (borders == nullptr) borders = properties->AddChild(kElementTcBorders, w);
    WriteBorder(borders, kSideElements[k], width, NoBorder::kNil);
  }
  // Shading goes between the borders and the margins because the schema fixes the order of the
  // cell properties.
  WriteShd(properties, p.shading);
  XmlWriterNode* margins = nullptr;
  for (size_t k = 0; k < 4; ++k) {
    if (cell_margins[k] == table_margins[k]) continue;
    if (margins == nullptr) margins = properties->AddChild(kElementTcMar, w);
    WriteWidth(margins, kSideElements[k], cell_margins[k]);
  }
  if (const WCHAR* alignment = VerticalAlignmentText(p.verticalAlignment); alignment != nullptr)
    properties->AddChild(kElementVAlign, w)->SetAttribute(kAttributeVal, w, alignment);
}

// To be called before the paragraph at position is written. The loop opens whatever starts there,
// level by level: if an outer table and one nested in its first cell both start at 10, both
// tables, rows and cells are opened and node ends in the inner cell.
void CFExport::WriteTable(XmlWriterNode*& node, uint32_t position) {
  if (node == nullptr) return;
  while (m_tables.table != nullptr) {
    TableLayout& table = *m_tables.table;
    if (position == uint32_t(table.m_first)) OpenTableElement(node);
    TableCellLayout* cell = m_tables.cell;
    // A paragraph ahead of the table, or a later one in an open cell, opens nothing.
    if (cell == nullptr || position != cell->m_cell.first) return;
    OpenTableCell(node);
    if (cell->m_nested.empty()) return;
    // The walk descends into the tables of the cell.
    m_tables.countStack.push_back(m_tables.count);
    // The outer level's count and index are both saved before they are overwritten below;
    // AdvanceTableCell takes them back in pairs when the nested level is done.
    m_tables.indexStack.push_back(m_tables.index);
    m_tables.count = static_cast<int32_t>(cell->m_nested.size());
    m_tables.index = 0;
    m_tables.list = &cell->m_nested;
    m_tables.table = cell->m_nested.front().get();
    m_tables.cell = m_tables.table->FirstCell();
    // A nested table that starts further on stays pending: node remains in the outer cell for the
    // text before it, and a later call opens the table.
    if (m_tables.cell == nullptr || m_tables.cell->m_cell.first != position) return;
  }
}

// To be called after the paragraph at position is written, with the same node. It closes the cell
// and tables ending there and sets node to where writing goes on; opening is left to the next
// WriteTable.
void CFExport::AdvanceTableCell(XmlWriterNode*& node, uint32_t position) {
  if (node == nullptr) return;
  while (m_tables.table != nullptr) {
    TableLayout& table = *m_tables.table;
    if (m_tables.cell != nullptr && m_tables.cell->m_cell.last == position) {
      if (table.m_cellElement == nullptr) ThrowCFError(FilterError::InvalidContent);
      table.m_cellElement = nullptr;
      node = table.m_rowElement;
      m_tables.openCell = nullptr;
      // After the row's last cell node returns to w:tbl and the cursors move to the next row;
      // otherwise it stays in w:tr.
      if (++table.m_cellCursor >= table.m_numColumns) {
        table.m_cellCursor = 0;
        node = table.m_tableElement;
        ++table.m_rowCursor;
      }
      // Null once the last row is done, which keeps WriteTable from opening another cell of this
      // table.
      m_tables.cell = table.CurrentCell();
    }
    if (uint32_t(table.m_last) != position) return;

    // The table ends.
    if (table.m_tableElement == nullptr || table.m_cellElement != nullptr)
      ThrowCFError(FilterError::InvalidContent);
    // The parent of w:tbl is where the text after the table belongs, the outer cell for a nested
    // table. It is fetched before the element pointer is cleared.
    node = table.m_tableElement->GetParent();
    table.m_tableElement = nullptr;
    table.m_rowElement = nullptr;
    // Another table in the same list only becomes the pending one here; its element is opened when
    // WriteTable reaches its first position.
    if (++m_tables.index != m_tables.count) {
      if (m_tables.list == nullptr || m_tables.index < 0 ||
          static_cast<size_t>(m_tables.index) >= m_tables.list->size()) {
        ThrowCFError(FilterError::Internal);
      }
      m_tables.table = (*m_tables.list)[m_tables.index].get();
      m_tables.cell = m_tables.table->FirstCell();
      continue;
    }

    // The level is done: the walk climbs back to the cell holding it.
    TableLayout* parent = table.m_parent;
    if (parent != nullptr) {
      // The parent's cursors did not move while its nested tables were walked, so they still point
      // at the cell that holds this one.
      m_tables.cell = parent->CurrentCell();
      if (m_tables.list == nullptr || m_tables.list->empty()) ThrowCFError(FilterError::Internal);
      // A cell does not end with a table.
      if (m_tables.cell != nullptr && uint32_t(table.m_last) == m_tables.cell->m_cell.last)
        node->AddChild(kElementP, W());
      // The list to return to is the one the parent itself lies in: the nested list of the cell
      // above it, or the block's top-level list when the parent has no parent.
      TableCellLayout* holder =
          parent->m_parent != nullptr ? parent->m_parent->CurrentCell() : nullptr;
      if (parent->m_parent != nullptr && holder == nullptr) ThrowCFError(FilterError::Internal);
      m_tables.list = holder != nullptr ? &holder->m_nested : &m_tables.layouts;
      // The parent's cell is again the innermost open one, so the paragraphs after the nested
      // table use its width and margins.
      m_tables.openCell = parent->m_cellElement != nullptr ? m_tables.cell : nullptr;
    }
    // The loop goes on with the parent at the same position. If a nested table and its outer cell
    // both end at 50, the next pass closes the outer cell too. Null after a top-level table ends
    // the walk.
    m_tables.table = parent;
    if (!m_tables.indexStack.empty()) {
      m_tables.index = m_tables.indexStack.back();
      m_tables.indexStack.pop_back();
    }
    if (!m_tables.countStack.empty()) {
      m_tables.count = m_tables.countStack.back();
      m_tables.countStack.pop_back();
    }
  }
}

// To be called before the block's paragraphs are written. The walk is reset first because its
// pointers lead into the old layouts, which the build frees.
void CFExport::StartBlockTables(std::vector<HostSectionSpan>* spans) {
  const HostImageView& block = m_image.block;
  m_tables.ResetWalk();
  CollectTableRecords(block.tables, block.counts.tableCount, block.tablesSize, m_tables.records);
  // Both lists must be complete before the build, which looks up nested tables while it reads the
  // cells of the outer ones.
  CollectTableRecords(block.nestedTables, block.nestedTableCount, block.nestedTablesSize,
                      m_tables.nestedRecords);
  // The build may move section ends to row ends, so the caller has to read the spans after this
  // call.
  BuildTableLayout(0, uint32_t{block.textLength} + 1, spans, m_tables.layouts, nullptr);
  m_tables.count = static_cast<int32_t>(m_tables.layouts.size());
  if (m_tables.layouts.empty()) return;
  m_tables.list = &m_tables.layouts;
  // The first table is only made pending; nothing is written until WriteTable reaches its start.
  m_tables.table = m_tables.layouts.front().get();
  m_tables.cell = m_tables.table->FirstCell();
}

uint32_t CFExport::NextTableStart() const {
  // While a table is open this is still that table's own start, not the start of the one after it.
  // 0 stands for no table left.
  return m_tables.table != nullptr ? static_cast<uint32_t>(m_tables.table->m_first) : 0;
}

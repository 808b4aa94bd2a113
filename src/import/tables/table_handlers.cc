// Tables in the second pass: w:tbl, w:tr and w:tc drive the table builder
// of the story's builder at its current text position; the property
// elements go to the table property handlers and a cell's content is block
// content, so cell text and nested tables join the story text.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/number_text.h"

namespace {

// The builder's current text position.
uint32_t Position(const HostImageBuilder& builder) {
  return static_cast<uint32_t>(builder.TextLength());
}

}  // namespace

bool CFImport::InsideTable() const { return m_builder->m_tables.m_root != nullptr; }

// The answer comes from the outline of the first pass, whose list holds one last-paragraph number
// per cell. With m_cellOrdinal 3 and numbers {4, 5, 9}, paragraph 9 gives true and 8 gives false.
// An ordinal of 0 or past the list's end gives false instead of an index outside it.
bool CFImport::IsLastParagraphOfCell() const {
  const TableState* table = m_builder->m_tables.m_current;
  if (table == nullptr) return false;
  const std::vector<int32_t>& numbers = table->m_outline.cellParagraphNumbers;
  const int32_t ordinal = table->m_cellOrdinal;
  if (ordinal <= 0 || static_cast<size_t>(ordinal) > numbers.size()) return false;
  return m_storyState.paragraphNumber == numbers[static_cast<size_t>(ordinal) - 1];
}

// Throws Internal when no table is open, so callers use the reference without a null check.
TableState& CFImport::CurrentTable() {
  TableState* table = m_builder->m_tables.m_current;
  if (table == nullptr) ThrowCFError(FilterError::Internal);
  return *table;
}

void CFImport::OnTblStart() {
  // A marker from a table that closed earlier must not reach the cells of this one, where OnTcEnd
  // would take it for a table nested in them.
  m_builder->m_nestedTableEnd = 0;
  m_builder->m_tables.BeginTable(Position(*m_builder));
  PushHandlers(&CFImport::OnTblChild, &CFImport::OnTblEnd);
}

void CFImport::OnTblChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTblGrid)) {
    PushStartHandler(&CFImport::OnTblGridChild);
  } else if (key == WordElementKey(kElementTblPr)) {
    PushStartHandler(&CFImport::OnTblPrChild);
  } else {
    OnTblContentChild();
  }
}

void CFImport::OnTblGridChild() {
  if (CurrentElementKey() != WordElementKey(kElementGridCol)) return;
  // A w:gridCol without w:w adds no column at all, rather than one of width 0.
  if (!FindAttribute(kAttributeW)) return;
  // A negative width counts as 0.
  const int32_t width = std::max(0, ParseInt32(m_xmlState.attributes.value.c_str(), false));
  TableState& table = CurrentTable();
  // Both widths start equal and the edge stays 0 until the grid is resolved. The total is summed
  // in 64 bits and capped: 2147483000 plus 1000 gives 2147483647 instead of overflowing.
  table.m_grid.push_back(GridColumn{width, width, 0});
  table.m_gridTotal = static_cast<int32_t>(
      std::min<int64_t>(int64_t{table.m_gridTotal} + width, std::numeric_limits<int32_t>::max()));
}

// Passes itself on as the content handler of a wrapper, so rows inside w:customXml or w:sdt, at
// whatever depth, start just as direct children do. w:tblPr and w:tblGrid are matched in
// OnTblChild, not here.
void CFImport::OnTblContentChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnTblContentChild);
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnTblContentChild);
  } else if (key == WordElementKey(kElementTr)) {
    m_xmlState.parseFlags |= Consumed;
    OnTrStart();
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnTrStart() {
  // The row is opened before its child handler is pushed, so that w:tblPrEx and w:trPr write into
  // the properties of this row.
  CurrentTable().BeginRow(Position(*m_builder));
  PushHandlers(&CFImport::OnTrChild, &CFImport::OnTrEnd);
}

void CFImport::OnTrChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTblPrEx)) {
    PushStartHandler(&CFImport::OnTblPrExChild);
  } else if (key == WordElementKey(kElementTrPr)) {
    PushStartHandler(&CFImport::OnTrPrChild);
  } else {
    OnTrContentChild();
  }
}

void CFImport::OnTrContentChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnTrContentChild);
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnTrContentChild);
  } else if (key == WordElementKey(kElementTc)) {
    m_xmlState.parseFlags |= Consumed;
    OnTcStart();
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnTcStart() {
  CurrentTable().BeginCell(Position(*m_builder));
  PushHandlers(&CFImport::OnTcChild, &CFImport::OnTcEnd);
}

void CFImport::OnTcChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTcPr)) {
    PushStartHandler(&CFImport::OnTcPrChild);
  } else if (key == WordElementKey(kElementAltChunk)) {
    m_xmlState.parseFlags |= Consumed;
  } else {
    OnBlockContent();
  }
}

void CFImport::OnTblEnd() {
  const uint32_t position = Position(*m_builder);
  m_builder->m_nestedTableEnd = static_cast<int32_t>(position);
  m_builder->m_tables.EndTable(position);
}

void CFImport::OnTrEnd() { CurrentTable().EndRow(Position(*m_builder)); }

void CFImport::OnTcEnd() {
  const int32_t marker = m_builder->m_nestedTableEnd;
  // 0 stands for no nested table. If a nested table ended at 50 and the text is now 51 long, unit
  // 51 is deleted; at 52 other content followed and nothing is. The deletion has to come before
  // EndCell, which is given the text length left after it.
  if (marker != 0) {
    // The one unit after a nested table that ends the cell is the mark of
    // the empty paragraph that must follow it: it goes.
    if (int64_t{marker} + 1 == m_builder->TextLength()) DropNestedTableEndMark(marker + 1);
    m_builder->m_nestedTableEnd = 0;
  }
  CurrentTable().EndCell(Position(*m_builder));
}

void CFImport::DropNestedTableEndMark(int32_t position) {
  const auto unit = static_cast<uint32_t>(position);
  m_builder->DeleteRange(unit, unit);
}

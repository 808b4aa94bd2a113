// Table style formatting: the style's own and wholeTable streams when a
// table names its style, the conditional table and row streams at each row,
// the cell's condition mask and its conditional cell, paragraph and run
// streams at each cell, layered in TableConditionOrder.
#include <array>
#include <cstdint>
#include <utility>

#include "import/cf_import.h"
#include "import/formatting/host_formats.h"
#include "import/formatting/property_tokens.h"
#include "import/tables/table_state.h"
#include "runtime/filter_error.h"

namespace {

namespace key = property_key;

// Calls `apply` for each condition of `mask`, in layering order.
template <typename Apply>
void WalkConditionOrder(uint32_t mask, Apply apply) {
  // The mask is a private copy that loses each bit as its step runs, so the walk returns once
  // nothing is left and the caller's mask keeps its value. With two bits set, `apply` runs twice,
  // in table order whatever the bits' numeric order, and a later condition overwrites what an
  // earlier one set.
  for (const TableConditionStep& step : kTableConditionOrder) {
    if (mask == 0) return;
    if ((mask & step.bit) == 0) continue;
    apply(step.condition, step.bit);
    mask &= ~step.bit;
  }
}

// A width group's {type, value}, the type starting as dxa; a type outside
// the width units gives {dxa, 0}. False when an unlisted member ends the
// replay.
bool ReadWidthGroup(TokenReader& reader, WidthSpec& width) {
  // Whatever the caller's spec held is dropped first, so an empty group also leaves {dxa, 0}
  // rather than an older width.
  width = WidthSpec{kWidthDxa, 0};
  for (;;) {
    const int32_t member = reader.Next();
    if (member == kPropertyGroupEnd) return true;
    const int32_t value = reader.Next();
    if (member == key::kWidthType) {
      // A valid type keeps the value read so far, so type and value may come in either order.
      width = value >= kWidthAuto && value <= kWidthPct ? WidthSpec{value, width.value}
                                                        : WidthSpec{kWidthDxa, 0};
    } else if (member == key::kWidth) {
      width.value = value;
    } else {
      // The reader now stands inside the group with its end marker still unread, so a caller has
      // to stop the whole replay instead of going on to the next item.
      return false;
    }
  }
}

// A preferred width as a table or cell keeps it: nil, and a dxa or pct of 0
// or less, give {auto, 0}.
WidthSpec NormalisedWidth(WidthSpec width) {
  // Nil loses its value whatever it is, while an auto width passes through unchanged: {pct, 0} and
  // {dxa, -5} become {auto, 0}, but {auto, 120} stays {auto, 120}.
  if (width.type == kWidthNil ||
      (width.value <= 0 && (width.type == kWidthDxa || width.type == kWidthPct))) {
    return WidthSpec{kWidthAuto, 0};
  }
  return width;
}

// The twips of a margin or indent group: its width when dxa, else 0.
int32_t DxaOnly(const WidthSpec& width) { return width.type == kWidthDxa ? width.value : 0; }

// The position in a table border set of a border group's side key; -1 for
// any other.
int32_t TableBorderSide(int32_t side) {
  // The inside keys are passed along so that insideH and insideV get positions too. Cell streams
  // read their borders through the same mapping, because ReplayTcPr also uses ReadBorderGroup.
  return BorderSidePosition(side, key::kSideInsideH, key::kSideInsideV);
}

// The position in a margin set of a margin group's side key; -1 for any
// other.
int32_t MarginSide(int32_t side) {
  switch (side) {
    case key::kSideLeft:
      return kMarginLeft;
    case key::kSideTop:
      return kMarginTop;
    case key::kSideRight:
      return kMarginRight;
    case key::kSideBottom:
      return kMarginBottom;
    default:
      return -1;
  }
}

// The sides of a border group into `borders`, each starting as none; a side
// outside the styles gives none. `stored` counts the sides stored. False when
// an unlisted side or member ends the replay.
bool ReadBorderGroup(TokenReader& reader, BorderSet& borders, int32_t& stored) {
  for (;;) {
    const int32_t side_key = reader.Next();
    if (side_key == kPropertyGroupEnd) return true;
    const int32_t side = TableBorderSide(side_key);
    if (side < 0) return false;
    BorderSpec border;
    if (!ReadBorderSpec(reader, border)) return false;
    // A side is written only after its whole spec was read. Sides stored before a failing one stay
    // in `borders` and stay counted.
    borders[static_cast<size_t>(side)] = border;
    ++stored;
  }
}

// The sides of a margin group into `margins` (dxa widths, 0 for any other
// type). False when an unlisted side or member ends the replay.
bool ReadMarginGroup(TokenReader& reader, MarginSet& margins) {
  for (;;) {
    const int32_t side_key = reader.Next();
    if (side_key == kPropertyGroupEnd) return true;
    const int32_t side = MarginSide(side_key);
    if (side < 0) return false;
    WidthSpec width;
    if (!ReadWidthGroup(reader, width)) return false;
    // Only the sides named in the group are written; the others keep what an earlier stream gave
    // them, which lets streams layer side by side.
    margins[static_cast<size_t>(side)] = DxaOnly(width);
  }
}

// A band size: at least 1.
int32_t BandSize(int32_t value) { return value < 1 ? 1 : value; }

}  // namespace

// ---- TableState -------------------------------------------------------------

void TableState::SetTableStyle(uint32_t index) {
  m_tableProps.styleIndex = index;
  if (index == 0) return;
  const StyleRecord& style = m_owner->StyleAt(index);
  m_style = &style;
  // Both marks of the style are cleared: m_style gates the conditional table, row and cell
  // streams, and styleIndex gates the paragraph and run streams in
  // CFImport::ApplyTableStyleConditionalProps.
  if (style.type != StyleType::Table) {
    m_tableProps.styleIndex = 0;
    m_style = nullptr;
    return;
  }
  m_owner->ApplyTableStyleDefaults(style);
  const TableCondition whole = TableCondition::WholeTable;
  const bool whole_tbl = (style.tblPrMask & TableConditionMask::kWholeTable) != 0;
  const bool whole_tr = (style.trPrMask & TableConditionMask::kWholeTable) != 0;
  const bool whole_tc = (style.tcPrMask & TableConditionMask::kWholeTable) != 0;
  // For each property kind the style's own stream comes first and its wholeTable stream second, so
  // a justification given in both ends as the wholeTable one.
  ReplayTblPr(style.tblPrList);
  if (whole_tbl) ReplayTblPr(style.ConditionalList(StylePropertyKind::TblPr, whole));
  ReplayTrPr(style.trPrList);
  if (whole_tr) ReplayTrPr(style.ConditionalList(StylePropertyKind::TrPr, whole));
  // Both unconditional cell streams share one border set, the one BeginCell later fills from the
  // row's borders. The result is ignored because appliedBorderMask tracks only the conditional
  // sets.
  ReplayTcPr(style.tcPrList, CellPropertySet::kStyleBorderSet);
  if (whole_tc) {
    ReplayTcPr(style.ConditionalList(StylePropertyKind::TcPr, whole),
               CellPropertySet::kStyleBorderSet);
  }
}

// Walks the row's mask once and, for each condition, replays the table stream before the row
// stream. The results land directly in m_tableProps and m_rowProps, so the mask must be complete
// before the call.
void TableState::ApplyRowConditionalFormats() {
  const uint32_t mask = m_rowProps.cnf;
  if (mask == 0 || m_style == nullptr) return;
  const StyleRecord& style = *m_style;
  if (style.tblPrMask == 0 && style.trPrMask == 0) return;
  WalkConditionOrder(mask, [&](TableCondition condition, uint32_t bit) {
    if ((style.tblPrMask & bit) != 0)
      ReplayTblPr(style.ConditionalList(StylePropertyKind::TblPr, condition));
    if ((style.trPrMask & bit) != 0)
      ReplayTrPr(style.ConditionalList(StylePropertyKind::TrPr, condition));
  });
}

void TableState::BeginCell(uint32_t position) {
  if (m_currentRow == nullptr) ThrowCFError(FilterError::Internal);
  FormattingState& formatting = m_owner->m_formattingState;
  CellPropertySet& cell = m_cellPropSet;
  const RowProperties& row = m_rowProps;
  // Has to be taken before the new cell is appended, since the list is never empty after that.
  const bool first = m_currentRow->cells.empty();
  if (!first) {
    // Going back to the state saved at the row's first cell keeps the previous cell's content and
    // conditional formatting from leaking into this one. The band counters live in the table, not
    // in the cell set, so they carry on across the row.
    formatting.currentParagraph = m_rowParagraph;
    formatting.currentRun = m_rowRun;
    cell = m_rowCellProps;
    m_currentRow->cells.emplace_back();
  } else {
    m_rowParagraph = formatting.currentParagraph;
    m_rowRun = formatting.currentRun;
    // The cell inherits the row's conditions; the column, band and corner bits are added to them
    // further down.
    cell.cnf = row.cnf;
    BorderSet& style_borders = cell.styleBorders[CellPropertySet::kStyleBorderSet];
    for (size_t side = 0; side < style_borders.size(); ++side) {
      // The row's borders only fill sides the style's cell streams left unset, so a cell border
      // from the style wins. Margins and shading below follow the same rule.
      if (style_borders[side].style == kBorderUnset) style_borders[side] = row.borders[side];
    }
    for (size_t side = 0; side < kMarginSideCount; ++side) {
      if (cell.margins[side] == kTableValueUnset) cell.margins[side] = row.cellMargins[side];
    }
    if (cell.shading.pattern == kShadingUnset) cell.shading = row.shading;
    // Saved after the row's values are filled in but before any column bit or conditional stream
    // is applied. Saved later, the first column's condition and formatting would spread to every
    // cell of the row.
    m_rowCellProps = cell;
    m_currentRow->cells.emplace_back();
    m_currentRow->cells.back().flags |= kCellFirst;
  }
  // Appending may reallocate the cell list, so the pointer is taken anew for each cell.
  m_currentCell = &m_currentRow->cells.back();
  m_currentCell->start = position + 1;
  ++m_cellCount;
  ++m_cellOrdinal;
  const std::vector<TableRowRun>& runs = m_outline.rowRuns;
  // The front run must be the one that covers the current row. The count already includes this
  // cell, so with cellsPerRow 3 the third cell is the last; without runs no cell is marked last
  // here and the last column formats stay off.
  const bool last = !runs.empty() && runs.front().cellsPerRow == m_cellCount;
  if (last) m_currentCell->flags |= kCellLast;

  const uint32_t style_conditions = m_style != nullptr ? m_style->unionMask : 0;
  if ((row.look & kLookNoVBand) == 0) {
    // With a band size of 2, starting at band1 and count 0, the cells count 1, 2, then 3 exceeds 2
    // and flips the band with the count back at 1: band1, band1, band2, band2.
    if (++m_columnBandCount > row.colBandSize) {
      m_columnBand = m_columnBand == TableConditionMask::kBand1Vert
                         ? TableConditionMask::kBand2Vert
                         : TableConditionMask::kBand1Vert;
      m_columnBandCount = 1;
    }
    cell.cnf |= m_columnBand;
  }
  // A styled first or last column takes the cell out of the banding, which
  // restarts after it, and makes the corners of the first and last rows.
  const auto mark_column = [&](uint32_t column_bit, uint32_t styled_bits, uint32_t top_corner,
                               uint32_t bottom_corner) {
    cell.cnf |= column_bit;
    if ((style_conditions & styled_bits) == 0) return;
    // With a band size of 1 and a styled first column, the first cell counts 1 and is set back to
    // 0, so the second cell counts 1 and still gets band1. Without the reset it would already flip
    // to band2.
    m_columnBandCount = 0;
    cell.cnf &= ~m_columnBand;
    if ((cell.cnf & TableConditionMask::kFirstRow) != 0) cell.cnf |= top_corner;
    if ((cell.cnf & TableConditionMask::kLastRow) != 0) cell.cnf |= bottom_corner;
  };
  if (first && (row.look & kLookFirstColumn) != 0) {
    // Styling a corner alone is enough to take the column out of the banding, hence the corner
    // bits in the tested set. In a row of one cell this call and the one for the last column can
    // both apply.
    mark_column(
        TableConditionMask::kFirstCol,
        TableConditionMask::kFirstCol | TableConditionMask::kNwCell | TableConditionMask::kSwCell,
        TableConditionMask::kNwCell, TableConditionMask::kSwCell);
  }
  if (last && (row.look & kLookLastColumn) != 0) {
    mark_column(
        TableConditionMask::kLastCol,
        TableConditionMask::kLastCol | TableConditionMask::kNeCell | TableConditionMask::kSeCell,
        TableConditionMask::kNeCell, TableConditionMask::kSeCell);
  }
  // Read after the column marks, so a styled first or last column records position 0.
  cell.colBandPosition = m_columnBandCount;

  if (cell.cnf != 0) {
    if (m_style != nullptr) {
      const StyleRecord& style = *m_style;
      WalkConditionOrder(cell.cnf, [&](TableCondition condition, uint32_t bit) {
        if ((style.tcPrMask & bit) == 0) return;
        // Each condition writes its borders to a set of its own, while shading, margins, width and
        // alignment overwrite the cell's single values in walk order. The mask notes only those
        // sets that received a border.
        if (ReplayTcPr(style.ConditionalList(StylePropertyKind::TcPr, condition),
                       static_cast<size_t>(condition))) {
          cell.appliedBorderMask |= bit;
        }
      });
    }
    // ApplyTableStyleConditionalProps takes its mask from here, not from an argument, so this must
    // be set before the call.
    m_owner->m_tableState.cellMask = cell.cnf;
    m_owner->ApplyTableStyleConditionalProps();
  }
  m_cellParagraph = formatting.currentParagraph;
  m_cellRun = formatting.currentRun;
}

// Values are written straight into m_tableProps, so whatever was replayed before a stop remains in
// force.
void TableState::ReplayTblPr(const PropertyTokenStream& stream) {
  TableProperties& table = m_tableProps;
  TokenReader reader(stream);
  while (!reader.AtEnd()) {
    const int32_t item = reader.Next();
    switch (item) {
      case key::kBidiVisual:
        table.bidiVisual = reader.Next() != 0 ? 1 : 0;
        break;
      case key::kJustification:
        table.jc = reader.Next();
        break;
      case key::kShading:
        if (!ReadShadingGroup(reader, table.shading)) return;
        break;
      case key::kTableBorders: {
        int32_t stored = 0;
        if (!ReadBorderGroup(reader, table.borders, stored)) return;
        break;
      }
      case key::kTableCellMargins:
        if (!ReadMarginGroup(reader, table.cellMargins)) return;
        break;
      case key::kTableIndent: {
        WidthSpec width;
        if (!ReadWidthGroup(reader, width)) return;
        table.indent = DxaOnly(width);
        break;
      }
      case key::kTableLayout:
        // Only the value 1 means fixed; any other gives 0.
        table.layoutFixed = reader.Next() == 1 ? 1 : 0;
        break;
      case key::kTableLook:
        table.look = static_cast<uint32_t>(reader.Next());
        break;
      case key::kColumnBandSize:
        // The minimum of 1 matters to a test of the form count > size, as in BeginCell: a size of
        // 0 would flip the band on the very first cell.
        table.colBandSize = BandSize(reader.Next());
        break;
      case key::kRowBandSize:
        table.rowBandSize = BandSize(reader.Next());
        break;
      case key::kTableWidth: {
        WidthSpec width;
        if (!ReadWidthGroup(reader, width)) return;
        table.widthSpec = NormalisedWidth(width);
        // The normalised spec is kept beside the resolved width, and a percentage is taken of the
        // text width stored for this table.
        table.width = ResolveWidth(table.widthSpec, m_textWidth);
        break;
      }
      // How many values follow an unknown token is not known, so reading on could take a value for
      // a key.
      default:
        return;
    }
  }
}

void TableState::ReplayTrPr(const PropertyTokenStream& stream) {
  RowProperties& row = m_rowProps;
  TokenReader reader(stream);
  while (!reader.AtEnd()) {
    const int32_t item = reader.Next();
    switch (item) {
      case key::kCantSplit:
        row.cantSplit = reader.Next() != 0 ? 1 : 0;
        break;
      case kElementCnfStyle:
        // The value is read only to step over it; the conditions come from the row's and cell's
        // place in the table, not from the style's stream.
        reader.Next();
        break;
      case key::kGridAfter: {
        const int32_t value = reader.Next();
        row.gridAfter = value > 0 ? value : 0;
        break;
      }
      case key::kGridBefore: {
        const int32_t value = reader.Next();
        row.gridBefore = value > 0 ? value : 0;
        break;
      }
      case key::kJustification:
        row.jc = reader.Next();
        break;
      case key::kRowHeight: {
        // Rule and value are gathered first because they may come in either order and RowHeight
        // needs both. An unlisted member returns before the assignment, so the row keeps its
        // earlier height.
        int32_t rule = kHeightAtLeast;
        int32_t value = 0;
        for (;;) {
          const int32_t member = reader.Next();
          if (member == kPropertyGroupEnd) break;
          const int32_t member_value = reader.Next();
          if (member == key::kHeightRule) {
            rule = member_value >= kHeightAtLeast && member_value <= kHeightExact ? member_value
                                                                                  : kHeightAuto;
          } else if (member == key::kVal) {
            value = member_value;
          } else {
            return;
          }
        }
        row.height = RowHeight(rule, value);
        break;
      }
      case key::kWidthAfter:
        // The group is read directly into the row and, unlike a table or cell width, is not
        // normalised.
        if (!ReadWidthGroup(reader, row.wAfter)) return;
        break;
      case key::kWidthBefore:
        if (!ReadWidthGroup(reader, row.wBefore)) return;
        break;
      default:
        return;
    }
  }
}

bool TableState::ReplayTcPr(const PropertyTokenStream& stream, size_t border_set) {
  CellPropertySet& cell = m_cellPropSet;
  // The checked access throws when `border_set` is beyond the cell's sets.
  BorderSet& borders = cell.styleBorders.at(border_set);
  int32_t stored = 0;
  TokenReader reader(stream);
  while (!reader.AtEnd()) {
    const int32_t item = reader.Next();
    switch (item) {
      case kElementCnfStyle:
        reader.Next();
        break;
      case key::kGridSpan: {
        const int32_t value = reader.Next();
        // A cell covers at least one grid column, so 0 and negative spans become 1.
        cell.gridSpan = value > 0 ? value : 1;
        break;
      }
      case key::kHorizontalMerge:
        // Merge bits are only ever added here; a later stream cannot clear one that an earlier
        // stream set.
        cell.mergeFlags |= CellMergeBit(reader.Next(), kHMergeStart, kHMergeContinue);
        break;
      case key::kVerticalMerge:
        cell.mergeFlags |= CellMergeBit(reader.Next(), kVMergeStart, kVMergeContinue);
        break;
      case key::kShading:
        if (!ReadShadingGroup(reader, cell.shading)) return stored != 0;
        break;
      case key::kCellBorders:
        // A group that fails after storing two sides still returns true, so BeginCell marks the
        // set and those two borders are not lost.
        if (!ReadBorderGroup(reader, borders, stored)) return stored != 0;
        break;
      case key::kCellMargins:
        if (!ReadMarginGroup(reader, cell.margins)) return stored != 0;
        break;
      case key::kCellWidth: {
        WidthSpec width;
        if (!ReadWidthGroup(reader, width)) return stored != 0;
        // Only the spec is stored; unlike the table width, it is not resolved to twips at this
        // point.
        cell.widthSpec = NormalisedWidth(width);
        break;
      }
      case key::kCellVerticalAlignment:
        cell.vAlign = reader.Next();
        break;
      default:
        return stored != 0;
    }
  }
  return stored != 0;
}

void TableState::SetTableLookFlags(uint32_t flags) {
  // BeginCell copies the row's mask at the first cell and reuses that copy for the later ones, so
  // the flags have to be set before the row's first cell to reach its cells.
  m_rowProps.look = flags;
  if ((flags & kLookNoHBand) == 0) return;
  m_rowBandCount = 0;
  // Takes back a band bit already in the row's mask. Without kLookNoHBand the mask and the count
  // are left alone.
  m_rowProps.cnf &= ~(TableConditionMask::kBand1Horz | TableConditionMask::kBand2Horz);
}

// ---- CFImport ---------------------------------------------------------------

void CFImport::ApplyTableStyleDefaults(const StyleRecord& style) {
  // This replaces the current paragraph and run properties outright, so it has to come before the
  // wholeTable tokens, which are laid over the style's own values.
  SetCurrentProperties(style.paragraphProperties, style.runProperties);
  const TableCondition whole = TableCondition::WholeTable;
  if ((style.pPrMask & TableConditionMask::kWholeTable) != 0)
    m_formattingState.currentParagraph.ApplyTokens(
        style.ConditionalList(StylePropertyKind::PPr, whole));
  if ((style.rPrMask & TableConditionMask::kWholeTable) != 0)
    m_formattingState.currentRun.ApplyTokens(style.ConditionalList(StylePropertyKind::RPr, whole),
                                             true);
}

// Adds the style's conditional paragraph and run tokens to the current properties. These do not
// pile up from cell to cell, because BeginCell first restores the row's saved properties.
void CFImport::ApplyTableStyleConditionalProps() {
  const uint32_t mask = m_tableState.cellMask;
  // The table is looked up, not passed, so the builder's current table must be the one whose cell
  // is beginning.
  const TableState* table = m_builder->m_tables.m_current;
  // An index of 0 also covers a style of another type, which SetTableStyle resets to 0.
  if (mask == 0 || table == nullptr || table->m_tableProps.styleIndex == 0) return;
  const StyleRecord& style = StyleAt(table->m_tableProps.styleIndex);
  WalkConditionOrder(mask, [&](TableCondition condition, uint32_t bit) {
    if ((style.pPrMask & bit) != 0)
      m_formattingState.currentParagraph.ApplyTokens(
          style.ConditionalList(StylePropertyKind::PPr, condition));
    if ((style.rPrMask & bit) != 0)
      m_formattingState.currentRun.ApplyTokens(
          style.ConditionalList(StylePropertyKind::RPr, condition), true);
  });
}

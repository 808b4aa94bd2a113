// Row completion: the cells of a finished row placed on grid columns, the
// grid widened and fitted to the table width, and each cell's borders,
// margins, colour and row data reduced to a deduplicated cell key.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "hostimage/host_versions.h"
#include "import/builder/host_image_builder.h"
#include "import/cf_import.h"
#include "import/formatting/host_formats.h"
#include "import/tables/table_state.h"
#include "runtime/filter_error.h"

namespace {

// The width a grid column gets when a row needs more columns than the grid
// has and nothing says how wide they are.
constexpr int32_t kDefaultGridColumnWidth = 283;
// The most grid columns a table may reach.
constexpr int64_t kMaxGridColumns = std::numeric_limits<uint16_t>::max();

int32_t ClampToInt16(int64_t value) {
  return std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                             std::numeric_limits<int16_t>::max());
}

// Where a side's border comes from for one group of conditions.
struct BorderSource {
  int32_t side = -1;         // a BorderSet side, -1 none
  bool excludesNil = false;  // a "nil" border of the condition does not count
};

// The condition groups of the border side table.
enum class ConditionGroup { Corners, HorizontalBands, VerticalBands, Columns, Rows };

ConditionGroup GroupOf(TableCondition condition) {
  switch (condition) {
    case TableCondition::NeCell:
    case TableCondition::NwCell:
    case TableCondition::SeCell:
    case TableCondition::SwCell:
      return ConditionGroup::Corners;
    case TableCondition::Band1Horz:
    case TableCondition::Band2Horz:
      return ConditionGroup::HorizontalBands;
    case TableCondition::Band1Vert:
    case TableCondition::Band2Vert:
      return ConditionGroup::VerticalBands;
    case TableCondition::FirstCol:
    case TableCondition::LastCol:
      return ConditionGroup::Columns;
    default:
      return ConditionGroup::Rows;
  }
}

// What decides a cell's border on one side: which side it is, whether the
// cell is on the table's (or row's) edge there, and the band positions.
struct BorderPlace {
  int32_t side = kSideTop;
  bool outer = false;  // first cell, last cell, first row or last row
  bool firstColumnOfBand = false;
  bool lastColumnOfBand = false;
  bool firstRowOfBand = false;
  bool lastRowOfBand = false;
};

// The side of set kStyleBorderSet that serves `place`.
int32_t StyleSetSide(const BorderPlace& place) {
  const bool vertical = place.side == kSideLeft || place.side == kSideRight;
  if (place.outer) return place.side;
  return vertical ? static_cast<int32_t>(kInsideVertical) : static_cast<int32_t>(kInsideHorizontal);
}

// The border side table: the side of a condition's set that serves `place`.
BorderSource ConditionSide(const BorderPlace& place, ConditionGroup group) {
  const int32_t side = place.side;
  const auto inside_v = static_cast<int32_t>(kInsideVertical);
  const auto inside_h = static_cast<int32_t>(kInsideHorizontal);
  const bool vertical = side == kSideLeft || side == kSideRight;
  if (vertical) {
    const bool own_edge = side == kSideLeft ? place.firstColumnOfBand : place.lastColumnOfBand;
    switch (group) {
      case ConditionGroup::Corners:
      case ConditionGroup::Columns:
        return {side};
      case ConditionGroup::VerticalBands:
        if (side == kSideLeft && place.outer) return {side};
        return own_edge ? BorderSource{side} : BorderSource{};
      case ConditionGroup::HorizontalBands:
        return {place.outer ? side : inside_v};
      case ConditionGroup::Rows:
        return {place.outer ? side : inside_v};
    }
  }
  if (place.outer && side == kSideTop) return {side};
  const bool band_edge = side == kSideTop ? place.firstRowOfBand : place.lastRowOfBand;
  switch (group) {
    case ConditionGroup::Corners:
    case ConditionGroup::Rows:
      return {side};
    case ConditionGroup::HorizontalBands:
      return {band_edge ? side : inside_h};
    case ConditionGroup::VerticalBands:
      return place.outer ? BorderSource{side} : BorderSource{inside_h, true};
    case ConditionGroup::Columns:
      return {place.outer ? side : inside_h};
  }
  return {};
}

bool IsSet(const BorderSpec& border) { return border.style != kBorderUnset; }

// The border of one side of a cell: its own when set, else the style's set
// for the side, overridden by the applied conditions in layering order.
BorderSpec ResolveBorder(const CellPropertySet& cell, const BorderPlace& place) {
  const BorderSpec& own = cell.ownBorders[static_cast<size_t>(place.side)];
  if (IsSet(own)) return own;
  BorderSpec candidate = own;
  const BorderSpec& style =
      cell.styleBorders[CellPropertySet::kStyleBorderSet][static_cast<size_t>(StyleSetSide(place))];
  if (IsSet(style)) candidate = style;
  for (const TableConditionStep& step : kTableConditionOrder) {
    if ((cell.appliedBorderMask & step.bit) == 0) continue;
    const BorderSource source = ConditionSide(place, GroupOf(step.condition));
    if (source.side < 0) continue;
    const BorderSpec& border =
        cell.styleBorders[static_cast<size_t>(step.condition)][static_cast<size_t>(source.side)];
    if (!IsSet(border) || (source.excludesNil && border.style == kBorderNil)) continue;
    candidate = border;
  }
  return candidate;
}

// A margin net of the border on its side, in 16-bit values; 0 when unset or
// smaller than the border.
int16_t NetMargin(int32_t margin, int32_t border) {
  if (margin == kTableValueUnset) return 0;
  const auto m = static_cast<int16_t>(margin);
  const auto w = static_cast<int16_t>(border);
  return m < w ? int16_t{0} : static_cast<int16_t>(m - w);
}

int16_t PlainMargin(int32_t margin) {
  return margin == kTableValueUnset ? int16_t{0} : static_cast<int16_t>(margin);
}

int64_t SumWidths(const std::vector<GridColumn>& grid, size_t first, size_t end) {
  int64_t sum = 0;
  for (size_t i = first; i < end && i < grid.size(); ++i) sum += grid[i].width;
  return sum;
}

}  // namespace

void TableState::FitGridToTableWidth(int32_t added_width) {
  m_gridTotal = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_gridTotal} + added_width, 0,
                                                         std::numeric_limits<int32_t>::max()));
  const int64_t table_width = m_tableProps.width;
  if (table_width <= 0 || table_width >= m_gridTotal || m_grid.empty()) return;
  // Each column scaled, rounded half away from zero; the last takes the
  // rounding remainder.
  int64_t sum = 0;
  for (GridColumn& column : m_grid) {
    const int64_t product = int64_t{std::max(column.width, 0)} * table_width;
    column.width = static_cast<int32_t>((2 * product + m_gridTotal) / (2 * int64_t{m_gridTotal}));
    sum += column.width;
  }
  m_grid.back().width += static_cast<int32_t>(table_width - sum);
  m_gridTotal = static_cast<int32_t>(table_width);
}

void TableState::FinishRow() {
  if (m_currentRow == nullptr) return;
  TableRow& row = *m_currentRow;
  const RowProperties& row_props = m_rowProps;
  std::vector<CellPropsKey>& keys = m_builder->m_tables.m_keys;
  const uint32_t features = m_owner->m_builderState.featureMask;
  const int32_t row_indent = row_props.indent == kTableValueUnset ? 0 : row_props.indent;
  const int32_t reference = m_tableProps.width != 0 ? m_tableProps.width : m_textWidth;
  int64_t column = std::max(row_props.gridBefore, 0);

  row.jc = row_props.jc;
  const bool nested = m_parent != nullptr;
  if (nested && row_props.jc == kJustifyLeft) row.indent = row_indent;
  const bool record_margin = m_savedTableProps.firstCellLeftMargin < 0;
  const bool left_aligned = row_props.jc == kJustifyLeft;

  if (column != 0) {
    const auto grid_count = static_cast<int64_t>(m_grid.size());
    if (column > grid_count) {
      column = 0;
      if (!m_rowCellList.empty()) m_rowCellList.front().gridSpan = static_cast<int32_t>(grid_count);
    } else {
      const int64_t before = std::max(ResolveWidth(row_props.wBefore, m_textWidth), 0);
      const int64_t covered = SumWidths(m_grid, 0, static_cast<size_t>(column));
      if (before != 0 && before > covered) {
        const auto excess = static_cast<int32_t>(before - covered);
        m_grid[static_cast<size_t>(column - 1)].width += excess;
        FitGridToTableWidth(excess);
      }
    }
  }

  for (size_t i = 0; i < row.cells.size(); ++i) {
    TableCell& cell = row.cells[i];
    const CellPropertySet& props = m_rowCellList.at(i);
    cell.span = props.gridSpan;
    cell.widthSpec = props.widthSpec;
    if ((cell.flags & kCellFirst) != 0) cell.flags &= ~static_cast<uint32_t>(kHMergeContinue);
    if ((row.flags & kRowFirst) != 0) cell.flags &= ~static_cast<uint32_t>(kVMergeContinue);
    row.flags |= cell.flags;

    BorderPlace place;
    place.firstColumnOfBand = props.colBandPosition == 1;
    place.lastColumnOfBand = props.colBandPosition == row_props.colBandSize;
    place.firstRowOfBand = m_rowBandCount == 1;
    place.lastRowOfBand = m_rowBandCount == row_props.rowBandSize;
    auto width_of = [&](int32_t side, bool outer) {
      place.side = side;
      place.outer = outer;
      return static_cast<int32_t>(BorderWidthToHost(ResolveBorder(props, place)));
    };
    const int32_t left_width = width_of(kSideLeft, (cell.flags & kCellFirst) != 0);
    const int32_t right_width = width_of(kSideRight, (cell.flags & kCellLast) != 0);
    const int32_t top_width =
        (cell.flags & kVMergeContinue) != 0 ? 0 : width_of(kSideTop, (row.flags & kRowFirst) != 0);
    const int32_t bottom_width =
        (cell.flags & kVMergeStart) != 0 ? 0 : width_of(kSideBottom, (row.flags & kRowLast) != 0);

    if (i == 0 && !nested) {
      int32_t& first_margin = m_savedTableProps.firstCellLeftMargin;
      if (record_margin) {
        const int32_t margin = props.margins[kMarginLeft];
        first_margin = margin == kTableValueUnset ? 0 : margin;
        if (m_owner->m_tableState.halfBorderCellMargin && left_width / 2 > first_margin) {
          first_margin = left_width / 2;
        }
      }
      if (left_aligned) row.indent = row_indent - std::max(first_margin, 0);
    }

    CellPropsKey key;
    key.borderWidths = {static_cast<int16_t>(ClampToInt16(left_width)),
                        static_cast<int16_t>(ClampToInt16(top_width)),
                        static_cast<int16_t>(ClampToInt16(right_width)),
                        static_cast<int16_t>(ClampToInt16(bottom_width))};
    key.margins = {NetMargin(props.margins[kMarginLeft], left_width),
                   PlainMargin(props.margins[kMarginTop]),
                   NetMargin(props.margins[kMarginRight], right_width),
                   PlainMargin(props.margins[kMarginBottom])};
    key.shading = static_cast<int32_t>(m_owner->ShadingToColour(props.shading, kHostNoBackground));
    if (HasHostFeature(features, HostFeature::CellAlignment)) {
      if (props.vAlign == kCellAlignBottom) key.verticalAlignment = 2;
      if (props.vAlign == kCellAlignCenter) key.verticalAlignment = 1;
    }
    if (HasHostFeature(features, HostFeature::RowBreak)) {
      key.rowFlags |= row_props.cantSplit != 0 ? 2 : 1;
      if (row_props.height != 0) {
        key.rowHeight = static_cast<int16_t>(ClampToInt16(std::llabs(int64_t{row_props.height})));
      }
    }
    cell.key = static_cast<uint16_t>(FindOrAddCellPropsKey(keys, key));

    // Grid columns: the row's columns reach at least to the cell's end.
    const int64_t span = std::max(cell.span, 1);
    const int64_t end = column + span;
    if (end > kMaxGridColumns) ThrowCFError(FilterError::Internal);
    cell.left = static_cast<int32_t>(column);
    cell.right = static_cast<int32_t>(end);
    const int64_t width = std::max(ResolveWidth(cell.widthSpec, reference), 0);
    const auto grid_count = static_cast<int64_t>(m_grid.size());
    if (end > grid_count) {
      const int64_t missing = end - grid_count;
      const bool at_end = width != 0 && column == grid_count;
      const auto added = static_cast<int32_t>(at_end ? width / missing : kDefaultGridColumnWidth);
      for (int64_t k = 0; k < missing; ++k) {
        m_grid.push_back(GridColumn{0, added, 0});
        m_gridTotal = static_cast<int32_t>(
            std::min<int64_t>(int64_t{m_gridTotal} + added, std::numeric_limits<int32_t>::max()));
      }
    }
    const int64_t covered =
        SumWidths(m_grid, static_cast<size_t>(column), static_cast<size_t>(end));
    // The cell widens its last column to its width; the grid is then
    // fitted to the table width, widened or not.
    int32_t excess = 0;
    if (width > covered) {
      excess = static_cast<int32_t>(width - covered);
      m_grid[static_cast<size_t>(end - 1)].width += excess;
    }
    FitGridToTableWidth(excess);
    column = end;
  }
  if (m_tableProps.width == 0) m_tableProps.width = m_gridTotal;
  m_rowCellList.clear();
  m_flags |= row.flags;
}

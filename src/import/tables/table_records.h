// The records of a table tree: the table-, row- and cell-level properties
// a table collects while it is read, its rows, cells and grid columns, the
// flag words they share and the column list of a vertically merged run.
// Positions are 1-based text positions of the story's builder text; widths
// are twips unless a field says otherwise.
#ifndef ZR_IMPORT_TABLES_TABLE_RECORDS_H_
#define ZR_IMPORT_TABLES_TABLE_RECORDS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "import/formatting/host_formats.h"
#include "import/formatting/property_records.h"
#include "import/styles/style_record.h"
#include "import/tables/cell_props_key.h"

// A margin, indent or other table value that no property gave.
inline constexpr int32_t kTableValueUnset = std::numeric_limits<int32_t>::min();
// A row alignment that no property gave (the table's is taken).
inline constexpr int32_t kJcUnset = -1;
// A shading whose pattern no property gave.
inline constexpr int32_t kShadingUnset = -2;
// Sides of a table border set: the paragraph border sides, the fifth and
// sixth being insideH and insideV.
inline constexpr size_t kInsideHorizontal = kSideBetween;
inline constexpr size_t kInsideVertical = kSideBar;

// Six border lines in BorderSide order: top, left, bottom, right, insideH,
// insideV.
using BorderSet = std::array<BorderSpec, kBorderSideCount>;

// A border set whose every side is kBorderUnset.
constexpr BorderSet UnsetBorderSet() {
  BorderSet set{};
  for (BorderSpec& side : set) side.style = kBorderUnset;
  return set;
}

// Cell margins, in the order left, top, right, bottom.
enum MarginSide : size_t {
  kMarginLeft = 0,
  kMarginTop = 1,
  kMarginRight = 2,
  kMarginBottom = 3,
};
inline constexpr size_t kMarginSideCount = 4;
using MarginSet = std::array<int32_t, kMarginSideCount>;

// w:vAlign of a cell: positions in its value names.
enum CellVerticalAlignment : int32_t {
  kCellAlignBoth = 0,
  kCellAlignBottom = 1,
  kCellAlignCenter = 2,
  kCellAlignTop = 3,
};

// w:trPr/w:trHeight w:hRule: positions in kRowHeightRuleNames.
enum RowHeightRule : int32_t {
  kHeightAtLeast = 0,
  kHeightAuto = 1,
  kHeightExact = 2,
};

// A row height as the table records hold it: positive at least, negative
// exact, 0 auto (within int32).
constexpr int32_t RowHeight(int32_t rule, int32_t value) {
  if (rule == kHeightAuto) return 0;
  if (rule != kHeightExact) return value;
  return static_cast<int32_t>(
      std::max<int64_t>(-int64_t{value}, std::numeric_limits<int32_t>::min() + int64_t{1}));
}

// w:hMerge and w:vMerge w:val: positions in kCellMergeNames.
enum CellMerge : int32_t {
  kMergeContinue = 0,
  kMergeRestart = 1,
};

// The merge flag a merge value gives: `restart` or `proceed`, 0 for a value
// that is neither.
constexpr uint32_t CellMergeBit(int32_t value, uint32_t restart, uint32_t proceed) {
  return value == kMergeRestart ? restart : value == kMergeContinue ? proceed : 0;
}

// The condition bits of a table, row or cell (w:cnfStyle order): the mask
// bit of each table-style condition.
struct TableConditionMask {
  static constexpr uint32_t kSwCell = TableConditionBit(TableCondition::SwCell);
  static constexpr uint32_t kSeCell = TableConditionBit(TableCondition::SeCell);
  static constexpr uint32_t kNwCell = TableConditionBit(TableCondition::NwCell);
  static constexpr uint32_t kNeCell = TableConditionBit(TableCondition::NeCell);
  static constexpr uint32_t kBand2Horz = TableConditionBit(TableCondition::Band2Horz);
  static constexpr uint32_t kBand1Horz = TableConditionBit(TableCondition::Band1Horz);
  static constexpr uint32_t kBand2Vert = TableConditionBit(TableCondition::Band2Vert);
  static constexpr uint32_t kBand1Vert = TableConditionBit(TableCondition::Band1Vert);
  static constexpr uint32_t kLastCol = TableConditionBit(TableCondition::LastCol);
  static constexpr uint32_t kFirstCol = TableConditionBit(TableCondition::FirstCol);
  static constexpr uint32_t kLastRow = TableConditionBit(TableCondition::LastRow);
  static constexpr uint32_t kFirstRow = TableConditionBit(TableCondition::FirstRow);
  static constexpr uint32_t kWholeTable = TableConditionBit(TableCondition::WholeTable);
};

// One step of the order in which conditional formats are layered.
struct TableConditionStep {
  TableCondition condition;
  uint32_t bit;  // its TableConditionMask bit
};
// The layering order of the conditional formats: a later one overrides an
// earlier one. Walking it for a mask visits the steps whose bit the mask has.
inline constexpr std::array<TableConditionStep, 12> kTableConditionOrder = {{
    {TableCondition::Band1Vert, TableConditionMask::kBand1Vert},
    {TableCondition::Band2Vert, TableConditionMask::kBand2Vert},
    {TableCondition::Band1Horz, TableConditionMask::kBand1Horz},
    {TableCondition::Band2Horz, TableConditionMask::kBand2Horz},
    {TableCondition::FirstCol, TableConditionMask::kFirstCol},
    {TableCondition::LastCol, TableConditionMask::kLastCol},
    {TableCondition::FirstRow, TableConditionMask::kFirstRow},
    {TableCondition::LastRow, TableConditionMask::kLastRow},
    {TableCondition::NwCell, TableConditionMask::kNwCell},
    {TableCondition::NeCell, TableConditionMask::kNeCell},
    {TableCondition::SwCell, TableConditionMask::kSwCell},
    {TableCondition::SeCell, TableConditionMask::kSeCell},
}};

// w:tblLook bits (TableProperties::look).
enum TableLookFlags : uint32_t {
  kLookFirstRow = 0x20,
  kLookLastRow = 0x40,
  kLookFirstColumn = 0x80,
  kLookLastColumn = 0x100,
  kLookNoHBand = 0x200,
  kLookNoVBand = 0x400,
};

// The flag word of tables, rows and cells: a cell's flags are ORed into its
// row's when the row is finished, and a row's into its table's.
enum TableTreeFlags : uint32_t {
  kCellFirst = 0x01,        // first cell of its row
  kCellLast = 0x02,         // last cell of its row
  kHMergeStart = 0x04,      // starts a horizontal merge
  kHMergeContinue = 0x08,   // continues a horizontal merge
  kVMergeStart = 0x10,      // starts a vertical merge
  kVMergeContinue = 0x20,   // continues a vertical merge
  kHoldsNested = 0x40,      // holds nested tables
  kRowFirst = 0x80,         // first row of its table
  kRowLast = 0x100,         // last row of its table
  kNestedNotOwned = 0x400,  // a table's nested list is shared, not owned
};
// The merge bits of a CellPropertySet.
inline constexpr uint32_t kCellMergeFlags =
    kHMergeStart | kHMergeContinue | kVMergeStart | kVMergeContinue;

// The shading a new table, row or cell starts with.
constexpr Shading TableShading(int32_t pattern) {
  Shading shading;
  shading.pattern = pattern;
  return shading;
}

// The table-level properties (w:tblPr and the table style).
struct TableProperties {
  uint32_t styleIndex = 0;  // 1-based table style index, 0 none
  uint32_t look = 0;        // TableLookFlags
  uint8_t layoutFixed = 0;
  uint8_t bidiVisual = 0;
  int32_t colBandSize = 1;  // at least 1
  int32_t rowBandSize = 1;  // at least 1
  int32_t indent = 0;       // tblInd, dxa only
  int32_t jc = kJustifyLeft;
  WidthSpec widthSpec{kWidthDxa, 0};
  // widthSpec in twips against the table's text width; 0 none.
  int32_t width = 0;
  BorderSet borders{};  // each side none
  MarginSet cellMargins{108, 0, 108, 0};
  Shading shading = TableShading(kShadingNil);
  // The left margin of the first cell of the first row of a top-level
  // table, recorded when that row is finished; -1 not yet known.
  int32_t firstCellLeftMargin = -1;

  friend bool operator==(const TableProperties&, const TableProperties&) = default;
};

// The properties of the row being read: copies of the table's at each row
// start, changed by w:tblPrEx and w:trPr, and the row's condition mask.
struct RowProperties {
  uint32_t look = 0;
  uint8_t layoutFixed = 0;
  uint8_t bidiVisual = 0;
  int32_t colBandSize = 1;
  int32_t rowBandSize = 1;
  int32_t indent = kTableValueUnset;
  int32_t jc = kJcUnset;
  WidthSpec widthSpec{kWidthDxa, 0};  // recorded, not output
  int32_t width = 0;
  BorderSet borders{};
  MarginSet cellMargins{kTableValueUnset, kTableValueUnset, kTableValueUnset, kTableValueUnset};
  Shading shading = TableShading(kShadingUnset);
  WidthSpec wBefore{kWidthDxa, 0};
  WidthSpec wAfter{kWidthDxa, 0};  // recorded, not output
  int32_t gridBefore = 0;
  int32_t gridAfter = 0;  // recorded, not output
  uint32_t cnf = 0;       // TableConditionMask
  // trHeight: positive at least, negative exact, 0 auto.
  int32_t height = 0;
  uint8_t cantSplit = 0;

  friend bool operator==(const RowProperties&, const RowProperties&) = default;
};

// The properties of one cell.
struct CellPropertySet {
  // The border sets of the table style: 0 to 11 by TableCondition, from the
  // conditional tcBorders; kStyleBorderSet the style's own and wholeTable
  // tcBorders, completed from the row's borders at each row's first cell.
  static constexpr size_t kStyleBorderSet = 12;
  static constexpr size_t kStyleBorderSetCount = 13;

  WidthSpec widthSpec{kWidthDxa, 0};  // tcW
  std::array<BorderSet, kStyleBorderSetCount> styleBorders = [] {
    std::array<BorderSet, kStyleBorderSetCount> sets{};
    sets.fill(UnsetBorderSet());
    return sets;
  }();
  BorderSet ownBorders = UnsetBorderSet();  // tcBorders
  // Condition bits whose conditional tcPr stored a border side for the cell.
  uint32_t appliedBorderMask = 0;
  MarginSet margins{kTableValueUnset, kTableValueUnset, kTableValueUnset, kTableValueUnset};
  Shading shading = TableShading(kShadingUnset);
  uint32_t cnf = 0;  // TableConditionMask
  int32_t gridSpan = 1;
  int32_t vAlign = kCellAlignTop;  // CellVerticalAlignment
  uint32_t mergeFlags = 0;         // kCellMergeFlags bits
  // The column band counter at this cell (1: first column of its band).
  int32_t colBandPosition = 0;

  friend bool operator==(const CellPropertySet&, const CellPropertySet&) = default;
};

// One column of a table grid.
struct GridColumn {
  int32_t widthAsRead = 0;  // w:gridCol w:w; 0 for columns added by rows
  int32_t width = 0;        // the current width
  int32_t edge = 0;         // cumulative right edge, set by ResolveGrid

  friend bool operator==(const GridColumn&, const GridColumn&) = default;
};

// One cell of a row. left and right are grid columns (the first, and the
// one after the cell) after row completion, and the left edge and the width
// in twips after grid resolution.
struct TableCell {
  uint32_t flags = 0;  // TableTreeFlags
  uint32_t start = 0;  // builder position at the cell start + 1
  uint32_t end = 0;    // builder position at the cell end; 0 while open
  int32_t left = 0;
  int32_t right = 0;
  uint16_t key = 0;  // 1-based CellPropsKey index (tree list, then document list)
  int32_t span = 1;  // gridSpan
  WidthSpec widthSpec{kWidthDxa, 0};

  friend bool operator==(const TableCell&, const TableCell&) = default;
};

// One row of a table.
struct TableRow {
  uint32_t flags = 0;  // TableTreeFlags: row bits and the OR of its cells'
  std::vector<TableCell> cells;
  int32_t jc = kJustifyLeft;  // set when the row is finished
  int32_t indent = 0;         // twips, set when the row is finished

  friend bool operator==(const TableRow&, const TableRow&) = default;
};

// What a boundary of a vertically merged run is.
enum ColumnKind : int32_t {
  kColumnPlain = 0,
  kColumnMergeStart = 1,     // a first-row cell that starts a vertical merge
  kColumnMergeContinue = 2,  // a column the rows below the first continue
};

// One column of the common column list of a vertically merged run, or of
// one row's list.
struct ColumnBoundary {
  int32_t kind = kColumnPlain;  // ColumnKind
  int32_t left = 0;             // twips, as the cells' left edges
  int32_t width = 0;
  int32_t firstCell = 0;  // first cell of the row the column covers
  int32_t lastCell = 0;   // last cell of the row the column covers
  // The first-row cell at the top of the column (carried down).
  int32_t topCell = 0;
  // 0 for a column of cells; for a gap column the offset within the run of
  // the row that introduced it (1 for the second row).
  int32_t gap = 0;

  friend bool operator==(const ColumnBoundary&, const ColumnBoundary&) = default;
};

// The 1-based index of the first key of `keys` equal to `key`; when there is
// none, `key` is appended and the new count returned. CFError 9 when the
// count would pass 65535.
uint32_t FindOrAddCellPropsKey(std::vector<CellPropsKey>& keys, const CellPropsKey& key);

#endif  // ZR_IMPORT_TABLES_TABLE_RECORDS_H_

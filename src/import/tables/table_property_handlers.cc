// The direct properties of a story table: w:tblPr into the current table's
// TableProperties, w:tblPrEx and w:trPr into its RowProperties, w:tcPr into
// the cell's CellPropertySet. Border sides go through the paragraph border
// reader's scratch set, margin sides through the table's scratch margins.
#include "import/cf_import.h"
#include "import/formatting/host_formats.h"
#include "import/xml/attribute_cursor.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// `borders` takes every side of `scratch` that was given.
void CopyGivenSides(const std::array<BorderSpec, kBorderSideCount>& scratch, BorderSet& borders) {
  for (size_t side = 0; side < scratch.size(); ++side) {
    // A side still kBorderUnset was not in the element, so the target keeps what it had: when just
    // w:top was read, the other five sides stay as they were.
    if (scratch[side].style != kBorderUnset) borders[side] = scratch[side];
  }
}

// A width pair with a type other than auto, dxa and pct, or a dxa or pct
// value of 0 or less, becomes {auto, 0}.
WidthSpec NormalisedWidthPair(WidthSpec width) {
  // {dxa, -5} and {pct, 0} both become {auto, 0}, while {auto, 300} passes through with its value.
  const bool sized = width.type == kWidthDxa || width.type == kWidthPct;
  if ((width.type != kWidthAuto && !sized) || (sized && width.value <= 0)) return WidthSpec{};
  return width;
}

// The index of `value` in `names`, -1 when it is not there.
template <size_t N>
int32_t IndexOfValue(const WideString& value, const WCHAR* const (&names)[N]) {
  return FindName(value.c_str(), names);
}

}  // namespace

void CFImport::ReadWidth(WidthSpec& width) {
  // Starting from dxa makes a missing w:type mean twips. The attributes may come in either order,
  // since a known type keeps the value already read; an unknown type resets the pair to {dxa, 0}.
  // The name's index is stored as the type itself, so the kWidth constants must match the order of
  // kWidthUnitNames.
  width = WidthSpec{kWidthDxa, 0};
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    if (m_xmlState.attributes.attributeId == kAttributeLowerType) {
      const int32_t type = IndexOfValue(value, kWidthUnitNames);
      width = type < 0 ? WidthSpec{kWidthDxa, 0} : WidthSpec{type, width.value};
    } else if (m_xmlState.attributes.attributeId == kAttributeW) {
      width.value = ParseInt32(value.c_str(), true);
    }
  }
}

int32_t CFImport::ReadMarginSide() {
  WidthSpec width;
  ReadWidth(width);
  // Margins and indents are kept as plain twips, so a side given as auto or pct counts as 0. A
  // negative value is not clamped here.
  return width.type == kWidthDxa ? width.value : 0;
}

void CFImport::SetTableWidth(const WidthSpec& width) {
  TableProperties& table = CurrentTable().m_tableProps;
  // The pair is normalised before it is resolved, so a dxa or pct width of 0 or less reaches
  // ResolveWidth as auto.
  table.widthSpec = NormalisedWidthPair(width);
  table.width = ResolveWidth(table.widthSpec, CurrentTable().m_textWidth);
}

namespace {

// The on/off attributes of w:tblLook and the look bit each one stands for.
// Their names are not among the attribute names the import lists, so they
// are matched by their local names.
struct TableLookAttribute {
  WideStringView name;
  uint32_t flag;
};
constexpr TableLookAttribute kTableLookAttributes[] = {
    {WTEXT("firstRow"), kLookFirstRow},       {WTEXT("lastRow"), kLookLastRow},
    {WTEXT("firstColumn"), kLookFirstColumn}, {WTEXT("lastColumn"), kLookLastColumn},
    {WTEXT("noHBand"), kLookNoHBand},         {WTEXT("noVBand"), kLookNoVBand},
};

// The look bit of the unlisted attribute the cursor read last, with its
// value in *on; 0 when it is none of them or its value is not on/off text.
uint32_t TableLookAttributeFlag(const AttributeCursor& cursor, uint8_t* on) {
  SaxAttributeName attribute;
  if (cursor.attributes == nullptr ||
      !GetAttributeName(cursor.attributes, cursor.index, &attribute) ||
      attribute.localLength <= 0) {
    return 0;
  }
  const WideStringView name(attribute.local, static_cast<size_t>(attribute.localLength));
  for (const TableLookAttribute& entry : kTableLookAttributes) {
    if (entry.name != name) continue;
    const WCHAR* text = nullptr;
    int text_length = 0;
    if (FAILED(cursor.attributes->getValue(cursor.index, &text, &text_length)) ||
        text_length <= 0) {
      return 0;
    }
    // SAX hands out a pointer and a length without promising a terminating zero, so the text is
    // copied before c_str() goes to the parser. A value that is not on/off text makes the
    // attribute count as not given, not as off.
    const WideString value(text, static_cast<size_t>(text_length));
    return ParseOnOff(value.c_str(), on) ? entry.flag : 0;
  }
  return 0;
}

}  // namespace

// The single attributes override w:val wherever they stand, because their bits are gathered in
// `set` and `cleared` and applied after the loop. With w:val 04A0, firstRow off and lastRow on,
// 0x4A0 loses 0x20 and gains 0x40, giving 0x4C0. The result is false when no usable attribute was
// met; *look is then 0, and callers leave the stored look alone.
bool CFImport::ReadTableLook(uint32_t* look) {
  bool found = false;
  uint32_t from_val = 0;
  uint32_t set = 0;
  uint32_t cleared = 0;
  while (NextAttribute()) {
    if (m_xmlState.attributes.attributeId == kAttributeVal) {
      int32_t hex = 0;
      // Unreadable hex counts as 0 but still as given, so it replaces an earlier look.
      if (!ParseHexDigits(m_xmlState.attributes.value.c_str(), &hex, 4)) hex = 0;
      from_val = static_cast<uint32_t>(hex);
      found = true;
      continue;
    }
    // An id of -1 marks a name the import does not list; just these are worth the lookup by local
    // name.
    if (m_xmlState.attributes.attributeId != -1) continue;
    uint8_t on = 0;
    const uint32_t flag = TableLookAttributeFlag(m_xmlState.attributes, &on);
    if (flag == 0) continue;
    (on != 0 ? set : cleared) |= flag;
    found = true;
  }
  *look = (from_val & ~cleared) | set;
  return found;
}

void CFImport::SetTableLook(uint32_t look) { CurrentTable().m_tableProps.look = look; }

void CFImport::SetRowTableLook(uint32_t look) { CurrentTable().SetTableLookFlags(look); }

void CFImport::SetTableLayout() {
  CurrentTable().m_tableProps.layoutFixed = TableLayoutIsFixed() ? 1 : 0;
}

void CFImport::SetRowTableLayout() {
  CurrentTable().m_rowProps.layoutFixed = TableLayoutIsFixed() ? 1 : 0;
}

// Reads the cursor's current value, so the caller must have found w:type first. Text other than
// "fixed" gives false.
bool CFImport::TableLayoutIsFixed() const {
  return m_xmlState.attributes.value == WideStringView(WTEXT("fixed"));
}

void CFImport::SetRowTableJc() {
  // An unknown name gives -1, which equals kJcUnset, so the row falls back to the table's
  // alignment.
  CurrentTable().m_rowProps.jc = IndexOfValue(m_xmlState.attributes.value, kJustificationNames);
}

void CFImport::SetCellHMerge() {
  // Bits are ORed in because the horizontal and vertical merge share one word. An unknown name
  // gives -1, for which CellMergeBit returns 0, leaving the flags unchanged.
  CurrentTable().m_cellPropSet.mergeFlags |= CellMergeBit(
      IndexOfValue(m_xmlState.attributes.value, kCellMergeNames), kHMergeStart, kHMergeContinue);
}

void CFImport::SetCellVMerge() {
  CurrentTable().m_cellPropSet.mergeFlags |= CellMergeBit(
      IndexOfValue(m_xmlState.attributes.value, kCellMergeNames), kVMergeStart, kVMergeContinue);
}

void CFImport::SetCellVAlign() {
  CurrentTable().m_cellPropSet.vAlign =
      IndexOfValue(m_xmlState.attributes.value, kCellVerticalAlignmentNames);
}

void CFImport::BeginTableBorders(ElementHandler end) {
  // The scratch set is shared with paragraph borders and between tables, rows and cells. Without
  // the reset, sides left by an earlier element would look given to CopyGivenSides in the end
  // handler.
  m_formattingState.scratchBorders = UnsetBorderSet();
  PushHandlers(&CFImport::OnPBdrChild, end);
}

void CFImport::BeginTableMargins(const MarginSet& start, ElementHandler end) {
  // The end handler stores the whole set, so it must begin with the values that apply to sides the
  // element omits. From {108, 0, 108, 0}, a lone w:left of 200 gives {200, 0, 108, 0}.
  m_tableState.scratchMargins = start;
  PushHandlers(&CFImport::OnMarginSideChild, end);
}

void CFImport::OnTblPrChild() {
  if (!CurrentElementIsWord()) return;
  TableState& state = CurrentTable();
  TableProperties& table = state.m_tableProps;
  switch (m_xmlState.context->elementId) {
    case kElementBidiVisual:
      table.bidiVisual = ReadValOnOff() ? 1 : 0;
      return;
    case kElementJc:
      if (FindAttribute(kAttributeVal))
        table.jc = IndexOfValue(m_xmlState.attributes.value, kJustificationNames);
      return;
    case kElementShd:
      ReadShd(table.shading);
      return;
    case kElementTblBorders:
      BeginTableBorders(&CFImport::OnTblBordersEnd);
      return;
    case kElementTblCellMar:
      BeginTableMargins(table.cellMargins, &CFImport::OnTblCellMarEnd);
      return;
    case kElementTblInd:
      table.indent = ReadMarginSide();
      return;
    case kElementTblLayout:
      if (FindAttribute(kAttributeLowerType)) SetTableLayout();
      return;
    case kElementTblLook: {
      uint32_t look = 0;
      if (ReadTableLook(&look)) SetTableLook(look);
      return;
    }
    case kElementTblStyle:
      if (FindAttribute(kAttributeVal))
        state.SetTableStyle(FindStyleByStyleId(m_xmlState.attributes.value));
      return;
    case kElementTblStyleColBandSize:
      // Keeps the band size at 1 or more, as TableProperties requires: 0 or a negative value is
      // stored as 1.
      if (ReadValInt()) table.colBandSize = std::max(1, m_xmlState.attributes.integerValue);
      return;
    case kElementTblStyleRowBandSize:
      if (ReadValInt()) table.rowBandSize = std::max(1, m_xmlState.attributes.integerValue);
      return;
    case kElementTblW: {
      WidthSpec width;
      ReadWidth(width);
      SetTableWidth(width);
      return;
    }
    default:
      return;
  }
}

void CFImport::OnTblPrExChild() {
  if (!CurrentElementIsWord()) return;
  TableState& state = CurrentTable();
  RowProperties& row = state.m_rowProps;
  switch (m_xmlState.context->elementId) {
    case kElementJc:
      if (FindAttribute(kAttributeVal)) SetRowTableJc();
      return;
    case kElementShd:
      ReadShd(row.shading);
      return;
    case kElementTblBorders:
      BeginTableBorders(&CFImport::OnRowTblBordersEnd);
      return;
    case kElementTblCellMar:
      // Starts from the table's margins, not the row's, so a side the exception omits takes the
      // table's value.
      BeginTableMargins(state.m_tableProps.cellMargins, &CFImport::OnRowTblCellMarEnd);
      return;
    case kElementTblInd:
      row.indent = ReadMarginSide();
      return;
    case kElementTblLayout:
      if (FindAttribute(kAttributeLowerType)) SetRowTableLayout();
      return;
    case kElementTblLook: {
      uint32_t look = 0;
      if (ReadTableLook(&look)) SetRowTableLook(look);
      return;
    }
    case kElementTblW: {
      WidthSpec width;
      ReadWidth(width);
      // Unlike SetTableWidth, this keeps the pair alone and resolves nothing to twips.
      row.widthSpec = NormalisedWidthPair(width);
      return;
    }
    default:
      return;
  }
}

void CFImport::OnTrPrChild() {
  if (!CurrentElementIsWord()) return;
  RowProperties& row = CurrentTable().m_rowProps;
  switch (m_xmlState.context->elementId) {
    case kElementCantSplit:
      row.cantSplit = ReadValOnOff() ? 1 : 0;
      return;
    case kElementGridAfter:
      if (ReadValInt()) row.gridAfter = std::max(0, m_xmlState.attributes.integerValue);
      return;
    case kElementGridBefore:
      if (ReadValInt()) row.gridBefore = std::max(0, m_xmlState.attributes.integerValue);
      return;
    case kElementJc:
      // w:tblPrEx writes the same field through the same setter, so whichever of the two is read
      // later stands.
      if (FindAttribute(kAttributeVal)) SetRowTableJc();
      return;
    case kElementTrHeight: {
      // Without w:hRule the height is a minimum; an unknown rule counts as auto.
      int32_t rule = kHeightAtLeast;
      int32_t value = 0;
      while (NextAttribute()) {
        const WideString& text = m_xmlState.attributes.value;
        if (m_xmlState.attributes.attributeId == kAttributeHRule) {
          rule = IndexOfValue(text, kRowHeightRuleNames);
          if (rule < 0) rule = kHeightAuto;
        } else if (m_xmlState.attributes.attributeId == kAttributeVal) {
          value = ParseInt32(text.c_str(), false);
        }
      }
      // Rule and value are combined after the loop because the attributes may come in either
      // order. A value of 400 becomes 400 for at least, -400 for exact and 0 for auto.
      row.height = RowHeight(rule, value);
      return;
    }
    case kElementWAfter:
      // The pair is stored as read, without normalising: a dxa of 0 stays dxa here instead of
      // becoming auto.
      ReadWidth(row.wAfter);
      return;
    case kElementWBefore:
      ReadWidth(row.wBefore);
      return;
    default:
      return;
  }
}

void CFImport::OnTcPrChild() {
  if (!CurrentElementIsWord()) return;
  TableState& state = CurrentTable();
  CellPropertySet& cell = state.m_cellPropSet;
  switch (m_xmlState.context->elementId) {
    case kElementGridSpan:
      if (ReadValInt()) {
        const int32_t span = m_xmlState.attributes.integerValue;
        cell.gridSpan = span > 0 ? span : 1;
      }
      return;
    case kElementHMerge:
      if (FindAttribute(kAttributeVal)) {
        SetCellHMerge();
      } else {
        // A merge element without w:val means continue, so this case is set directly instead of
        // going through the names.
        cell.mergeFlags |= kHMergeContinue;
      }
      return;
    case kElementShd:
      ReadShd(cell.shading);
      return;
    case kElementTcBorders:
      BeginTableBorders(&CFImport::OnTcBordersEnd);
      return;
    case kElementTcMar:
      // Starts from the row's margins, so a side w:tcMar omits follows any w:tblPrEx margins
      // already stored for this row.
      BeginTableMargins(state.m_rowProps.cellMargins, &CFImport::OnTcMarEnd);
      return;
    case kElementTcW: {
      WidthSpec width;
      ReadWidth(width);
      cell.widthSpec = NormalisedWidthPair(width);
      return;
    }
    case kElementVAlign:
      if (FindAttribute(kAttributeVal)) SetCellVAlign();
      return;
    case kElementVMerge:
      if (FindAttribute(kAttributeVal)) {
        SetCellVMerge();
      } else {
        cell.mergeFlags |= kVMergeContinue;
      }
      return;
    default:
      return;
  }
}

// Fills the scratch set for the table, row and cell margin elements alike; the end handler chosen
// in BeginTableMargins decides where it goes. A side that is given replaces its starting value
// even when it is auto or pct, which makes it 0. Elements of other names leave the set as it is.
void CFImport::OnMarginSideChild() {
  if (!CurrentElementIsWord()) return;
  MarginSet& margins = m_tableState.scratchMargins;
  switch (m_xmlState.context->elementId) {
    case kElementLeft:
      margins[kMarginLeft] = ReadMarginSide();
      return;
    case kElementTop:
      margins[kMarginTop] = ReadMarginSide();
      return;
    case kElementRight:
      margins[kMarginRight] = ReadMarginSide();
      return;
    case kElementBottom:
      margins[kMarginBottom] = ReadMarginSide();
      return;
    default:
      return;
  }
}

void CFImport::OnTblBordersEnd() {
  CopyGivenSides(m_formattingState.scratchBorders, CurrentTable().m_tableProps.borders);
}

void CFImport::OnRowTblBordersEnd() {
  CopyGivenSides(m_formattingState.scratchBorders, CurrentTable().m_rowProps.borders);
}

void CFImport::OnTcBordersEnd() {
  // The cell's own sides are kept apart from styleBorders, and those w:tcBorders omits are not
  // overwritten.
  CopyGivenSides(m_formattingState.scratchBorders, CurrentTable().m_cellPropSet.ownBorders);
}

void CFImport::OnTblCellMarEnd() {
  CurrentTable().m_tableProps.cellMargins = m_tableState.scratchMargins;
}

void CFImport::OnRowTblCellMarEnd() {
  // Cells of this row read after this point use these margins as the start for their w:tcMar.
  CurrentTable().m_rowProps.cellMargins = m_tableState.scratchMargins;
}

void CFImport::OnTcMarEnd() { CurrentTable().m_cellPropSet.margins = m_tableState.scratchMargins; }

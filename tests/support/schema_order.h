// A check of exported WordprocessingML against the schema's sequences of
// the elements the property, style and numbering writers fill.
#ifndef ZR_TESTS_SUPPORT_SCHEMA_ORDER_H_
#define ZR_TESTS_SUPPORT_SCHEMA_ORDER_H_

#include <string>
#include <vector>

// The faults of `xml` (one part, indentation allowed): a child of w:pPr,
// w:rPr, w:lvl, w:style, w:abstractNum, w:num, w:pBdr, w:numPr, of a table
// (w:tbl, w:tblPr, w:tblBorders, w:tblCellMar), a row (w:tr, w:trPr, whose
// leading choice may come in any order) or a cell (w:tcPr, w:tcBorders,
// w:tcMar) that the parent's sequence does not name, stands before one it
// must follow, or comes twice. Empty when the part follows the sequences.
std::vector<std::string> SchemaOrderFaults(const std::string& xml);

#endif  // ZR_TESTS_SUPPORT_SCHEMA_ORDER_H_

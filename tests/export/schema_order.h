// A check of exported WordprocessingML against the schema's sequences of
// the elements the property, style and numbering writers fill.
#ifndef ZR_TESTS_EXPORT_SCHEMA_ORDER_H_
#define ZR_TESTS_EXPORT_SCHEMA_ORDER_H_

#include <string>
#include <vector>

// The faults of `xml` (one part, indentation allowed): a child of w:pPr,
// w:rPr, w:lvl, w:style, w:abstractNum, w:num, w:pBdr or w:numPr that the
// parent's sequence does not name, stands before one it must follow, or
// comes twice. Empty when the part follows the sequences.
std::vector<std::string> SchemaOrderFaults(const std::string& xml);

#endif  // ZR_TESTS_EXPORT_SCHEMA_ORDER_H_

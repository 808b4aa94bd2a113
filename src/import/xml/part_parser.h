// What the part parser decides outside CFImport: the result code of a parse
// that the reader ended with a failure.
#ifndef ZR_IMPORT_XML_PART_PARSER_H_
#define ZR_IMPORT_XML_PART_PARSER_H_

#include <cstdint>

#include "com.h"

// 2 when the XML was not well-formed (Aborted), 0 when the dispatch itself
// stopped the reader (DispatchStopped), 3 for E_OUTOFMEMORY, 9 for any other
// failure of the reader.
int32_t ResultOfFailedParse(HRESULT result, uint32_t parse_flags);

#endif  // ZR_IMPORT_XML_PART_PARSER_H_

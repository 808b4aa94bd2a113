// Recognition of documents written by this library: the "Application"
// property holds the filter's identifier, a blank and its four-part version.
#ifndef ZR_IMPORT_PACKAGE_OWN_WRITER_CHECK_H_
#define ZR_IMPORT_PACKAGE_OWN_WRITER_CHECK_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text/wide_string.h"

using WriterVersion = std::array<int32_t, 4>;

// The writer version whose tables were written with cell margins that do not
// make room for half the left border.
inline constexpr WriterVersion kHalfBorderMarginWriterVersion = {14, 0, 100, 500};

// For a text (already trimmed) that begins with "ZR_DOX ": reads up to four
// decimal numbers after it into `version` (32-bit accumulation), each of the
// first three followed directly by "."; what follows the fourth is not read.
// True when four numbers were read; otherwise `version` is all 0 (a number
// without digits or a missing ".") or untouched (no identifier) and false.
bool ReadOwnWriterVersion(WideStringView text, WriterVersion* version);

#endif  // ZR_IMPORT_PACKAGE_OWN_WRITER_CHECK_H_

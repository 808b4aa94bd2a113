// Byte-string helpers of the ZIP container: names in a code page (UTF-8 for
// ZIP names) and writing byte strings to streams.
#ifndef ZR_ZIP_ZIP_STRINGS_H_
#define ZR_ZIP_ZIP_STRINGS_H_

#include <cstddef>
#include <string>

#include "com.h"
#include "win32.h"

// The complete conversion of `length` UTF-16 units at `wide` into
// `code_page` (WideCharToMultiByte, no default character), without a
// terminator. Empty for an empty or null input, or when the code page refuses
// the text. Throws std::bad_alloc when the result cannot be allocated.
std::string WideToMultiByte(const WCHAR* wide, size_t length, UINT code_page);

// Writes the bytes of `text` to `stream` and, when `terminator` is set and
// the text is not empty, one 0 byte. Returns the bytes written (the
// terminator counted); stops at the first failing write.
size_t StreamWriteString(IStream* stream, const std::string& text, bool terminator);

#endif  // ZR_ZIP_ZIP_STRINGS_H_

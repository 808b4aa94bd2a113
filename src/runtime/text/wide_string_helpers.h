// Small in-place operations on wide strings: character replacement, ASCII
// case changes and trimming of blanks.
#ifndef ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_
#define ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_

#include <cstdint>
#include <string>

#include "runtime/text/wide_string.h"
#include "win32.h"

// Replaces every unit equal to `from` by `to`.
void ReplaceChar(WideString& text, WCHAR from, WCHAR to);

// "a" to "z" become "A" to "Z"; nothing else changes. True when anything
// changed.
bool ToUpperAscii(WideString& text);
// "A" to "Z" become "a" to "z"; nothing else changes. True when anything
// changed.
bool ToLowerAscii(WideString& text);

// Removes leading and trailing U+0020 (no other white space) and returns the
// new length.
int32_t TrimBlanks(WideString& text);

#endif  // ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_

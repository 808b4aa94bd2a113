// Small in-place operations on wide strings: character replacement, ASCII
// case changes and trimming of blanks.
#ifndef ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_
#define ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_

#include <cstdint>
#include <string>

#include "win32.h"

// Replaces every unit equal to `from` by `to`.
void ReplaceChar(std::u16string& text, WCHAR from, WCHAR to);

// "a" to "z" become "A" to "Z"; nothing else changes. True when anything
// changed.
bool ToUpperAscii(std::u16string& text);
// "A" to "Z" become "a" to "z"; nothing else changes. True when anything
// changed.
bool ToLowerAscii(std::u16string& text);

// Removes leading and trailing U+0020 (no other white space) and returns the
// new length.
int32_t TrimBlanks(std::u16string& text);

#endif  // ZR_RUNTIME_TEXT_WIDE_STRING_HELPERS_H_

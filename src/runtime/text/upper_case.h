// The upper case of one UTF-16 unit, as the run property for capitals needs
// it.
#ifndef ZR_RUNTIME_TEXT_UPPER_CASE_H_
#define ZR_RUNTIME_TEXT_UPPER_CASE_H_

#include "win32.h"

// The upper case of one unit: "a" to "z" become "A" to "Z", units up to
// 0x7A stay otherwise, and above them the system's wide upper-casing
// decides (CharUpperW) or, off the NT platform, ToUpperCharThroughCodePage.
WCHAR ToUpperChar(WCHAR unit);
// Upper-cases a unit through the ANSI code page: the unit changes only when
// it and its upper case are both characters of that code page (converted
// exactly, without a default character).
WCHAR ToUpperCharThroughCodePage(WCHAR unit);

#endif  // ZR_RUNTIME_TEXT_UPPER_CASE_H_

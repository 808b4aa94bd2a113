// Code page 1252 as a table of UTF-16 units.
#ifndef ZR_RUNTIME_TABLES_WINDOWS1252_TABLE_H_
#define ZR_RUNTIME_TABLES_WINDOWS1252_TABLE_H_

#include "win32.h"

// The UTF-16 unit of each byte of code page 1252; the five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves.
extern const WCHAR kWindows1252[256];

#endif  // ZR_RUNTIME_TABLES_WINDOWS1252_TABLE_H_

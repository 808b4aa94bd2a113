// Recognition of an OLE compound file by its signature.
#ifndef ZR_RUNTIME_COMPOUND_FILE_H_
#define ZR_RUNTIME_COMPOUND_FILE_H_

#include <cstddef>

// True when `size` is above 512 and the bytes begin with the OLE compound
// file signature D0 CF 11 E0 A1 B1 1A E1.
bool IsCompoundFile(const void* bytes, size_t size);

#endif  // ZR_RUNTIME_COMPOUND_FILE_H_

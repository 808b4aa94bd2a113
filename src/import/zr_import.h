// ZR_Import: the entry through which the host converts one package into a
// host image; exported by libzrdox.so.
#ifndef ZR_IMPORT_ZR_IMPORT_H_
#define ZR_IMPORT_ZR_IMPORT_H_

#include <cstdint>

#include "runtime/library_entry.h"
#include "win32.h"

// Imports the package taken from the first of: `input_block` when not null,
// `file` (from its current position to its end) when not
// INVALID_HANDLE_VALUE, else the memory at `input_address`. `result_slot`
// is the 8-byte ImportResultSlot (its first u16 the host version when
// `params` is not a usable FilterParams block); `reserved` is ignored.
// Returns the FilterError code: 0 with the result block's handle in the
// slot, otherwise the slot and FilterParams are left as they were.
ZR_EXPORT int16_t ZR_Import(HGLOBAL input_block, HANDLE file, const void* input_address,
                            void* result_slot, void* params, INT_PTR reserved);

#endif  // ZR_IMPORT_ZR_IMPORT_H_

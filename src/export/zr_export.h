// ZR_Export: the entry through which the host converts one host image into
// a package.
#ifndef ZR_EXPORT_ZR_EXPORT_H_
#define ZR_EXPORT_ZR_EXPORT_H_

#include <cstdint>

#include "runtime/library_entry.h"
#include "win32.h"

// Exports the host image in the movable block `input_image` (locked for the
// call, never freed). With `output_file` other than INVALID_HANDLE_VALUE the
// package is written to that file at its current position and the file is
// cut behind it; otherwise `*output_cell` (8 writable bytes) receives the
// handle of a new movable block holding the package, which the caller owns.
// `params` is an optional FilterParams block (used only when its 514 bytes
// are readable); `*size_cell` (4 writable bytes) receives the package's
// size. Returns the FilterError code: 0 on success; on failure nothing is
// handed over and the size cell is left as it was.
ZR_EXPORT int16_t ZR_Export(HGLOBAL input_image, HANDLE output_file, HGLOBAL* output_cell,
                            const void* params, int32_t* size_cell);

#endif  // ZR_EXPORT_ZR_EXPORT_H_

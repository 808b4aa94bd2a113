// The host interface of libzrdox.so: the three exported entries, the result
// codes they return and their names, the host versions the converter accepts
// and the layout of the record GetFilterInfo fills. The layouts of the
// FilterParams block and of the import result slot are in
// zrdox/filter_params.h. Host and converter both include this header; it
// uses only fixed-width types and the platform's Windows types.
#ifndef ZR_ZRDOX_ZRDOX_H_
#define ZR_ZRDOX_ZRDOX_H_

#include <cstddef>
#include <cstdint>

#include "win32.h"
#include "zrdox/filter_params.h"

// The lowest and highest host versions either direction accepts. The import
// treats a newer version as the highest; the export refuses it.
inline constexpr uint16_t kLowestHostVersion = 1400;
inline constexpr uint16_t kHighestHostVersion = 1510;

// The result code of ZR_Import and ZR_Export.
enum class FilterError : int32_t {
  None = 0,
  InvalidFormat = 1,
  InvalidContent = 2,
  OutOfMemory = 3,
  ReadFailed = 4,
  WriteFailed = 5,
  Internal = 9,
  UnsupportedVersion = 10,
};

// The name of a result code ("None", "InvalidFormat", ...), "Unknown" for a
// value that is no result code.
constexpr const char* FilterErrorName(int32_t code) {
  switch (static_cast<FilterError>(code)) {
    case FilterError::None:
      return "None";
    case FilterError::InvalidFormat:
      return "InvalidFormat";
    case FilterError::InvalidContent:
      return "InvalidContent";
    case FilterError::OutOfMemory:
      return "OutOfMemory";
    case FilterError::ReadFailed:
      return "ReadFailed";
    case FilterError::WriteFailed:
      return "WriteFailed";
    case FilterError::Internal:
      return "Internal";
    case FilterError::UnsupportedVersion:
      return "UnsupportedVersion";
  }
  return "Unknown";
}

// The size-prefixed record GetFilterInfo fills: i32 fields at the offsets
// below, then four i16 fixed values, then zero bytes up to kSize.
namespace filter_info {

inline constexpr size_t kSize = 56;

inline constexpr size_t kRecordSize = 0;          // i32, in: bytes the caller offers
inline constexpr size_t kLowestHostVersion = 4;   // i32
inline constexpr size_t kHighestHostVersion = 8;  // i32
inline constexpr size_t kInterfaceValue = 12;     // i32
inline constexpr size_t kFixedValues = 16;        // kFixedValueCount i16

inline constexpr int32_t kInterfaceValueOfFilter = 1;
inline constexpr size_t kFixedValueCount = 4;
inline constexpr int16_t kFixedValuesOfFilter[kFixedValueCount] = {4, 0, 31, 33};

}  // namespace filter_info

// An entry of the library: C linkage, exported from the shared library.
#define ZRDOX_ENTRY extern "C" __attribute__((visibility("default")))

// Fills the FilterInfo record at `info` (see filter_info): the host versions
// accepted and the fixed values of the host's filter interface. Writes
// nothing unless the caller's size field is readable, at least 4, and that
// many bytes (at most filter_info::kSize) are writable.
ZRDOX_ENTRY void GetFilterInfo(void* info);

// Imports the package taken from the first of: `input_block` when not null,
// `file` (from its current position to its end) when not
// INVALID_HANDLE_VALUE, else the memory at `input_address`. `result_slot`
// is the ImportResultSlot (import_result_slot: its first u16 the host
// version when `params` is not a usable FilterParams block); `reserved` is
// ignored. Returns the FilterError code: 0 with the result block's handle in
// the slot, otherwise the slot and FilterParams are left as they were.
ZRDOX_ENTRY int16_t ZR_Import(HGLOBAL input_block, HANDLE file, const void* input_address,
                              void* result_slot, void* params, INT_PTR reserved);

// Exports the host image in the movable block `input_image` (locked for the
// call, never freed). With `output_file` other than INVALID_HANDLE_VALUE the
// package is written to that file at its current position and the file is
// cut behind it; otherwise `*output_cell` (8 writable bytes) receives the
// handle of a new movable block holding the package, which the caller owns.
// `params` is an optional FilterParams block (used only when its
// filter_params::kSize bytes are readable); `*size_cell` (4 writable bytes)
// receives the package's size. Returns the FilterError code: 0 on success;
// on failure nothing is handed over and the size cell is left as it was.
ZRDOX_ENTRY int16_t ZR_Export(HGLOBAL input_image, HANDLE output_file, HGLOBAL* output_cell,
                              const void* params, int32_t* size_cell);

// The entries' types, for a host that looks them up by name.
using GetFilterInfoFunction = decltype(&GetFilterInfo);
using ZrImportFunction = decltype(&ZR_Import);
using ZrExportFunction = decltype(&ZR_Export);

#endif  // ZR_ZRDOX_ZRDOX_H_

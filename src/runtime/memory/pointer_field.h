// Pointer-sized fields of the caller's records (FilterParams, the import
// result slot): 8 bytes, little-endian, at any alignment.
#ifndef ZR_RUNTIME_MEMORY_POINTER_FIELD_H_
#define ZR_RUNTIME_MEMORY_POINTER_FIELD_H_

#include <cstddef>
#include <cstdint>

#include "runtime/memory/little_endian.h"

// The pointer stored at `offset` of `record`. REQUIRES: 8 readable bytes.
inline void* GetPointerField(const uint8_t* record, size_t offset) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(GetU64(record + offset)));
}

// Stores `value` at `offset` of `record`. REQUIRES: 8 writable bytes.
inline void PutPointerField(uint8_t* record, size_t offset, const void* value) {
  const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
  PutU32(record + offset, static_cast<uint32_t>(bits));
  PutU32(record + offset + 4, static_cast<uint32_t>(bits >> 32));
}

#endif  // ZR_RUNTIME_MEMORY_POINTER_FIELD_H_

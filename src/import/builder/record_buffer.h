// RecordBuffer: packed records (or plain bytes) in a SharedBuffer, with the
// number of records they hold. Copies share the bytes until one of them is
// written (every writing member unshares first); the count is copied.
#ifndef ZR_IMPORT_BUILDER_RECORD_BUFFER_H_
#define ZR_IMPORT_BUILDER_RECORD_BUFFER_H_

#include <cstdint>

#include "runtime/memory/shared_buffer.h"

struct RecordBuffer {
  SharedBuffer bytes;
  uint32_t count = 0;

  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer& other) : count(other.count) { bytes.AssignShared(other.bytes); }
  RecordBuffer& operator=(const RecordBuffer& other) {
    if (this != &other) {
      bytes.AssignShared(other.bytes);
      count = other.count;
    }
    return *this;
  }
  RecordBuffer(RecordBuffer&& other) noexcept : count(other.count) {
    bytes.AssignMove(other.bytes);
    other.count = 0;
  }
  RecordBuffer& operator=(RecordBuffer&& other) noexcept {
    if (this != &other) {
      bytes.AssignMove(other.bytes);
      count = other.count;
      other.count = 0;
    }
    return *this;
  }

  uint32_t size() const { return bytes.length; }
  bool empty() const { return bytes.length == 0; }
  const uint8_t* data() const { return bytes.data; }

  // Sets the byte length to n, unsharing the bytes first; bytes added are
  // zero and the capacity grows geometrically. Returns the data (null for
  // n = 0). The count is left alone. Throws std::bad_alloc.
  uint8_t* Resize(uint32_t n);
  // The bytes for writing, unshared first.
  uint8_t* MutableData() { return Resize(bytes.length); }
  // Appends n bytes holding `records` records.
  void Append(const uint8_t* source, uint32_t n, uint32_t records);
  // Length 0 and count 0.
  void Clear();
  // An unshared copy of other's bytes and its count.
  void CopyFrom(const RecordBuffer& other);
};

#endif  // ZR_IMPORT_BUILDER_RECORD_BUFFER_H_

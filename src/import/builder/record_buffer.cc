#include "import/builder/record_buffer.h"

#include <cstring>
#include <new>

#include "runtime/memory/checked_math.h"

uint8_t* RecordBuffer::Resize(uint32_t n) {
  const uint32_t old_length = bytes.length;
  if (n == 0) {
    bytes.Release();
    return nullptr;
  }
  // A first allocation is exact; growing a buffer that holds bytes reserves
  // as much again, so appending record by record stays linear.
  if (n > bytes.capacity) bytes.growth = old_length == 0 ? 0 : (n < 256 ? 256 : n);
  const uint8_t* const old_block = bytes.block;
  uint32_t flags = kResizeUnshare | kResizeKeepSpareZero;
  uint8_t* data = bytes.Resize(n, flags);
  // A new block comes zero-filled; spare bytes of the old one were zeroed
  // when they were cut off, but are zeroed again in case they were not.
  if (bytes.block == old_block && n > old_length) {
    std::memset(data + old_length, 0, n - old_length);
  }
  return data;
}

void RecordBuffer::Append(const uint8_t* source, uint32_t n, uint32_t records) {
  if (n == 0) {
    count += records;
    return;
  }
  const uint32_t old_length = bytes.length;
  const auto new_length = CheckedAdd<uint32_t>(old_length, n);
  if (!new_length) throw std::bad_alloc();
  uint8_t* data = Resize(*new_length);
  std::memcpy(data + old_length, source, n);
  count += records;
}

void RecordBuffer::Clear() {
  bytes.Release();
  count = 0;
}

void RecordBuffer::CopyFrom(const RecordBuffer& other) {
  if (this == &other) return;
  bytes.CopyFrom(other.bytes);
  count = other.count;
}

// A growable array of plain values whose growth counts as an allocation of
// the platform (see kernel/allocation_control.h), so that tests can make it
// fail. Growth failures are reported, never thrown.
#ifndef ZR_PLATFORM_MSXML_COUNTED_BUFFER_H_
#define ZR_PLATFORM_MSXML_COUNTED_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "kernel/allocation_control.h"

namespace zr::platform::msxml {

template <typename T>
class CountedBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  CountedBuffer() = default;
  CountedBuffer(const CountedBuffer&) = delete;
  CountedBuffer& operator=(const CountedBuffer&) = delete;

  // Makes room for `count` elements in all, keeping the first size() ones.
  // False when the allocation is refused or memory runs out.
  bool Reserve(size_t count) {
    if (count <= capacity_) return true;
    size_t wanted = capacity_ < 64 ? 64 : capacity_;
    while (wanted < count) {
      if (wanted > (SIZE_MAX / sizeof(T)) / 2) {
        wanted = count;
        break;
      }
      wanted *= 2;
    }
    if (wanted > SIZE_MAX / sizeof(T)) return false;
    if (!ConsumeAllocation()) return false;
    std::unique_ptr<T[]> grown(new (std::nothrow) T[wanted]);
    if (grown == nullptr) return false;
    if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(grown);
    capacity_ = wanted;
    return true;
  }

  // Makes room for `extra` more elements after the current ones.
  bool ReserveMore(size_t extra) {
    if (extra > SIZE_MAX - size_) return false;
    return Reserve(size_ + extra);
  }

  // Appends, growing as needed; false when growth fails.
  bool Append(const T* values, size_t count) {
    if (!ReserveMore(count)) return false;
    if (count != 0) std::memcpy(data_.get() + size_, values, count * sizeof(T));
    size_ += count;
    return true;
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // REQUIRES: size <= capacity().
  void set_size(size_t size) { size_ = size; }
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<T[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_COUNTED_BUFFER_H_

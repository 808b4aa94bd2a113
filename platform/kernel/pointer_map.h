// A hash map from non-null addresses to address-sized values, on malloc storage so
// that the allocation services can keep it without calling themselves (or the
// library's operator new). Not thread-safe: the owner locks.
#ifndef ZR_PLATFORM_KERNEL_POINTER_MAP_H_
#define ZR_PLATFORM_KERNEL_POINTER_MAP_H_

#include <cstddef>
#include <cstdint>

namespace zr::platform {

class PointerMap {
 public:
  // Constant-initialisable and trivially destructible: it may live in a
  // global. Clear() releases the storage.
  constexpr PointerMap() = default;
  PointerMap(const PointerMap&) = delete;
  PointerMap& operator=(const PointerMap&) = delete;

  // True and the value in `*value` when `key` is present.
  bool Find(const void* key, uintptr_t* value) const;
  // Stores `value` under the non-null `key` (replacing one already there);
  // false when the table cannot grow.
  bool Insert(const void* key, uintptr_t value);
  // Removes `key`; false when it was absent.
  bool Erase(const void* key);
  size_t size() const { return count_; }
  // Calls `visit(key, value)` for each entry; the map must not change meanwhile.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (size_t i = 0; i < capacity_; ++i) {
      if (entries_[i].key != 0) visit(reinterpret_cast<void*>(entries_[i].key), entries_[i].value);
    }
  }
  // Forgets every entry and frees the storage.
  void Clear();

 private:
  struct Entry {
    uintptr_t key;  // 0: empty
    uintptr_t value;
  };

  size_t Home(uintptr_t key) const;
  bool Grow();

  Entry* entries_ = nullptr;
  size_t capacity_ = 0;  // a power of two, or 0
  size_t count_ = 0;
  unsigned bits_ = 0;  // log2(capacity_)
};

}  // namespace zr::platform

#endif  // ZR_PLATFORM_KERNEL_POINTER_MAP_H_

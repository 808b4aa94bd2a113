#include "kernel/pointer_map.h"

#include <cstdlib>

namespace zr::platform {

namespace {

constexpr unsigned kFirstBits = 4;
constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;

}  // namespace

size_t PointerMap::Home(uintptr_t key) const {
  return static_cast<size_t>((static_cast<uint64_t>(key) * kGoldenRatio) >> (64 - bits_));
}

bool PointerMap::Find(const void* key, uintptr_t* value) const {
  const auto k = reinterpret_cast<uintptr_t>(key);
  if (count_ == 0 || k == 0) return false;
  const size_t mask = capacity_ - 1;
  for (size_t i = Home(k);; i = (i + 1) & mask) {
    if (entries_[i].key == k) {
      *value = entries_[i].value;
      return true;
    }
    if (entries_[i].key == 0) return false;
  }
}

// Doubles the table (kept at most half full, so probes stay short and an
// empty slot always ends them).
bool PointerMap::Grow() {
  const unsigned bits = capacity_ == 0 ? kFirstBits : bits_ + 1;
  if (bits >= 8 * sizeof(size_t) - 1) return false;
  const size_t capacity = size_t{1} << bits;
  auto* entries = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
  if (entries == nullptr) return false;
  Entry* old = entries_;
  const size_t old_capacity = capacity_;
  entries_ = entries;
  capacity_ = capacity;
  bits_ = bits;
  const size_t mask = capacity_ - 1;
  for (size_t j = 0; j < old_capacity; ++j) {
    if (old[j].key == 0) continue;
    size_t i = Home(old[j].key);
    while (entries_[i].key != 0) i = (i + 1) & mask;
    entries_[i] = old[j];
  }
  std::free(old);
  return true;
}

bool PointerMap::Insert(const void* key, uintptr_t value) {
  const auto k = reinterpret_cast<uintptr_t>(key);
  if (k == 0) return false;
  if (capacity_ != 0) {
    const size_t mask = capacity_ - 1;
    for (size_t i = Home(k); entries_[i].key != 0; i = (i + 1) & mask) {
      if (entries_[i].key == k) {
        entries_[i].value = value;
        return true;
      }
    }
  }
  if ((count_ + 1) * 2 > capacity_ && !Grow()) return false;
  const size_t mask = capacity_ - 1;
  size_t i = Home(k);
  while (entries_[i].key != 0) i = (i + 1) & mask;
  entries_[i] = Entry{k, value};
  ++count_;
  return true;
}

// Linear probing with backward-shift deletion: the entries after the hole
// move back when their home slot allows it, so no tombstones accumulate.
bool PointerMap::Erase(const void* key) {
  const auto k = reinterpret_cast<uintptr_t>(key);
  if (count_ == 0 || k == 0) return false;
  const size_t mask = capacity_ - 1;
  size_t hole = Home(k);
  while (entries_[hole].key != k) {
    if (entries_[hole].key == 0) return false;
    hole = (hole + 1) & mask;
  }
  for (size_t j = (hole + 1) & mask; entries_[j].key != 0; j = (j + 1) & mask) {
    const size_t home = Home(entries_[j].key);
    // The entry at j may fill the hole when its home does not lie in the
    // cyclic range (hole, j].
    const bool home_between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!home_between) {
      entries_[hole] = entries_[j];
      hole = j;
    }
  }
  entries_[hole] = Entry{0, 0};
  --count_;
  return true;
}

void PointerMap::Clear() {
  std::free(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  bits_ = 0;
}

}  // namespace zr::platform

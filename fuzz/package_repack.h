// The parts of a ZIP package unpacked into plain bytes and packed again with
// correct sizes and checksums, for the mutator of the structure-aware
// harness. Independent of the converter's own ZIP reader.
#ifndef ZR_FUZZ_PACKAGE_REPACK_H_
#define ZR_FUZZ_PACKAGE_REPACK_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz_package {

struct Entry {
  std::string name;
  std::vector<uint8_t> data;  // uncompressed
};

// The entries of the package `bytes`, in directory order, read through its
// central directory; stored and deflated entries only. False when the bytes
// are no such package, or an entry would inflate past `max_total` bytes in
// all.
bool Unpack(std::span<const uint8_t> bytes, size_t max_total, std::vector<Entry>* entries);

// A package of the entries, each stored (method 0) with its CRC-32.
std::vector<uint8_t> Pack(const std::vector<Entry>& entries);

}  // namespace fuzz_package

#endif  // ZR_FUZZ_PACKAGE_REPACK_H_

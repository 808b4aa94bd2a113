// ZR_Import over packages whose XML parts are mutated in place: the custom
// mutator unpacks the input, mutates the bytes of one XML part (or of any
// part, now and then) with libFuzzer's own mutations, and packs the parts
// again with correct sizes and checksums, so that mutations reach the
// converter's handlers instead of dying in the ZIP reader's checks. Inputs
// that do not unpack are mutated as plain bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "fuzz/package_repack.h"
#include "win32.h"
#include "zrdox/zrdox.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

// The most bytes the parts of one input may unpack to.
constexpr size_t kMaxUnpacked = 64u << 20;
// How much a mutation may grow one part.
constexpr size_t kMaxGrowth = 4096;

bool IsXmlPart(std::string_view name) {
  return name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, size);
  if (input == nullptr) return 0;
  std::memcpy(GlobalLock(input), data, size);
  GlobalUnlock(input);
  uint8_t slot[import_result_slot::kSize] = {};
  slot[import_result_slot::kHostVersion] = kHighestHostVersion & 0xFF;
  slot[import_result_slot::kHostVersion + 1] = kHighestHostVersion >> 8;
  if (ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0) == 0) {
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot + import_result_slot::kResultHandle, sizeof image);
    GlobalFree(image);
  }
  GlobalFree(input);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::vector<fuzz_package::Entry> entries;
  if (!fuzz_package::Unpack({data, size}, kMaxUnpacked, &entries))
    return LLVMFuzzerMutate(data, size, max_size);
  std::minstd_rand random(seed);
  std::vector<size_t> candidates;
  for (size_t i = 0; i < entries.size(); ++i)
    if (IsXmlPart(entries[i].name)) candidates.push_back(i);
  // One mutation in eight picks any part (pictures, embedded objects, ...).
  if (candidates.empty() || random() % 8 == 0) {
    candidates.clear();
    for (size_t i = 0; i < entries.size(); ++i) candidates.push_back(i);
  }
  std::vector<uint8_t>& part = entries[candidates[random() % candidates.size()]].data;
  // libFuzzer mutates at least one byte.
  if (part.empty()) part.push_back('<');
  const size_t part_size = part.size();
  part.resize(part_size + kMaxGrowth);
  part.resize(LLVMFuzzerMutate(part.data(), part_size, part.size()));
  const std::vector<uint8_t> packed = fuzz_package::Pack(entries);
  if (packed.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, packed.data(), packed.size());
  return packed.size();
}

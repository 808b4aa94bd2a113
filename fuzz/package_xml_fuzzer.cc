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

#include "fuzz/import_as_host.h"
#include "fuzz/package_repack.h"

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
  fuzz_import::ImportAsHost(data, size);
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

// ZR_Import over package bytes handed as a host hands them; the call must
// never crash, leak or touch memory it was not given.
#include <cstddef>
#include <cstdint>

#include "fuzz/import_as_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_import::ImportAsHost(data, size);
  return 0;
}

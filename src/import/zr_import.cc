#include "zrdox/zrdox.h"

#include <memory>

#include "import/cf_import.h"
#include "runtime/conversion_entry.h"
#include "zrdox/filter_params.h"

extern "C" int16_t ZR_Import(HGLOBAL input_block, HANDLE file, const void* input_address,
                             void* result_slot, void* params, INT_PTR reserved) {
  return RunConversionEntry([&] {
    // The slot must be readable and writable; the write check refuses every
    // region the read check refuses, so it alone answers both.
    if (IsBadWriteBlock(result_slot, import_result_slot::kSize)) {
      ThrowCFError(FilterError::Internal);
    }
    auto import =
        std::make_unique<CFImport>(input_block, file, input_address, result_slot, params, reserved);
    import->Run();
  });
}

#include "zrdox/zrdox.h"

#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/filter_heap.h"
#include "user.h"
#include "zrdox/filter_params.h"

extern "C" int16_t ZR_Import(HGLOBAL input_block, HANDLE file, const void* input_address,
                             void* result_slot, void* params, INT_PTR reserved) {
  [[maybe_unused]] ScopedExceptionTranslator translator;
  HCURSOR previous_cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ShowCursor(TRUE);

  CFImport* import = nullptr;
  int32_t code = 0;
  try {
    if (!FilterHeapAvailable()) ThrowCFError(FilterError::Internal);
    // The slot must be readable and writable; the write check refuses every
    // region the read check refuses, so it alone answers both.
    if (IsBadWriteBlock(result_slot, import_result_slot::kSize)) {
      ThrowCFError(FilterError::Internal);
    }
    // When the constructor throws, the storage is freed and no destructor
    // runs (what the constructor had set up is released by its members).
    import = new CFImport(input_block, file, input_address, result_slot, params, reserved);
    import->Run();
  } catch (...) {
    code = ResultFromCurrentException();
  }
  delete import;

  ShowCursor(FALSE);
  if (previous_cursor != nullptr) SetCursor(previous_cursor);
  return static_cast<int16_t>(code);
}

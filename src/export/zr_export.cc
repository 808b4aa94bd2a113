#include "zrdox/zrdox.h"

#include "export/cf_export.h"
#include "runtime/filter_error.h"
#include "user.h"

int16_t ZR_Export(HGLOBAL input_image, HANDLE output_file, HGLOBAL* output_cell, const void* params,
                  int32_t* size_cell) {
  [[maybe_unused]] ScopedExceptionTranslator translator;
  HCURSOR previous_cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ShowCursor(TRUE);

  CFExport* exporter = nullptr;
  int32_t code = 0;
  try {
    // When the constructor throws, the storage is freed and no destructor
    // runs (what the constructor had set up is released by its members).
    exporter = new CFExport(input_image, output_file, output_cell, params, size_cell);
    exporter->Run();
  } catch (...) {
    code = ResultFromCurrentException();
  }
  delete exporter;

  ShowCursor(FALSE);
  if (previous_cursor != nullptr) SetCursor(previous_cursor);
  return static_cast<int16_t>(code);
}

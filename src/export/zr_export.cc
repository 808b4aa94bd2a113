#include "zrdox/zrdox.h"

#include <memory>

#include "export/cf_export.h"
#include "runtime/conversion_entry.h"

// Relationship ids are drawn from one counter for the whole process
// (NextRelationshipId): a second export goes on where the first stopped, and
// exports on several threads share it, which is why the counter is atomic.
int16_t ZR_Export(HGLOBAL input_image, HANDLE output_file, HGLOBAL* output_cell, const void* params,
                  int32_t* size_cell) {
  return RunConversionEntry([&] {
    auto exporter =
        std::make_unique<CFExport>(input_image, output_file, output_cell, params, size_cell);
    exporter->Run();
  });
}

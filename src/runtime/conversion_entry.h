// What both conversion entries (ZR_Import and ZR_Export) do around their
// conversion: the wait cursor, the filter heap check and the mapping of every
// failure to the result code they return.
#ifndef ZR_RUNTIME_CONVERSION_ENTRY_H_
#define ZR_RUNTIME_CONVERSION_ENTRY_H_

#include <cstdint>

#include "runtime/filter_error.h"
#include "runtime/memory/filter_heap.h"
#include "user.h"
#include "win32.h"

// Shows the wait cursor for as long as it lives, and puts the previous
// cursor back when it goes.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous = nullptr;
};

// Runs one conversion as an exported entry does: under the wait cursor and
// the exception translator, it refuses an unusable filter heap (result 9,
// `conversion` not called), else calls `conversion()`, which builds, runs
// and destroys the conversion object. Returns 0, or the code of what was
// thrown (ResultFromCurrentException: CFError its code, std::bad_alloc 3,
// ComError 3 or 9, anything else 9). Nothing escapes.
template <typename Conversion>
int16_t RunConversionEntry(Conversion&& conversion) noexcept {
  [[maybe_unused]] ScopedExceptionTranslator translator;
  WaitCursor cursor;
  const int32_t code = RunAndMapExceptions([&] {
    if (!FilterHeapAvailable()) ThrowCFError(FilterError::Internal);
    conversion();
  });
  return static_cast<int16_t>(code);
}

#endif  // ZR_RUNTIME_CONVERSION_ENTRY_H_

/*
 * Raises failures as CFError codes and turns a caught exception back into a plain result code.
 */
#include "runtime/filter_error.h"

#include <new>

void ThrowCFError(int32_t code) { throw CFError(code); }

void ThrowCFErrorFromHResult(HRESULT result, int32_t default_code) {
  switch (result) {
    case E_OUTOFMEMORY:
    case STG_E_INSUFFICIENTMEMORY:
      // No break is needed, since ThrowCFError never returns.
      ThrowCFError(FilterError::OutOfMemory);
    case STG_E_FILEALREADYEXISTS:
      ThrowCFError(FilterError::InvalidFormat);
    default:
      ThrowCFError(default_code);
  }
}

int32_t ResultFromCurrentException() noexcept {
  try {
    // Rethrows the exception being handled to sort it by type, so a handler must be active;
    // otherwise `throw` ends in std::terminate.
    throw;
  } catch (const CFError& error) {
    return error.Code();
  } catch (const std::bad_alloc&) {
    return static_cast<int32_t>(FilterError::OutOfMemory);
  } catch (const ComError& error) {
    return error.Error() == E_OUTOFMEMORY ? static_cast<int32_t>(FilterError::OutOfMemory)
                                          : static_cast<int32_t>(FilterError::Internal);
  } catch (...) {
    return static_cast<int32_t>(FilterError::Internal);
  }
}

bool WriteFileOrThrow(HANDLE file, const void* bytes, DWORD count, int32_t code) {
  DWORD written = 0;
  // A short write counts as failure even when WriteFile succeeds; code 0 selects a false return
  // over an exception.
  if (WriteFile(file, bytes, count, &written, nullptr) && written == count) return true;
  if (code != 0) ThrowCFError(code);
  return false;
}

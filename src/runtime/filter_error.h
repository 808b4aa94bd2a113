// The exception that carries one of the library's result codes (FilterError,
// zrdox/zrdox.h) from any depth to the exported conversion entries.
#ifndef ZR_RUNTIME_FILTER_ERROR_H_
#define ZR_RUNTIME_FILTER_ERROR_H_

#include <cstdint>

#include "com.h"
#include "zrdox/zrdox.h"

// Thrown and caught by value; holds nothing but the code.
class CFError {
 public:
  explicit CFError(int32_t code) noexcept : m_code(code) {}
  int32_t Code() const noexcept { return m_code; }

 private:
  int32_t m_code;
};

// Throws CFError carrying `code`. The only way a result code is raised.
[[noreturn]] void ThrowCFError(int32_t code);
[[noreturn]] inline void ThrowCFError(FilterError code) {
  ThrowCFError(static_cast<int32_t>(code));
}

// Throws CFError 3 for E_OUTOFMEMORY and STG_E_INSUFFICIENTMEMORY, 1 for
// STG_E_FILEALREADYEXISTS, and `default_code` for every other result.
[[noreturn]] void ThrowCFErrorFromHResult(HRESULT result, int32_t default_code);

// Maps the exception in flight to a result code: CFError its code,
// std::bad_alloc 3, ComError 3 for E_OUTOFMEMORY and 9 otherwise, anything
// else 9. REQUIRES: called inside a catch block.
int32_t ResultFromCurrentException() noexcept;

// Runs `body` and returns 0, or the result code of what it threw.
template <typename Body>
int32_t RunAndMapExceptions(Body&& body) noexcept {
  try {
    body();
    return 0;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

// Installed by each conversion entry for the duration of its call. Windows
// turns structured exceptions (access violations, stack overflows) into
// CFError 9 here; a Linux library cannot do that soundly (it would have to
// own the host's signal handlers), so the guard translates nothing and only
// marks the scope.
class ScopedExceptionTranslator {
 public:
  ScopedExceptionTranslator() = default;
  ScopedExceptionTranslator(const ScopedExceptionTranslator&) = delete;
  ScopedExceptionTranslator& operator=(const ScopedExceptionTranslator&) = delete;
};

// Writes `count` bytes with one WriteFile call. True when all were written;
// otherwise throws CFError `code`, or returns false when `code` is 0.
bool WriteFileOrThrow(HANDLE file, const void* bytes, DWORD count, int32_t code);

#endif  // ZR_RUNTIME_FILTER_ERROR_H_

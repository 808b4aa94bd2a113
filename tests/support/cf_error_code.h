// The result code a test body raises.
#ifndef ZR_TESTS_SUPPORT_CF_ERROR_CODE_H_
#define ZR_TESTS_SUPPORT_CF_ERROR_CODE_H_

#include <cstdint>

#include "runtime/filter_error.h"

// The code of the CFError that `body` throws; 0 when it throws nothing. Any
// other exception goes on to the test framework, which reports it.
template <typename Body>
int32_t CodeOf(Body&& body) {
  try {
    body();
  } catch (const CFError& error) {
    return error.Code();
  }
  return 0;
}

#endif  // ZR_TESTS_SUPPORT_CF_ERROR_CODE_H_

/*
 * Starts and stops COM per thread, counting S_FALSE as success because it too needs a
 * CoUninitialize.
 */
#include "runtime/com/com_services.h"

#include "ole.h"

bool ComInitialize() {
  const HRESULT result = CoInitialize(nullptr);
  return result == S_OK || result == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }

void ReleaseInterface(IUnknown* held) {
  if (held != nullptr) held->Release();
}

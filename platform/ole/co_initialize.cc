// COM initialisation, counted per thread with the apartment model of the
// first initialisation.
#include "ole.h"
#include "ole/com_thread_state.h"
#include "testing_user_gdi.h"

namespace {

struct ThreadInitialisation {
  ULONG count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};

// One count and model for each thread, so initialising COM on one thread says nothing about
// another.
thread_local ThreadInitialisation t_initialisation;

}  // namespace

ZR_PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model) {
  if (reserved != nullptr) return E_INVALIDARG;
  // Only the apartment bit is kept, so calls that differ in other flags agree.
  const DWORD apartment = model & COINIT_APARTMENTTHREADED;
  ThreadInitialisation& state = t_initialisation;
  if (state.count == 0) {
    state.model = apartment;
    state.count = 1;
    return S_OK;
  }
  // A refused call is not counted, while one that returns S_FALSE is and needs its own
  // CoUninitialize.
  if (state.model != apartment) return RPC_E_CHANGED_MODE;
  ++state.count;
  return S_FALSE;
}

ZR_PLATFORM_API HRESULT CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

ZR_PLATFORM_API void CoUninitialize(void) {
  // A surplus call is ignored. At 0 the next initialisation may choose another model.
  if (t_initialisation.count > 0) --t_initialisation.count;
}

bool ComInitialisedOnThisThread() { return t_initialisation.count > 0; }

ZR_PLATFORM_API ULONG ZrTestComInitializeCount(void) { return t_initialisation.count; }

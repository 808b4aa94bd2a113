// COM start and stop around a conversion, and the release of a held
// interface.
#ifndef ZR_RUNTIME_COM_COM_SERVICES_H_
#define ZR_RUNTIME_COM_COM_SERVICES_H_

#include "com.h"

// CoInitialize for the calling thread: true for S_OK and S_FALSE (COM was
// already initialised here). Only after true may ComUninitialize follow.
bool ComInitialize();
// CoUninitialize.
void ComUninitialize();

// Release of `held` when it is not null.
void ReleaseInterface(IUnknown* held);

#endif  // ZR_RUNTIME_COM_COM_SERVICES_H_

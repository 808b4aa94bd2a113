// Test controls of the stand-in user, graphics and OLE services. Nothing in
// the converter calls these.
#ifndef ZR_PLATFORM_TESTING_USER_GDI_H_
#define ZR_PLATFORM_TESTING_USER_GDI_H_

#include "win32.h"

// Gives the process a screen of x by y dots per inch, so that GetDC(null)
// answers a screen device context. 0 for either removes the screen (the
// state at start). Contexts already handed out keep their resolution.
ZR_PLATFORM_API void ZrTestSetScreenResolution(int x, int y);

// Device contexts and metafiles currently alive (handed out and not yet
// released, closed or deleted).
ZR_PLATFORM_API SIZE_T ZrTestLiveDeviceContexts(void);
ZR_PLATFORM_API SIZE_T ZrTestLiveMetafiles(void);

// The calling thread's count of COM initialisations not yet taken back.
ZR_PLATFORM_API ULONG ZrTestComInitializeCount(void);

#endif  // ZR_PLATFORM_TESTING_USER_GDI_H_

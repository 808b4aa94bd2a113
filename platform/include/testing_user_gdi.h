// Test controls of the stand-in user, graphics and OLE services. Nothing in
// the converter calls these.
#ifndef ZR_PLATFORM_TESTING_USER_GDI_H_
#define ZR_PLATFORM_TESTING_USER_GDI_H_

#include "win32.h"

#ifdef _WIN32
#error "the test controls exist only in the stand-in platform"
#endif

// Gives the process a screen of x by y dots per inch, so that GetDC(null)
// answers a screen device context. 0 for either removes the screen (the
// state at start). Contexts already handed out keep their resolution.
ZR_PLATFORM_API void ZrTestSetScreenResolution(int x, int y);

// Device contexts and metafiles currently alive (handed out and not yet
// released, closed or deleted).
ZR_PLATFORM_API SIZE_T ZrTestLiveDeviceContexts(void);
ZR_PLATFORM_API SIZE_T ZrTestLiveMetafiles(void);

// Changes the system colour `index` (0 to 30; others are ignored) to `color`
// and says whether the system has a brush for it (GetSysColorBrush). Not
// for use while other threads read system colours.
ZR_PLATFORM_API void ZrTestSetSystemColor(int index, DWORD color, BOOL has_brush);
// Restores the fixed scheme that the process starts with.
ZR_PLATFORM_API void ZrTestResetSystemColors(void);

// The calling thread's count of COM initialisations not yet taken back.
ZR_PLATFORM_API ULONG ZrTestComInitializeCount(void);

struct FONTSIGNATURE;  // gdi.h

// From now on a font asked for with the face `requested_face` (compared
// ASCII case-insensitively) is granted the face `granted_face` with the
// character set `granted_charset`, and GetTextCharsetInfo reports
// `signature` for it (null: the signature of that character set). A null
// `granted_face` removes the substitution of `requested_face`. Fonts
// already created keep what they were granted.
ZR_PLATFORM_API void ZrTestSetFontSubstitution(LPCSTR requested_face, LPCSTR granted_face,
                                               BYTE granted_charset,
                                               const FONTSIGNATURE* signature);
// Removes every font substitution (the state at start).
ZR_PLATFORM_API void ZrTestClearFontSubstitutions(void);
// Fonts created and not yet deleted.
ZR_PLATFORM_API SIZE_T ZrTestLiveFonts(void);

#endif  // ZR_PLATFORM_TESTING_USER_GDI_H_

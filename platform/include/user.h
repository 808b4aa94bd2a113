// User-interface services of the stand-in platform, as far as the converter
// uses them: window and device-context handles, the screen device context and
// upper-casing of characters and strings.
//
// There is no display here. The screen exists only when a test gives it a
// resolution (testing_user_gdi.h); until then GetDC(null) answers null, as a
// service without a desktop would.
#ifndef ZR_PLATFORM_USER_H_
#define ZR_PLATFORM_USER_H_

#include "win32.h"

typedef struct ZrWindow* HWND;
typedef struct ZrDeviceContext* HDC;

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

// ---- Device contexts -----------------------------------------------------
// GetDC(null): a new device context for the screen, or null when there is no
// screen. Windows have no device contexts here: any other window gives null.
ZR_PLATFORM_API HDC GetDC(HWND window);
// Releases a context of GetDC: 1 when it was released, 0 for a context that
// GetDC did not hand out (or one already released).
ZR_PLATFORM_API int ReleaseDC(HWND window, HDC dc);

// ---- Upper-casing --------------------------------------------------------
// Simple (one-to-one) Unicode upper-case mapping, the same in every locale:
// "ß" stays, "ÿ" becomes "Ÿ". Surrogates are left as they are.
//
// A pointer whose value is below 0x10000 carries one character in its low
// word: the result then carries the upper-case character the same way.
// Otherwise the NUL-terminated string is upper-cased in place and the
// pointer is returned.
ZR_PLATFORM_API LPWSTR CharUpperW(LPWSTR text);
// The same for 8-bit text in the ANSI code page (1252): a byte changes when
// its character's upper case is also a character of the code page.
ZR_PLATFORM_API LPSTR CharUpperA(LPSTR text);

#endif  // ZR_PLATFORM_USER_H_

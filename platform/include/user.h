// User-interface services of the stand-in platform, as far as the converter
// uses them: window and device-context handles, the screen device context,
// system colours, the wait cursor, host windows and their messages, and
// upper-casing of characters and strings.
//
// There is no display here. The screen exists only when a test gives it a
// resolution (testing_user_gdi.h); until then GetDC(null) answers null, as a
// service without a desktop would.
#ifndef ZR_PLATFORM_USER_H_
#define ZR_PLATFORM_USER_H_

#include "win32.h"

#ifndef _WIN32

typedef struct ZrWindow* HWND;
typedef struct ZrDeviceContext* HDC;
typedef struct ZrBrush* HBRUSH;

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

// ---- System colours -----------------------------------------------------
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// The colour of a system colour index as a COLORREF (red in the low byte),
// from the classic fixed scheme: COLOR_WINDOW white, COLOR_WINDOWTEXT black
// and so on. 0 for an index the system does not support (25, and anything
// outside 0 to 30).
ZR_PLATFORM_API DWORD GetSysColor(int index);
// The system's brush of that colour, owned by the system (never deleted);
// null for an index the system does not support.
ZR_PLATFORM_API HBRUSH GetSysColorBrush(int index);

// ---- Cursor ---------------------------------------------------------------
// The cursor and its display count belong to the calling thread. Nothing is
// drawn: the services only keep the state a host would see.
typedef struct ZrCursor* HCURSOR;

// A resource id where a name is expected.
#define MAKEINTRESOURCEW(id) \
  (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)

// A system cursor (null module, one of the IDC_ ids); null for anything else.
ZR_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// Makes `cursor` (null: none) the thread's cursor; returns the previous one.
ZR_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
ZR_PLATFORM_API HCURSOR GetCursor(void);
// Raises (TRUE) or lowers (FALSE) the thread's display count, which starts
// at 0; returns the new count.
ZR_PLATFORM_API int ShowCursor(BOOL show);

// ---- Windows ---------------------------------------------------------------
// A host makes its own windows with ZrCreateWindow: each has a window
// procedure, and SendMessageW calls it synchronously on the calling thread.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

#define WM_GETMINMAXINFO 0x0024u
#define WM_USER 0x0400u

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// A new window whose messages go to `procedure`; null for a null procedure
// or when memory runs out.
ZR_PLATFORM_API HWND ZrCreateWindow(WNDPROC procedure);
// FALSE for a handle that names no window.
ZR_PLATFORM_API BOOL DestroyWindow(HWND window);
// TRUE while `window` names a window made by ZrCreateWindow and not yet
// destroyed; never touches the handle's memory.
ZR_PLATFORM_API BOOL IsWindow(HWND window);
// The procedure's result; 0 (nothing called) for a handle that names no
// window.
ZR_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The same for messages that carry no text.
ZR_PLATFORM_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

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

#endif  // !_WIN32

#endif  // ZR_PLATFORM_USER_H_

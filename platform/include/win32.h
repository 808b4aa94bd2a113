// Kernel services of the stand-in platform: basic types, heaps, virtual-memory
// queries, movable global memory, local memory, interlocked counters, file
// handles, code pages, the version query and string resources.
//
// Each function has the name, arguments and observable behaviour of the
// Windows service of the same name, as far as the converter and the host use
// it. Everything here is exported from libzrplatform.so with C linkage, so
// that the host program and the converter share one instance (a movable-block
// handle or a file handle means the same thing to both).
#ifndef ZR_PLATFORM_WIN32_H_
#define ZR_PLATFORM_WIN32_H_

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// On Windows the system's headers declare the services.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The wide forms of the services, as the converter names them.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#define ZR_PLATFORM_API extern "C"
#define WTEXT(s) L##s

// A module's string table lives in its resource section on Windows, so there
// is nothing to register.
struct ZR_STRING_RESOURCE {
  UINT id;
  LPCWSTR text;
};
inline void ZrRegisterStringResources(HINSTANCE, const ZR_STRING_RESOURCE*, UINT) {}
inline void ZrUnregisterStringResources(HINSTANCE) {}

#else  // !_WIN32

#define ZR_PLATFORM_API extern "C" __attribute__((visibility("default")))

// Wide text is UTF-16. WTEXT("abc") is a wide literal.
typedef char16_t WCHAR;
#define WTEXT(s) u##s

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef char CHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

typedef void* HANDLE;
typedef void* HGLOBAL;
typedef void* HLOCAL;
typedef struct ZrModule* HINSTANCE;
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// ---- Library entry -------------------------------------------------------
// The reasons the loader gives a library's DllMain.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// ---- Last error ----------------------------------------------------------
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_GEN_FAILURE 31u
#define ERROR_HANDLE_EOF 38u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BROKEN_PIPE 109u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_NEGATIVE_SEEK 131u
#define ERROR_NOT_LOCKED 158u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_INVALID_FLAGS 1004u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u

ZR_PLATFORM_API DWORD GetLastError(void);
ZR_PLATFORM_API void SetLastError(DWORD error);

// ---- Heaps ---------------------------------------------------------------
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u

// The process heap: never destroyed.
ZR_PLATFORM_API HANDLE GetProcessHeap(void);
// A private growable heap (maximum 0) or a fixed-size one; null on failure.
ZR_PLATFORM_API HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
// Frees every block still allocated from the heap. Refuses the process heap.
ZR_PLATFORM_API BOOL HeapDestroy(HANDLE heap);
// Null on failure (an unknown heap included). HEAP_ZERO_MEMORY zero-fills.
ZR_PLATFORM_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// A null block is accepted and does nothing (returns TRUE).
ZR_PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);

// ---- Virtual memory ------------------------------------------------------
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_FREE 0x00010000u
#define MEM_PRIVATE 0x00020000u
#define MEM_MAPPED 0x00040000u
#define MEM_IMAGE 0x01000000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u
#define PAGE_EXECUTE_WRITECOPY 0x80u
#define PAGE_GUARD 0x100u
#define PAGE_NOCACHE 0x200u
#define PAGE_WRITECOMBINE 0x400u

struct MEMORY_BASIC_INFORMATION {
  LPVOID BaseAddress;
  LPVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};

// Describes the region that holds `address`: a mapping of the process, or the
// gap between two mappings (MEM_FREE, PAGE_NOACCESS). Returns the bytes
// written into `info` (sizeof(MEMORY_BASIC_INFORMATION)), 0 on failure.
ZR_PLATFORM_API SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

// ---- Movable global memory -----------------------------------------------
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDED 0x4000u
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A movable block's handle is not a pointer: it must be locked to reach the
// bytes. A fixed block's handle is its address. Freed or unknown handles are
// refused (with ERROR_INVALID_HANDLE), never dereferenced.
ZR_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
ZR_PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Raises the lock count of a movable block; null for an unknown handle.
ZR_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
// FALSE once the lock count reaches 0 (last error ERROR_SUCCESS) or when the
// block was not locked (ERROR_NOT_LOCKED); TRUE while still locked.
ZR_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
// 0 for an unknown handle.
ZR_PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);
// Lock count in the low byte; GMEM_INVALID_HANDLE for an unknown handle.
ZR_PLATFORM_API UINT GlobalFlags(HGLOBAL block);
// Null on success, the handle itself on failure.
ZR_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
// The handle of the block whose data starts at `pointer`; null if none.
ZR_PLATFORM_API HGLOBAL GlobalHandle(LPCVOID pointer);

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Fixed local blocks only: the handle is the address. LocalFree returns null
// on success.
ZR_PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
ZR_PLATFORM_API HLOCAL LocalFree(HLOCAL block);

// ---- Interlocked counters ------------------------------------------------
// Return the new value.
ZR_PLATFORM_API LONG InterlockedIncrement(volatile LONG* value);
ZR_PLATFORM_API LONG InterlockedDecrement(volatile LONG* value);

// ---- File handles --------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// Opens a file (UTF-16 path, converted to UTF-8 for the file system).
ZR_PLATFORM_API HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                   SECURITY_ATTRIBUTES* security, DWORD creation, DWORD attributes,
                                   HANDLE template_file);
ZR_PLATFORM_API BOOL CloseHandle(HANDLE handle);
// Synchronous only; `overlapped` must be null. A read at the end of the file
// succeeds with 0 bytes.
ZR_PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read,
                              OVERLAPPED* overlapped);
ZR_PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written,
                               OVERLAPPED* overlapped);
// Returns the low 32 bits of the new position and, when `distance_high` is not
// null, stores the high 32 bits there; INVALID_SET_FILE_POINTER with the last
// error set on failure.
ZR_PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
ZR_PLATFORM_API DWORD GetFileSize(HANDLE file, DWORD* size_high);
// Cuts or extends the file at its current position.
ZR_PLATFORM_API BOOL SetEndOfFile(HANDLE file);
// A file handle over the open descriptor `fd` (for a host that already has
// one); CloseHandle closes the descriptor. INVALID_HANDLE_VALUE for a bad fd.
ZR_PLATFORM_API HANDLE ZrHandleFromDescriptor(int fd);

// ---- Code pages ----------------------------------------------------------
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x8u
#define WC_DISCARDNS 0x10u
#define WC_DEFAULTCHAR 0x40u
#define WC_ERR_INVALID_CHARS 0x80u
#define WC_COMPOSITECHECK 0x200u
#define WC_NO_BEST_FIT_CHARS 0x400u

// The ANSI code page: 1252 here.
ZR_PLATFORM_API UINT GetACP(void);
ZR_PLATFORM_API BOOL IsValidCodePage(UINT code_page);
// Code pages CP_UTF8, 1252 and CP_ACP. A length of -1 means NUL-terminated
// (the terminator is converted and counted); an output size of 0 asks for the
// size needed. For UTF-8 a lone surrogate becomes U+FFFD and `default_char`
// must be null. For 1252 an unmappable character becomes `default_char` (or
// '?') and sets `*used_default`. Returns the units written (or needed), 0 on
// failure with the last error set.
ZR_PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_length,
                                        LPSTR bytes, int byte_size, LPCSTR default_char,
                                        BOOL* used_default);
// Invalid UTF-8 becomes U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION
// under MB_ERR_INVALID_CHARS.
ZR_PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int byte_length,
                                        LPWSTR wide, int wide_size);

// ---- Arithmetic ----------------------------------------------------------
// number x numerator / denominator in 64 bits, rounded half away from zero;
// -1 for a zero denominator or a result outside the int range.
ZR_PLATFORM_API int MulDiv(int number, int numerator, int denominator);

// ---- Version -------------------------------------------------------------
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // 148: the caller sets it
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

// Reports the NT platform. Fails when the size field is not 148.
ZR_PLATFORM_API BOOL GetVersionExA(OSVERSIONINFOA* info);

// ---- String resources ----------------------------------------------------
// A module's string table: what its resource section holds on Windows. A
// library registers it once (at load) under its module handle.
struct ZR_STRING_RESOURCE {
  UINT id;
  LPCWSTR text;  // NUL-terminated, kept alive by the module
};
ZR_PLATFORM_API void ZrRegisterStringResources(HINSTANCE module, const ZR_STRING_RESOURCE* table,
                                               UINT count);
ZR_PLATFORM_API void ZrUnregisterStringResources(HINSTANCE module);

// Copies the string (cut to size - 1 units, NUL-terminated) and returns its
// length; 0 when the module has no such string. LoadStringW with a size of 0
// stores a read-only pointer to the string in `buffer` instead.
ZR_PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
ZR_PLATFORM_API int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

#endif  // !_WIN32

#endif  // ZR_PLATFORM_WIN32_H_

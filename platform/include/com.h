// COM and OLE Automation basics of the stand-in platform: result codes,
// interface identities, IUnknown-style reference counting, BSTR, SAFEARRAY of
// bytes, VARIANT, streams over movable global memory, and the COM error
// exception that the converter's support code throws.
#ifndef ZR_PLATFORM_COM_H_
#define ZR_PLATFORM_COM_H_

#include "win32.h"

#ifdef _WIN32
#include <ole2.h>
#else  // !_WIN32

typedef LONG HRESULT;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005u)
#define E_HANDLE static_cast<HRESULT>(0x80070006u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define STG_E_INVALIDFUNCTION static_cast<HRESULT>(0x80030001u)
#define STG_E_INSUFFICIENTMEMORY static_cast<HRESULT>(0x80030008u)
#define STG_E_INVALIDPOINTER static_cast<HRESULT>(0x80030009u)
#define STG_E_MEDIUMFULL static_cast<HRESULT>(0x80030070u)
#define STG_E_FILEALREADYEXISTS static_cast<HRESULT>(0x80030050u)
#define STG_E_INVALIDPARAMETER static_cast<HRESULT>(0x80030057u)
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008u)
#define DISP_E_ARRAYISLOCKED static_cast<HRESULT>(0x8002000Du)
#define DISP_E_BADINDEX static_cast<HRESULT>(0x8002000Bu)

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

ZR_PLATFORM_API const IID IID_IUnknown;
ZR_PLATFORM_API const IID IID_ISequentialStream;
ZR_PLATFORM_API const IID IID_IStream;

// The root of every interface: QueryInterface and reference counting.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// ---- BSTR ----------------------------------------------------------------
// A length-prefixed, NUL-terminated UTF-16 string; a null BSTR is the empty
// string.
typedef WCHAR* BSTR;

ZR_PLATFORM_API BSTR SysAllocString(const WCHAR* text);
ZR_PLATFORM_API BSTR SysAllocStringLen(const WCHAR* text, UINT length);
ZR_PLATFORM_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
ZR_PLATFORM_API void SysFreeString(BSTR text);
ZR_PLATFORM_API UINT SysStringLen(BSTR text);
ZR_PLATFORM_API UINT SysStringByteLen(BSTR text);

// ---- SAFEARRAY -----------------------------------------------------------
typedef USHORT VARTYPE;
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  LPVOID pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// One-dimensional arrays of VT_UI1; other element types are refused (null).
ZR_PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds);
ZR_PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count);
// Locks the array and hands out its data.
ZR_PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
ZR_PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// DISP_E_ARRAYISLOCKED while the data is accessed.
ZR_PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
ZR_PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array);
ZR_PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
ZR_PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
ZR_PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

// ---- VARIANT -------------------------------------------------------------
typedef SHORT VARIANT_BOOL;
#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    SAFEARRAY* parray;
    void* byref;
    LONGLONG llVal;
  };
};
typedef VARIANT VARIANTARG;

// VT_EMPTY.
ZR_PLATFORM_API void VariantInit(VARIANT* value);
// Frees what the variant owns (a BSTR, an array, an interface reference) and
// leaves it VT_EMPTY.
ZR_PLATFORM_API HRESULT VariantClear(VARIANT* value);
// Deep copy for BSTR and arrays, AddRef for interfaces. The destination is
// cleared first.
ZR_PLATFORM_API HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// ---- Streams -------------------------------------------------------------
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u
#define STATFLAG_DEFAULT 0u
#define STATFLAG_NONAME 1u
#define STGTY_STREAM 2u
#define STGTY_LOCKBYTES 3u

struct STATSTG {
  LPWSTR pwcsName;  // allocated with CoTaskMemAlloc unless STATFLAG_NONAME
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                         ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;

 protected:
  ~IStream() = default;
};

// A stream over a movable global block: a null block makes a new one. The
// stream grows the block as it is written. With `delete_on_release` the block
// is freed with the last reference to the stream.
ZR_PLATFORM_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release,
                                              IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
ZR_PLATFORM_API HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

// ---- Task allocator ------------------------------------------------------
ZR_PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T bytes);
ZR_PLATFORM_API void CoTaskMemFree(LPVOID block);

#endif  // !_WIN32

// ---- The COM error exception ---------------------------------------------
// Thrown by the converter's COM support code when a call fails; carries the
// call's HRESULT.
class ComError {
 public:
  explicit ComError(HRESULT result) noexcept : result_(result) {}
  HRESULT Error() const noexcept { return result_; }

 private:
  HRESULT result_;
};

#endif  // ZR_PLATFORM_COM_H_

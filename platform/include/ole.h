// OLE services of the stand-in platform, as far as the converter uses them:
// COM initialisation counted per thread, and the data-transfer interfaces
// through which an embedded object offers renderings of itself (formats,
// storage media, data objects).
#ifndef ZR_PLATFORM_OLE_H_
#define ZR_PLATFORM_OLE_H_

#include "com.h"
#include "win32.h"

#ifdef _WIN32
#include <ole2.h>
#else  // !_WIN32

#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)

// ---- Initialisation ------------------------------------------------------
#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u

// Counts initialisations of the calling thread: S_OK for the first, S_FALSE
// for each further one in the same apartment model, RPC_E_CHANGED_MODE (not
// counted) when the thread was initialised for the other model. `reserved`
// must be null (E_INVALIDARG otherwise).
ZR_PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
// CoInitializeEx for the single-threaded apartment.
ZR_PLATFORM_API HRESULT CoInitialize(LPVOID reserved);
// Takes back one counted initialisation of the calling thread; nothing when
// there is none.
ZR_PLATFORM_API void CoUninitialize(void);

// ---- Formats and storage media -------------------------------------------
typedef WORD CLIPFORMAT;

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_DIB 8
#define CF_ENHMETAFILE 14

#define DVASPECT_CONTENT 1u
#define DVASPECT_THUMBNAIL 2u
#define DVASPECT_ICON 4u

#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define TYMED_FILE 2u
#define TYMED_ISTREAM 4u
#define TYMED_ISTORAGE 8u
#define TYMED_GDI 16u
#define TYMED_MFPICT 32u
#define TYMED_ENHMF 64u

#define DATADIR_GET 1u
#define DATADIR_SET 2u

// The device a rendering is meant for. Only ever handed out as a pointer
// that the receiver frees with CoTaskMemFree.
struct DVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
};

struct FORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;  // null, or the receiver's to free (CoTaskMemFree)
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;  // one TYMED_ bit, or several when asking
};

struct IStorage;

// A rendering handed over: which medium holds it and who releases it.
struct STGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
    LPWSTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
    HANDLE hHandle;  // the GDI and metafile media
  };
  IUnknown* pUnkForRelease;
};

// Frees what the medium holds: GlobalFree of a TYMED_HGLOBAL block (unless
// pUnkForRelease is set), Release of a stream or storage, CoTaskMemFree of a
// file name; then Release of pUnkForRelease. The medium becomes TYMED_NULL.
ZR_PLATFORM_API void ReleaseStgMedium(STGMEDIUM* medium);

// ---- Data objects --------------------------------------------------------
ZR_PLATFORM_API const IID IID_IEnumFORMATETC;
ZR_PLATFORM_API const IID IID_IDataObject;

// Enumerates format descriptions: Next copies up to `count` of them (S_OK
// when all were there, S_FALSE when fewer) and the receiver owns their ptd.
struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};

struct IAdviseSink;
struct IEnumSTATDATA;

// An object that renders its data in the formats it enumerates.
struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD advise_flags, IAdviseSink* sink,
                          DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;

 protected:
  ~IDataObject() = default;
};

#endif  // !_WIN32

#endif  // ZR_PLATFORM_OLE_H_

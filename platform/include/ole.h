// OLE services of the stand-in platform, as far as the converter uses them:
// COM initialisation counted per thread, the data-transfer interfaces
// through which an embedded object offers renderings of itself (formats,
// storage media, data objects), compound-file storages on lock bytes over
// movable global memory, and the data cache that keeps an object's
// presentation in its storage.
#ifndef ZR_PLATFORM_OLE_H_
#define ZR_PLATFORM_OLE_H_

#include "com.h"
#include "gdi.h"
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

// A movable block holding a METAFILEPICT (gdi.h).
typedef HGLOBAL HMETAFILEPICT;

// A rendering handed over: which medium holds it and who releases it.
struct STGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
    LPWSTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
    HMETAFILEPICT hMetaFilePict;  // TYMED_MFPICT
    HANDLE hHandle;               // the GDI and metafile media
  };
  IUnknown* pUnkForRelease;
};

// Frees what the medium holds: GlobalFree of a TYMED_HGLOBAL block (unless
// pUnkForRelease is set), Release of a stream or storage, CoTaskMemFree of a
// file name, DeleteMetaFile of a TYMED_MFPICT's metafile and GlobalFree of
// its block; then Release of pUnkForRelease. The medium becomes TYMED_NULL.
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

// ---- Lock bytes and compound-file storages -------------------------------
// A compound file (the structured storage format of version 3, 512-byte
// sectors, or 4, 4096-byte sectors) held in a byte array: storages hold
// streams and storages by name, names compared case-insensitively. Opening
// checks every sector index, chain, length and directory link of the file
// (loops and indexes out of range give STG_E_DOCFILECORRUPT); a storage
// opened on lock bytes keeps its content in memory and writes the whole file
// back, as version 3, when the root is committed or released after a
// change.
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LPOLESTR* SNB;

#define STGM_DIRECT 0x00000000u
#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u
#define STGM_SHARE_DENY_NONE 0x00000040u
#define STGM_SHARE_DENY_READ 0x00000030u
#define STGM_SHARE_DENY_WRITE 0x00000020u
#define STGM_SHARE_EXCLUSIVE 0x00000010u
#define STGM_CREATE 0x00001000u
#define STGM_TRANSACTED 0x00010000u

#define STGC_DEFAULT 0u
#define STGTY_STORAGE 1u
#define STGTY_PROPERTY 4u

#define STG_E_FILENOTFOUND static_cast<HRESULT>(0x80030002u)
#define STG_E_ACCESSDENIED static_cast<HRESULT>(0x80030005u)
#define STG_E_WRITEFAULT static_cast<HRESULT>(0x8003001Du)
#define STG_E_READFAULT static_cast<HRESULT>(0x8003001Eu)
#define STG_E_INVALIDHEADER static_cast<HRESULT>(0x800300FBu)
#define STG_E_INVALIDNAME static_cast<HRESULT>(0x800300FCu)
#define STG_E_INVALIDFLAG static_cast<HRESULT>(0x800300FFu)
#define STG_E_DOCFILECORRUPT static_cast<HRESULT>(0x80030109u)

ZR_PLATFORM_API const IID IID_ILockBytes;
ZR_PLATFORM_API const IID IID_IStorage;
ZR_PLATFORM_API const IID IID_IEnumSTATSTG;

// A byte array addressed by offset, which a storage lives on.
struct ILockBytes : IUnknown {
  virtual HRESULT ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count,
                          ULONG* written) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  ~ILockBytes() = default;
};

// Enumerates the elements of a storage: Next copies up to `count` of them
// (S_OK when all were there, S_FALSE when fewer); the receiver frees each
// name with CoTaskMemFree.
struct IEnumSTATSTG : IUnknown {
  virtual HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** copy) = 0;

 protected:
  ~IEnumSTATSTG() = default;
};

// A storage: named streams and storages, opened and created below it with
// STGM_SHARE_EXCLUSIVE. CopyTo, MoveElementTo, RenameElement and
// SetElementTimes answer STG_E_INVALIDFUNCTION here.
struct IStorage : IUnknown {
  virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** stream) = 0;
  virtual HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2,
                             IStream** stream) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** storage) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                              DWORD reserved, IStorage** storage) = 0;
  virtual HRESULT CopyTo(DWORD excluded_count, const IID* excluded, SNB exclude,
                         IStorage* destination) = 0;
  virtual HRESULT MoveElementTo(const OLECHAR* name, IStorage* destination, const OLECHAR* new_name,
                                DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                               IEnumSTATSTG** elements) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* name) = 0;
  virtual HRESULT RenameElement(const OLECHAR* old_name, const OLECHAR* new_name) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* created,
                                  const FILETIME* accessed, const FILETIME* modified) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  ~IStorage() = default;
};

// Lock bytes over a movable global block (a null block makes a new, empty
// one); their size is the block's size. With `delete_on_release` the block
// is freed with the last reference.
ZR_PLATFORM_API HRESULT CreateILockBytesOnHGlobal(HGLOBAL block, BOOL delete_on_release,
                                                  ILockBytes** lock_bytes);
// The block under lock bytes made by CreateILockBytesOnHGlobal; E_INVALIDARG
// for any other.
ZR_PLATFORM_API HRESULT GetHGlobalFromILockBytes(ILockBytes* lock_bytes, HGLOBAL* block);
// Opens the compound file on `lock_bytes`. Direct mode only (STGM_TRANSACTED
// gives STG_E_INVALIDFLAG); `priority` and `exclude` must be null.
// STG_E_FILENOTFOUND for empty lock bytes, STG_E_INVALIDHEADER for bytes
// that are not a compound file, STG_E_DOCFILECORRUPT for a damaged one.
ZR_PLATFORM_API HRESULT StgOpenStorageOnILockBytes(ILockBytes* lock_bytes, IStorage* priority,
                                                   DWORD mode, SNB exclude, DWORD reserved,
                                                   IStorage** storage);
// A new, empty compound file on `lock_bytes`, written at once.
ZR_PLATFORM_API HRESULT StgCreateDocfileOnILockBytes(ILockBytes* lock_bytes, DWORD mode,
                                                     DWORD reserved, IStorage** storage);

// ---- Persistence and the data cache --------------------------------------
ZR_PLATFORM_API const CLSID CLSID_NULL;
ZR_PLATFORM_API const IID IID_IPersist;
ZR_PLATFORM_API const IID IID_IPersistStorage;
ZR_PLATFORM_API const IID IID_IOleCache;

#define ADVF_NODATA 1u
#define ADVF_PRIMEFIRST 2u
#define ADVF_ONLYONCE 4u

#define OLE_E_BLANK static_cast<HRESULT>(0x80040007u)
#define DV_E_FORMATETC static_cast<HRESULT>(0x80040064u)
#define DV_E_TYMED static_cast<HRESULT>(0x80040069u)
#define DV_E_LINDEX static_cast<HRESULT>(0x80040068u)
#define DV_E_DVASPECT static_cast<HRESULT>(0x8004006Bu)
#define CACHE_E_NOCACHE_UPDATED static_cast<HRESULT>(0x80040170u)
#define DV_E_STGMEDIUM static_cast<HRESULT>(0x8004006Au)
#define OLE_E_ADVISENOTSUPPORTED static_cast<HRESULT>(0x80040003u)
#define OLE_E_NOCONNECTION static_cast<HRESULT>(0x80040004u)
#define CACHE_S_SAMECACHE static_cast<HRESULT>(0x00040172u)

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

// An object that keeps itself in a storage.
struct IPersistStorage : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT InitNew(IStorage* storage) = 0;
  virtual HRESULT Load(IStorage* storage) = 0;
  virtual HRESULT Save(IStorage* storage, BOOL same_as_load) = 0;
  virtual HRESULT SaveCompleted(IStorage* storage) = 0;
  virtual HRESULT HandsOffStorage() = 0;

 protected:
  ~IPersistStorage() = default;
};

// The presentations of an object that its container keeps.
struct IOleCache : IUnknown {
  virtual HRESULT Cache(FORMATETC* format, DWORD advise_flags, DWORD* connection) = 0;
  virtual HRESULT Uncache(DWORD connection) = 0;
  virtual HRESULT EnumCache(IEnumSTATDATA** entries) = 0;
  virtual HRESULT InitCache(IDataObject* data_object) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;

 protected:
  ~IOleCache() = default;
};

// A data cache (IOleCache, IPersistStorage, IDataObject) for content-aspect
// metafile pictures (CF_METAFILEPICT on TYMED_MFPICT, lindex -1): Save
// writes each cached picture as a presentation stream ("\2OlePres000" on)
// of the storage, Load reads them back, and GetData hands a loaded or set
// picture out as a new METAFILEPICT block with its own metafile. A content
// bitmap (CF_DIB) a loaded storage holds is handed out in a new movable block
// (TYMED_HGLOBAL); EnumFormatEtc lists what holds data. Other formats are
// refused (DV_E_FORMATETC). `outer` must be null.
ZR_PLATFORM_API HRESULT CreateDataCache(IUnknown* outer, REFCLSID clsid, REFIID iid,
                                        LPVOID* object);

#endif  // !_WIN32

#endif  // ZR_PLATFORM_OLE_H_

// The COM class registry of the stand-in platform: the classes this platform
// serves (the MSXML classes of msxml.h), found by class id or program id and
// created in process.
//
// Registered program ids, each with the class id of the same name in
// msxml.h: "Msxml2.SAXXMLReader.6.0", "Msxml2.SAXXMLReader.4.0",
// "Msxml2.SAXXMLReader.3.0", "Msxml2.SAXAttributes.6.0", "...4.0", "...3.0",
// "Msxml2.MXXMLWriter.6.0", "...4.0", "...3.0" and "Msxml2.DOMDocument.3.0".
// Program ids compare without regard to ASCII case.
#ifndef ZR_PLATFORM_COM_CLASSES_H_
#define ZR_PLATFORM_COM_CLASSES_H_

#include "com.h"
#include "win32.h"

#ifdef _WIN32
#include <objbase.h>
#else  // !_WIN32

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef CLSID* LPCLSID;

#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3u)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)

// Class contexts. Every class here is an in-process server.
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_HANDLER | CLSCTX_SERVER)

// Creates an object of the class and hands out its `iid` interface.
// E_POINTER for a null `object`; otherwise *object is set (null on failure):
// CO_E_NOTINITIALIZED when the calling thread has not initialised COM;
// CLASS_E_NOAGGREGATION with an `outer` object; REGDB_E_CLASSNOTREG for a
// class that is not registered (or was removed by ZrTestRemoveClass) or a
// `context` without CLSCTX_INPROC_SERVER; E_NOINTERFACE when the object does
// not answer `iid`; E_OUTOFMEMORY.
ZR_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                         LPVOID* object);
// The class id of a registered program id. E_INVALIDARG for null arguments;
// CO_E_CLASSSTRING (and a zeroed `clsid`) for an unknown program id.
ZR_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid);
// The program id of a registered class, or of a class known by name only
// ("Package", the packaged-file object), in memory from CoTaskMemAlloc that
// the caller frees. E_INVALIDARG for a null `prog_id`; REGDB_E_CLASSNOTREG;
// E_OUTOFMEMORY.
ZR_PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id);
// Puts an object into its running state: the objects of this platform always
// are (S_OK). E_INVALIDARG for null.
ZR_PLATFORM_API HRESULT OleRun(IUnknown* object);

// Test controls (nothing in the converter calls these):
// Makes the class registered under `prog_id` unknown, by program id and by
// class id, until ZrTestRestoreClasses; objects already created live on.
// FALSE when no class has that program id. A missing MSXML version is
// simulated by removing its reader, attributes object and writer.
ZR_PLATFORM_API BOOL ZrTestRemoveClass(const WCHAR* prog_id);
// Registers every removed class again.
ZR_PLATFORM_API void ZrTestRestoreClasses(void);

#endif  // !_WIN32

#endif  // ZR_PLATFORM_COM_CLASSES_H_

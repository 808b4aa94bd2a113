// Factories of the MSXML classes, for the class registry. Each creates one
// object and hands out its `iid` interface: S_OK, E_NOINTERFACE (the object
// is not kept) or E_OUTOFMEMORY; *object is null on failure.
#ifndef ZR_PLATFORM_MSXML_MSXML_CLASSES_H_
#define ZR_PLATFORM_MSXML_MSXML_CLASSES_H_

#include "com.h"

namespace zr::platform::msxml {

// `version` is 60, 40 or 30.
HRESULT CreateSaxXmlReader(int version, REFIID iid, void** object);
HRESULT CreateMxAttributes(int version, REFIID iid, void** object);
HRESULT CreateMxXmlWriter(int version, REFIID iid, void** object);
HRESULT CreateDomDocument(REFIID iid, void** object);

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_MSXML_CLASSES_H_

// The MSXML versions the converter works with and the classes of each: the
// import takes the first version whose SAX attributes object can be created,
// in kMsxmlVersionsTried order; the export builds its parts in a DOM
// document of kExportDomVersion.
#ifndef ZR_RUNTIME_COM_MSXML_VERSION_H_
#define ZR_RUNTIME_COM_MSXML_VERSION_H_

#include <cstdint>

#include "com.h"
#include "win32.h"

enum class MsxmlVersion : int32_t {
  None = -1,  // no version could be created
  V60 = 0,
  V40 = 1,
  V30 = 2,
};

inline constexpr MsxmlVersion kMsxmlVersionsTried[] = {MsxmlVersion::V60, MsxmlVersion::V40,
                                                       MsxmlVersion::V30};
inline constexpr MsxmlVersion kExportDomVersion = MsxmlVersion::V30;

// The classes of one version: its SAX attributes object and XML writer, the
// program id of its SAX reader, and its DOM document (null where the
// converter never creates one).
struct MsxmlClasses {
  const CLSID* attributesClass;
  const CLSID* writerClass;
  const WCHAR* readerProgId;
  const CLSID* domDocumentClass;
};

// The classes of `version`. REQUIRES: `version` is not MsxmlVersion::None.
const MsxmlClasses& MsxmlClassesOf(MsxmlVersion version);

#endif  // ZR_RUNTIME_COM_MSXML_VERSION_H_

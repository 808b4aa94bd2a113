// The MSXML versions the import can work with, in the order it tries them:
// for each, the class ids of its SAX attributes object and XML writer and
// the program id of its SAX reader.
#ifndef ZR_RUNTIME_COM_MSXML_VERSION_H_
#define ZR_RUNTIME_COM_MSXML_VERSION_H_

#include <cstddef>

#include "com.h"
#include "win32.h"

struct MsxmlVersion {
  const CLSID* attributes_class;
  const CLSID* writer_class;
  const WCHAR* reader_prog_id;
};

inline constexpr size_t kMsxmlVersionCount = 3;
// 0 for 6.0, 1 for 4.0, 2 for 3.0.
extern const MsxmlVersion kMsxmlVersions[kMsxmlVersionCount];

#endif  // ZR_RUNTIME_COM_MSXML_VERSION_H_

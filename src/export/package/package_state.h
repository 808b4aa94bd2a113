// ExportPackageState: the package an export builds and where it goes: the
// entry's output arguments, the package model, its document part, and the
// saved package until it is handed over.
#ifndef ZR_EXPORT_PACKAGE_PACKAGE_STATE_H_
#define ZR_EXPORT_PACKAGE_PACKAGE_STATE_H_

#include <cstdint>
#include <memory>

#include "export/package/opc_package.h"
#include "export/package/opc_part.h"
#include "export/xml/xml_writer_node.h"
#include "win32.h"

struct ExportPackageState {
  // The entry's output arguments: the file (INVALID_HANDLE_VALUE for a
  // block), the cell that receives the block's handle, the size cell.
  HANDLE outputFile = INVALID_HANDLE_VALUE;
  HGLOBAL* outputCell = nullptr;
  int32_t* sizeCell = nullptr;
  // The saved package until it is handed over, its lock and its size.
  HGLOBAL outputBlock = nullptr;
  void* outputData = nullptr;
  int32_t outputSize = 0;
  // The package model, and its "/word/document.xml" part.
  std::unique_ptr<OpcPackage> opc;
  OpcPart* documentPart = nullptr;
  // The root of "/word/document.xml" while it is written.
  XmlWriterNode* documentRoot = nullptr;
};

#endif  // ZR_EXPORT_PACKAGE_PACKAGE_STATE_H_

// Embedded OLE objects: their preview and embedding parts and their VML.
#include "export/cf_export.h"

// Stands in for the embedded-object parts: the object is kept without parts.
bool CFExport::AddOleParts(std::span<const uint8_t> data, uint32_t storage_size,
                           std::unique_ptr<ExportOleObject> object, ExportObjectList& list,
                           bool /*anchored*/) {
  if (data.empty() || storage_size == 0 || object == nullptr) return false;
  list.push_back(std::move(object));
  return true;
}

// Stands in for the embedded-object writer: writes nothing.
bool CFExport::WriteOleObject(XmlWriterNode* node, const ExportOleObject* object) {
  return node != nullptr && object != nullptr;
}

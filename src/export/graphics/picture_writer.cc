// Pictures as DrawingML: w:drawing with wp:inline or wp:anchor.
#include "export/cf_export.h"

bool CFExport::WritePicture(XmlWriterNode* node, const ExportPicture* picture) {
  return node != nullptr && picture != nullptr;
}

// Text frames: the page-level frame, VML text boxes and their content.
#include "export/cf_export.h"
#include "runtime/names/name_tables.h"

// Stands in for the frame-content reader: a frame's content has no record.
bool ExportFrame::LocateContent() {
  documentRecord = nullptr;
  documentRecordSize = 0;
  return !content.empty();
}

// Stands in for the page-level frame search: the image has none.
void CFExport::FindPageFrame() {}

// Stands in for the text-box writer: an empty run in the frame's place.
XmlWriterNode* CFExport::WriteTextFrame(XmlWriterNode* node, const ExportObject* object,
                                        uint16_t /*border_width*/, int32_t /*fill_color*/) {
  if (node == nullptr || object == nullptr) return nullptr;
  return node->AddChild(kElementR, NamespacePrefix(kNsWordprocessingMain));
}

// Stands in for the nested export of a frame's content: writes nothing.
void CFExport::WriteTextboxContent(XmlWriterNode* /*textbox*/, ExportFrame* /*frame*/,
                                   ExportStoryList /*list*/) {}

// The run properties (w:rPr) of runs and paragraph marks.
#include "export/cf_export.h"

// Stands in for the run-property writer: runs are written without w:rPr.
void CFExport::WriteRunProperties(XmlWriterNode* /*parent*/) {}

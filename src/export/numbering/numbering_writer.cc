// The numbering part "/word/numbering.xml".
#include "export/cf_export.h"

// Stands in for the numbering writer: the package has no numbering part.
void CFExport::WriteNumbering() {}

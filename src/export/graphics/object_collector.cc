// The pictures and embedded objects of the image, gathered into parts.
#include "export/cf_export.h"

// Stands in for the object collector: pictures and objects get no parts.
void CFExport::CollectObjects() {}

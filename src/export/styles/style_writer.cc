// The style sheet part "/word/styles.xml".
#include "export/cf_export.h"

// Stands in for the style sheet writer: the package has no styles part.
void CFExport::WriteStyles() {}

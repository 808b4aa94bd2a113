// Form fields: the form-field fragment of a FORMTEXT, FORMCHECKBOX or
// FORMDROPDOWN FieldCode record.
#include "import/cf_import.h"

// Stand-in for the fragment written from the form-field data: no items.
void CFImport::WriteFormFieldFragment() {}

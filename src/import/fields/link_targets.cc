// Link targets: the addresses of hyperlinks resolved against the
// document's base location.
#include "import/cf_import.h"
#include "runtime/text/wide_string.h"

// Stand-in for the resolution against the base location: the target stays.
size_t CFImport::ResolveLinkTarget(WideString& text, uint32_t) { return text.size(); }

// The style sheet: the host style and the numbering a paragraph's style
// gives it.
#include "import/cf_import.h"

// Stand-in for the host style of the paragraph style.
uint16_t CFImport::ParagraphHostStyle() const { return 0; }

// Fields and hyperlinks: w:fldSimple and w:hyperlink are read as their
// content.
#include "import/cf_import.h"

// Stand-in for the field stack: no field result is suppressed.
bool CFImport::FieldSuppressesText() const { return false; }

// Stand-in for closing the fields still open at the end of a story.
void CFImport::AbandonOpenFields() {}

// Stand-in for the field state's current tagged record: there is none.
bool CFImport::CopyCurrentTag(CharFormatRun*) const { return false; }

void CFImport::OnFldSimpleStart() { PushStartHandler(&CFImport::OnParagraphContent); }

void CFImport::OnHyperlinkStart() { PushStartHandler(&CFImport::OnParagraphContent); }

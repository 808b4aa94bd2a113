// Tables in the second pass: a table is read row by row and cell by cell,
// each cell's content as paragraphs.
#include "import/cf_import.h"
#include "import/story/story_element_ids.h"

using namespace story_ids;

// Stand-in for the table builder: paragraphs are never in a table cell.
bool CFImport::InsideTable() const { return false; }

// Stand-in for the table builder: no paragraph ends a cell.
bool CFImport::IsLastParagraphOfCell() const { return false; }

void CFImport::OnTblStart() { PushStartHandler(&CFImport::OnPlainTableChild); }

void CFImport::OnPlainTableChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kTr)) {
    PushStartHandler(&CFImport::OnPlainRowChild);
  } else if (key == W(kSdt)) {
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnPlainTableChild);
  } else if (key == W(kCustomXml)) {
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnPlainTableChild);
  }
}

void CFImport::OnPlainRowChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kTc)) {
    PushStartHandler(&CFImport::OnPlainCellChild);
  } else if (key == W(kSdt)) {
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnPlainRowChild);
  } else if (key == W(kCustomXml)) {
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnPlainRowChild);
  }
}

void CFImport::OnPlainCellChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kTcPr) || key == W(kAltChunk)) return;
  OnBlockContent();
}

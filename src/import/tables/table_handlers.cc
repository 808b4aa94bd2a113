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
    PushStartHandler(&CFImport::OnPlainTableSdtChild);
  } else if (key == W(kCustomXml)) {
    PushStartHandler(&CFImport::OnPlainTableCustomXmlChild);
  }
}

void CFImport::OnPlainTableSdtChild() { PassSdtChild(&CFImport::OnPlainTableChild); }

void CFImport::OnPlainTableCustomXmlChild() { PassCustomXmlChild(&CFImport::OnPlainTableChild); }

void CFImport::OnPlainRowChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kTc)) {
    PushStartHandler(&CFImport::OnPlainCellChild);
  } else if (key == W(kSdt)) {
    PushStartHandler(&CFImport::OnPlainRowSdtChild);
  } else if (key == W(kCustomXml)) {
    PushStartHandler(&CFImport::OnPlainRowCustomXmlChild);
  }
}

void CFImport::OnPlainRowSdtChild() { PassSdtChild(&CFImport::OnPlainRowChild); }

void CFImport::OnPlainRowCustomXmlChild() { PassCustomXmlChild(&CFImport::OnPlainRowChild); }

void CFImport::OnPlainCellChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kTcPr) || key == W(kAltChunk)) return;
  OnBlockContent();
}

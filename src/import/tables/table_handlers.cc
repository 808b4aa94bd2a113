// Tables in the second pass: a table is read row by row and cell by cell,
// each cell's content as paragraphs.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"

// Stand-in for the table builder: paragraphs are never in a table cell.
bool CFImport::InsideTable() const { return false; }

// Stand-in for the table builder: no paragraph ends a cell.
bool CFImport::IsLastParagraphOfCell() const { return false; }

void CFImport::OnTblStart() { PushStartHandler(&CFImport::OnPlainTableChild); }

void CFImport::OnPlainTableChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTr)) {
    PushStartHandler(&CFImport::OnPlainRowChild);
  } else if (key == WordElementKey(kElementSdt)) {
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnPlainTableChild);
  } else if (key == WordElementKey(kElementCustomXml)) {
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnPlainTableChild);
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnPlainRowChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTc)) {
    PushStartHandler(&CFImport::OnPlainCellChild);
  } else if (key == WordElementKey(kElementSdt)) {
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnPlainRowChild);
  } else if (key == WordElementKey(kElementCustomXml)) {
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnPlainRowChild);
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnPlainCellChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTcPr) || key == WordElementKey(kElementAltChunk)) return;
  OnBlockContent();
}

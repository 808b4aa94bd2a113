// The paragraph life cycle: the records a paragraph starts with, the
// paragraph style's streams inside tables, the completion of the
// paragraph's properties and its closing in the builder.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"

void CFImport::BeginParagraph() {
  m_formattingState.currentParagraph = m_formattingState.paragraphDefaults;
  m_formattingState.currentRun = m_formattingState.runDefaults;
  m_formattingState.savedRun = m_formattingState.currentRun;
  m_formattingState.styleListsApplied = true;
  SelectFontForChar(13);
  m_formattingState.paragraphFormatted = false;
}

void CFImport::ApplyParagraphStyleLists() { m_formattingState.styleListsApplied = true; }

void CFImport::FinishParagraphFormat() {
  SelectFontForChar(13);
  m_formattingState.savedRun = m_formattingState.currentRun;
  BuildHostParagraphFormat();
}

void CFImport::SetCurrentProperties(const ParagraphProperties& paragraph,
                                    const RunProperties& run) {
  m_formattingState.currentParagraph = paragraph;
  m_formattingState.currentRun = run;
}

// Stand-in for the table style's cell-start properties: no table has one.
bool CFImport::LoadTableStyleDefaults() { return false; }

uint32_t CFImport::GetParagraphStyleIndex() const {
  return m_formattingState.currentParagraph.style;
}

void CFImport::AddParagraphToBuilder() {
  ParagraphRecord record;
  m_builder->ClosePara(record, m_formattingState.hostParagraphFormat);
}

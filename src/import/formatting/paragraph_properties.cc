// Paragraph properties: the format a paragraph starts with (the default tab
// stops, no list) and what its w:pPr gives: the section break it may hold.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"

void CFImport::BeginParagraph() {
  m_formattingState.paragraphFormatted = false;
  m_formattingState.hostParagraphFormat = ParagraphFormatRecord{};
  m_formattingState.hostParagraphFormat.format.tabs = m_formattingState.defaultTabs;
}

// Stand-in for completing the paragraph format from w:pPr and the paragraph style.
void CFImport::FinishParagraphFormat() {}

void CFImport::OnPPrChild() {
  // A w:sectPr in a paragraph of the main story ends a section unless it is
  // the last one (the body's own w:sectPr describes that).
  if (CurrentElementKey() != WordElementKey(kElementSectPr) ||
      m_storyState.storyMode != StoryMode::kMain)
    return;
  if (m_sectionState.sectionIndex + 1 < m_sectionState.sectionCount)
    m_sectionState.sectionBoundary = true;
}

// Stand-in for giving the paragraph mark its own run properties (w:pPr/w:rPr).
void CFImport::UseParagraphMarkProperties() {}

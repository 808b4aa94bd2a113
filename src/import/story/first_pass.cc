// The first pass over a story: no text is written. In the main story the
// w:sectPr elements become SectionRecords; in every story each w:tbl leaves
// a TableOutline for the second pass, and the story's last paragraph number
// is noted.
#include <algorithm>
#include <span>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"

// Walks a story's XML through a stack of handlers: the start of an element pushes the handler for
// its children and, where needed, one for its end. Cells hand their content back to the block
// handler, so tables can nest. All tables share one list of outlines, and currentOutline, the
// nesting count and the stack of open outlines must change together. BeginFirstPassStory resets
// this state before a story's content, and OnFirstPassStoryEnd settles the sections after it.
// CurrentOutline throws when no table is open; do not hold its reference across the start of
// another table.
TableOutline& CFImport::CurrentOutline() {
  if (m_tableState.currentOutline < 0 ||
      static_cast<size_t>(m_tableState.currentOutline) >= m_tableState.tableOutlines.size()) {
    ThrowCFError(FilterError::Internal);
  }
  return m_tableState.tableOutlines[static_cast<size_t>(m_tableState.currentOutline)];
}

void CFImport::BeginFirstPassStory() { m_tableState.Reset(); }

void CFImport::OnFirstPassBodyChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementSectPr)) {
    if (m_storyState.storyMode == StoryMode::kMain) OnFirstPassSectPrStart();
    return;
  }
  if (key == WordElementKey(kElementAltChunk)) return;
  OnFirstPassBlockContent();
}

void CFImport::OnFirstPassStoryChild() {
  if (CurrentElementKey() == WordElementKey(kElementAltChunk)) return;
  OnFirstPassBlockContent();
}

// This method also serves as the forward handler of the wrappers, so blocks inside w:customXml or
// w:sdt, even nested ones, are handled as if the wrapper were absent.
void CFImport::OnFirstPassBlockContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnFirstPassBlockContent);
  } else if (key == WordElementKey(kElementP)) {
    m_xmlState.parseFlags |= Consumed;
    OnFirstPassPStart();
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnFirstPassBlockContent);
  } else if (key == WordElementKey(kElementTbl)) {
    m_xmlState.parseFlags |= Consumed;
    OnFirstPassTblStart();
  } else {
    // Inserted blocks come back to the current handler, while a deleted table or paragraph is not
    // entered and leaves neither outline nor number.
    HandleTrackedChange();
  }
}

void CFImport::OnFirstPassPStart() {
  // This is the element counter's value, not a count of paragraphs. It outlives the paragraph
  // because cell ends and the story end read it.
  m_storyState.paragraphNumber = m_xmlState.elementCounter;
  PushHandlers(&CFImport::OnFirstPassPChild, &CFImport::OnFirstPassPEnd);
}

void CFImport::OnFirstPassPChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementPPr)) {
    PushStartHandler(&CFImport::OnFirstPassPPrChild);
  } else if (key == WordElementKey(kElementR)) {
    // Text matters here only while sectionBoundary is set, since its one use is to flag the
    // current section; the runs of other paragraphs are not entered.
    if (m_sectionState.sectionBoundary) PushStartHandler(&CFImport::OnFirstPassRunChild);
  } else {
    HandleTrackedChange();
  }
}

void CFImport::OnFirstPassPPrChild() {
  if (CurrentElementKey() == WordElementKey(kElementSectPr) &&
      m_storyState.storyMode == StoryMode::kMain)
    OnFirstPassSectPrStart();
}

void CFImport::OnFirstPassRunChild() {
  const ElementKey key = CurrentElementKey();
  // These characters are elements of their own and bypass the text handler, so a paragraph holding
  // just a tab still counts as having text.
  if (key == WordElementKey(kElementTab) || key == WordElementKey(kElementCr) ||
      key == WordElementKey(kElementSoftHyphen) || key == WordElementKey(kElementNoBreakHyphen)) {
    CurrentSection().flags |= kSectionEndingParagraphText;
  } else if (key == WordElementKey(kElementT)) {
    m_xmlState.textHandler = &CFImport::OnFirstPassRunText;
    SetEndHandler(&CFImport::OnFirstPassTEnd);
  }
}

void CFImport::OnFirstPassRunText(const WCHAR*, int count) {
  if (count > 0) CurrentSection().flags |= kSectionEndingParagraphText;
}

void CFImport::OnFirstPassTEnd() { m_xmlState.textHandler = nullptr; }

// The boundary lasts for one paragraph; left set, the next paragraph's runs would flag the section
// too.
void CFImport::OnFirstPassPEnd() { m_sectionState.sectionBoundary = false; }

void CFImport::OnFirstPassStoryEnd() {
  m_storyState.lastParagraphNumber = m_storyState.paragraphNumber;
  if (m_storyState.storyMode != StoryMode::kMain) return;
  m_sectionState.sectionCount = static_cast<int32_t>(m_sectionState.sections.size());
  // A main story without any w:sectPr still gets one default section, so front() below is valid
  // and the document record has a page size and margins.
  if (m_sectionState.sections.empty()) {
    AddSection();
    m_sectionState.sections.back().Normalize();
    m_sectionState.sectionCount = 1;
  }
  m_sectionState.sectionCursor = 0;
  const SectionRecord& first = m_sectionState.sections.front();
  m_builderState.documentRecord.pageWidth = first.pageWidth;
  m_builderState.documentRecord.pageHeight = first.pageHeight;
  m_builderState.documentRecord.marginLeft = static_cast<int16_t>(first.marginLeft);
  m_builderState.documentRecord.marginTop = static_cast<int16_t>(first.marginTop);
  m_builderState.documentRecord.marginRight = static_cast<int16_t>(first.marginRight);
  m_builderState.documentRecord.marginBottom = static_cast<int16_t>(first.marginBottom);
  m_sectionState.sectionBoundary = false;
}

// ---- Tables ---------------------------------------------------------------

void CFImport::BeginFirstPassTable() {
  // Read before the new outline is added, while CurrentOutline still means the enclosing table; an
  // outermost table gets 0. If a table starts at ordinal 10 and one in its cell at 25, the inner
  // outline stores start 25 and parent 10.
  const int32_t parent = m_tableState.tableNesting > 0 ? CurrentOutline().startOrdinal : 0;
  m_tableState.tableOutlines.emplace_back();
  m_tableState.currentOutline = static_cast<int32_t>(m_tableState.tableOutlines.size()) - 1;
  TableOutline& outline = m_tableState.tableOutlines.back();
  outline.startOrdinal = m_xmlState.elementCounter;
  outline.parentStartOrdinal = parent;
  m_tableState.openOutlines.push_back(m_tableState.currentOutline);
  ++m_tableState.tableNesting;
}

void CFImport::OnFirstPassTblStart() {
  BeginFirstPassTable();
  PushHandlers(&CFImport::OnFirstPassTblChild, &CFImport::OnFirstPassTableEnd);
}

void CFImport::OnFirstPassTblChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTblGrid) || key == WordElementKey(kElementTblPr)) return;
  OnFirstPassTableContent();
}

void CFImport::OnFirstPassTableContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnFirstPassTableContent);
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnFirstPassTableContent);
  } else if (key == WordElementKey(kElementTr)) {
    m_xmlState.parseFlags |= Consumed;
    OnFirstPassTrStart();
  } else {
    HandleTrackedChange();
  }
}

void CFImport::OnFirstPassTrStart() {
  TableOutline& outline = CurrentOutline();
  // Raised at the row's start, so it is also the 1-based number of the row being read, which
  // OnFirstPassRowEnd relies on.
  ++outline.rowCount;
  outline.cellsInRow = 0;
  PushHandlers(&CFImport::OnFirstPassTrChild, &CFImport::OnFirstPassRowEnd);
}

void CFImport::OnFirstPassTrChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTblPrEx) || key == WordElementKey(kElementTrPr)) return;
  OnFirstPassRowContent();
}

void CFImport::OnFirstPassRowContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnFirstPassRowContent);
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnFirstPassRowContent);
  } else if (key == WordElementKey(kElementTc)) {
    m_xmlState.parseFlags |= Consumed;
    OnFirstPassTcStart();
  } else {
    HandleTrackedChange();
  }
}

void CFImport::OnFirstPassTcStart() {
  // Counts w:tc elements, so a cell spanning several grid columns adds one. A nested table counts
  // in its own outline.
  ++CurrentOutline().cellsInRow;
  PushHandlers(&CFImport::OnFirstPassTcChild, &CFImport::OnFirstPassCellEnd);
}

void CFImport::OnFirstPassTcChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementTcPr) || key == WordElementKey(kElementAltChunk)) return;
  OnFirstPassBlockContent();
}

void CFImport::OnFirstPassCellEnd() {
  // The last paragraph number seen so far, which may come from a nested table; a cell without a
  // paragraph repeats the earlier number.
  CurrentOutline().cellParagraphNumbers.push_back(m_storyState.paragraphNumber);
}

// Packs consecutive rows with equal cell counts into runs of first row, last row and cells per
// row. Rows of 3, 3 and 2 cells give {1, 2, 3} and {3, 3, 2}; a fourth row of 3 opens a new run,
// as only the last run is compared.
void CFImport::OnFirstPassRowEnd() {
  TableOutline& outline = CurrentOutline();
  if (!outline.rowRuns.empty() && outline.rowRuns.back().cellsPerRow == outline.cellsInRow) {
    outline.rowRuns.back().lastRow = outline.rowCount;
  } else {
    outline.rowRuns.push_back({outline.rowCount, outline.rowCount, outline.cellsInRow});
  }
}

void CFImport::OnFirstPassTableEnd() {
  if (m_tableState.tableNesting == 0) ThrowCFError(FilterError::InvalidContent);
  --m_tableState.tableNesting;
  if (!m_tableState.openOutlines.empty()) m_tableState.openOutlines.pop_back();
  if (m_tableState.tableNesting == 0) {
    m_tableState.currentOutline = -1;
    return;
  }
  // The enclosing table is the nearest earlier outline with the parent's
  // start ordinal; the first entry of the list is examined too. Ordinals are
  // unique within a parse, so it is the table still open around this one,
  // which the stack of open outlines names without a walk.
  const int32_t parent = CurrentOutline().parentStartOrdinal;
  if (!m_tableState.openOutlines.empty()) {
    const int32_t open = m_tableState.openOutlines.back();
    // For outlines starting at 10, 25 and 40, the last two being siblings inside the first,
    // closing the third leaves index 0 on top of the stack. Its ordinal 10 equals the parent, so
    // currentOutline goes from 2 to 0, past the sibling.
    if (open < m_tableState.currentOutline &&
        m_tableState.tableOutlines[static_cast<size_t>(open)].startOrdinal == parent) {
      m_tableState.currentOutline = open;
      return;
    }
  }
  for (int32_t i = m_tableState.currentOutline - 1; i >= 0; --i) {
    if (m_tableState.tableOutlines[static_cast<size_t>(i)].startOrdinal == parent) {
      m_tableState.currentOutline = i;
      return;
    }
  }
  // Without a matching parent the outline state is inconsistent, and going on would count later
  // rows against the wrong table.
  ThrowCFError(FilterError::Internal);
}

// The paragraph life cycle: the records a paragraph starts with, the
// paragraph style's streams inside tables, the completion of the
// paragraph's properties and its closing in the builder.
#include "import/cf_import.h"

void CFImport::BeginParagraph() {
  FormattingState& state = m_formattingState;
  const uint32_t default_style = m_styleState.defaultParagraphStyle;
  if (InsideTable()) {
    if (!LoadTableStyleDefaults()) {
      state.currentParagraph = state.paragraphDefaults;
      state.currentRun = state.runDefaults;
    }
    state.currentParagraph.style = default_style;
    state.currentRun.style = default_style;
    state.currentParagraph.flags |= kParagraphInTable;
    state.styleListsApplied = false;
  } else {
    if (default_style != 0 && LoadStyleProperties(default_style)) {
      state.currentParagraph.style = default_style;
      state.currentRun.style = default_style;
    } else {
      state.currentParagraph = state.paragraphDefaults;
      state.currentRun = state.runDefaults;
    }
    state.savedRun = state.currentRun;
    // Outside tables the style reaches the host as the paragraph's host
    // style: its streams are not replayed.
    state.styleListsApplied = true;
  }
  SelectFontForChar(13);
  state.paragraphFormatted = false;
}

void CFImport::ApplyParagraphStyleLists() {
  FormattingState& state = m_formattingState;
  if (state.styleListsApplied) return;
  state.styleListsApplied = true;
  const uint32_t style_index = state.currentParagraph.style;
  if (style_index == 0 || !InsideTable()) return;
  const StyleRecord& style = StyleAt(style_index);
  state.currentParagraph.ApplyTokens(style.pPrList);
  state.currentRun.ApplyTokens(style.rPrList, true);
}

void CFImport::FinishParagraphFormat() {
  FormattingState& state = m_formattingState;
  SelectFontForChar(13);
  Shading& run_shading = state.currentRun.shading;
  if (run_shading.color == kAutomaticColor && run_shading.fill == kAutomaticColor)
    run_shading = state.currentParagraph.shading;
  state.savedRun = state.currentRun;
  // A paragraph that ends a section is numbered only when that paragraph
  // holds text.
  if (state.currentParagraph.numId != 0 &&
      (!m_sectionState.sectionBoundary ||
       (CurrentSection().flags & kSectionEndingParagraphText) != 0)) {
    ApplyListNumbering();
  }
  BuildHostParagraphFormat();
}

void CFImport::SetCurrentProperties(const ParagraphProperties& paragraph,
                                    const RunProperties& run) {
  m_formattingState.currentParagraph = paragraph;
  m_formattingState.currentRun = run;
}

bool CFImport::LoadTableStyleDefaults() {
  const TableState* table = m_builder->m_tables.m_current;
  if (table == nullptr || table->m_tableProps.styleIndex == 0) return false;
  SetCurrentProperties(table->m_cellParagraph, table->m_cellRun);
  return true;
}

uint32_t CFImport::GetParagraphStyleIndex() const {
  const uint32_t style = m_formattingState.currentParagraph.style;
  return style != 0 ? style : m_styleState.defaultParagraphStyle;
}

void CFImport::AddParagraphToBuilder() {
  ParagraphRecord record;
  const uint32_t style = GetParagraphStyleIndex();
  if (style != 0) record.style = static_cast<uint16_t>(StyleAt(style).hostStyleNumber);
  m_builder->ClosePara(record, m_formattingState.hostParagraphFormat);
}

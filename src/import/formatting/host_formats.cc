// The host formats built from the property records: the paragraph format,
// the font record and character format of a run, and the reductions of
// shadings, widths and border sizes shared with the table code.
#include "import/cf_import.h"

void CFImport::BuildHostParagraphFormat() {
  m_formattingState.hostParagraphFormat.format = HostParagraphFormat{};
  m_formattingState.hostParagraphFormat.format.tabs = m_formattingState.defaultTabs;
}

void CFImport::EmitCharFormat(bool force) {
  if (!force && m_builder->TextLength() == m_builder->m_lastRunEnd) return;
  const FontTableEntry& entry = FontAt(m_fontState.fontChoice.font);
  FontRecord font;
  font.attributes.height = entry.height;
  font.attributes.weight = 400;
  font.attributes.charset =
      m_fontState.fontChoice.charset == 255 ? entry.charset : m_fontState.fontChoice.charset;
  font.attributes.pitchAndFamily = entry.pitchAndFamily;
  for (size_t i = 0; i + 1 < FontRecord::kFaceUnits && i < entry.face.size(); ++i) {
    font.face[i] = entry.face[i];
  }
  CharFormatRun run;
  run.font = m_builder->FindOrAddFont(font);
  m_builder->AddCharFormat(run);
  m_builder->m_lastRunEnd = m_builder->TextLength();
}

uint32_t CFImport::ShadingToColour(const Shading&, uint32_t default_color) const {
  return default_color;
}

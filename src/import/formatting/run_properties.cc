// Run properties: the fonts and sizes a run starts with (the document's
// defaults), and the character format the host gets for the run's text.
#include <algorithm>

#include "import/cf_import.h"

void CFImport::BeginRun() {
  m_formattingState.runFonts = m_styleState.defaultRunFonts;
  m_formattingState.runSize = 0;
  m_formattingState.runComplexSize = 0;
}

// Stand-in for reading w:vanish of the run properties.
bool CFImport::RunIsHidden() const { return false; }

// Stand-in for reading w:caps of the run properties.
bool CFImport::RunHasCaps() const { return false; }

void CFImport::EmitCharFormat(bool force) {
  if (!force && m_builder->TextLength() == m_builder->m_lastRunEnd) return;
  const FontTableEntry& entry = FontAt(m_fontState.fontChoice.font);
  FontRecord font;
  // Half points to minus twips, within the field's range.
  font.attributes.height =
      m_formattingState.runSize > 0
          ? static_cast<int16_t>(-std::min<int64_t>(int64_t{m_formattingState.runSize} * 10, 32767))
          : entry.height;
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

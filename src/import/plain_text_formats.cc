// How text is formatted and which elements pass through while the
// property, style, field, table and drawing readers do not apply: every
// paragraph takes the document's default paragraph format (the default tab
// stops, no list), every run the default character format in the font the
// font choice selects; tables are read cell by cell as plain paragraphs,
// hyperlinks and simple fields as their content, and a paragraph's w:pPr
// only for the section break it may hold.
#include <algorithm>

#include "import/cf_import.h"
#include "import/story/story_element_ids.h"

using namespace story_ids;

void CFImport::BeginParagraph() {
  m_formattingState.paragraphFormatted = false;
  m_formattingState.hostParagraphFormat = ParagraphFormatRecord{};
  m_formattingState.hostParagraphFormat.format.tabs = m_formattingState.defaultTabs;
}

void CFImport::FinishParagraphFormat() {}

void CFImport::ApplyParagraphStyleLists() {}

void CFImport::OnPPrChild() {
  // A w:sectPr in a paragraph of the main story ends a section unless it is
  // the last one (the body's own w:sectPr describes that).
  if (CurrentElementKey() != W(kSectPr) || m_storyState.storyMode != 0) return;
  if (m_sectionState.sectionIndex + 1 < m_sectionState.sectionCount)
    m_sectionState.sectionBoundary = true;
}

void CFImport::BeginRun() {
  m_formattingState.runFonts = m_styleState.defaultRunFonts;
  m_formattingState.runSize = 0;
  m_formattingState.runComplexSize = 0;
}

bool CFImport::RunIsHidden() const { return false; }

bool CFImport::RunHasCaps() const { return false; }

bool CFImport::FieldSuppressesText() const { return false; }

bool CFImport::InsideTable() const { return false; }

bool CFImport::IsLastParagraphOfCell() const { return false; }

void CFImport::UseParagraphMarkProperties() {}

uint16_t CFImport::ParagraphHostStyle() const { return 0; }

void CFImport::AbandonOpenFields() {}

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
  font.attributes.pitch_and_family = entry.pitch_and_family;
  for (size_t i = 0; i + 1 < FontRecord::kFaceUnits && i < entry.face.size(); ++i) {
    font.face[i] = entry.face[i];
  }
  CharFormatRun run;
  run.font = m_builder->FindOrAddFont(font);
  m_builder->AddCharFormat(run);
  m_builder->m_lastRunEnd = m_builder->TextLength();
}

void CFImport::OnFldSimpleStart() { PushStartHandler(&CFImport::OnParagraphContent); }

void CFImport::OnHyperlinkStart() { PushStartHandler(&CFImport::OnParagraphContent); }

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

// The second-pass handlers that turn the body of a story into text in the
// document builder: block content, paragraphs, runs and the content of
// runs, paragraph ends, section breaks inside the main story and the end of
// a story.
#include <algorithm>
#include <cstdint>

#include "hostimage/host_text_units.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "import/story/story_element_ids.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/upper_case.h"

using namespace story_ids;

namespace {

// Characters the handlers write into the builder text.
// The unit a w:noBreakHyphen becomes: a plain hyphen.
constexpr WCHAR kNonBreakingHyphen = u'-';
// Positions in kBreakKindNames.
constexpr int32_t kBreakColumn = 0;
constexpr int32_t kBreakPage = 1;
constexpr int32_t kBreakTextWrapping = 2;

}  // namespace

void CFImport::OnBodyChild() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kSectPr)) return;
  if (key == W(kAltChunk)) {
    m_parseFlags |= Consumed;
    return;
  }
  OnBlockContent();
}

void CFImport::OnStoryContent() {
  if (CurrentElementKey() == W(kAltChunk)) {
    m_parseFlags |= Consumed;
    return;
  }
  OnBlockContent();
}

void CFImport::OnBlockContent() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kCustomXml)) {
    m_parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnCustomXmlBlockChild);
  } else if (key == W(kP)) {
    m_parseFlags |= Consumed;
    OnPStart();
  } else if (key == W(kSdt)) {
    m_parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnSdtBlockChild);
  } else if (key == W(kTbl)) {
    m_parseFlags |= Consumed;
    OnTblStart();
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnCustomXmlBlockChild() { PassCustomXmlChild(&CFImport::OnBlockContent); }

void CFImport::OnSdtBlockChild() { PassSdtChild(&CFImport::OnBlockContent); }

void CFImport::OnPStart() {
  // The same number the first pass gave this paragraph.
  m_paragraphNumber = m_elementCounter;
  BeginParagraph();
  PushHandlers(&CFImport::OnPChild, &CFImport::OnPEnd);
}

void CFImport::OnPChild() {
  if (CurrentElementKey() == W(kPPr)) {
    // A w:pPr after other children finds the paragraph formatted already:
    // it is read (for its section break) without formatting it again.
    if ((m_importFlags & ParagraphFormatted) != 0) {
      PushStartHandler(&CFImport::OnPPrChild);
      return;
    }
    m_importFlags |= ParagraphFormatted;
    PushHandlers(&CFImport::OnPPrChild, &CFImport::FinishParagraphFormat);
    return;
  }
  EnsureParagraphFormatted();
  OnParagraphContent();
}

void CFImport::EnsureParagraphFormatted() {
  if ((m_importFlags & ParagraphFormatted) != 0) return;
  m_importFlags |= ParagraphFormatted;
  ApplyParagraphStyleLists();
  FinishParagraphFormat();
}

void CFImport::OnParagraphContent() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kFldSimple)) {
    OnFldSimpleStart();
  } else if (key == W(kHyperlink)) {
    OnHyperlinkStart();
  } else if (key == W(kSubDoc)) {
    m_parseFlags |= Consumed;
  } else {
    OnRunLevelContent();
  }
}

void CFImport::OnSmartTagChild() {
  if (CurrentElementKey() == W(kSmartTagPr)) return;
  OnParagraphContent();
}

void CFImport::OnRunLevelContent() {
  const ElementKey key = CurrentElementKey();
  if (key == W(kCustomXml)) {
    m_parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnCustomXmlRunChild);
  } else if (key == W(kR)) {
    m_parseFlags |= Consumed;
    OnRStart();
  } else if (key == W(kSdt)) {
    m_parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnSdtRunChild);
  } else if (key == W(kSmartTag)) {
    m_parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnSmartTagChild);
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnCustomXmlRunChild() { PassCustomXmlChild(&CFImport::OnParagraphContent); }

void CFImport::OnSdtRunChild() { PassSdtChild(&CFImport::OnParagraphContent); }

void CFImport::OnRStart() {
  BeginRun();
  PushStartHandler(&CFImport::OnRChild);
}

void CFImport::OnRChild() {
  if (m_context->namespace_id != kNsWordprocessingMain) return;
  WCHAR single = 0;
  switch (m_context->element_id) {
    case kT:
      if (CanAppendText()) {
        m_textHandler = &CFImport::AppendText;
        SetEndHandler(&CFImport::EndTextCollection);
      }
      return;
    case kTab:
      single = host_unit::kTab;
      break;
    case kCr:
      single = host_unit::kLineBreak;
      break;
    case kBr: {
      int32_t kind = kBreakTextWrapping;
      if (FindAttribute(kAttrType)) kind = FindName(m_attributes.value.c_str(), kBreakKindNames);
      if (kind == kBreakTextWrapping) {
        single = host_unit::kLineBreak;
      } else if (kind == kBreakPage) {
        single = host_unit::kPageBreak;
      } else if (kind == kBreakColumn && HasHostFeature(m_featureMask, HostFeature::ColumnBreak)) {
        single = host_unit::kColumnBreak;
      }
      break;
    }
    case kSoftHyphen:
      single = host_unit::kOptionalHyphen;
      break;
    case kNoBreakHyphen:
      single = kNonBreakingHyphen;
      break;
    case kSym:
      OnSymStart();
      return;
    case kRPr:
      // (The property children are read by the run-property handlers.)
      SetEndHandler(&CFImport::OnRunPropertiesEnd);
      return;
    default:
      // Fields, drawings and objects go to their own handlers; without one
      // their subtrees are skipped.
      return;
  }
  if (single != 0) AppendText(&single, 1);
}

bool CFImport::CanAppendText() { return !RunIsHidden() && !FieldSuppressesText(); }

void CFImport::AppendText(const WCHAR* chars, int count) {
  if (RunIsHidden() || FieldSuppressesText()) return;
  for (int i = 0; i < count; ++i) {
    WCHAR c = chars[i];
    if (c == host_unit::kStoryEnd || c == host_unit::kObjectAnchor ||
        c == host_unit::kParagraphMark)
      continue;
    if (RunHasCaps()) c = ToUpperChar(c);
    SelectFontForChar(c);
    m_builder->AppendChar(c);
  }
  EmitCharFormat(false);
}

void CFImport::ClearParagraphBits() {
  m_importFlags &= ~static_cast<uint32_t>(ListLabelApplied | FrameAlignment);
}

void CFImport::CloseParagraph() {
  ParagraphRecord record;
  record.style = ParagraphHostStyle();
  m_builder->ClosePara(record, m_hostParagraphFormat);
}

void CFImport::EndParagraph(bool last) {
  if (!last) {
    m_builder->AppendChar(host_unit::kParagraphMark);
    EmitCharFormat(false);
    CloseParagraph();
  } else {
    EmitCharFormat(true);
    m_builder->AppendChar(host_unit::kStoryEnd);
    CloseParagraph();
    m_importFlags |= StoryEnded;
  }
  ClearParagraphBits();
  m_hostParagraphFormat.list = HostListBytes{};
}

void CFImport::OnPEnd() {
  EnsureParagraphFormatted();
  const int32_t length = m_builder->TextLength();
  const bool nothing_added = length == m_builder->m_lastParaEnd;
  const bool boundary = (m_importFlags & SectionBoundary) != 0 && m_storyMode == 0 &&
                        m_partPhase == PartPhase::SecondPass;
  if (!boundary && nothing_added && (RunIsHidden() || FieldSuppressesText()) &&
      !IsLastParagraphOfCell()) {
    m_importFlags &= ~static_cast<uint32_t>(ParagraphMarkProperties);
    return;
  }
  UseParagraphMarkProperties();
  SelectFontForChar(13);
  const bool last_paragraph = m_paragraphNumber == m_lastParagraphNumber;
  if (boundary) {
    if (length == 0) {
      EndParagraph(last_paragraph);
    } else if (!nothing_added) {
      EndParagraph(false);
    } else if (m_sectionIndex != 0 && m_sectionSpans.size() >= 2 &&
               m_sectionSpans[m_sectionSpans.size() - 2].end == length) {
      // The section would otherwise hold nothing.
      EndParagraph(false);
    }
    ClearParagraphBits();
    m_hostParagraphFormat.list = HostListBytes{};
    NextSection(false);
  } else {
    const bool story_last = m_storyMode == 2 || m_storyMode == 6 || m_storyMode == 7 ||
                            (m_storyMode == 0 && nothing_added);
    EndParagraph(last_paragraph && !InsideTable() && story_last);
  }
  m_importFlags &= ~static_cast<uint32_t>(ParagraphMarkProperties);
}

int32_t CFImport::NextSection(bool at_story_end) {
  m_importFlags &= ~static_cast<uint32_t>(SectionBoundary);
  const int32_t b = m_builder->TextLength();
  if (!m_sectionSpans.empty()) m_sectionSpans.back().end = b;
  if (at_story_end) return 0;
  if (m_sectionIndex + 1 >= m_sectionCount) return 0;
  ++m_sectionIndex;
  m_sectionCursor = m_sectionIndex;
  ComputeTextWidth();
  m_sectionSpans.push_back(SectionSpan{m_sectionIndex + 1, b + 1, 0});
  return m_sectionIndex + 1;
}

void CFImport::OnStoryEnd() {
  AbandonOpenFields();
  if ((m_importFlags & StoryEnded) == 0) {
    m_hostParagraphFormat.list = HostListBytes{};
    m_hostParagraphFormat.format.border_flags = 0;
    m_hostParagraphFormat.format.border_width = 0;
    m_hostParagraphFormat.format.border_distance = 0;
    EmitCharFormat(true);
    m_builder->AppendChar(host_unit::kStoryEnd);
    CloseParagraph();
    ClearParagraphBits();
    m_importFlags |= StoryEnded;
    m_hostParagraphFormat.list = HostListBytes{};
  }
  if (m_storyMode == 0 && !m_sections.empty()) NextSection(true);
}

void CFImport::ResetStoryState() {
  ClearFontChoice();
  ClearParagraphBits();
  ComputeTextWidth();
}

void CFImport::ComputeTextWidth() {
  m_textWidth = 0;
  if (m_sections.empty() || m_sectionCursor < 0) return;
  const SectionRecord& section = CurrentSection();
  // 64-bit intermediates: the values come from the document.
  const int64_t base =
      static_cast<int64_t>(section.page_width) - section.margin_left - section.margin_right;
  int64_t width = 0;
  if (m_storyMode == 2) {
    width = base;
  } else if (m_storyMode == 0) {
    const int64_t n = section.column_count;
    if (n <= 1) {
      width = base;
    } else if ((section.flags & kSectionEqualColumns) != 0) {
      width = (base - (n - 1) * section.column_spaces[0]) / n;
    }
  } else if (m_storyMode == 6 || m_storyMode == 7) {
    if (const DrawingObject* frame = CurrentDrawingObject()) width = frame->text_width;
  }
  // A negative width counts as none.
  m_textWidth = width <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

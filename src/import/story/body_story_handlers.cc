// The second-pass handlers that turn the body of a story into text in the
// document builder: block content, paragraphs, runs and the content of
// runs, paragraph ends, section breaks inside the main story and the end of
// a story.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hostimage/host_text_units.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/upper_case.h"

namespace {

// Characters the handlers write into the builder text.
// The unit a w:noBreakHyphen becomes: a plain hyphen.
constexpr WCHAR kNonBreakingHyphen = WTEXT('-');
// Positions in kBreakKindNames.
constexpr int32_t kBreakColumn = 0;
constexpr int32_t kBreakPage = 1;
constexpr int32_t kBreakTextWrapping = 2;

}  // namespace

// The body's own w:sectPr yields no text; its values are collected in the first pass.
void CFImport::OnBodyChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementSectPr)) return;
  if (key == WordElementKey(kElementAltChunk)) {
    m_xmlState.parseFlags |= Consumed;
    return;
  }
  OnBlockContent();
}

void CFImport::OnStoryContent() {
  if (CurrentElementKey() == WordElementKey(kElementAltChunk)) {
    m_xmlState.parseFlags |= Consumed;
    return;
  }
  OnBlockContent();
}

// The wrapper elements w:customXml and w:sdt hand this method on as the handler for their content,
// so paragraphs and tables nested inside them are treated as if they stood directly in the story.
void CFImport::OnBlockContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnBlockContent);
  } else if (key == WordElementKey(kElementP)) {
    m_xmlState.parseFlags |= Consumed;
    OnPStart();
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnBlockContent);
  } else if (key == WordElementKey(kElementTbl)) {
    m_xmlState.parseFlags |= Consumed;
    OnTblStart();
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnPStart() {
  // The same number the first pass gave this paragraph.
  m_storyState.paragraphNumber = m_xmlState.elementCounter;
  BeginParagraph();
  PushHandlers(&CFImport::OnPChild, &CFImport::OnPEnd);
}

// Paragraph formatting must be settled before the first content is written. A leading w:pPr does
// this through FinishParagraphFormat as its end handler; with other content first,
// EnsureParagraphFormatted does it from the style alone.
void CFImport::OnPChild() {
  if (CurrentElementKey() == WordElementKey(kElementPPr)) {
    // A w:pPr after other children finds the paragraph formatted already:
    // it is read (for its section break) without formatting it again.
    if (m_formattingState.paragraphFormatted) {
      PushStartHandler(&CFImport::OnLatePPrChild);
      return;
    }
    m_formattingState.paragraphFormatted = true;
    PushHandlers(&CFImport::OnPPrChild, &CFImport::FinishParagraphFormat);
    return;
  }
  EnsureParagraphFormatted();
  OnParagraphContent();
}

// The flag makes this run once per paragraph, whether the first child asks for it or OnPEnd does
// for a paragraph without children.
void CFImport::EnsureParagraphFormatted() {
  if (m_formattingState.paragraphFormatted) return;
  m_formattingState.paragraphFormatted = true;
  ApplyParagraphStyleLists();
  FinishParagraphFormat();
}

void CFImport::OnParagraphContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementFldSimple)) {
    OnFldSimpleStart();
  } else if (key == WordElementKey(kElementHyperlink)) {
    OnHyperlinkStart();
  } else if (key == WordElementKey(kElementSubDoc)) {
    m_xmlState.parseFlags |= Consumed;
  } else {
    OnRunLevelContent();
  }
}

void CFImport::OnSmartTagChild() {
  if (CurrentElementKey() == WordElementKey(kElementSmartTagPr)) return;
  OnParagraphContent();
}

// Wrappers at this level pass their content to OnParagraphContent, not back to this method, so
// that simple fields and hyperlinks inside them are recognised too.
void CFImport::OnRunLevelContent() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCustomXml)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnCustomXmlChild, &CFImport::OnParagraphContent);
  } else if (key == WordElementKey(kElementR)) {
    m_xmlState.parseFlags |= Consumed;
    OnRStart();
  } else if (key == WordElementKey(kElementSdt)) {
    m_xmlState.parseFlags |= Consumed;
    PushWrapperHandlers(&CFImport::OnSdtChild, &CFImport::OnParagraphContent);
  } else if (key == WordElementKey(kElementSmartTag)) {
    m_xmlState.parseFlags |= Consumed;
    PushStartHandler(&CFImport::OnSmartTagChild);
  } else {
    HandleRunLevelElement();
  }
}

void CFImport::OnRStart() {
  BeginRun();
  PushStartHandler(&CFImport::OnRChild);
}

void CFImport::OnRChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  WCHAR single = 0;
  switch (m_xmlState.context->elementId) {
    case kElementT:
      // Without a text handler the characters of a hidden or suppressed w:t are not collected at
      // all.
      if (CanAppendText()) {
        m_xmlState.textHandler = &CFImport::AppendText;
        SetEndHandler(&CFImport::EndTextCollection);
      }
      return;
    case kElementTab:
      single = host_unit::kTab;
      break;
    case kElementCr:
      single = host_unit::kLineBreak;
      break;
    case kElementBr: {
      // A w:br without a type is a line break. A type that matches none of the three kinds leaves
      // `single` at 0, and so does a column break the host version does not support; nothing is
      // written for them.
      int32_t kind = kBreakTextWrapping;
      if (FindAttribute(kAttributeLowerType))
        kind = FindName(m_xmlState.attributes.value.c_str(), kBreakKindNames);
      if (kind == kBreakTextWrapping) {
        single = host_unit::kLineBreak;
      } else if (kind == kBreakPage) {
        single = host_unit::kPageBreak;
      } else if (kind == kBreakColumn &&
                 HasHostFeature(m_builderState.featureMask, HostFeature::ColumnBreak)) {
        single = host_unit::kColumnBreak;
      }
      break;
    }
    case kElementSoftHyphen:
      single = host_unit::kOptionalHyphen;
      break;
    case kElementNoBreakHyphen:
      single = kNonBreakingHyphen;
      break;
    case kElementSym:
      OnSymStart();
      return;
    case kElementFldChar:
      OnFldCharStart();
      return;
    case kElementInstrText:
      OnInstrTextStart();
      return;
    case kElementRPr:
      PushHandlers(&CFImport::OnRPrChild, &CFImport::OnRunPropertiesEnd);
      return;
    case kElementDrawing:
      OnDrawingStart();
      return;
    case kElementPict:
      OnPictStart();
      return;
    case kElementObject:
      OnObjectStart();
      return;
    default:
      return;
  }
  // Single units take the same road as w:t text, so the hidden and field checks, the font choice
  // and the run record apply to them as well.
  if (single != 0) AppendText(&single, 1);
}

bool CFImport::CanAppendText() { return !RunIsHidden() && FieldAllowsText(); }

namespace {

// The units that the text road leaves out of the text (they carry a meaning
// of their own in the builder's text), and the highest of them.
constexpr WCHAR kLastReservedUnit =
    std::max({host_unit::kStoryEnd, host_unit::kObjectAnchor, host_unit::kParagraphMark});

bool IsReservedUnit(WCHAR c) {
  // Most units lie above all three: one comparison settles them.
  return c <= kLastReservedUnit && (c == host_unit::kStoryEnd || c == host_unit::kObjectAnchor ||
                                    c == host_unit::kParagraphMark);
}

// How many of the leading `count` units of `chars` are not reserved; four
// at a time while no unit of the four is kLastReservedUnit or below.
size_t UnreservedPrefixLength(const WCHAR* chars, size_t count) {
  // A 1 in each 16-bit lane: multiplying by a unit repeats it in all four lanes, so one
  // subtraction compares four units with the bound.
  constexpr uint64_t kLanes = 0x0001000100010001u;
  constexpr uint64_t kLaneHighBits = kLanes * 0x8000u;
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(WCHAR);
  size_t n = 0;
  // With a count of 10 the words at 0 and 4 are tested and the last two units one by one. A word
  // that fails is also gone through unit by unit, because a low unit need not be a reserved one.
  for (; n + kUnitsPerWord <= count; n += kUnitsPerWord) {
    uint64_t word = 0;
    // Copied because `chars + n` need not be aligned for a 64-bit read.
    std::memcpy(&word, chars + n, sizeof word);
    // Non-zero exactly when some unit of the word is below the bound.
    if (((word - kLanes * (kLastReservedUnit + 1u)) & ~word & kLaneHighBits) != 0) break;
  }
  while (n < count && !IsReservedUnit(chars[n])) ++n;
  return n;
}

}  // namespace

// Writes text in stretches that share one font choice and leaves out reserved units. With a
// reserved unit at index 2 of five, units 0 and 1 go in, 2 is skipped, then 3 and 4 follow. Text
// in capitals goes unit by unit, since the font must be chosen for the converted character.
void CFImport::AppendText(const WCHAR* chars, int count) {
  if (RunIsHidden() || FieldSuppressesText()) return;
  const bool caps = RunHasCaps();
  const size_t length = count > 0 ? static_cast<size_t>(count) : 0;
  size_t i = 0;
  while (i < length) {
    if (IsReservedUnit(chars[i])) {
      ++i;
      continue;
    }
    if (caps) {
      const WCHAR c = ToUpperChar(chars[i++]);
      SelectFontForChar(c);
      m_builder->AppendChar(c);
      continue;
    }
    // The characters up to the next reserved unit that keep the current
    // font choice go in at once; the one that needs a new choice (and may
    // close the pending run) goes alone.
    const size_t end = i + UnreservedPrefixLength(chars + i, length - i);
    while (i < end) {
      const size_t kept = SelectFontForPlainChars(chars + i, end - i);
      // Taking one unit by itself here guarantees progress; otherwise a count of 0 would repeat
      // the loop forever.
      if (kept == 0) {
        SelectFontForChar(chars[i]);
        m_builder->AppendChar(chars[i++]);
      } else {
        m_builder->AppendChars(chars + i, kept);
        i += kept;
      }
    }
  }
  // Not forced, so no run is recorded when nothing was added.
  EmitCharFormat(false);
}

// Ends the paragraph with a paragraph mark or, if it is the last, with the story end unit. The
// mark is appended before its run is recorded and so belongs to it. The story end comes after the
// run, which is forced so that an empty last paragraph still has a character format.
void CFImport::EndParagraph(bool last) {
  if (!last) {
    m_builder->AppendChar(host_unit::kParagraphMark);
    EmitCharFormat(false);
    AddParagraphToBuilder();
  } else {
    EmitCharFormat(true);
    m_builder->AppendChar(host_unit::kStoryEnd);
    AddParagraphToBuilder();
    // Keeps OnStoryEnd from writing a second story end.
    m_storyState.storyEnded = true;
  }
  m_formattingState.ClearParagraphBits();
  m_formattingState.hostParagraphFormat.list = HostListBytes{};
}

// Decides whether a paragraph leaves a mark, ends the story or closes a section. Formatting is
// ensured first for paragraphs without children.
void CFImport::OnPEnd() {
  EnsureParagraphFormatted();
  const int32_t length = m_builder->TextLength();
  const bool nothing_added = length == m_builder->m_lastParaEnd;
  // The phase is tested because the first pass sets the same flag.
  const bool boundary = m_sectionState.sectionBoundary &&
                        m_storyState.storyMode == StoryMode::kMain &&
                        m_xmlState.partPhase == PartPhase::SecondPass;
  // A paragraph that added nothing and ends hidden or inside suppressed field text leaves no mark.
  // Section ends and the last paragraph of a cell are exempt.
  if (!boundary && nothing_added && (RunIsHidden() || FieldSuppressesText()) &&
      !IsLastParagraphOfCell()) {
    m_formattingState.paragraphMarkProperties = false;
    return;
  }
  UseParagraphMarkProperties();
  // The font has to be chosen before EndParagraph, which records the run with the current choice.
  SelectFontForChar(13);
  const bool last_paragraph = m_storyState.paragraphNumber == m_storyState.lastParagraphNumber;
  if (boundary) {
    if (length == 0) {
      EndParagraph(last_paragraph);
    } else if (!nothing_added) {
      EndParagraph(false);
    } else if (m_sectionState.sectionIndex != 0 && m_sectionState.sectionSpans.size() >= 2 &&
               m_sectionState.sectionSpans[m_sectionState.sectionSpans.size() - 2].end == length) {
      // The section would otherwise hold nothing.
      EndParagraph(false);
    }
    // Repeated from EndParagraph because an empty paragraph at a boundary may not have called it,
    // and its list and bits must not reach the next section.
    m_formattingState.ClearParagraphBits();
    m_formattingState.hostParagraphFormat.list = HostListBytes{};
    NextSection(false);
  } else {
    // In the main story a last paragraph with text gets an ordinary mark, and OnStoryEnd adds the
    // story end in a paragraph of its own. Other stories end in their last paragraph directly.
    const bool story_last = m_storyState.storyMode != StoryMode::kMain || nothing_added;
    EndParagraph(last_paragraph && !InsideTable() && story_last);
  }
  m_formattingState.paragraphMarkProperties = false;
}

// Closes the open span at the current text length and opens the next. With a length of 120 in the
// first of several sections, its span ends at 120 and the new one is section 2 starting at 121.
// Returns the 1-based number of the section opened, or 0 if none was.
int32_t CFImport::NextSection(bool at_story_end) {
  m_sectionState.sectionBoundary = false;
  const int32_t b = m_builder->TextLength();
  if (!m_sectionState.sectionSpans.empty()) m_sectionState.sectionSpans.back().end = b;
  if (at_story_end) return 0;
  // In the last section no span is opened; the current one keeps the end just stored until
  // OnStoryEnd replaces it with the final length.
  if (m_sectionState.sectionIndex + 1 >= m_sectionState.sectionCount) return 0;
  ++m_sectionState.sectionIndex;
  m_sectionState.sectionCursor = m_sectionState.sectionIndex;
  // Must follow the cursor change, since it measures the current section.
  ComputeTextWidth();
  m_sectionState.sectionSpans.push_back(SectionSpan{m_sectionState.sectionIndex + 1, b + 1, 0});
  return m_sectionState.sectionIndex + 1;
}

void CFImport::OnStoryEnd() {
  // Fields and bookmarks still open are settled before the story end unit is written.
  AbandonOpenFields();
  CloseOpenBookmarks();
  if (!m_storyState.storyEnded) {
    // The added closing paragraph must not show the list or borders of the paragraph before it.
    m_formattingState.hostParagraphFormat.list = HostListBytes{};
    m_formattingState.hostParagraphFormat.format.borderFlags = 0;
    m_formattingState.hostParagraphFormat.format.borderWidth = 0;
    m_formattingState.hostParagraphFormat.format.borderDistance = 0;
    EmitCharFormat(true);
    m_builder->AppendChar(host_unit::kStoryEnd);
    AddParagraphToBuilder();
    m_formattingState.ClearParagraphBits();
    m_storyState.storyEnded = true;
    m_formattingState.hostParagraphFormat.list = HostListBytes{};
  }
  if (m_storyState.storyMode == StoryMode::kMain && !m_sectionState.sections.empty())
    NextSection(true);
}

// The story mode and section cursor must be set before this call, because the text width computed
// at the end depends on both.
void CFImport::ResetStoryState() {
  m_fontState.Reset();
  m_formattingState.Reset();
  m_numberingState.ClearLabelsAndSequences();
  if (!m_styleState.styleSheetActive) ResetNumberingState();
  ComputeTextWidth();
}

void CFImport::ComputeTextWidth() {
  m_storyState.textWidth = 0;
  if (m_sectionState.sections.empty() || m_sectionState.sectionCursor < 0) return;
  const SectionRecord& section = CurrentSection();
  // 64-bit intermediates: the values come from the document.
  const int64_t base =
      static_cast<int64_t>(section.pageWidth) - section.marginLeft - section.marginRight;
  int64_t width = 0;
  if (m_storyState.storyMode == StoryMode::kHeaderFooter) {
    width = base;
  } else if (m_storyState.storyMode == StoryMode::kMain) {
    const int64_t n = section.columnCount;
    // With the default page the base is 12240 - 1440 - 1440 = 9360, and two equal columns 720
    // apart get (9360 - 720) / 2 = 4320 each. Several columns of unequal width have no common
    // value and leave 0.
    if (n <= 1) {
      width = base;
    } else if ((section.flags & kSectionEqualColumns) != 0) {
      width = (base - (n - 1) * section.columnSpaces[0]) / n;
    }
  } else {
    // A text frame's story: the frame's own width.
    if (const DrawingObject* frame = CurrentDrawingObject()) width = frame->textWidth;
  }
  // A negative width counts as none.
  m_storyState.textWidth =
      width <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

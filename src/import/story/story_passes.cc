// The story passes: both passes over the main document, the header and
// footer parts the sections name (with the links between sections that
// name the same part) and the text boxes captured while a story was read.
#include <array>
#include <map>
#include <string>

#include "import/builder/story_output.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

void CFImport::ReadMainDocument(PartPhase pass) {
  RequireNoPartPhase();
  m_storyState.storyMode = StoryMode::kMain;
  if (pass == PartPhase::FirstPass) {
    ReadPartRelationships(m_packageState.mainPartName);
  } else {
    m_sectionState.sectionIndex = 0;
    m_sectionState.sectionCursor = m_sectionState.sections.empty() ? -1 : 0;
    ComputeTextWidth();
    m_sectionState.sectionSpans.assign(1, SectionSpan{1, 1, 0});
  }
  const WideString name = m_packageState.mainPartName;
  if (!ReadPart(name, pass, &CFImport::OnDocumentRoot)) ThrowCFError(FilterError::Internal);
  if ((m_xmlState.parseFlags & (RootSeen | BodySeen)) != (RootSeen | BodySeen)) {
    ThrowCFError(FilterError::InvalidFormat);
  }
  if (pass != PartPhase::SecondPass) return;
  if (m_builder->TextLength() != 0) FinishStory();
  m_sectionState.sectionSpans.clear();
  ReadTextBoxStories(StoryMode::kFrameOfBody, m_builderState.mainBlocks, 0,
                     m_builderState.mainBlocks.size());
}

void CFImport::FinishStory() {
  SaveOpenFieldRecords();
  if (!m_storyState.storyEnded) {
    if (m_builder->TextLength() != 0 && m_builder->m_lastParaEnd != m_builder->TextLength()) {
      m_builder->AppendChar(10);
      AddParagraphToBuilder();
    }
    EmitCharFormat(true);
    m_builder->CloseLastPara();
  }
  if (m_storyState.storyMode == StoryMode::kMain) {
    WriteFinishedStory(*m_builder, StoryMode::kMain, m_builderState.mainBlocks, nullptr);
  } else if (m_storyState.storyMode == StoryMode::kHeaderFooter) {
    const auto slot = static_cast<size_t>(m_storyState.headerFooterSlot);
    if (slot >= SectionRecord::kSlotCount) ThrowCFError(FilterError::Internal);
    WriteFinishedStory(*m_builder, StoryMode::kHeaderFooter, CurrentSection().blocks[slot],
                       nullptr);
  } else {
    // A text box's story goes to its text frame; without one it is dropped.
    WriteFinishedStory(*m_builder, m_storyState.storyMode, m_drawingState.textFrameBlocks,
                       CurrentDrawingObject());
  }
  ResetBuilderForNextBlock(false);
  m_fieldState.carriedField = m_fieldState.openField;
  m_fieldState.fieldCounterFloor = m_fieldState.fieldCounter;
}

void CFImport::ResetBuilderForNextBlock(bool keep) {
  if (keep) return;
  m_builderState.Reset();
  m_storyState.Reset();
  m_builder->Reset();
}

namespace {

// The host bit of each header/footer slot; the even-page slots have none.
constexpr std::array<uint16_t, SectionRecord::kSlotCount> kSlotHostBits = {0,   0x1, 0,
                                                                           0x4, 0x2, 0x8};

// The link of `fixed` for a slot with a host bit (const for a const
// `fixed`).
template <typename FixedPart>
auto& SlotLink(FixedPart& fixed, int32_t slot) {
  switch (slot) {
    case kRefHeader:
      return fixed.headerLink;
    case kRefFirstHeader:
      return fixed.firstHeaderLink;
    case kRefFooter:
      return fixed.footerLink;
    default:
      return fixed.firstFooterLink;
  }
}

// The inherit bit of a slot with a host bit: 0x10000 header, 0x20000
// first-page header, 0x40000 footer, 0x80000 first-page footer.
uint32_t SlotInheritBit(int32_t slot) {
  switch (slot) {
    case kRefHeader:
      return kLayoutInheritHeader;
    case kRefFirstHeader:
      return kLayoutInheritFirstHeader;
    case kRefFooter:
      return kLayoutInheritFooter;
    default:
      return kLayoutInheritFirstFooter;
  }
}

}  // namespace

bool CFImport::LinkHeaderFooter(size_t index, int32_t slot, size_t earlier) {
  SectionRecord& section = m_sectionState.sections[index];
  const SectionRecord& e = m_sectionState.sections[earlier];
  const auto s = static_cast<size_t>(slot);
  const uint32_t inherit = SlotInheritBit(slot);
  const bool previous = earlier + 1 == index;
  const uint16_t earlier_link = SlotLink(e.fixed, slot);
  if (earlier_link != 0) {
    SlotLink(section.fixed, slot) = earlier_link;
    if (previous && (e.fixed.layoutFlags & inherit) != 0) section.fixed.layoutFlags |= inherit;
    return true;
  }
  if (previous && (e.fixed.layoutFlags & inherit) != 0) {
    section.fixed.layoutFlags |= inherit;
    return true;
  }
  if ((e.fixed.contentFlags & kSlotHostBits[s]) != 0) {
    // Section numbers fit: there are at most kMaxSections sections.
    SlotLink(section.fixed, slot) = static_cast<uint16_t>(earlier + 1);
    if (previous) section.fixed.layoutFlags |= inherit;
    return true;
  }
  return false;
}

void CFImport::ReadHeadersFooters() {
  RequireNoPartPhase();
  m_storyState.storyMode = StoryMode::kHeaderFooter;
  m_sectionState.sectionIndex = 0;
  m_sectionState.sectionCursor = m_sectionState.sections.empty() ? -1 : 0;
  // By slot, the nearest earlier section that names each part. Only that
  // section needs examining: a section that names the part without linking
  // to it has neither a link nor a block of it, and then neither has any
  // section before it that names the same part (it would have linked to
  // that one). So the walk back over all earlier sections gives the same
  // answer, in time that does not grow with the square of the sections.
  std::array<std::map<WideString, size_t>, SectionRecord::kSlotCount> nearest;
  for (size_t index = 0; index < m_sectionState.sections.size(); ++index) {
    m_sectionState.sectionIndex = static_cast<int32_t>(index);
    m_sectionState.sectionCursor = m_sectionState.sectionIndex;
    {
      SectionRecord& section = m_sectionState.sections[index];
      if ((section.flags & kSectionTitlePage) == 0) {
        section.references[kRefFirstHeader].clear();
        section.references[kRefFirstFooter].clear();
      }
    }
    for (int32_t slot = 0; slot < SectionRecord::kSlotCount; ++slot) {
      const auto s = static_cast<size_t>(slot);
      const WideString reference = m_sectionState.sections[index].references[s];
      if (reference.empty()) continue;
      m_storyState.headerFooterSlot = slot;
      const uint16_t bit = kSlotHostBits[s];
      const auto earlier = nearest[s].find(reference);
      // The even-page slots are emptied when a section is finished; they
      // are never linked.
      if (bit != 0 && earlier != nearest[s].end() &&
          LinkHeaderFooter(index, slot, earlier->second)) {
        m_sectionState.sections[index].presentOrLinked |= bit;
      } else {
        ReadHeaderFooterPart(index, slot);
      }
      nearest[s][reference] = index;
    }
  }
}

void CFImport::ReadHeaderFooterPart(size_t index, int32_t slot) {
  const auto s = static_cast<size_t>(slot);
  ResetStoryState();
  // The name is copied: the section list is not touched by the parse, but
  // the reference must stay valid whatever the readers do.
  const WideString name = m_sectionState.sections[index].references[s];
  ReadPartRelationships(name);
  if (!ReadPart(name, PartPhase::FirstPass, &CFImport::OnHdrFtrRoot)) return;
  if ((m_xmlState.parseFlags & RootSeen) == 0) return;
  ReadPart(name, PartPhase::SecondPass, &CFImport::OnHdrFtrRoot);
  if (m_builder->TextLength() != 0) FinishStory();
  SectionRecord& section = m_sectionState.sections[index];
  if (section.blocks[s].empty()) return;
  const uint16_t bit = kSlotHostBits[s];
  section.presentOrLinked |= bit;
  section.fixed.contentFlags |= bit;
  ReadTextBoxStories(StoryMode::kFrameOfHeaderFooter, section.blocks[s], 0, 1);
}

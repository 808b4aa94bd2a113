// The story writer: one story of the image (the main body, a header or
// footer, a text frame's content) as WordprocessingML paragraphs, runs,
// breaks and, in the main body, section properties.
#include <algorithm>
#include <vector>

#include "export/cf_export.h"
#include "export/story/section_span_cursor.h"
#include "hostimage/host_format_kinds.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_text_units.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Room reserved for the text of one run.
constexpr size_t kPendingReserve = 65536;

// The w:type of a break unit, or null for a unit that is no break.
const WCHAR* BreakType(WCHAR unit) {
  switch (unit) {
    case host_unit::kLineBreak:
      return WTEXT("textWrapping");
    case host_unit::kPageBreak:
      return WTEXT("page");
    case host_unit::kColumnBreak:
      return WTEXT("column");
    default:
      return nullptr;
  }
}

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

}  // namespace

bool CFExport::WriteTextRun(XmlWriterNode* parent, WideString& pending, XmlWriterNode** run) {
  if (run != nullptr) *run = nullptr;
  if (parent == nullptr) return false;
  if (pending.empty()) return true;
  XmlWriterNode* r = parent->AddChild(kElementR, W());
  WriteRunProperties(r);
  XmlWriterNode* t = r->AddChild(kElementT, W());
  t->SetAttribute(kAttributeSpace, NamespacePrefix(kNsXml), WTEXT("preserve"));
  t->SetText(pending);
  pending.clear();
  if (run != nullptr) *run = r;
  return true;
}

XmlWriterNode* CFExport::OpenFieldRun(XmlWriterNode* parent) {
  XmlWriterNode* run = parent->AddChild(kElementR, W());
  WriteRunProperties(run);
  return run;
}

void CFExport::SelectCharFormat(uint32_t run) {
  if (run >= m_image.block.counts.charFormatCount) ThrowCFError(FilterError::InvalidContent);
  m_formatting.charFormat =
      HostCharFormat::Read(m_image.block.charFormats + uint64_t{run} * HostCharFormat::kSize);
  const uint16_t font = m_formatting.charFormat.font;
  if (font == 0 || font > m_image.block.counts.fontCount) ThrowCFError(FilterError::InvalidContent);
  m_formatting.runFont.record =
      HostFontRecord::Read(m_image.block.fonts + (uint64_t{font} - 1) * HostFontRecord::kSize);
  m_formatting.runFont.hasNames = m_image.block.fontNames != nullptr;
  if (m_formatting.runFont.hasNames) {
    m_formatting.runFont.names = HostFontNameExt::Read(
        m_image.block.fontNames + (uint64_t{font} - 1) * HostFontNameExt::kSize);
  }
}

void CFExport::WriteStory(XmlWriterNode* story) {
  WideString pending;
  pending.reserve(kPendingReserve);
  if (m_image.remainingBlocks == 0) return;
  const bool main_body = m_story.mode == StoryMode::kMain;
  SectionSpanCursor spans;
  ResetListCounters();
  ResetFieldsForStory();

  while (m_image.remainingBlocks != 0) {
    XmlWriterNode* container = story;
    AdvanceStoryBlock(HostImageView::kCollectNames);
    MapHostFonts();
    CollectFieldRecords();
    const HostImageView& block = m_image.block;
    const bool more_blocks = m_image.remainingBlocks != 0;

    // The block's closing paragraph is not written while more blocks follow.
    uint32_t paragraph_count = block.counts.paragraphCount;
    uint32_t closing_first = 0;
    if (more_blocks && paragraph_count != 0) {
      --paragraph_count;
      closing_first =
          HostParaRecord::Read(block.paragraphs + uint64_t{paragraph_count} * HostParaRecord::kSize)
              .first;
    }
    spans.StartBlock(main_body ? &block : nullptr, more_blocks, closing_first,
                     m_image.lookAheadValid ? &m_image.nextBlock : nullptr);
    StartBlockTables(main_body ? &spans.spans() : nullptr);
    StartBlockObjects();

    StoryPosition at;
    for (uint32_t record = 0; record < paragraph_count; ++record) {
      // A paragraph cut at the start of a table is written again from there.
      bool after_split = false;
      do {
        // The span starting here may begin a section break.
        if (spans.Advance(at.position)) {
          m_sections.current = m_sections.parsed.at(uint32_t{spans.section()} - 1);
          if (spans.breaks() > m_sections.resolvedCount) ThrowCFError(FilterError::Internal);
        }
        after_split = WriteParagraph(story, container, record, spans, at, pending, after_split);
      } while (after_split);
    }

    EndBlockObjects();
    if (main_body && m_image.remainingBlocks == 0 && m_sections.resolvedCount != 0) {
      WriteSectPr(story, m_sections.resolvedCount);
    }
    m_fonts.hostFontMap.clear();
  }
}

HostParaRecord CFExport::SelectParagraph(uint32_t record, uint32_t position) {
  const HostImageView& block = m_image.block;
  const uint32_t end_position = uint32_t{block.textLength} + 1;
  const HostParaRecord para =
      HostParaRecord::Read(block.paragraphs + uint64_t{record} * HostParaRecord::kSize);
  if (para.format == 0 || para.format > block.counts.paragraphFormatCount || para.last < position ||
      para.last > end_position) {
    ThrowCFError(FilterError::InvalidContent);
  }
  uint16_t style = 0;
  if (m_styles.count != 0) {
    style = block.paraStyles != nullptr
                ? GetU16(block.paraStyles + uint64_t{record} * kHostStyleRefSize)
                : 1;
    if (style == 0 || style > m_styles.count) style = 1;
    const std::vector<StyleEntry>& styles = StyleList();
    if (!styles.empty()) m_styles.current = &styles.at(style - 1u);
  }
  m_story.paragraph = ExportParagraph{para.format, para.first, para.last, style};

  m_formatting.paraFormat = HostParagraphFormat::Read(
      block.paragraphFormats + (uint64_t{para.format} - 1) * HostParagraphFormat::kSize);
  m_formatting.paraFormat.flags = NormalisedParagraphFlags(m_formatting.paraFormat.flags);
  m_formatting.paraNumbering.numId = 0;
  m_formatting.paraNumbering.level = 0;
  if (block.paraNumbering == nullptr) {
    m_formatting.paraNumbering.list.kind = 1;
  } else {
    m_formatting.paraNumbering.list = HostListBytes::Read(
        block.paraNumbering + (uint64_t{para.format} - 1) * kHostParaNumberingExtSize);
  }
  return para;
}

bool CFExport::WriteParagraph(XmlWriterNode* story, XmlWriterNode*& container, uint32_t record,
                              const SectionSpanCursor& spans, StoryPosition& at,
                              WideString& pending, bool after_split) {
  pending.clear();
  const HostParaRecord para = SelectParagraph(record, at.position);
  // A table starting inside the paragraph cuts it there; otherwise the
  // table elements beginning here are opened.
  uint32_t last = para.last;
  const uint32_t table_start = NextTableStart();
  const bool split =
      table_start > para.first && table_start <= para.last && table_start != at.position;
  if (split) {
    last = table_start;
  } else {
    WriteTable(container, at.position);
  }
  // The part of a paragraph that follows a table start has no label.
  if (after_split) {
    m_formatting.paraNumbering.list.kind = static_cast<uint16_t>(HostListKind::kNone);
    m_formatting.paraFormat.firstLineIndent =
        std::max<int16_t>(m_formatting.paraFormat.firstLineIndent, 0);
  }
  if (m_formatting.paraNumbering.list.kind >= static_cast<uint16_t>(HostListKind::kBullet))
    RegisterParagraphList(at);
  const WCHAR* w = W();
  XmlWriterNode* const paragraph_container = container;
  XmlWriterNode* paragraph = container->AddChild(kElementP, w);
  XmlWriterNode* const first_paragraph = paragraph;
  XmlWriterNode* properties = paragraph->AddChild(kElementPPr, w);
  // An image without style records has no style to name: its paragraphs
  // are written without one, with all their properties.
  if (m_styles.current != nullptr)
    properties->AddChild(kElementPStyle, w)->SetAttribute(kAttributeVal, w, m_styles.current->name);
  WritePPr(properties, nullptr);
  // The page-level frame goes into the first paragraph of the main body,
  // once.
  if (m_story.mode == StoryMode::kMain && !m_objects.pageFrame.content.empty()) {
    WritePageFrame(paragraph);
    m_objects.pageFrame.Reset();
  }
  WriteAnchoredObjects(paragraph, para.first);

  WriteParagraphText(paragraph, container, last, split, at, pending);

  // End of the paragraph. A section that is not the document's last ends
  // here: its properties go into this paragraph's w:pPr, or into one of
  // their own when nothing is pending at the end.
  XmlWriterNode* section_properties = nullptr;
  if (spans.span_end() != 0 && spans.span_end() == last &&
      spans.breaks() < m_sections.resolvedCount) {
    if (paragraph_container != story) {
      // Inside a table: a paragraph after the table takes them.
      section_properties = story->AddChild(kElementP, w)->AddChild(kElementPPr, w);
    } else if (pending.empty()) {
      paragraph = story->AddChild(kElementP, w);
      section_properties = paragraph->AddChild(kElementPPr, w);
      WritePPr(section_properties, nullptr);
      WriteParagraphMarkSize(section_properties, m_formatting.runFont.record.attributes.height);
    } else {
      section_properties = properties;
    }
  }
  WriteTextRun(paragraph, pending);
  EndFieldAtParagraphEnd(first_paragraph, at);
  // The paragraph mark's run properties go before the section properties.
  WriteRunProperties(properties);
  if (section_properties != nullptr) WriteSectPr(section_properties, spans.breaks());
  // An empty w:pPr is taken out and deleted at once.
  properties->DetachIfEmpty();
  // The paragraphs written are complete: their content is linked now,
  // while it is fresh.
  first_paragraph->CommitChildren();
  if (paragraph != first_paragraph) paragraph->CommitChildren();
  if (split) at.position = last;
  return split;
}

void CFExport::RegisterParagraphList(const StoryPosition& at) {
  const HostImageView& block = m_image.block;
  ListLevelSource& source = m_lists.source;
  source = ListLevelSource{};
  source.paragraphFormat = m_formatting.paraFormat;
  source.numbering = m_formatting.paraNumbering.list;
  source.hasNumbering = true;
  // The label takes the run in effect at the paragraph's first position.
  const uint32_t run_count = block.counts.charFormatCount;
  if (run_count != 0) {
    uint32_t run = at.nextRun;
    if (run >= run_count) {
      run = run_count - 1;
    } else if (at.position != at.runBoundary && run != 0) {
      --run;
    }
    const HostCharFormat label =
        HostCharFormat::Read(block.charFormats + uint64_t{run} * HostCharFormat::kSize);
    source.color = label.color;
    source.background = label.background;
    source.baseline = label.baseline;
    if (label.font == 0 || label.font > block.counts.fontCount)
      ThrowCFError(FilterError::InvalidContent);
    const uint64_t font = uint64_t{label.font} - 1;
    source.font = HostFontRecord::Read(block.fonts + font * HostFontRecord::kSize);
    if (block.fontNames != nullptr) {
      source.faceName = HostFontNameExt::Read(block.fontNames + font * HostFontNameExt::kSize);
    }
    source.fontIndex = m_fonts.hostFontMap.at(font);
  }
  RegisterListLevel();
}

void CFExport::WriteParagraphText(XmlWriterNode* paragraph, XmlWriterNode*& container,
                                  uint32_t last, bool cut, StoryPosition& at, WideString& pending) {
  const HostImageView& block = m_image.block;
  const WCHAR* const text = block.text;
  const uint32_t run_count = block.counts.charFormatCount;
  const WCHAR* w = W();
  // The position is kept in locals while the characters are walked, so that
  // the calls in the loop do not force it back to memory; `at` gets it back
  // at the paragraph mark.
  uint32_t position = at.position;
  uint32_t next_run = at.nextRun;
  uint32_t run_boundary = at.runBoundary;
  // The characters, up to the paragraph mark, which is not written.
  for (;;) {
    // A cut paragraph leaves the run at the table's start to the table.
    while (run_boundary != 0 && position == run_boundary && !(cut && position == last)) {
      if (next_run >= run_count) {
        run_boundary = 0;
        break;
      }
      WriteTextRun(paragraph, pending);
      SelectCharFormat(next_run++);
      run_boundary = uint32_t{m_formatting.charFormat.first} + m_formatting.charFormat.length;
      SwitchFieldTag(paragraph);
    }
    if (m_tables.table != nullptr && !(cut && position == last))
      AdvanceTableCell(container, position);
    const WCHAR unit = text[position - 1];
    ++position;
    if (position > last) break;
    // The result text of a check box or list is not written.
    if (m_story.fieldResultSkipped) {
      if (unit == host_unit::kObjectAnchor) WriteInlineObject(paragraph, true);
      continue;
    }
    if (unit == host_unit::kObjectAnchor) {
      WriteTextRun(paragraph, pending);
      WriteInlineObject(paragraph, false);
    } else if (unit == host_unit::kTab || unit >= host_unit::kFirstPrintable) {
      pending.push_back(unit);
    } else if (const WCHAR* type = BreakType(unit); type != nullptr ||
                                                    unit == host_unit::kSoftHyphen ||
                                                    unit == host_unit::kOptionalHyphen) {
      XmlWriterNode* run = nullptr;
      WriteTextRun(paragraph, pending, &run);
      if (run == nullptr) run = OpenFieldRun(paragraph);
      if (type != nullptr) {
        run->AddChild(kElementBr, w)->SetAttribute(kAttributeLowerType, w, type);
      } else {
        run->AddChild(kElementSoftHyphen, w);
      }
    }
  }
  at = StoryPosition{position, next_run, run_boundary};
}

// Serialising a builder as one HostTextBlock: the block is sized exactly
// beforehand and written in one pass into one zero-filled allocation.
#include <cstring>
#include <limits>
#include <new>

#include "runtime/filter_error.h"
#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/picture_names.h"
#include "hostimage/host_section_entries.h"
#include "runtime/little_endian.h"

namespace {

constexpr uint32_t kMaxU16 = std::numeric_limits<uint16_t>::max();
constexpr uint32_t kWideTextFlag = 0x20000;
// The flags the import's word may bring; the writer adds the others.
constexpr uint16_t kImportFlags = kParaNumbering | kCharStyles | kParaStyles;

[[noreturn]] void Inconsistent() { ThrowCFError(FilterError::Internal); }

// `value` as a 16-bit block field; CFError 9 when it does not fit.
uint16_t Narrow(int64_t value) {
  if (value < 0 || value > kMaxU16) Inconsistent();
  return static_cast<uint16_t>(value);
}

// The section-span entries of one block and what writing it does to the
// import's span list.
struct SpanPlan {
  bool has_spans = false;  // a span starts in the block: flag kSectionSpans
  std::vector<HostSectionSpan> entries;
};

// Consumes the spans that reach into a block of e positions (the last one
// its terminator; n = e - 1) whose spans end at `cut`: the spans written
// and not continued are taken off the head of `spans`, a span that goes on
// is kept at the head starting at 1, and the later spans move into the next
// block's coordinates. A span that opens at the terminator is written as
// {section, e, e} behind the span that ends at n.
SpanPlan PlanSectionSpans(std::vector<SectionSpan>& spans, int32_t e, int32_t cut) {
  const int32_t n = e - 1;
  SpanPlan plan;
  size_t counted = 0;  // spans from the head that start in the block
  const SectionSpan* opening = nullptr;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].first <= cut) {
      ++counted;
      plan.has_spans = true;
      continue;
    }
    if (spans[i].first == e) opening = &spans[i];
    for (size_t j = i; j < spans.size(); ++j) {
      spans[j].first -= n;
      if (spans[j].end != 0) spans[j].end -= n;
    }
    break;
  }
  size_t taken = 0;  // spans written and not continued
  for (size_t i = 0; i < counted; ++i) {
    SectionSpan& span = spans[i];
    HostSectionSpan entry{Narrow(span.section), Narrow(span.first), 0};
    if (span.end == 0 || span.end > cut) {
      entry.last = Narrow(e);
      plan.entries.push_back(entry);
      span.first = 1;
      if (span.end != 0) span.end -= n;
      break;
    }
    ++taken;
    if (span.end == n && i + 1 == counted) {
      if (opening != nullptr) {
        entry.last = Narrow(n);
        plan.entries.push_back(entry);
        plan.entries.push_back(HostSectionSpan{Narrow(opening->section), Narrow(e), Narrow(e)});
      } else {
        entry.last = Narrow(e);
        plan.entries.push_back(entry);
      }
      break;
    }
    entry.last = Narrow(span.end);
    plan.entries.push_back(entry);
  }
  spans.erase(spans.begin(), spans.begin() + static_cast<ptrdiff_t>(taken));
  return plan;
}

// Copies `size` bytes and returns the address behind them.
uint8_t* Put(uint8_t* out, const void* source, size_t size) {
  if (size != 0) std::memcpy(out, source, size);
  return out + size;
}

}  // namespace

uint64_t HostImageBuilder::TablesSize() const {
  if (m_tableRows.empty()) return 0;
  return uint64_t{HostTableRecordHead::kSize} * m_tableRows.size() +
         uint64_t{HostTableCell::kSize} * m_tableCells.size() +
         uint64_t{HostCellProps::kSize} * m_cellProps.size();
}

uint8_t* HostImageBuilder::WriteTables(uint8_t* out) const {
  size_t cell = 0;
  for (const TableRowRecord& row : m_tableRows) {
    HostTableRecordHead{Narrow(row.row_count), Narrow(row.cell_count)}.Write(out);
    out += HostTableRecordHead::kSize;
    const uint64_t cells = uint64_t{Narrow(row.row_count)} * Narrow(row.cell_count);
    for (uint64_t k = 0; k < cells; ++k, ++cell) {
      if (cell >= m_tableCells.size()) Inconsistent();
      const TableCellRecord& c = m_tableCells[cell];
      if (c.props > m_cellProps.size()) Inconsistent();
      HostTableCell{Narrow(c.first), Narrow(c.last), c.left_edge, c.width, c.props}.Write(out);
      out += HostTableCell::kSize;
    }
  }
  if (cell != m_tableCells.size()) Inconsistent();
  for (const CellPropsKey& key : m_cellProps) {
    key.ToHost().Write(out);
    out += HostCellProps::kSize;
  }
  return out;
}

void HostImageBuilder::WriteBlock(std::vector<StreamBlock>& blocks, bool last_block) {
  if (m_owner == nullptr || m_text.empty() || m_text.back() != 0) Inconsistent();
  const int32_t e = TextLength();
  const int32_t n = e - 1;
  const int32_t cut = last_block ? e : n;
  const uint16_t text_length = Narrow(n);

  // The counts a block holds in 16 bits.
  const uint16_t run_count = Narrow(static_cast<int64_t>(m_charFormats.size()));
  const uint16_t font_count = Narrow(static_cast<int64_t>(m_fonts.size()));
  const uint16_t paragraph_count = Narrow(static_cast<int64_t>(m_paragraphs.size()));
  const uint16_t format_count = Narrow(static_cast<int64_t>(m_paragraphFormats.size()));
  const uint16_t picture_count = Narrow(static_cast<int64_t>(m_pictures.size()));
  const uint16_t row_count = Narrow(static_cast<int64_t>(m_tableRows.size()));
  const uint16_t cell_props_count =
      m_tableRows.empty() ? 0 : Narrow(static_cast<int64_t>(m_cellProps.size()));
  const uint16_t tagged_count = Narrow(int64_t{m_kindZeroRecords.count} + m_taggedRecords.count);

  uint16_t flags = static_cast<uint16_t>((m_owner->BlockFlags() & kImportFlags) | kFontNames);
  const uint32_t features = m_owner->FeatureMask();

  SpanPlan spans;
  if (std::vector<SectionSpan>* list = m_owner->MainStorySectionSpans()) {
    spans = PlanSectionSpans(*list, e, cut);
  }
  if (spans.has_spans) flags |= kSectionSpans;

  // Numbering texts, then picture names, get ids of the block's own pool.
  StringPool names;
  const StringPool& document_names = m_owner->DocumentNames();
  if ((flags & kParaNumbering) != 0 && (features & kFeatureNameLists) != 0) {
    for (ParagraphFormatRecord& format : m_paragraphFormats) {
      for (uint16_t* id : {&format.list.prefix_text_id, &format.list.suffix_text_id}) {
        if (*id == 0) continue;
        if (*id > document_names.size()) Inconsistent();
        *id = Narrow(names.Intern(document_names.at(*id)));
      }
    }
  }
  uint64_t objects_size = 0;
  if (!m_pictures.empty()) {
    bool has_names = false;
    objects_size = m_owner->MeasurePictureObjects(m_pictures, false, &has_names);
    // Each picture has at least its head; without bytes the count would lie.
    if (objects_size < uint64_t{HostInlineObjectHead::kSize} * m_pictures.size()) Inconsistent();
    if (has_names) {
      flags |= kObjectExt;
      InternPictureNames(m_pictures, document_names, names);
    }
  }
  if (!names.empty()) flags |= kNameList;

  // The counts must be those of the packed records, or the block would not
  // parse.
  if (ListTaggedRecords(m_kindZeroRecords).size() != m_kindZeroRecords.count ||
      ListTaggedRecords(m_taggedRecords).size() != m_taggedRecords.count) {
    Inconsistent();
  }
  uint64_t tagged_size = 0;
  if (tagged_count != 0) tagged_size = uint64_t{m_kindZeroRecords.size()} + m_taggedRecords.size();

  uint64_t byte_count = HostBlockCounts::kSize - 4;
  byte_count += uint64_t{HostCharFormat::kSize} * run_count;
  byte_count += uint64_t{HostFontRecord::kSize + HostFontNameExt::kSize} * font_count;
  byte_count += uint64_t{HostParaRecord::kSize} * paragraph_count;
  byte_count += uint64_t{HostParagraphFormat::kSize} * format_count;
  byte_count += objects_size + TablesSize() + tagged_size;
  if ((flags & kParaNumbering) != 0)
    byte_count += uint64_t{HostParaNumberingExt::kSize} * format_count;
  if ((flags & kCharStyles) != 0) byte_count += uint64_t{HostStyleRef::kSize} * run_count;
  if ((flags & kParaStyles) != 0) byte_count += uint64_t{HostStyleRef::kSize} * paragraph_count;
  if ((flags & kSectionSpans) != 0) {
    byte_count += kHostSectionCountSize + uint64_t{HostSectionSpan::kSize} * spans.entries.size();
  }
  if ((flags & kNameList) != 0) byte_count += kHostSectionCountSize + names.byte_total();
  if ((flags & kObjectExt) != 0) byte_count += uint64_t{HostObjectExt::kSize} * picture_count;
  const uint64_t total = kHostLengthWordSize + 2 * uint64_t(e) + 4 + byte_count;
  if (total > UINT32_MAX) throw std::bad_alloc();

  StreamBlock block;
  block.m_anchors = m_anchors;
  uint8_t* const start = block.m_bytes.Resize(static_cast<uint32_t>(total));
  uint8_t* out = start;

  PutU32(out, text_length | kWideTextFlag);
  out += kHostLengthWordSize;
  for (WCHAR unit : m_text) {
    PutWchar(out, unit);
    out += 2;
  }
  HostBlockCounts counts;
  counts.byte_count = static_cast<uint32_t>(byte_count);
  counts.char_format_count = run_count;
  counts.font_count = font_count;
  counts.paragraph_count = paragraph_count;
  counts.paragraph_format_count = format_count;
  counts.inline_object_count = picture_count;
  counts.table_count = row_count;
  counts.cell_props_count = cell_props_count;
  counts.tagged_record_count = tagged_count;
  counts.flags = flags;
  counts.Write(out);
  out += HostBlockCounts::kSize;

  for (const CharFormatRun& run : m_charFormats) {
    if (run.font == 0 || run.font > font_count) Inconsistent();
    HostCharFormat record;
    record.font = run.font;
    record.first = Narrow(run.start);
    record.length = Narrow(run.length);
    record.baseline = run.baseline;
    record.color = run.color;
    record.tag_id = run.tag;
    record.tag_state = run.tag_state;
    record.tag_kind = run.tag_kind;
    record.background = run.background;
    record.Write(out);
    out += HostCharFormat::kSize;
  }
  for (const FontRecord& font : m_fonts) {
    font.attributes.Write(out);
    out += HostFontRecord::kSize;  // the 8-bit face stays zero
  }
  for (const ParagraphRecord& paragraph : m_paragraphs) {
    if (paragraph.format == 0 || paragraph.format > format_count) Inconsistent();
    HostParaRecord{paragraph.format, Narrow(paragraph.first), Narrow(paragraph.last)}.Write(out);
    out += HostParaRecord::kSize;
  }
  for (const ParagraphFormatRecord& format : m_paragraphFormats) {
    format.format.Write(out);
    out += HostParagraphFormat::kSize;
  }
  if (objects_size != 0) {
    uint8_t* const objects = out;
    out = m_owner->WritePictureObjects(out, m_pictures, false);
    if (out != objects + objects_size) Inconsistent();
  }
  if (!m_tableRows.empty()) out = WriteTables(out);
  if (tagged_count != 0) {
    out = Put(out, m_kindZeroRecords.data(), m_kindZeroRecords.size());
    out = Put(out, m_taggedRecords.data(), m_taggedRecords.size());
  }
  for (const FontRecord& font : m_fonts) {
    HostFontNameExt face;
    face.face = font.face;
    face.Write(out);
    out += HostFontNameExt::kSize;
  }
  if ((flags & kParaNumbering) != 0) {
    for (const ParagraphFormatRecord& format : m_paragraphFormats) {
      HostParaNumberingExt{format.list}.Write(out);
      out += HostParaNumberingExt::kSize;
    }
  }
  if ((flags & kCharStyles) != 0) {
    for (const CharFormatRun& run : m_charFormats) {
      HostStyleRef{run.style}.Write(out);
      out += HostStyleRef::kSize;
    }
  }
  if ((flags & kParaStyles) != 0) {
    for (const ParagraphRecord& paragraph : m_paragraphs) {
      HostStyleRef{paragraph.style}.Write(out);
      out += HostStyleRef::kSize;
    }
  }
  if ((flags & kSectionSpans) != 0) {
    PutU16(out, Narrow(static_cast<int64_t>(spans.entries.size())));
    out += kHostSectionCountSize;
    for (const HostSectionSpan& entry : spans.entries) {
      entry.Write(out);
      out += HostSectionSpan::kSize;
    }
  }
  if ((flags & kNameList) != 0) {
    PutU16(out, Narrow(names.size()));
    out = names.WriteNames(out + kHostSectionCountSize);
  }
  if ((flags & kObjectExt) != 0) out = CopyPictureNameIds(out, m_pictures);
  if (out != start + total) Inconsistent();

  blocks.push_back(std::move(block));
  Reset();
}

// Serialising a builder as one HostTextBlock: the block is measured section
// by section along kHostBlockPlan, then written in the plan's order in one
// pass into one zero-filled allocation.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_plan.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_format_kinds.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_versions.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/picture_names.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"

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
  bool hasSpans = false;  // a span starts in the block: flag kSectionSpans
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
      plan.hasSpans = true;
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

struct HostImageBuilder::BlockMeasure {
  HostBlockCounts counts;
  StringPool names;
  SpanPlan spans;
  // The bytes of each section (0 for an absent one), its count included.
  std::array<uint64_t, kHostBlockSectionCount> bytes{};
  uint64_t total = 0;  // the whole block
};

void HostImageBuilder::MeasureBlock(BlockMeasure& measure, bool last_block) {
  if (m_owner == nullptr || m_text.empty() || m_text.back() != 0) Inconsistent();
  const int32_t e = TextLength();
  const int32_t cut = last_block ? e : e - 1;
  Narrow(e - 1);

  // The counts a block holds in 16 bits.
  HostBlockCounts& counts = measure.counts;
  counts.charFormatCount = Narrow(static_cast<int64_t>(m_charFormats.size()));
  counts.fontCount = Narrow(static_cast<int64_t>(m_fonts.size()));
  counts.paragraphCount = Narrow(static_cast<int64_t>(m_paragraphs.size()));
  counts.paragraphFormatCount = Narrow(static_cast<int64_t>(m_paragraphFormats.size()));
  counts.inlineObjectCount = Narrow(static_cast<int64_t>(m_pictures.size()));
  counts.tableCount = Narrow(static_cast<int64_t>(m_tableRows.size()));
  counts.cellPropsCount =
      m_tableRows.empty() ? 0 : Narrow(static_cast<int64_t>(m_cellProps.size()));
  counts.taggedRecordCount = Narrow(int64_t{m_kindZeroRecords.count} + m_taggedRecords.count);

  uint16_t flags = static_cast<uint16_t>((m_owner->BlockFlags() & kImportFlags) | kFontNames);
  const uint32_t features = m_owner->FeatureMask();

  if (std::vector<SectionSpan>* list = m_owner->MainStorySectionSpans()) {
    measure.spans = PlanSectionSpans(*list, e, cut);
  }
  if (measure.spans.hasSpans) flags |= kSectionSpans;

  // Numbering texts, then picture names, get ids of the block's own pool.
  StringPool& names = measure.names;
  const StringPool& document_names = m_owner->DocumentNames();
  if ((flags & kParaNumbering) != 0 && HasHostFeature(features, HostFeature::NameLists)) {
    for (ParagraphFormatRecord& format : m_paragraphFormats) {
      for (uint16_t* id : {&format.list.prefixTextId, &format.list.suffixTextId}) {
        if (*id == 0) continue;
        if (*id > document_names.size()) Inconsistent();
        *id = Narrow(names.Intern(document_names.at(*id)));
      }
    }
  }
  // The flag is the story's: a block none of whose paragraphs the host
  // numbers has no ParaNumbering section.
  if ((flags & kParaNumbering) != 0 &&
      std::none_of(m_paragraphFormats.begin(), m_paragraphFormats.end(),
                   [](const ParagraphFormatRecord& format) {
                     return format.list.kind != static_cast<uint16_t>(HostListKind::kNone);
                   })) {
    flags = static_cast<uint16_t>(flags & ~kParaNumbering);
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
  counts.flags = flags;

  // The counts must be those of the packed records, or the block would not
  // parse.
  if (ListTaggedRecords(m_kindZeroRecords).size() != m_kindZeroRecords.count ||
      ListTaggedRecords(m_taggedRecords).size() != m_taggedRecords.count) {
    Inconsistent();
  }

  uint64_t byte_count = HostBlockCounts::kSize - 4;
  for (const HostSectionPlan& plan : kHostBlockPlan) {
    if (!SectionPresent(plan, counts)) continue;
    uint64_t entries_size = 0;
    switch (plan.section) {
      case HostBlockSection::InlineObjects:
        entries_size = objects_size;
        break;
      case HostBlockSection::Tables:
        entries_size = uint64_t{HostTableRecordHead::kSize} * m_tableRows.size() +
                       uint64_t{HostTableCell::kSize} * m_tableCells.size();
        break;
      case HostBlockSection::TaggedRecords:
        entries_size = uint64_t{m_kindZeroRecords.size()} + m_taggedRecords.size();
        break;
      case HostBlockSection::SectionSpans:
        entries_size = FixedEntriesSize(plan, measure.spans.entries.size());
        break;
      case HostBlockSection::NameList:
        entries_size = names.byte_total();
        break;
      case HostBlockSection::NestedTables:
      case HostBlockSection::AnchoredObjects:
      case HostBlockSection::CodePage:
        Inconsistent();  // the writer sets no flag of these
      default:
        entries_size = FixedEntriesSize(plan, CountFromCounts(plan.count, counts));
        break;
    }
    const uint64_t bytes = SectionBytes(plan, entries_size);
    measure.bytes[static_cast<size_t>(plan.section)] = bytes;
    byte_count += bytes;
  }
  measure.total = kHostLengthWordSize + 2 * uint64_t(e) + 4 + byte_count;
  if (measure.total > UINT32_MAX) throw std::bad_alloc();
  counts.byteCount = static_cast<uint32_t>(byte_count);
}

uint8_t* HostImageBuilder::WriteSection(HostBlockSection section, const BlockMeasure& measure,
                                        uint8_t* out) const {
  const HostBlockCounts& counts = measure.counts;
  switch (section) {
    case HostBlockSection::CharFormats:
      for (const CharFormatRun& run : m_charFormats) {
        if (run.font == 0 || run.font > counts.fontCount) Inconsistent();
        HostCharFormat record;
        record.font = run.font;
        record.first = Narrow(run.start);
        record.length = Narrow(run.length);
        record.baseline = run.baseline;
        record.color = run.color;
        record.tagId = run.tag;
        record.tagState = run.tagState;
        record.tagKind = run.tagKind;
        record.background = run.background;
        record.Write(out);
        out += HostCharFormat::kSize;
      }
      return out;
    case HostBlockSection::Fonts:
      for (const FontRecord& font : m_fonts) {
        font.attributes.Write(out);
        out += HostFontRecord::kSize;  // the 8-bit face stays zero
      }
      return out;
    case HostBlockSection::Paragraphs:
      for (const ParagraphRecord& paragraph : m_paragraphs) {
        if (paragraph.format == 0 || paragraph.format > counts.paragraphFormatCount) Inconsistent();
        HostParaRecord{paragraph.format, Narrow(paragraph.first), Narrow(paragraph.last)}.Write(
            out);
        out += HostParaRecord::kSize;
      }
      return out;
    case HostBlockSection::ParagraphFormats:
      for (const ParagraphFormatRecord& format : m_paragraphFormats) {
        format.format.Write(out);
        out += HostParagraphFormat::kSize;
      }
      return out;
    case HostBlockSection::InlineObjects:
      return m_owner->WritePictureObjects(out, m_pictures, false);
    case HostBlockSection::Tables: {
      size_t cell = 0;
      for (const TableRowRecord& row : m_tableRows) {
        HostTableRecordHead{Narrow(row.rowCount), Narrow(row.cellCount)}.Write(out);
        out += HostTableRecordHead::kSize;
        const uint64_t cells = uint64_t{Narrow(row.rowCount)} * Narrow(row.cellCount);
        for (uint64_t k = 0; k < cells; ++k, ++cell) {
          if (cell >= m_tableCells.size()) Inconsistent();
          const TableCellRecord& c = m_tableCells[cell];
          if (c.props > m_cellProps.size()) Inconsistent();
          HostTableCell{Narrow(c.first), Narrow(c.last), c.leftEdge, c.width, c.props}.Write(out);
          out += HostTableCell::kSize;
        }
      }
      if (cell != m_tableCells.size()) Inconsistent();
      return out;
    }
    case HostBlockSection::CellProps:
      for (const CellPropsKey& key : m_cellProps) {
        key.ToHost().Write(out);
        out += HostCellProps::kSize;
      }
      return out;
    case HostBlockSection::TaggedRecords:
      out = Put(out, m_kindZeroRecords.data(), m_kindZeroRecords.size());
      return Put(out, m_taggedRecords.data(), m_taggedRecords.size());
    case HostBlockSection::FontNames:
      for (const FontRecord& font : m_fonts) {
        HostFontNameExt face;
        face.face = font.face;
        face.Write(out);
        out += HostFontNameExt::kSize;
      }
      return out;
    case HostBlockSection::ParaNumbering:
      for (const ParagraphFormatRecord& format : m_paragraphFormats) {
        HostParaNumberingExt{format.list}.Write(out);
        out += HostParaNumberingExt::kSize;
      }
      return out;
    case HostBlockSection::CharStyles:
      for (const CharFormatRun& run : m_charFormats) {
        HostStyleRef{run.style}.Write(out);
        out += HostStyleRef::kSize;
      }
      return out;
    case HostBlockSection::ParaStyles:
      for (const ParagraphRecord& paragraph : m_paragraphs) {
        HostStyleRef{paragraph.style}.Write(out);
        out += HostStyleRef::kSize;
      }
      return out;
    case HostBlockSection::SectionSpans:
      PutU16(out, Narrow(static_cast<int64_t>(measure.spans.entries.size())));
      out += kHostSectionCountSize;
      for (const HostSectionSpan& entry : measure.spans.entries) {
        entry.Write(out);
        out += HostSectionSpan::kSize;
      }
      return out;
    case HostBlockSection::NameList:
      PutU16(out, Narrow(measure.names.size()));
      return measure.names.WriteNames(out + kHostSectionCountSize);
    case HostBlockSection::ObjectExt:
      return CopyPictureNameIds(out, m_pictures);
    case HostBlockSection::CodePage:
    case HostBlockSection::NestedTables:
    case HostBlockSection::AnchoredObjects:
      break;
  }
  Inconsistent();
}

void HostImageBuilder::WriteBlock(std::vector<StreamBlock>& blocks, bool last_block) {
  BlockMeasure measure;
  MeasureBlock(measure, last_block);

  StreamBlock block;
  block.m_anchors = m_anchors;
  uint8_t* const start = block.m_bytes.Resize(static_cast<uint32_t>(measure.total));
  uint8_t* out = start;
  PutU32(out, Narrow(TextLength() - 1) | kWideTextFlag);
  out += kHostLengthWordSize;
  for (WCHAR unit : m_text) {
    PutWchar(out, unit);
    out += 2;
  }
  measure.counts.Write(out);
  out += HostBlockCounts::kSize;
  for (const HostSectionPlan& plan : kHostBlockPlan) {
    const uint64_t bytes = measure.bytes[static_cast<size_t>(plan.section)];
    if (bytes == 0) continue;
    uint8_t* const section_start = out;
    out = WriteSection(plan.section, measure, out);
    // Each section must take exactly the bytes it was measured at.
    if (out != section_start + bytes) Inconsistent();
  }
  if (out != start + measure.total) Inconsistent();

  blocks.push_back(std::move(block));
  Reset();
}

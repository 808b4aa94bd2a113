/*
 * Lets tests drive a HostImageBuilder without a real import and inspect what it wrote. The Add
 * functions feed text, runs, paragraphs and tagged records into the builder, while FakeOwner
 * answers its calls for sizing and writing pictures. ParseBlock then turns the bytes of a finished
 * block into plain vectors, and CheckBlockInvariants tests the positions and links among them.
 */
#include "import/builder/builder_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "hostimage/host_image_view.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_versions.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace builder_test {

// The size returned has to equal the distance WritePictureObjects moves its pointer, a head and 4
// bytes for each picture. The count is multiplied in 64 bits.
uint64_t FakeOwner::MeasurePictureObjects(std::span<PictureRecord> pictures, bool /*anchored*/,
                                          bool* has_names) {
  *has_names = false;
  for (const PictureRecord& picture : pictures) {
    // Names are reported only if some picture has a name id and the feature mask includes
    // ObjectNames. A picture without an id never sets the flag.
    if (picture.nameId != 0 && HasHostFeature(features, HostFeature::ObjectNames))
      *has_names = true;
  }
  return pictures.size() * uint64_t{HostInlineObjectHead::kSize + 4};
}

uint8_t* FakeOwner::WritePictureObjects(uint8_t* out, std::span<const PictureRecord> pictures,
                                        bool /*anchored*/) {
  for (const PictureRecord& picture : pictures) {
    HostInlineObjectHead head;
    head.type = static_cast<uint16_t>(HostObjectType::Picture);
    // Counts the bytes after the head only. ParseBlock steps from one object to the next by the
    // head size plus this value.
    head.dataSize = 4;
    head.Write(out);
    PutU32(out + HostInlineObjectHead::kSize, static_cast<uint32_t>(picture.width));
    out += HostInlineObjectHead::kSize + 4;
  }
  // Points just past the last object, or at the start when there are no pictures.
  return out;
}

ParagraphFormatRecord PlainFormat() { return ParagraphFormatRecord{}; }

FontRecord Font(WideStringView face) {
  FontRecord font;
  font.attributes.height = -200;
  // Copies at most 31 units, so a longer face name is cut without notice.
  for (size_t i = 0; i < face.size() && i < 31; ++i) font.face[i] = face[i];
  return font;
}

CharFormatRun MakeRun(uint16_t font, uint16_t tag, uint8_t kind) {
  CharFormatRun run;
  run.font = font;
  run.tag = tag;
  run.tagKind = kind;
  return run;
}

void AddParagraph(HostImageBuilder& builder, WideStringView text, CharFormatRun run) {
  AddParagraph(builder, text, run, PlainFormat());
}

void AddParagraph(HostImageBuilder& builder, WideStringView text, CharFormatRun run,
                  const ParagraphFormatRecord& format) {
  builder.m_text.append(text);
  // The mark goes in before the run is added, so that the run covers it too: for "ab" the run
  // spans positions 1 to 3. The paragraph is closed last, when its text and run are both in place.
  builder.AppendChar(10);
  builder.AddCharFormat(run);
  ParagraphRecord paragraph;
  builder.ClosePara(paragraph, format);
}

void AddNamedRecord(HostImageBuilder& builder, uint16_t id, uint8_t kind, WideStringView name) {
  std::vector<uint8_t> bytes(name.size() * 2);
  for (size_t i = 0; i < name.size(); ++i) PutWchar(bytes.data() + 2 * i, name[i]);
  TaggedRecordSpec description;
  description.id = id;
  description.kind = kind;
  // The record is declared two bytes longer than what is copied, which makes room for the name's
  // zero: "ab" copies 4 bytes of a 6-byte record. An empty name copies nothing and still has 2
  // bytes.
  description.dataSize = static_cast<uint32_t>(bytes.size() + 2);
  description.copySize = static_cast<uint32_t>(bytes.size());
  // Points into a local vector that is freed on return, so the pointer is valid only during the
  // call below.
  description.data = bytes.data();
  builder.AddTaggedRecord(description);
}

ParsedBlock ParseBlock(const StreamBlock& block) {
  const uint8_t* bytes = block.m_bytes.data();
  HostImageView view;
  view.Parse({bytes, block.m_bytes.size()}, HostImageView::kCollectNames);
  ParsedBlock out;
  out.size = view.totalSize;
  // These checks don't stop the parse. A mismatch is recorded as a test failure and the remaining
  // fields are still read.
  EXPECT_EQ(view.totalSize, block.m_bytes.size()) << "the block must fill its bytes";
  EXPECT_EQ(view.unitSize, 2u);
  out.text.assign(view.text, view.textLength);
  EXPECT_EQ(view.text[view.textLength], 0) << "terminating 0";
  out.counts = view.counts;
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    out.runs.push_back(HostCharFormat::Read(view.charFormats + i * HostCharFormat::kSize));
  }
  for (uint32_t i = 0; i < view.counts.fontCount; ++i) {
    out.fonts.push_back(HostFontRecord::Read(view.fonts + i * HostFontRecord::kSize));
    // A null pointer means that the block has no such table, and the matching vector stays empty.
    // When the table is there, its entry i belongs to font i. The style, numbering and object
    // tables below work the same way.
    if (view.fontNames != nullptr) {
      out.fontNames.push_back(HostFontNameExt::Read(view.fontNames + i * HostFontNameExt::kSize));
    }
  }
  for (uint32_t i = 0; i < view.counts.paragraphCount; ++i) {
    out.paragraphs.push_back(HostParaRecord::Read(view.paragraphs + i * HostParaRecord::kSize));
    if (view.paraStyles != nullptr) {
      out.paraStyles.push_back(GetU16(view.paraStyles + i * HostStyleRef::kSize));
    }
  }
  for (uint32_t i = 0; i < view.counts.paragraphFormatCount; ++i) {
    out.formats.push_back(
        HostParagraphFormat::Read(view.paragraphFormats + i * HostParagraphFormat::kSize));
    if (view.paraNumbering != nullptr) {
      out.numbering.push_back(
          HostListBytes::Read(view.paraNumbering + i * HostParaNumberingExt::kSize));
    }
  }
  if (view.charStyles != nullptr) {
    for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
      out.charStyles.push_back(GetU16(view.charStyles + i * HostStyleRef::kSize));
    }
  }
  // Inline objects vary in length, so they can't be indexed. Each head has to be read to find
  // where the next object begins.
  const uint8_t* p = view.inlineObjects;
  for (uint32_t i = 0; i < view.counts.inlineObjectCount; ++i) {
    const HostInlineObjectHead head = HostInlineObjectHead::Read(p);
    out.objects.push_back(head);
    p += HostInlineObjectHead::kSize + head.dataSize;
  }
  p = view.tables;
  for (uint32_t i = 0; i < view.counts.tableCount; ++i) {
    const HostTableRecordHead head = HostTableRecordHead::Read(p);
    ParsedBlock::Table table{head.rows, head.cells, {}};
    p += HostTableRecordHead::kSize;
    // One factor is widened first, so the product of two 16-bit values can't overflow a signed
    // int. The cells follow their table's head directly, and a table of 2 rows and 3 cells reads
    // six of them before the next head.
    for (uint32_t k = 0; k < uint32_t{head.rows} * head.cells; ++k) {
      table.cellRecords.push_back(HostTableCell::Read(p));
      p += HostTableCell::kSize;
    }
    out.tables.push_back(table);
  }
  for (uint32_t i = 0; i < view.counts.cellPropsCount; ++i) {
    out.cellProps.push_back(HostCellProps::Read(view.cellProps + i * HostCellProps::kSize));
  }
  // Tagged records are also walked by the length in each head, and their data is copied out so
  // that it outlives the view.
  p = view.taggedRecords;
  for (uint32_t i = 0; i < view.counts.taggedRecordCount; ++i) {
    ParsedBlock::Tagged record;
    record.head = HostTaggedRecordHead::Read(p);
    record.data.assign(p + HostTaggedRecordHead::kSize,
                       p + HostTaggedRecordHead::kSize + record.head.dataSize);
    out.tagged.push_back(record);
    p += HostTaggedRecordHead::kSize + record.head.dataSize;
  }
  for (uint32_t i = 0; i < view.sectionSpanCount; ++i) {
    out.spans.push_back(HostSectionSpan::Read(view.sectionSpans + i * HostSectionSpan::kSize));
  }
  out.names = view.names_collected();
  if (view.objectExt != nullptr) {
    for (uint32_t i = 0; i < view.counts.inlineObjectCount; ++i) {
      out.objectNameIds.push_back(
          HostObjectExt::Read(view.objectExt + i * HostObjectExt::kSize).nameId);
    }
  }
  return out;
}

// Faults are gathered in one string instead of stopping at the first, so a failing test shows all
// that were found.
std::string CheckBlockInvariants(const ParsedBlock& block) {
  std::ostringstream fault;
  const uint32_t n = static_cast<uint32_t>(block.text.size());
  // Positions count from 1, so the terminating 0 sits one past the text: with "ab" and its mark, n
  // is 3 and e is 4.
  const uint32_t e = n + 1;
  if (e > kHostMaxPosition) fault << "terminator at " << e << "; ";
  // Runs must follow one another without gap or overlap, so each has to start where the one before
  // it ended. Font indexes count from 1, and 0 is a fault.
  uint32_t next = 1;
  for (size_t i = 0; i < block.runs.size(); ++i) {
    const HostCharFormat& run = block.runs[i];
    if (run.first != next) fault << "run " << i << " starts at " << run.first << "; ";
    next = uint32_t{run.first} + run.length;
    if (run.font == 0 || run.font > block.fonts.size()) fault << "run " << i << " font; ";
  }
  // Runs stop at the last unit of the text and leave out the terminating 0. With no text there are
  // no runs, and next is still 1, equal to e.
  if (next != e) fault << "runs end at " << next - 1 << " of " << n << "; ";
  next = 1;
  for (size_t i = 0; i < block.paragraphs.size(); ++i) {
    const HostParaRecord& paragraph = block.paragraphs[i];
    if (paragraph.first != next)
      fault << "paragraph " << i << " starts at " << paragraph.first << "; ";
    if (paragraph.last < paragraph.first) fault << "paragraph " << i << " is reversed; ";
    next = uint32_t{paragraph.last} + 1;
    if (paragraph.format == 0 || paragraph.format > block.formats.size()) {
      fault << "paragraph " << i << " format; ";
    }
  }
  // Paragraphs, unlike runs, must also cover the terminating 0. For n = 3 the last one ends at 4,
  // which leaves next at 5.
  if (next != e + 1) fault << "paragraphs end at " << next - 1 << ", not at " << e << "; ";
  for (const ParsedBlock::Table& table : block.tables) {
    for (const HostTableCell& cell : table.cellRecords) {
      // A cell must lie within the text and may not reach the terminating 0.
      if (cell.first < 1 || cell.last > n || cell.first > cell.last) {
        fault << "cell " << cell.first << ".." << cell.last << "; ";
      }
      // An index of 0 passes here, while others count from 1 and may go up to the number of
      // property records.
      if (cell.props > block.cellProps.size()) fault << "cell props " << cell.props << "; ";
    }
  }
  // Tags are checked in both directions: a run's nonzero tag needs a record with that id, and a
  // record needs at least one run that carries it. Several runs may share one tag.
  std::set<uint16_t> record_ids;
  std::set<uint16_t> carried;
  for (const ParsedBlock::Tagged& record : block.tagged) record_ids.insert(record.head.id);
  for (const HostCharFormat& run : block.runs) {
    if (run.tagId == 0) continue;
    carried.insert(run.tagId);
    if (record_ids.count(run.tagId) == 0) fault << "run tag " << run.tagId << " has no record; ";
  }
  for (uint16_t id : record_ids) {
    if (carried.count(id) == 0) fault << "record " << id << " has no run; ";
  }
  for (const HostSectionSpan& span : block.spans) {
    // A span may end on the terminating 0, one position further than a cell may.
    if (span.first < 1 || span.last > e || span.first > span.last) {
      fault << "span " << span.first << ".." << span.last << "; ";
    }
  }
  return fault.str();
}

}  // namespace builder_test

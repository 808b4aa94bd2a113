#include "hostimage/block_editors.h"

#include <cstring>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

[[noreturn]] void Fail() { ThrowCFError(FilterError::Internal); }

void ParseBlock(HostImageView& view, const SharedBuffer& block, uint32_t flags) {
  view.Parse({block.data, block.length}, flags);
}

// Makes the buffer this holder's own before it is edited in place.
void Unshare(SharedBuffer& block) {
  uint32_t flags = kResizeUnshare;
  block.Resize(block.length, flags);
}

// Opens `size` zero bytes at `offset`, moving the rest of the block on.
void OpenGap(SharedBuffer& block, uint32_t offset, uint64_t size) {
  const uint32_t old_length = block.length;
  if (offset > old_length || uint64_t{old_length} + size > UINT32_MAX) Fail();
  const auto new_length = static_cast<uint32_t>(old_length + size);
  // A block that grows by many small records grows geometrically, so that
  // each insertion does not copy the whole block again.
  if (new_length > block.capacity) block.growth = new_length < 256 ? 256 : new_length;
  uint32_t flags = 0;
  uint8_t* d = block.Resize(new_length, flags);
  std::memmove(d + offset + size, d + offset, old_length - offset);
  std::memset(d + offset, 0, size);
}

// Removes `size` bytes at `offset`, moving the rest of the block down.
void CloseGap(SharedBuffer& block, uint32_t offset, uint32_t size) {
  if (offset > block.length || size > block.length - offset) Fail();
  uint8_t* d = block.data;
  std::memmove(d + offset, d + offset + size, block.length - offset - size);
  uint32_t flags = 0;
  block.Resize(block.length - size, flags);
}

// Adds `delta` to the counts block's byte count at `counts_offset`.
void AddToByteCount(SharedBuffer& block, uint32_t counts_offset, int64_t delta) {
  uint8_t* p = block.data + counts_offset;
  const int64_t value = int64_t{GetU32(p)} + delta;
  if (value < 0 || value > UINT32_MAX) Fail();
  PutU32(p, static_cast<uint32_t>(value));
}

// Raises a 16-bit count or position by one, refusing to wrap.
void Increment16(uint8_t* p) {
  const uint16_t value = GetU16(p);
  if (value == UINT16_MAX) Fail();
  PutU16(p, static_cast<uint16_t>(value + 1));
}

// Moves a span of [first, last] records on by one at and behind `p`: the
// first entry whose last position reaches p grows, the later ones move on at
// both ends. Returns whether any entry reached p.
bool ShiftEntries(uint8_t* entries, uint32_t count, uint32_t size, uint32_t first_offset,
                  uint32_t last_offset, uint32_t p) {
  bool reached = false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* e = entries + uint64_t{i} * size;
    if (reached) {
      Increment16(e + first_offset);
      Increment16(e + last_offset);
    } else if (GetU16(e + last_offset) >= p) {
      Increment16(e + last_offset);
      reached = true;
    }
  }
  return reached;
}

uint8_t* Mutable(SharedBuffer& block, const HostImageView& view, const uint8_t* p) {
  return block.data + view.OffsetOf(p);
}

// Where a section of the parsed block lies.
const HostSectionPlace& Place(const HostImageView& view, HostBlockSection section) {
  return view.section(section);
}

// Moves the runs on by one at and behind text position p: the run that
// reaches p grows, later ones move. Past the last run the last one grows,
// unless it carries a tagged record: then true, the anchor needs a run of
// its own. CFError 9 when that run would be one too many.
bool ShiftRuns(SharedBuffer& block, const HostImageView& view, uint32_t p) {
  const uint32_t runs = view.counts.charFormatCount;
  uint8_t* run_bytes = Mutable(block, view, view.charFormats);
  for (uint32_t i = 0; i < runs; ++i) {
    uint8_t* r = run_bytes + i * kHostCharFormatSize;
    if (uint32_t{GetU16(r + HostCharFormat::kFirstOffset)} +
            GetU16(r + HostCharFormat::kLengthOffset) >=
        uint64_t{p} + 1) {
      Increment16(r + HostCharFormat::kLengthOffset);
      for (uint32_t k = i + 1; k < runs; ++k)
        Increment16(run_bytes + k * kHostCharFormatSize + HostCharFormat::kFirstOffset);
      return false;
    }
  }
  uint8_t* last = run_bytes + (runs - 1) * kHostCharFormatSize;
  if (GetU16(last + HostCharFormat::kTagIdOffset) == 0) {
    Increment16(last + HostCharFormat::kLengthOffset);
    return false;
  }
  if (runs == UINT16_MAX) Fail();
  return true;
}

// Moves the paragraphs, table cells, section spans and anchored objects on
// by one at and behind text position p.
void ShiftPositions(SharedBuffer& block, const HostImageView& view, uint32_t p) {
  uint8_t* paragraphs = Mutable(block, view, view.paragraphs);
  const uint32_t paragraph_count = view.counts.paragraphCount;
  if (!ShiftEntries(paragraphs, paragraph_count, kHostParaRecordSize, HostParaRecord::kFirstOffset,
                    HostParaRecord::kLastOffset, p)) {
    Increment16(paragraphs + (paragraph_count - 1) * kHostParaRecordSize +
                HostParaRecord::kLastOffset);
  }
  if (view.counts.tableCount != 0) {
    uint8_t* table = Mutable(block, view, view.tables);
    for (uint32_t t = 0; t < view.counts.tableCount; ++t) {
      const HostTableRecordHead head = HostTableRecordHead::Read(table);
      const uint32_t cells = uint32_t{head.rows} * head.cells;
      uint8_t* cell = table + kHostTableRecordHeadSize;
      if (cells != 0) {
        const uint8_t* last_cell = cell + (cells - 1) * kHostTableCellSize;
        if (GetU16(cell + HostTableCell::kFirstOffset) > p) {
          for (uint32_t c = 0; c < cells; ++c) {
            Increment16(cell + c * kHostTableCellSize + HostTableCell::kFirstOffset);
            Increment16(cell + c * kHostTableCellSize + HostTableCell::kLastOffset);
          }
        } else if (GetU16(last_cell + HostTableCell::kLastOffset) >= p) {
          ShiftEntries(cell, cells, kHostTableCellSize, HostTableCell::kFirstOffset,
                       HostTableCell::kLastOffset, p);
        }
      }
      table = cell + cells * kHostTableCellSize;
    }
  }
  if (view.sectionSpanCount != 0) {
    ShiftEntries(Mutable(block, view, view.sectionSpans), view.sectionSpanCount,
                 kHostSectionSpanSize, HostSectionSpan::kFirstOffset, HostSectionSpan::kLastOffset,
                 p);
  }
  // Anchored objects already in the block stay with their anchor text.
  if (view.anchoredObjectCount != 0) {
    uint8_t* entry = Mutable(block, view, view.anchoredObjects);
    for (uint32_t i = 0; i < view.anchoredObjectCount; ++i) {
      if (GetU16(entry + HostAnchoredObjectHead::kPositionOffset) >= p) {
        Increment16(entry + HostAnchoredObjectHead::kPositionOffset);
      }
      entry += kHostAnchoredObjectHeadSize + GetU32(entry + kHostAnchoredObjectDataSizeOffset);
    }
  }
}

// Gives the anchor character at p a run of its own: a copy of the last run
// (and of its style reference) outside the tagged record, behind the runs.
void AppendAnchorRun(SharedBuffer& block, const HostImageView& view, uint32_t p) {
  const uint32_t runs = view.counts.charFormatCount;
  const uint32_t counts_at = view.OffsetOf(view.countsBlock);
  HostCharFormat run = HostCharFormat::Read(view.charFormats + (runs - 1) * kHostCharFormatSize);
  run.first = static_cast<uint16_t>(p);
  run.length = 1;
  run.tagId = 0;
  run.tagState = 0;
  run.tagKind = 0;
  int64_t added = kHostCharFormatSize;
  const HostSectionPlace& styles = Place(view, HostBlockSection::CharStyles);
  if (styles.present) {
    uint8_t style[kHostStyleRefSize];
    std::memcpy(style, view.charStyles + (runs - 1) * kHostStyleRefSize, kHostStyleRefSize);
    OpenGap(block, styles.end(), kHostStyleRefSize);
    std::memcpy(block.data + styles.end(), style, kHostStyleRefSize);
    added += kHostStyleRefSize;
  }
  const uint32_t run_end = Place(view, HostBlockSection::CharFormats).end();
  OpenGap(block, run_end, kHostCharFormatSize);
  run.Write(block.data + run_end);
  Increment16(block.data + counts_at + HostBlockCounts::kCharFormatCountOffset);
  AddToByteCount(block, counts_at, added);
}

// Inserts an inline object record of n bytes behind as many objects as
// there are anchor characters before p, with its ObjectExt entry when the
// block has that section or `name_id` is nonzero. Returns the record's
// offset.
uint32_t InsertObjectRecord(SharedBuffer& block, const HostImageView& view, uint32_t n, uint32_t p,
                            uint16_t name_id) {
  const uint32_t objects = view.counts.inlineObjectCount;
  uint32_t anchors_before = 0;
  for (uint32_t i = 0; i + 1 < p; ++i) {
    if (view.text[i] == 1) ++anchors_before;
  }
  const uint32_t index = anchors_before < objects ? anchors_before : objects;
  uint32_t record_at = Place(view, HostBlockSection::InlineObjects).offset;
  for (uint32_t i = 0; i < index; ++i) {
    record_at += kHostInlineObjectHeadSize +
                 GetU32(block.data + record_at + kHostInlineObjectDataSizeOffset);
  }

  const uint32_t counts_at = view.OffsetOf(view.countsBlock);
  uint16_t flags = view.counts.flags;
  uint64_t ext_bytes = 0;
  if ((flags & kObjectExt) != 0 || name_id != 0) {
    const HostSectionPlace& ext = Place(view, HostBlockSection::ObjectExt);
    uint32_t entry_at = 0;
    if (ext.present) {
      entry_at = ext.offset + index * kHostObjectExtSize;
      ext_bytes = kHostObjectExtSize;
      OpenGap(block, entry_at, ext_bytes);
    } else {
      // A whole section behind the last one, one zero entry per object.
      ext_bytes = (uint64_t{objects} + 1) * kHostObjectExtSize;
      OpenGap(block, ext.offset, ext_bytes);
      entry_at = ext.offset + index * kHostObjectExtSize;
    }
    PutU16(block.data + entry_at + HostObjectExt::kNameIdOffset, name_id);
    flags |= kObjectExt;
  }
  OpenGap(block, record_at, n);
  PutU32(block.data + record_at + kHostInlineObjectDataSizeOffset, n - kHostInlineObjectHeadSize);
  Increment16(block.data + counts_at + HostBlockCounts::kInlineObjectCountOffset);
  PutU16(block.data + counts_at + HostBlockCounts::kFlagsOffset, flags);
  AddToByteCount(block, counts_at, static_cast<int64_t>(n + ext_bytes));
  return record_at;
}

}  // namespace

uint8_t* AddAnchoredObjectToBlock(SharedBuffer& block, uint32_t n) {
  if (n <= kHostAnchoredObjectHeadSize) return nullptr;
  Unshare(block);
  HostImageView view;
  ParseBlock(view, block, HostImageView::kInsertionPoints);
  const uint32_t counts_at = view.OffsetOf(view.countsBlock);
  const HostSectionPlace& section = Place(view, HostBlockSection::AnchoredObjects);
  uint32_t entry = 0;
  if (section.present) {
    // A present section (also one whose count is 0) gets one more entry.
    if (view.anchoredObjectCount == UINT16_MAX) Fail();
    entry = section.end();
    OpenGap(block, entry, n);
    Increment16(block.data + section.offset);
    AddToByteCount(block, counts_at, n);
  } else {
    const uint32_t at = section.offset;
    OpenGap(block, at, uint64_t{n} + kHostSectionCountSize);
    PutU16(block.data + at, 1);
    PutU16(block.data + counts_at + HostBlockCounts::kFlagsOffset,
           static_cast<uint16_t>(view.counts.flags | kAnchoredObjects));
    AddToByteCount(block, counts_at, int64_t{n} + kHostSectionCountSize);
    entry = at + kHostSectionCountSize;
  }
  PutU32(block.data + entry + kHostAnchoredObjectDataSizeOffset, n - kHostAnchoredObjectHeadSize);
  ParseBlock(view, block, 0);
  return block.data + entry;
}

uint8_t* InsertInlineObjectInBlock(SharedBuffer& block, uint32_t n, uint32_t p,
                                   std::span<BlockObjectAnchor> anchors, uint16_t name_id) {
  if (n < kHostInlineObjectHeadSize) Fail();
  Unshare(block);
  HostImageView view;
  ParseBlock(view, block, HostImageView::kInsertionPoints);
  if (view.unitSize != 2) Fail();
  const uint32_t length = view.textLength;
  if (p > length) p = length + 1;
  if (p == 0) p = 1;
  // After the insertion the last paragraph ends at length + 2.
  if (length + 2 > kHostMaxPosition) Fail();
  if (view.counts.inlineObjectCount == UINT16_MAX) Fail();

  // Positions behind p move on by one.
  const bool append_run = ShiftRuns(block, view, p);
  ShiftPositions(block, view, p);

  // The anchor character: the text from p on, its terminator included,
  // moves one unit on.
  const uint32_t unit_at = kHostLengthWordSize + 2 * (p - 1);
  OpenGap(block, unit_at, 2);
  PutWchar(block.data + unit_at, 1);
  PutU16(block.data, static_cast<uint16_t>(length + 1));
  PutU16(block.data + 2, kHostUnitKindWide);
  ParseBlock(view, block, HostImageView::kInsertionPoints);

  if (append_run) {
    // The last run belongs to a field or link.
    AppendAnchorRun(block, view, p);
    ParseBlock(view, block, HostImageView::kInsertionPoints);
  }
  const uint32_t record_at = InsertObjectRecord(block, view, n, p, name_id);
  ParseBlock(view, block, 0);

  for (BlockObjectAnchor& anchor : anchors) {
    if ((anchor.flags & BlockObjectAnchor::kSkip) != 0) continue;
    if (anchor.anchorPosition < static_cast<int64_t>(p)) continue;
    if (anchor.objectPosition > static_cast<int64_t>(p) || anchor.unplacedInlineFrame) {
      ++anchor.anchorPosition;
      ++anchor.objectPosition;
    }
  }
  return block.data + record_at;
}

void ReplaceBlockNameList(SharedBuffer& block, const StringPool& pool) {
  if (pool.size() > UINT16_MAX || pool.byte_total() > UINT32_MAX) Fail();
  const auto wanted = static_cast<uint32_t>(pool.byte_total());
  Unshare(block);
  HostImageView view;
  ParseBlock(view, block, HostImageView::kInsertionPoints);
  const uint32_t counts_at = view.OffsetOf(view.countsBlock);
  const uint16_t flags = view.counts.flags;
  const HostSectionPlace& section = Place(view, HostBlockSection::NameList);
  const uint32_t names_at = section.present ? section.entries_offset() : section.offset;
  if (section.present) {
    const uint32_t held = section.entriesSize;
    const uint32_t count_at = section.offset;
    if (pool.empty()) {
      CloseGap(block, count_at, held + kHostSectionCountSize);
      PutU16(block.data + counts_at + HostBlockCounts::kFlagsOffset,
             static_cast<uint16_t>(flags & ~kNameList));
      AddToByteCount(block, counts_at, -(int64_t{held} + kHostSectionCountSize));
    } else {
      if (wanted > held) {
        OpenGap(block, names_at + held, wanted - held);
      } else if (wanted < held) {
        CloseGap(block, names_at + wanted, held - wanted);
      }
      AddToByteCount(block, counts_at, int64_t{wanted} - held);
      PutU16(block.data + count_at, static_cast<uint16_t>(pool.size()));
      pool.WriteNames(block.data + names_at);
    }
  } else if (!pool.empty()) {
    OpenGap(block, names_at, uint64_t{wanted} + kHostSectionCountSize);
    PutU16(block.data + names_at, static_cast<uint16_t>(pool.size()));
    pool.WriteNames(block.data + names_at + kHostSectionCountSize);
    PutU16(block.data + counts_at + HostBlockCounts::kFlagsOffset,
           static_cast<uint16_t>(flags | kNameList));
    AddToByteCount(block, counts_at, int64_t{wanted} + kHostSectionCountSize);
  }
  ParseBlock(view, block, 0);
}

uint32_t CollectBlockNames(std::span<const uint8_t> block, StringPool& pool) {
  HostImageView view;
  view.Parse(block, HostImageView::kCollectNames);
  for (const WideString& name : view.names_collected()) pool.Intern(name);
  return pool.size();
}

// The readers through which the export walks a host image. Every count,
// size and offset taken from the image is checked against the bytes that
// remain before it is used.
#include <cstring>

#include "export/cf_export.h"
#include "hostimage/host_empty_block.h"
#include "hostimage/host_image_trailer.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_trailer_records.h"
#include "hostimage/host_versions.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/memory/pointer_field.h"
#include "runtime/object_name_markers.h"
#include "runtime/text/caller_string.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"
#include "zrdox/filter_params.h"

namespace {

constexpr int32_t kInternal = static_cast<int32_t>(FilterError::Internal);
constexpr int32_t kInvalidContent = static_cast<int32_t>(FilterError::InvalidContent);

// The section slots in the order of the resolved slots they fill.
constexpr ResolvedSlot kResolvedSlotOf[kSectionSlotCount] = {kResolvedHeader, kResolvedFirstHeader,
                                                             kResolvedFooter, kResolvedFirstFooter};

// The UTF-16 string at `p`, which must end with a 0 unit within `size` bytes.
WideString ReadTerminated(const uint8_t* p, uint64_t size) {
  // The 0 unit is not part of the result. A size of 0 or 1 holds no unit and ends in the throw,
  // and an odd last byte is not looked at: with 5 bytes the units at 0 and 2 are read, and the one
  // at 4 is not.
  WideString s;
  for (uint64_t at = 0; at + 2 <= size; at += 2) {
    const WCHAR unit = GetWchar(p + at);
    if (unit == 0) return s;
    s.push_back(unit);
  }
  ThrowCFError(kInternal);
}

const uint8_t* EmptyBlock() { return kHostEmptyBlock.data(); }
const uint8_t* EmptyBlockEnd() { return kHostEmptyBlock.data() + kHostEmptyBlock.size(); }

}  // namespace

// Fills the table with multiples of `interval`, so 720 gives 720, 1440, 2160 and so on, until the
// table is full or a position reaches kUnusedPosition. Entries behind the last one written keep
// their default value.
void CFExport::InitDefaultTabs(int32_t interval) {
  m_formatting.defaultTabInterval = interval;
  m_formatting.defaultTabs.fill(HostTabStop{});
  uint32_t written = 0;
  for (uint32_t k = 1; k <= HostParagraphFormat::kTabCount; ++k) {
    // The product is taken in 64 bits, so a very large interval cannot overflow before the range
    // test below sees it.
    const int64_t position = int64_t{interval} * k;
    // An interval of 0 or less stops here at k = 1. For a positive one the positions only grow, so
    // no later k could fit either.
    if (position <= 0 || position >= HostTabStop::kUnusedPosition) break;
    m_formatting.defaultTabs[written++] = HostTabStop{1, static_cast<uint16_t>(position)};
  }
  // Without a single usable stop the interval itself is withdrawn, so that it does not disagree
  // with the empty table.
  if (written == 0) m_formatting.defaultTabInterval = 0;
}

// Takes the title from the caller's global memory block. Each early return leaves the title empty,
// which lets ReadDocumentRecord fill it from the document record instead.
void CFExport::ReadHostText(const uint8_t* params) {
  m_image.title.clear();
  if (params == nullptr || (GetU32(params + filter_params::kFlags) & FilterFlagTitle) == 0) return;
  auto* handle = static_cast<HGLOBAL>(GetPointerField(params, filter_params::kTitleBlock));
  if (handle == nullptr) return;
  const SIZE_T size = GlobalSize(handle);
  // Text with at least one character needs 4 bytes with its 0 unit. A smaller block could give an
  // empty title at best, which is what returning leaves.
  if (size < 3) return;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
  if (bytes == nullptr) return;
  // The text ends at its 0 unit, which must lie inside the block.
  WideString title;
  bool terminated = false;
  // GlobalSize may report more than was asked for at allocation, so the 0 unit decides where the
  // text ends and the size is only the bound.
  for (SIZE_T at = 0; at + 2 <= size; at += 2) {
    const WCHAR unit = GetWchar(bytes + at);
    if (unit == 0) {
      terminated = true;
      break;
    }
    title.push_back(unit);
  }
  // The characters were copied into `title` above, because the locked pointer must not be used
  // after this call.
  GlobalUnlock(handle);
  // Text without its 0 unit is dropped as a whole, not cut at the end of the block.
  if (terminated) m_image.title = std::move(title);
}

// Reads m_styles.count records lying back to back and returns the position behind the last one,
// which is where ReadDocumentRecord looks for the string list. The count must be set before the
// call.
const uint8_t* CFExport::ReadStyleFormats(const uint8_t* first, const uint8_t* limit) {
  m_styles.list.clear();
  // Each record takes at least its fixed part: a count that cannot fit is
  // refused before anything is sized by it.
  if (uint64_t{m_styles.count} * HostStyleFormat::kFixedSize >
      static_cast<uint64_t>(limit - first)) {
    ThrowCFError(kInternal);
  }
  m_styles.list.resize(m_styles.count);
  const uint8_t* record = first;
  for (StyleEntry& entry : m_styles.list) {
    const uint64_t available = static_cast<uint64_t>(limit - record);
    // Checked again for each record, since earlier records may be longer than the fixed part and
    // use up the room that the test of the count found.
    if (available < HostStyleFormat::kFixedSize) ThrowCFError(kInternal);
    const uint32_t size = GetU32(record);
    const uint32_t name_size = GetU16(record + HostStyleFormat::kNameSizeOffset);
    // A record must hold its fixed part and its name and end within the limit. The lower bound
    // also makes each step move forward by at least kFixedSize.
    if (size < HostStyleFormat::kFixedSize + uint64_t{name_size} || size > available) {
      ThrowCFError(kInternal);
    }
    // The entry points into the image's bytes and owns no copy, so it can be used only as long as
    // those bytes are there.
    entry.record = record;
    // The name may run to the end of its record. The stored name size serves only the size test
    // above, and the 0 unit sets the length.
    entry.name =
        ReadTerminated(record + HostStyleFormat::kNameOffset, size - HostStyleFormat::kNameOffset);
    record += size;
  }
  return record;
}

// Splits the list into stringCount strings lying one behind the other, each with its own 0 unit.
// Bytes left over behind the last string are ignored.
void CFExport::ReadStringList(const uint8_t* list, const uint8_t* limit) {
  m_image.stringList.clear();
  if (m_image.stringListSize > static_cast<uint64_t>(limit - list)) ThrowCFError(kInternal);
  uint64_t at = 0;
  for (uint32_t i = 0; i < m_image.stringCount; ++i) {
    WideString s = ReadTerminated(list + at, m_image.stringListSize - at);
    // The 2 is for the 0 unit: a string of two characters takes 6 bytes. As that unit was found
    // inside the list, `at` cannot pass stringListSize and the subtraction above cannot wrap. A
    // list with too few strings reaches a remainder of 0, on which ReadTerminated throws.
    at += uint64_t{s.size()} * 2 + 2;
    m_image.stringList.push_back(std::move(s));
  }
}

// The order sets which source wins: the parameter block comes first, the trailer's document record
// fills only what is still unset, and fixed defaults fill the rest. The base path comes last
// because either source may supply the location.
void CFExport::ReadDocumentHeader() {
  ClearDocumentHeader();
  if (m_image.params != nullptr) ReadParameterBlock();
  if (m_image.hostVersion >= kHostVersionTrailer) ReadTrailer();
  SettlePageDefaults();
  ResolveBasePath();
}

void CFExport::ClearDocumentHeader() {
  // A fresh record has sizes of 0 and margins of -1, the values that later steps take to mean
  // unset.
  m_image.pageRecord = ExportPageSettings{};
  InitDefaultTabs(kDefaultTabInterval);
  m_image.title.clear();
  m_image.location.clear();
  m_image.basePath.clear();
  m_image.locationParts = UriComponents{};
  m_image.documentRecord = nullptr;
  m_image.documentRecordSize = 0;
  m_image.documentHeadSize = m_image.titleSize = m_image.locationSize = 0;
  m_styles.count = m_image.stringCount = 0;
  m_image.stringListSize = 0;
  m_sections.count = 0;
  m_sections.first = nullptr;
  m_styles.list.clear();
  m_image.stringList.clear();
  m_sections.parsed.clear();
}

void CFExport::ReadParameterBlock() {
  const uint8_t* params = m_image.params;
  ExportPageSettings& page = m_image.pageRecord;
  page.width = GetI32(params + filter_params::kPageWidth);
  page.height = GetI32(params + filter_params::kPageHeight);
  page.marginLeft = GetI16(params + filter_params::kMarginLeft);
  page.marginTop = GetI16(params + filter_params::kMarginTop);
  page.marginRight = GetI16(params + filter_params::kMarginRight);
  page.marginBottom = GetI16(params + filter_params::kMarginBottom);
  page.background = GetI32(params + filter_params::kBackground);
  m_image.paramFlags = GetU32(params + filter_params::kFlags);
  ReadHostText(params);
  if (m_image.hostVersion >= kHostVersionTrailer) {
    const auto* location =
        static_cast<const WCHAR*>(GetPointerField(params, filter_params::kDocumentLocation));
    // A null pointer gives -1 and is treated like a length of 0 or less: the location stays empty
    // and the document record may supply it.
    const int32_t length = location != nullptr ? SafeWideStringLength(location) : -1;
    if (length > 0) m_image.location.assign(location, static_cast<size_t>(length));
  }
}

// Behind the trailer's start come 4 bytes that are not read here, a 32-bit size, the document
// record of that size, a 16-bit section count and the sections.
void CFExport::ReadTrailer() {
  const uint8_t* end = m_image.End();
  const uint8_t* trailer = FindHostImageTrailer(m_image.data, end, m_image.header, m_image.block);
  // The search above is handed the current block's view, so the walk is set to begin at the first
  // block again.
  RestartStory();
  if (end - trailer < 8) ThrowCFError(kInternal);
  const uint32_t n = GetU32(trailer + 4);
  const uint8_t* record = trailer + 8;
  // The size is compared with the bytes left before it is added to the pointer, so record_end
  // cannot lie behind the image's end.
  if (n > static_cast<uint64_t>(end - record)) ThrowCFError(kInternal);
  const uint8_t* record_end = record + n;
  m_image.documentRecordSize = n;
  // A record too short for its head is passed over, not refused, and the sections behind it are
  // still read.
  if (n >= HostDocumentHead::kSize) ReadDocumentRecord(record, n);
  if (end - record_end < 2) ThrowCFError(kInternal);
  m_sections.count = GetU16(record_end);
  // At least one section is required. ResolveSectionBreaks takes the first parsed section without
  // a further choice when the blocks carry no spans.
  if (m_sections.count == 0) ThrowCFError(kInternal);
  m_sections.first = record_end + 2;
  ParseHostSections(m_sections.parsed, m_sections.first, end, m_sections.count);
  SettleHeaderFooterDistances();
}

// The record holds its head, the title, the location, the styles and the string list in that
// order. With a title of 10 bytes and a location of 20, the location starts at head_size + 10 and
// the styles at head_size + 30.
void CFExport::ReadDocumentRecord(const uint8_t* record, uint32_t n) {
  const uint8_t* record_end = record + n;
  const HostDocumentHead head = HostDocumentHead::Read(record);
  const uint16_t head_size = head.headSize;
  const uint16_t title_size = head.titleSize;
  const uint16_t location_size = head.locationSize;
  const uint64_t texts_end = uint64_t{head_size} + title_size + location_size;
  // A head that does not hold its own texts is ignored.
  if (head_size < HostDocumentHead::kSize || n < texts_end) return;
  m_image.documentRecord = record;
  m_image.documentHeadSize = head_size;
  m_image.titleSize = title_size;
  m_image.locationSize = location_size;
  const uint8_t* behind_styles = record + texts_end;
  if (m_image.hostVersion >= kHostVersionStyles) {
    m_styles.count = head.styleCount;
    // The strings follow the styles directly, so their start is known only once the styles are
    // read. With no styles they follow the location.
    if (m_styles.count != 0) behind_styles = ReadStyleFormats(behind_styles, record_end);
  }
  if (m_image.hostVersion >= kHostVersionColumns) {
    m_image.stringCount = head.stringCount;
    m_image.stringListSize = head.stringListSize;
    if (m_image.stringCount != 0) ReadStringList(behind_styles, record_end);
  }
  // What the parameter block left unset comes from the record's head.
  ExportPageSettings& page = m_image.pageRecord;
  // Unset means 0 for a size, a negative value for a margin and kHostNoPageColor for the
  // background. A margin of 0 is therefore a real setting and is kept.
  if (page.width == 0) page.width = head.pageWidth;
  if (page.height == 0) page.height = head.pageHeight;
  if (page.marginLeft < 0) page.marginLeft = head.marginLeft;
  if (page.marginTop < 0) page.marginTop = head.marginTop;
  if (page.marginRight < 0) page.marginRight = head.marginRight;
  if (page.marginBottom < 0) page.marginBottom = head.marginBottom;
  if (page.background == kHostNoPageColor) page.background = head.background;
  // Two bytes hold no more than the 0 unit, so only a larger size can give text. ReadTerminated is
  // bound to the title's own size and cannot run on into the location.
  if (m_image.title.empty() && title_size > 2) {
    m_image.title = ReadTerminated(record + head_size, title_size);
  }
  if (m_image.location.empty() && location_size > 2) {
    m_image.location = ReadTerminated(record + head_size + title_size, location_size);
  }
}

void CFExport::SettleHeaderFooterDistances() {
  auto settle = [](int16_t& distance, const uint8_t* block, const uint8_t* first_block,
                   int16_t first_distance) {
    // Without a plain block the stored distance is replaced even if it was set: by the first
    // page's distance if there is a first-page block, else by 720. A first-page distance of 400
    // gives 400, and a negative one gives 567.
    if (block == nullptr) {
      distance = first_block != nullptr ? (first_distance < 0 ? 567 : first_distance) : 720;
    } else if (distance < 0) {
      distance = 567;
    }
  };
  for (HostSectionView& s : m_sections.parsed) {
    settle(s.headerDistance, s.header, s.firstHeader, s.firstHeaderDistance);
    settle(s.footerDistance, s.footer, s.firstFooter, s.firstFooterDistance);
  }
}

// Runs after both sources were read, since any value filled in here would no longer count as unset
// for ReadDocumentRecord.
void CFExport::SettlePageDefaults() {
  ExportPageSettings& page = m_image.pageRecord;
  if (page.width == 0) page.width = 12240;
  if (page.height == 0) page.height = 15840;
  if (page.marginLeft < 0) page.marginLeft = 1800;
  if (page.marginTop < 0) page.marginTop = 1440;
  if (page.marginRight < 0) page.marginRight = 1800;
  if (page.marginBottom < 0) page.marginBottom = 1440;
  // The cast turns negative values into large ones, so one comparison refuses them along with
  // those above 0xFFFFFF: -1 becomes 0xFFFFFFFF.
  if (static_cast<uint32_t>(page.background) > 0xFFFFFF) {
    page.background = kHostNoPageColor;
  }
}

// Works on a copy, so m_image.location keeps the text as it was read. A location that is not
// recognised leaves the base path empty.
void CFExport::ResolveBasePath() {
  WideString location = m_image.location;
  ParseUri(location, &m_image.locationParts, kUriOptionLocation | kUriOptionDirectory);
  const UriComponents& parts = m_image.locationParts;
  if (parts.kind == kUriNotRecognised) return;
  m_image.basePath = location;
  bool local = parts.kind == kUriDrivePath || parts.kind == kUriUncPath;
  if ((parts.flags & kUriFileScheme) != 0 &&
      (parts.fileKind == kUriFileDrive || parts.fileKind == kUriFileUnc)) {
    m_image.basePath.erase(0, m_image.basePath.size() < 8 ? m_image.basePath.size() : 8);
    PercentDecode(m_image.basePath);
    local = true;
  }
  if (local) ReplaceChar(m_image.basePath, WTEXT('/'), WTEXT('\\'));
}

// An offset behind the image's end gives a null start. AdvanceStoryBlock then throws if the header
// counts any blocks and simply reports the end if it counts none.
void CFExport::RestartStory() {
  const uint8_t* first = m_image.data != nullptr && m_image.header.firstBlockOffset <= m_image.size
                             ? m_image.data + m_image.header.firstBlockOffset
                             : nullptr;
  StartStory(first, first != nullptr ? m_image.End() : nullptr, m_image.header.blockCount);
}

void CFExport::StartStory(const uint8_t* first, const uint8_t* limit, uint32_t count) {
  m_image.remainingBlocks = count;
  m_image.storyNext = first;
  m_image.storyLimit = limit;
  // A look-ahead left from another story must not be taken for this one's first block.
  m_image.nextBlock.Reset();
  m_image.lookAheadValid = false;
}

// Makes the next block current and keeps the one behind it parsed ahead. With three blocks, the
// first call parses 1 and 2, the second copies 2 and parses 3, the third copies 3 and drops the
// look-ahead, and the fourth returns false.
bool CFExport::AdvanceStoryBlock(uint32_t parse_flags) {
  if (m_image.remainingBlocks == 0) return false;
  if (m_image.storyNext == nullptr) ThrowCFError(FilterError::InvalidFormat);
  // Counted down before the parsing, so the tests below ask whether another block follows the one
  // now being made current.
  --m_image.remainingBlocks;
  const uint8_t* end = m_image.storyLimit;
  if (m_image.lookAheadValid) {
    // The look-ahead may have been parsed without collecting names, as FieldContinuesInNextBlock
    // does with flags of 0. It is parsed again when this caller wants the names and the block has
    // some.
    if ((parse_flags & HostImageView::kCollectNames) != 0 && m_image.nextBlock.nameCount != 0 &&
        m_image.nextBlock.names_collected().empty()) {
      m_image.nextBlock.Parse(HostBlockBytes(m_image.nextBlock.block, m_image.nextBlock.limit),
                              parse_flags);
    }
    m_image.block.CopyFrom(m_image.nextBlock);
    if (m_image.remainingBlocks > 0) {
      m_image.nextBlock.Parse(HostBlockBytes(m_image.block.nextBlock, end), parse_flags);
    } else {
      m_image.nextBlock.Reset();
      m_image.lookAheadValid = false;
    }
  } else {
    m_image.block.Parse(HostBlockBytes(m_image.storyNext, end), parse_flags);
    if (m_image.remainingBlocks > 0) {
      m_image.nextBlock.Parse(HostBlockBytes(m_image.block.nextBlock, end), parse_flags);
      m_image.lookAheadValid = true;
    }
  }
  // Set last, because the branch without a look-ahead still needs the old position to find the
  // block it parses.
  m_image.storyNext = m_image.block.nextBlock;
  return true;
}

// Compares the tag of the next block's first character format with the field's record id. An id of
// 0 answers false. The block parsed for this stays as the look-ahead, and AdvanceStoryBlock uses
// it.
bool CFExport::FieldContinuesInNextBlock() {
  if (m_story.fieldRecordId == 0 || m_image.remainingBlocks == 0 || m_image.storyNext == nullptr)
    return false;
  if (!m_image.lookAheadValid) {
    m_image.nextBlock.Parse(HostBlockBytes(m_image.storyNext, m_image.storyLimit), 0);
    m_image.lookAheadValid = true;
  }
  return HostCharFormat::Read(m_image.nextBlock.charFormats).tagId == m_story.fieldRecordId;
}

// Finds the block for one slot of a section, whose number starts at 1. A link of 0 means the
// section's own block or, if its flag allows, the inherited one; a link to itself means none; any
// other link is followed.
void CFExport::ResolveSlot(uint32_t section, uint32_t slot, const uint8_t*& block,
                           const uint8_t*& limit) {
  block = nullptr;
  limit = nullptr;
  const HostSectionView& view = m_sections.parsed.at(section - 1);
  const uint16_t link = view.LinkOf(slot);
  if (link == 0) {
    if (view.BlockOf(slot) != nullptr) {
      block = view.BlockOf(slot);
      limit = view.recordEnd;
    } else if ((view.layoutFlags & HostSectionView::InheritFlagOf(slot)) != 0 &&
               !m_sections.resolved.empty()) {
      // Inheriting takes the last entry added, so sections must be resolved in document order and
      // this one must not have been added yet.
      const ResolvedSection& previous = m_sections.resolved.back();
      block = previous.blocks[kResolvedSlotOf[slot]];
      limit = previous.blockLimits[kResolvedSlotOf[slot]];
    }
    return;
  }
  if (link == section) return;
  // Follow the chain of links; one that comes back to a section already on
  // it gives no block, one that names no section ends the call.
  std::vector<bool> visited(m_sections.parsed.size() + 1, false);
  visited.at(section) = true;
  uint32_t current = link;
  for (;;) {
    // Tested before the number is used as an index. If 4 links to 2 and 2 to 1, which has no link,
    // the block of 1 is taken; if 2 links back to 4, the result stays null.
    if (current > m_sections.parsed.size()) ThrowCFError(kInternal);
    if (visited.at(current)) return;
    visited.at(current) = true;
    const HostSectionView& linked = m_sections.parsed.at(current - 1);
    // The end of the chain gives only its own block; its inherit flag is not consulted here.
    if (linked.LinkOf(slot) == 0) {
      block = linked.BlockOf(slot);
      limit = block != nullptr ? linked.recordEnd : nullptr;
      return;
    }
    current = linked.LinkOf(slot);
  }
}

void CFExport::AddResolvedSection(uint32_t section) {
  ResolvedSection entry;
  // A section that directly follows itself is built from the entry before it, without that entry's
  // relationship ids and page number start, and its slots are not resolved again.
  if (!m_sections.resolved.empty() && m_sections.resolved.back().section == section) {
    ResolvedSection::Construct(entry, &m_sections.resolved.back());
    entry.relationshipIds = {};
    entry.pageNumberStart = -1;
  } else {
    ResolvedSection::Construct(entry, nullptr);
    entry.section = section;
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const ResolvedSlot target = kResolvedSlotOf[slot];
      ResolveSlot(section, slot, entry.blocks[target], entry.blockLimits[target]);
      if (entry.blocks[target] != nullptr &&
          (slot == kSlotFirstHeader || slot == kSlotFirstFooter)) {
        entry.titlePage = true;
      }
    }
  }
  // Added only after its slots are resolved, since ResolveSlot reads the last entry as the section
  // before this one.
  m_sections.resolved.push_back(entry);
}

// Turns what each section shows into what has to be written for it, given that a slot left null
// goes on from the section before. Entries are changed in place, and later steps of the loop see
// the changes of earlier ones.
void CFExport::FinishResolvedSections(bool drop_repeats) {
  std::vector<ResolvedSection>& entries = m_sections.resolved;
  const size_t n = entries.size();
  auto set = [](ResolvedSection& e, uint32_t slot, const uint8_t* block, const uint8_t* limit) {
    e.blocks[slot] = block;
    e.blockLimits[slot] = limit;
  };
  auto real = [](const uint8_t* block) { return block != nullptr && block != EmptyBlock(); };
  for (size_t i = 0; i < n; ++i) {
    ResolvedSection& e = entries[i];
    // Further entries of the same section lose their blocks, so only its first entry carries them.
    // Afterwards `j` is the first entry of the next section.
    size_t j = i + 1;
    for (; j < n && entries[j].section == e.section; ++j) {
      entries[j].blocks = {};
      entries[j].blockLimits = {};
    }
    if (j < n) {
      // The next section does not show this one's header or footer.
      for (uint32_t slot : {kResolvedHeader, kResolvedFooter}) {
        // If section 1 has a header and sections 2 and 3 have none, 2 gets the empty block to end
        // it. Section 3 stays null, as the empty block is not a real one and needs no ending.
        if (real(e.blocks[slot]) && entries[j].blocks[slot] == nullptr) {
          set(entries[j], slot, EmptyBlock(), EmptyBlockEnd());
        }
      }
    }
    if (e.titlePage) {
      const std::pair<uint32_t, uint32_t> pairs[] = {{kResolvedFirstHeader, kResolvedHeader},
                                                     {kResolvedFirstFooter, kResolvedFooter}};
      for (const auto& [first, plain] : pairs) {
        const uint8_t* current = e.blocks[first];
        // A title page that lacks one of its first-page blocks shows the plain one there, for
        // example when only a first footer was given.
        if ((current == nullptr || current == EmptyBlock()) && real(e.blocks[plain])) {
          set(e, first, e.blocks[plain], e.blockLimits[plain]);
          for (size_t k = i + 1; k < n; ++k) {
            if (!entries[k].titlePage) continue;
            // Only the nearest later title page is marked. When the outer loop reaches that entry,
            // the empty block counts as missing, so its own plain block can still replace it.
            if (entries[k].blocks[first] == nullptr) {
              set(entries[k], first, EmptyBlock(), EmptyBlockEnd());
            }
            break;
          }
        }
      }
    } else {
      set(e, kResolvedFirstHeader, nullptr, nullptr);
      set(e, kResolvedFirstFooter, nullptr, nullptr);
    }
  }
  if (!drop_repeats) return;
  // A header or footer that goes on unchanged is written once.
  for (uint32_t slot = 0; slot < kResolvedSlotCount; ++slot) {
    const uint8_t* last = nullptr;
    for (ResolvedSection& e : entries) {
      if (e.blocks[slot] == nullptr) continue;
      // Blocks are compared by address, and null entries do not reset `last`. In A, null, A the
      // last A is dropped; in A, empty, A it stays, because the empty block came between.
      if (e.blocks[slot] == last) {
        set(e, slot, nullptr, nullptr);
      } else {
        last = e.blocks[slot];
      }
    }
  }
}

// Walks all blocks for their section spans and adds an entry wherever a section starts. It uses
// the current block's view for this, so the walk is restarted before and after.
void CFExport::ResolveSectionBreaks() {
  m_sections.resolved.clear();
  m_sections.resolvedCount = 0;
  RestartStory();
  const uint8_t* end = m_image.End();
  const uint32_t count = static_cast<uint32_t>(m_sections.parsed.size());
  if (count == 0) ThrowCFError(kInternal);

  // The first block decides: without spans in it the whole document is one section.
  bool spans = false;
  if (m_image.hostVersion >= kHostVersionSectionSpans && m_image.header.blockCount != 0) {
    if (m_image.storyNext == nullptr) ThrowCFError(FilterError::InvalidFormat);
    m_image.block.Parse(HostBlockBytes(m_image.storyNext, end), 0);
    spans = m_image.block.sectionSpanCount != 0;
  }
  if (!spans) {
    // One section: the first section's own blocks.
    ResolvedSection entry;
    entry.section = 1;
    const HostSectionView& first = m_sections.parsed.front();
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const ResolvedSlot target = kResolvedSlotOf[slot];
      // Links and inherit flags are not followed in this case.
      entry.blocks[target] = first.BlockOf(slot);
      entry.blockLimits[target] = entry.blocks[target] != nullptr ? first.recordEnd : nullptr;
    }
    entry.titlePage = first.firstHeader != nullptr || first.firstFooter != nullptr;
    m_sections.resolved.push_back(entry);
    FinishResolvedSections(false);
  } else {
    // Section numbers start at 1, so 0 matches none and the first block's first span is not
    // skipped.
    uint32_t previous = 0;
    for (uint32_t b = 0; b < m_image.header.blockCount; ++b) {
      if (b != 0) m_image.block.ParseNext(0);
      if (m_image.block.sectionSpanCount == 0) ThrowCFError(kInvalidContent);
      for (uint32_t i = 0; i < m_image.block.sectionSpanCount; ++i) {
        const HostSectionSpan span =
            HostSectionSpan::Read(m_image.block.sectionSpans + i * HostSectionSpan::kSize);
        // AddResolvedSection indexes the parsed sections with this number, so it is checked first.
        if (span.section == 0 || span.section > count) ThrowCFError(kInvalidContent);
        if (i == 0) {
          if (span.first != 1 || span.last == 0) ThrowCFError(kInvalidContent);
          // A section that runs on over a block boundary is not added twice: spans 1, 2 followed
          // by 2, 3 give the entries 1, 2, 3. A repeat inside one block does get its own entry.
          if (span.section == previous) continue;
        }
        AddResolvedSection(span.section);
      }
      // The last span of the block is kept for the comparison at the start of the next one. The
      // count is not 0 here, so subtracting 1 does not wrap.
      previous =
          HostSectionSpan::Read(m_image.block.sectionSpans +
                                (m_image.block.sectionSpanCount - 1u) * HostSectionSpan::kSize)
              .section;
    }
    FinishResolvedSections(true);
  }
  m_sections.resolvedCount = static_cast<uint32_t>(m_sections.resolved.size());
  RestartStory();
}

// Relies on the pool numbering its names from 1 upwards: with 3 names known, an id of 4 is a new
// name and 1 to 3 an old one. The name is used as it is only if it is new, not empty and carries
// no marker.
uint32_t CFExport::AssignUniqueObjectName(WideStringView name) {
  StringPool& pool = *m_image.objectNames;
  const uint32_t known = pool.size();
  if (!name.empty() && !HasIdMarker(name) && !HasIgnoreMarker(name)) {
    const uint32_t id = pool.Intern(name);
    if (id > known) return id;
  }
  for (;;) {
    WideString candidate(name);
    // The number goes up with each attempt and is not given back. Interning a candidate already in
    // the pool adds nothing, so `known` stays right throughout the loop.
    AddIdMarker(candidate, ++*m_image.objectNameNumber);
    const uint32_t id = pool.Intern(candidate);
    if (id > known) return id;
  }
}

// Valid ids run from 1 to the pool's size. For others the name is cleared, so the caller is not
// left with an old one.
bool CFExport::GetObjectName(uint32_t id, WideString& name) const {
  if (id == 0 || id > m_image.objectNames->size()) {
    name.clear();
    return false;
  }
  name = m_image.objectNames->at(id);
  return true;
}

uint32_t CFExport::FindObjItemStorage(const uint8_t* data, uint32_t size) {
  if (data == nullptr) return 0;
  // The record's sizes must agree with the data in one of its layouts; a
  // record that does not answers 0 and leaves the cached class test alone.
  const uint32_t storage = HostOleStorageSize({data, size});
  if (storage == 0) return 0;
  // The first record with consistent sizes decides for all later ones. Their class names are not
  // compared, but each still answers with its own storage size.
  if (m_image.oleRecordDecided) {
    return m_image.oleRecordRecognised ? storage : 0;
  }
  m_image.oleRecordDecided = true;
  // The length is compared first, so the bytes are compared only for a name as long as the
  // expected one. On a mismatch the answer stays false, and later records give 0 too.
  if (GetU16(data + HostOleRecordHead::kClassNameLengthOffset) ==
          HostOleRecordHead::kClassNameLength &&
      std::memcmp(data + HostOleRecordHead::kClassNameOffset, kHostOleClassName.data(),
                  HostOleRecordHead::kClassNameLength) == 0) {
    m_image.oleRecordRecognised = true;
    return storage;
  }
  return 0;
}

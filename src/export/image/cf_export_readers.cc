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
#include "runtime/caller_string.h"
#include "runtime/filter_error.h"
#include "runtime/little_endian.h"
#include "runtime/object_name_markers.h"
#include "runtime/wide_string_helpers.h"
#include "zrdox/filter_params.h"

namespace {

constexpr int32_t kInternal = static_cast<int32_t>(FilterError::Internal);
constexpr int32_t kInvalidContent = static_cast<int32_t>(FilterError::InvalidContent);

// The section slots in the order of the resolved slots they fill.
constexpr ResolvedSlot kResolvedSlotOf[kSectionSlotCount] = {kResolvedHeader, kResolvedFirstHeader,
                                                             kResolvedFooter, kResolvedFirstFooter};

// The UTF-16 string at `p`, which must end with a 0 unit within `size` bytes.
std::u16string ReadTerminated(const uint8_t* p, uint64_t size) {
  std::u16string s;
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

void CFExport::InitDefaultTabs(int32_t interval) {
  m_defaultTabInterval = interval;
  m_defaultTabs.fill(HostTabStop{});
  uint32_t written = 0;
  for (uint32_t k = 1; k <= HostParagraphFormat::kTabCount; ++k) {
    const int64_t position = int64_t{interval} * k;
    if (position <= 0 || position >= HostTabStop::kUnusedPosition) break;
    m_defaultTabs[written++] = HostTabStop{1, static_cast<uint16_t>(position)};
  }
  if (written == 0) m_defaultTabInterval = 0;
}

void CFExport::ReadHostText(const uint8_t* params) {
  m_title.clear();
  if (params == nullptr || (GetU32(params + filter_params::kFlags) & FilterFlagTitle) == 0) return;
  auto* handle = reinterpret_cast<HGLOBAL>(
      static_cast<uintptr_t>(GetU64(params + filter_params::kTitleBlock)));
  if (handle == nullptr) return;
  const SIZE_T size = GlobalSize(handle);
  if (size < 3) return;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
  if (bytes == nullptr) return;
  // The text ends at its 0 unit, which must lie inside the block.
  std::u16string title;
  bool terminated = false;
  for (SIZE_T at = 0; at + 2 <= size; at += 2) {
    const WCHAR unit = GetWchar(bytes + at);
    if (unit == 0) {
      terminated = true;
      break;
    }
    title.push_back(unit);
  }
  GlobalUnlock(handle);
  if (terminated) m_title = std::move(title);
}

const uint8_t* CFExport::ReadStyleFormats(const uint8_t* first, const uint8_t* limit) {
  m_styles.clear();
  // Each record takes at least its fixed part: a count that cannot fit is
  // refused before anything is sized by it.
  if (uint64_t{m_styleCount} * HostStyleFormat::kFixedSize > static_cast<uint64_t>(limit - first)) {
    ThrowCFError(kInternal);
  }
  m_styles.resize(m_styleCount);
  const uint8_t* record = first;
  for (StyleEntry& entry : m_styles) {
    const uint64_t available = static_cast<uint64_t>(limit - record);
    if (available < HostStyleFormat::kFixedSize) ThrowCFError(kInternal);
    const uint32_t size = GetU32(record);
    const uint32_t name_size = GetU16(record + HostStyleFormat::kNameSizeOffset);
    if (size < HostStyleFormat::kFixedSize + uint64_t{name_size} || size > available) {
      ThrowCFError(kInternal);
    }
    entry.record = record;
    entry.name =
        ReadTerminated(record + HostStyleFormat::kNameOffset, size - HostStyleFormat::kNameOffset);
    record += size;
  }
  return record;
}

void CFExport::ReadStringList(const uint8_t* list, const uint8_t* limit) {
  m_stringList.clear();
  if (m_stringListSize > static_cast<uint64_t>(limit - list)) ThrowCFError(kInternal);
  uint64_t at = 0;
  for (uint32_t i = 0; i < m_stringCount; ++i) {
    std::u16string s = ReadTerminated(list + at, m_stringListSize - at);
    at += uint64_t{s.size()} * 2 + 2;
    m_stringList.push_back(std::move(s));
  }
}

void CFExport::ReadDocumentHeader() {
  m_pageRecord = ExportPageSettings{};
  InitDefaultTabs(kDefaultTabInterval);
  m_title.clear();
  m_location.clear();
  m_basePath.clear();
  m_locationParts = UriComponents{};
  m_documentRecord = nullptr;
  m_documentRecordSize = 0;
  m_documentHeadSize = m_titleSize = m_locationSize = 0;
  m_styleCount = m_stringCount = 0;
  m_stringListSize = 0;
  m_sectionCount = 0;
  m_firstSection = nullptr;
  m_styles.clear();
  m_stringList.clear();
  m_sections.clear();
  if (m_params != nullptr) {
    m_pageRecord.width = GetI32(m_params + filter_params::kPageWidth);
    m_pageRecord.height = GetI32(m_params + filter_params::kPageHeight);
    m_pageRecord.margin_left = GetI16(m_params + filter_params::kMarginLeft);
    m_pageRecord.margin_top = GetI16(m_params + filter_params::kMarginTop);
    m_pageRecord.margin_right = GetI16(m_params + filter_params::kMarginRight);
    m_pageRecord.margin_bottom = GetI16(m_params + filter_params::kMarginBottom);
    m_pageRecord.background = GetI32(m_params + filter_params::kBackground);
    m_paramFlags = GetU32(m_params + filter_params::kFlags);
    ReadHostText(m_params);
    if (m_hostVersion >= kHostVersionTrailer) {
      const auto* location = reinterpret_cast<const WCHAR*>(
          static_cast<uintptr_t>(GetU64(m_params + filter_params::kDocumentLocation)));
      const int32_t length = location != nullptr ? SafeWideStringLength(location) : -1;
      if (length > 0) m_location.assign(location, static_cast<size_t>(length));
    }
  }

  if (m_hostVersion >= kHostVersionTrailer) {
    const uint8_t* end = ImageEnd();
    const uint8_t* trailer = FindHostImageTrailer(m_image, end, m_header, m_block);
    RestartStory();
    if (end - trailer < 8) ThrowCFError(kInternal);
    const uint32_t n = GetU32(trailer + 4);
    const uint8_t* record = trailer + 8;
    if (n > static_cast<uint64_t>(end - record)) ThrowCFError(kInternal);
    const uint8_t* record_end = record + n;
    m_documentRecordSize = n;
    if (n >= HostDocumentHead::kSize) {
      const HostDocumentHead head = HostDocumentHead::Read(record);
      const uint16_t head_size = head.head_size;
      const uint16_t title_size = head.title_size;
      const uint16_t location_size = head.location_size;
      const uint64_t texts_end = uint64_t{head_size} + title_size + location_size;
      if (head_size >= HostDocumentHead::kSize && n >= texts_end) {
        m_documentRecord = record;
        m_documentHeadSize = head_size;
        m_titleSize = title_size;
        m_locationSize = location_size;
        const uint8_t* behind_styles = record + texts_end;
        if (m_hostVersion >= kHostVersionStyles) {
          m_styleCount = head.style_count;
          if (m_styleCount != 0) behind_styles = ReadStyleFormats(behind_styles, record_end);
        }
        if (m_hostVersion >= kHostVersionColumns) {
          m_stringCount = head.string_count;
          m_stringListSize = head.string_list_size;
          if (m_stringCount != 0) ReadStringList(behind_styles, record_end);
        }
        if (m_pageRecord.width == 0) m_pageRecord.width = head.page_width;
        if (m_pageRecord.height == 0) m_pageRecord.height = head.page_height;
        if (m_pageRecord.margin_left < 0) m_pageRecord.margin_left = head.margin_left;
        if (m_pageRecord.margin_top < 0) m_pageRecord.margin_top = head.margin_top;
        if (m_pageRecord.margin_right < 0) m_pageRecord.margin_right = head.margin_right;
        if (m_pageRecord.margin_bottom < 0) m_pageRecord.margin_bottom = head.margin_bottom;
        if (m_pageRecord.background == kHostNoPageColor) {
          m_pageRecord.background = head.background;
        }
        if (m_title.empty() && title_size > 2) {
          m_title = ReadTerminated(record + head_size, title_size);
        }
        if (m_location.empty() && location_size > 2) {
          m_location = ReadTerminated(record + head_size + title_size, location_size);
        }
      }
    }
    if (end - record_end < 2) ThrowCFError(kInternal);
    m_sectionCount = GetU16(record_end);
    if (m_sectionCount == 0) ThrowCFError(kInternal);
    m_firstSection = record_end + 2;
    ParseHostSections(m_sections, m_firstSection, end, m_sectionCount);

    // Header and footer distances: from the first-page block's distance
    // when only that one is there, else the defaults.
    for (HostSectionView& s : m_sections) {
      auto settle = [](int16_t& distance, const uint8_t* block, const uint8_t* first_block,
                       int16_t first_distance) {
        if (block == nullptr) {
          distance = first_block != nullptr ? (first_distance < 0 ? 567 : first_distance) : 720;
        } else if (distance < 0) {
          distance = 567;
        }
      };
      settle(s.header_distance, s.header, s.first_header, s.first_header_distance);
      settle(s.footer_distance, s.footer, s.first_footer, s.first_footer_distance);
    }
  }

  std::u16string location = m_location;
  ParseUri(location, &m_locationParts, kUriOptionLocation | kUriOptionDirectory);

  ExportPageSettings& page = m_pageRecord;
  if (page.width == 0) page.width = 12240;
  if (page.height == 0) page.height = 15840;
  if (page.margin_left < 0) page.margin_left = 1800;
  if (page.margin_top < 0) page.margin_top = 1440;
  if (page.margin_right < 0) page.margin_right = 1800;
  if (page.margin_bottom < 0) page.margin_bottom = 1440;
  if (static_cast<uint32_t>(page.background) > 0xFFFFFF) {
    page.background = kHostNoPageColor;
  }

  // The base path: a local path with backslashes where the location names
  // one (also through a "file" URL), else the location as parsed.
  if (m_locationParts.kind == kUriNotRecognised) return;
  m_basePath = location;
  bool local = m_locationParts.kind == kUriDrivePath || m_locationParts.kind == kUriUncPath;
  if ((m_locationParts.flags & kUriFileScheme) != 0 &&
      (m_locationParts.file_kind == kUriFileDrive || m_locationParts.file_kind == kUriFileUnc)) {
    m_basePath.erase(0, m_basePath.size() < 8 ? m_basePath.size() : 8);
    PercentDecode(m_basePath);
    local = true;
  }
  if (local) ReplaceChar(m_basePath, u'/', u'\\');
}

void CFExport::RestartStory() {
  const uint8_t* first = m_image != nullptr && m_header.first_block_offset <= m_imageSize
                             ? m_image + m_header.first_block_offset
                             : nullptr;
  StartStory(first, first != nullptr ? ImageEnd() : nullptr, m_header.block_count);
}

void CFExport::StartStory(const uint8_t* first, const uint8_t* limit, uint32_t count) {
  m_remainingBlocks = count;
  m_storyNext = first;
  m_storyLimit = limit;
  m_nextBlock.Reset();
  m_flags &= ~kLookAheadValid;
}

bool CFExport::AdvanceStoryBlock(uint32_t parse_flags) {
  if (m_remainingBlocks == 0) return false;
  if (m_storyNext == nullptr) ThrowCFError(FilterError::InvalidFormat);
  --m_remainingBlocks;
  const uint8_t* end = m_storyLimit;
  if ((m_flags & kLookAheadValid) != 0) {
    if ((parse_flags & HostImageView::kCollectNames) != 0 && m_nextBlock.name_count != 0 &&
        m_nextBlock.names_collected().empty()) {
      m_nextBlock.Parse(HostBlockBytes(m_nextBlock.block, m_nextBlock.limit), parse_flags);
    }
    m_block.CopyFrom(m_nextBlock);
    if (m_remainingBlocks > 0) {
      m_nextBlock.Parse(HostBlockBytes(m_block.next_block, end), parse_flags);
    } else {
      m_nextBlock.Reset();
      m_flags &= ~kLookAheadValid;
    }
  } else {
    m_block.Parse(HostBlockBytes(m_storyNext, end), parse_flags);
    if (m_remainingBlocks > 0) {
      m_nextBlock.Parse(HostBlockBytes(m_block.next_block, end), parse_flags);
      m_flags |= kLookAheadValid;
    }
  }
  m_storyNext = m_block.next_block;
  return true;
}

bool CFExport::FieldContinuesInNextBlock() {
  if (m_fieldRecordId == 0 || m_remainingBlocks == 0 || m_storyNext == nullptr) return false;
  if ((m_flags & kLookAheadValid) == 0) {
    m_nextBlock.Parse(HostBlockBytes(m_storyNext, m_storyLimit), 0);
    m_flags |= kLookAheadValid;
  }
  return HostCharFormat::Read(m_nextBlock.char_formats).tag_id == m_fieldRecordId;
}

void CFExport::ResolveSlot(uint32_t section, uint32_t slot, const uint8_t*& block,
                           const uint8_t*& limit) {
  block = nullptr;
  limit = nullptr;
  const HostSectionView& view = m_sections.at(section - 1);
  const uint16_t link = view.LinkOf(slot);
  if (link == 0) {
    if (view.BlockOf(slot) != nullptr) {
      block = view.BlockOf(slot);
      limit = view.record_end;
    } else if ((view.layout_flags & HostSectionView::InheritFlagOf(slot)) != 0 &&
               !m_resolvedSections.empty()) {
      const ResolvedSection& previous = m_resolvedSections.back();
      block = previous.blocks[kResolvedSlotOf[slot]];
      limit = previous.block_limits[kResolvedSlotOf[slot]];
    }
    return;
  }
  if (link == section) return;
  // Follow the chain of links; one that comes back to a section already on
  // it gives no block, one that names no section ends the call.
  std::vector<bool> visited(m_sections.size() + 1, false);
  visited.at(section) = true;
  uint32_t current = link;
  for (;;) {
    if (current > m_sections.size()) ThrowCFError(kInternal);
    if (visited.at(current)) return;
    visited.at(current) = true;
    const HostSectionView& linked = m_sections.at(current - 1);
    if (linked.LinkOf(slot) == 0) {
      block = linked.BlockOf(slot);
      limit = block != nullptr ? linked.record_end : nullptr;
      return;
    }
    current = linked.LinkOf(slot);
  }
}

void CFExport::AddResolvedSection(uint32_t section) {
  ResolvedSection entry;
  if (!m_resolvedSections.empty() && m_resolvedSections.back().section == section) {
    ResolvedSection::Construct(entry, &m_resolvedSections.back());
    entry.relationship_ids = {};
    entry.page_number_start = -1;
  } else {
    ResolvedSection::Construct(entry, nullptr);
    entry.section = section;
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const ResolvedSlot target = kResolvedSlotOf[slot];
      ResolveSlot(section, slot, entry.blocks[target], entry.block_limits[target]);
      if (entry.blocks[target] != nullptr &&
          (slot == kSlotFirstHeader || slot == kSlotFirstFooter)) {
        entry.title_page = true;
      }
    }
  }
  m_resolvedSections.push_back(entry);
}

void CFExport::FinishResolvedSections(bool drop_repeats) {
  std::vector<ResolvedSection>& entries = m_resolvedSections;
  const size_t n = entries.size();
  auto set = [](ResolvedSection& e, uint32_t slot, const uint8_t* block, const uint8_t* limit) {
    e.blocks[slot] = block;
    e.block_limits[slot] = limit;
  };
  auto real = [](const uint8_t* block) { return block != nullptr && block != EmptyBlock(); };
  for (size_t i = 0; i < n; ++i) {
    ResolvedSection& e = entries[i];
    size_t j = i + 1;
    for (; j < n && entries[j].section == e.section; ++j) {
      entries[j].blocks = {};
      entries[j].block_limits = {};
    }
    if (j < n) {
      // The next section does not show this one's header or footer.
      for (uint32_t slot : {kResolvedHeader, kResolvedFooter}) {
        if (real(e.blocks[slot]) && entries[j].blocks[slot] == nullptr) {
          set(entries[j], slot, EmptyBlock(), EmptyBlockEnd());
        }
      }
    }
    if (e.title_page) {
      const std::pair<uint32_t, uint32_t> pairs[] = {{kResolvedFirstHeader, kResolvedHeader},
                                                     {kResolvedFirstFooter, kResolvedFooter}};
      for (const auto& [first, plain] : pairs) {
        const uint8_t* current = e.blocks[first];
        if ((current == nullptr || current == EmptyBlock()) && real(e.blocks[plain])) {
          set(e, first, e.blocks[plain], e.block_limits[plain]);
          for (size_t k = i + 1; k < n; ++k) {
            if (!entries[k].title_page) continue;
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
      if (e.blocks[slot] == last) {
        set(e, slot, nullptr, nullptr);
      } else {
        last = e.blocks[slot];
      }
    }
  }
}

void CFExport::ResolveSectionBreaks() {
  m_resolvedSections.clear();
  m_resolvedSectionCount = 0;
  RestartStory();
  const uint8_t* end = ImageEnd();
  const uint32_t count = static_cast<uint32_t>(m_sections.size());
  if (count == 0) ThrowCFError(kInternal);

  bool spans = false;
  if (m_hostVersion >= kHostVersionSectionSpans && m_header.block_count != 0) {
    if (m_storyNext == nullptr) ThrowCFError(FilterError::InvalidFormat);
    m_block.Parse(HostBlockBytes(m_storyNext, end), 0);
    spans = m_block.section_span_count != 0;
  }
  if (!spans) {
    // One section: the first section's own blocks.
    ResolvedSection entry;
    entry.section = 1;
    const HostSectionView& first = m_sections.front();
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const ResolvedSlot target = kResolvedSlotOf[slot];
      entry.blocks[target] = first.BlockOf(slot);
      entry.block_limits[target] = entry.blocks[target] != nullptr ? first.record_end : nullptr;
    }
    entry.title_page = first.first_header != nullptr || first.first_footer != nullptr;
    m_resolvedSections.push_back(entry);
    FinishResolvedSections(false);
  } else {
    uint32_t previous = 0;
    for (uint32_t b = 0; b < m_header.block_count; ++b) {
      if (b != 0) m_block.ParseNext(0);
      if (m_block.section_span_count == 0) ThrowCFError(kInvalidContent);
      for (uint32_t i = 0; i < m_block.section_span_count; ++i) {
        const HostSectionSpan span =
            HostSectionSpan::Read(m_block.section_spans + i * HostSectionSpan::kSize);
        if (span.section == 0 || span.section > count) ThrowCFError(kInvalidContent);
        if (i == 0) {
          if (span.first != 1 || span.last == 0) ThrowCFError(kInvalidContent);
          if (span.section == previous) continue;
        }
        AddResolvedSection(span.section);
      }
      previous = HostSectionSpan::Read(m_block.section_spans +
                                       (m_block.section_span_count - 1u) * HostSectionSpan::kSize)
                     .section;
    }
    FinishResolvedSections(true);
  }
  m_resolvedSectionCount = static_cast<uint32_t>(m_resolvedSections.size());
  RestartStory();
}

uint32_t CFExport::AssignUniqueObjectName(std::u16string_view name) {
  StringPool& pool = *m_objectNames;
  const uint32_t known = pool.size();
  if (!name.empty() && !HasIdMarker(name) && !HasIgnoreMarker(name)) {
    const uint32_t id = pool.Intern(name);
    if (id > known) return id;
  }
  for (;;) {
    std::u16string candidate(name);
    AddIdMarker(candidate, ++*m_objectNameNumber);
    const uint32_t id = pool.Intern(candidate);
    if (id > known) return id;
  }
}

bool CFExport::GetObjectName(uint32_t id, std::u16string& name) const {
  if (id == 0 || id > m_objectNames->size()) {
    name.clear();
    return false;
  }
  name = m_objectNames->at(id);
  return true;
}

uint32_t CFExport::FindObjItemStorage(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size <= HostOleRecordHead::kSize) return 0;
  const uint32_t storage = GetU32(data + HostOleRecordHead::kStorageSizeOffset);
  // The record's own size and the storage must agree with the data; a
  // record that does not answers 0 and leaves the cached class test alone.
  if (uint64_t{GetU32(data)} + 4 != size || storage > size - HostOleRecordHead::kSize) return 0;
  if ((m_flags & kOleRecordDecided) != 0) {
    return (m_flags & kOleRecordRecognised) != 0 ? storage : 0;
  }
  m_flags |= kOleRecordDecided;
  if (GetU16(data + HostOleRecordHead::kClassNameLengthOffset) ==
          HostOleRecordHead::kClassNameLength &&
      std::memcmp(data + HostOleRecordHead::kClassNameOffset, kHostOleClassName.data(),
                  HostOleRecordHead::kClassNameLength) == 0) {
    m_flags |= kOleRecordRecognised;
    return storage;
  }
  return 0;
}

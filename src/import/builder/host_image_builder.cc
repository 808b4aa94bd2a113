#include "import/builder/host_image_builder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "runtime/filter_error.h"

namespace {

constexpr size_t kMaxIndex = std::numeric_limits<uint16_t>::max();

// The 1-based index of the first record equal to `record`, appended when
// there is none. CFError 9 when the index would not fit 16 bits.
template <typename Record>
uint16_t FindOrAppend(std::vector<Record>& records, const Record& record) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i] == record) return static_cast<uint16_t>(i + 1);
  }
  if (records.size() >= kMaxIndex) ThrowCFError(FilterError::Internal);
  records.push_back(record);
  return static_cast<uint16_t>(records.size());
}

// Keeps the records that `users` refer to through `index_of`, in their
// stored order, and renumbers the users. CFError 9 for an index that names
// no record.
template <typename Record, typename User, typename IndexOf>
void PruneUnused(std::vector<Record>& records, std::vector<User>& users, IndexOf index_of) {
  std::vector<uint16_t> renumber(records.size() + 1, 0);
  for (User& user : users) {
    const uint16_t index = index_of(user);
    if (index == 0 || index > records.size()) ThrowCFError(FilterError::Internal);
    renumber[index] = 1;
  }
  size_t kept = 0;
  for (size_t i = 1; i <= records.size(); ++i) {
    if (renumber[i] == 0) continue;
    if (kept != i - 1) records[kept] = records[i - 1];
    renumber[i] = static_cast<uint16_t>(++kept);
  }
  records.resize(kept);
  for (User& user : users) index_of(user) = renumber[index_of(user)];
}

// Removes record `index` (1-based) unless a user refers to it, moving the
// later indexes down. CFError 9 for an index that names no record.
template <typename Record, typename User, typename IndexOf>
void DropUnused(std::vector<Record>& records, std::vector<User>& users, uint16_t index,
                IndexOf index_of) {
  if (index == 0 || index > records.size()) ThrowCFError(FilterError::Internal);
  // Users of a record are usually near the end, where the story grows.
  for (auto user = users.rbegin(); user != users.rend(); ++user) {
    if (index_of(*user) == index) return;
  }
  records.erase(records.begin() + (index - 1));
  for (User& user : users) {
    if (index_of(user) > index) --index_of(user);
  }
}

uint16_t& FormatOf(ParagraphRecord& paragraph) { return paragraph.format; }
uint16_t& FontOf(CharFormatRun& run) { return run.font; }

}  // namespace

HostImageBuilder::HostImageBuilder(HostImageBuilderOwner* owner) : m_owner(owner) {
  m_tables.m_builder = this;
}

void HostImageBuilder::Reserve() {
  m_tables.Reset();
  m_paragraphs.reserve(1000);
  m_paragraphFormats.reserve(20);
  m_charFormats.reserve(500);
  m_fonts.reserve(20);
  m_pictures.reserve(5);
  m_anchors.reserve(5);
  m_tableRows.reserve(20);
  m_tableCells.reserve(20);
  m_cellProps.reserve(5);
}

void HostImageBuilder::Reset() {
  m_tables.Reset();
  m_text.clear();
  m_paragraphs.clear();
  m_paragraphFormats.clear();
  m_charFormats.clear();
  m_fonts.clear();
  m_pictures.clear();
  m_anchors.clear();
  m_tableRows.clear();
  m_tableCells.clear();
  m_cellProps.clear();
  m_kindZeroRecords.Clear();
  m_taggedRecords.Clear();
  m_lastParaEnd = 0;
  m_lastRunEnd = 0;
}

void HostImageBuilder::EraseText(uint32_t offset, uint32_t count) {
  if (offset > m_text.size()) ThrowCFError(FilterError::Internal);
  m_text.erase(offset, std::min<size_t>(count, m_text.size() - offset));
}

void HostImageBuilder::ClosePara(ParagraphRecord& record, const ParagraphFormatRecord& format) {
  record.first = m_lastParaEnd + 1;
  record.last = m_lastParaEnd = TextLength();
  record.format = FindOrAppend(m_paragraphFormats, format);
  m_paragraphs.push_back(record);
}

bool HostImageBuilder::CloseLastPara() {
  AppendChar(0);
  if (m_paragraphs.empty()) return false;
  ParagraphRecord record = m_paragraphs.back();
  ParagraphFormatRecord format = RecordAt(m_paragraphFormats, record.format);
  format.format.borderFlags = 0;
  format.format.borderWidth = 0;
  format.format.borderDistance = 0;
  format.list = HostListBytes{};  // all zero but the numbering kind 1
  ClosePara(record, format);
  return true;
}

void HostImageBuilder::AddCharFormat(CharFormatRun& run) {
  const int32_t length = TextLength();
  if (m_charFormats.empty()) {
    run.start = 1;
    run.length = length;
    m_charFormats.push_back(run);
    return;
  }
  CharFormatRun& last = m_charFormats.back();
  if (last.SameAttributes(run)) {
    last.length = length - last.start + 1;
    return;
  }
  run.start = last.start + last.length;
  run.length = length - run.start + 1;
  m_charFormats.push_back(run);
}

uint16_t HostImageBuilder::FindOrAddFont(const FontRecord& font) {
  // A story may hold thousands of fonts: they are found through the index,
  // rebuilt when m_fonts changed behind it. The records are distinct, as
  // only this adds them, so the index names the first equal one.
  if (m_indexedFontCount != m_fonts.size() || m_indexedFonts != m_fonts.data()) {
    m_fontIndex.clear();
    for (size_t i = 0; i < m_fonts.size(); ++i)
      m_fontIndex.emplace(m_fonts[i], static_cast<uint16_t>(i + 1));
  }
  uint16_t index = 0;
  const auto found = m_fontIndex.find(font);
  if (found != m_fontIndex.end()) {
    index = found->second;
  } else {
    if (m_fonts.size() >= kMaxIndex) ThrowCFError(FilterError::Internal);
    m_fonts.push_back(font);
    index = static_cast<uint16_t>(m_fonts.size());
    m_fontIndex.emplace(font, index);
  }
  m_indexedFontCount = m_fonts.size();
  m_indexedFonts = m_fonts.data();
  return index;
}

void HostImageBuilder::MergeFieldRuns() {
  if (m_charFormats.size() < 2) return;
  const CharFormatRun p = m_charFormats[m_charFormats.size() - 2];
  CharFormatRun& q = m_charFormats.back();
  if (p.tag == 0 || q.tag != p.tag) return;
  q.start = p.start;
  q.length += p.length;
  const uint16_t q_font = q.font;
  m_charFormats.erase(m_charFormats.end() - 2);
  if (p.font != q_font) DropFont(p.font);
}

void HostImageBuilder::DropParagraphFormat(uint16_t index) {
  DropUnused(m_paragraphFormats, m_paragraphs, index, FormatOf);
}

void HostImageBuilder::DropFont(uint16_t index) {
  DropUnused(m_fonts, m_charFormats, index, FontOf);
}

void HostImageBuilder::DropEmptyCharFormats() {
  // One pass: a kept run of length 0 absorbs the zero-length runs right
  // behind it, keeping the tagged one when it carries no tag itself. A
  // bookmark's run right behind a kept bookmark's run stays too: two
  // bookmarks at one position keep their records.
  std::vector<CharFormatRun> removed;
  size_t kept = 0;
  bool absorbing = false;       // the last kept run is empty and takes empty followers
  bool after_bookmark = false;  // the run before is an empty bookmark run that stays
  const auto is_bookmark = [](const CharFormatRun& run) {
    return run.length == 0 && run.tag != 0 && run.tagKind == kHostTagBookmark;
  };
  for (size_t i = 0; i < m_charFormats.size(); ++i) {
    const CharFormatRun run = m_charFormats[i];
    const bool bookmark = is_bookmark(run);
    const bool keep_bookmark = after_bookmark && bookmark;
    after_bookmark = false;
    if (absorbing && run.length == 0 && !keep_bookmark) {
      CharFormatRun& p = m_charFormats[kept - 1];
      if (p.tag == 0 && run.tag != 0) {
        removed.push_back(p);
        p = run;
        after_bookmark = bookmark;
      } else {
        removed.push_back(run);
      }
      continue;
    }
    m_charFormats[kept++] = run;
    absorbing = run.length == 0;
    after_bookmark = bookmark;
  }
  if (removed.empty()) return;
  m_charFormats.resize(kept);
  ReleaseRemovedRuns(removed);
}

void HostImageBuilder::ReleaseRemovedRuns(const std::vector<CharFormatRun>& removed) {
  std::vector<uint16_t> tags;
  std::vector<uint16_t> fonts;
  for (const CharFormatRun& run : removed) {
    if (run.tag != 0) tags.push_back(run.tag);
    fonts.push_back(run.font);
  }
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  for (uint16_t tag : tags) {
    const bool carried = std::any_of(m_charFormats.begin(), m_charFormats.end(),
                                     [tag](const CharFormatRun& run) { return run.tag == tag; });
    if (carried) continue;
    RemoveTaggedRecordsWithId(m_kindZeroRecords, tag);
    RemoveTaggedRecordsWithId(m_taggedRecords, tag);
  }
  // Highest first, so that each index still names its font.
  std::sort(fonts.begin(), fonts.end(), std::greater<>());
  fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
  for (uint16_t font : fonts) DropFont(font);
}

void HostImageBuilder::PruneParagraphFormats() {
  PruneUnused(m_paragraphFormats, m_paragraphs, FormatOf);
}

void HostImageBuilder::PruneFonts() { PruneUnused(m_fonts, m_charFormats, FontOf); }

int HostImageBuilder::AddTableRow(TableRowRecord& row) {
  if (row.cellCount == 0) return 0;
  row.firstCell = static_cast<int32_t>(m_tableCells.size());
  m_tableRows.push_back(row);
  return static_cast<int>(m_tableRows.size());
}

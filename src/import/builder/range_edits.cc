#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "import/builder/host_image_builder.h"
#include "import/builder/tagged_records.h"
#include "runtime/filter_error.h"

namespace {

// CFError 9 unless 1 <= a <= b <= length: a range of the text as it is.
void CheckRange(uint32_t a, uint32_t b, int32_t length) {
  if (a == 0 || b < a || b > static_cast<uint32_t>(length)) ThrowCFError(FilterError::Internal);
}

// Deletion rule for records with one position (pictures, object anchors):
// those inside a..b go, those after b move down by b - a + 1.
template <typename Record, typename PositionOf>
void DeletePositions(std::vector<Record>& records, int32_t a, int32_t b, PositionOf position_of) {
  const int32_t gone = b - a + 1;
  std::erase_if(records, [&](Record& record) {
    const int32_t p = position_of(record);
    return p >= a && p <= b;
  });
  for (Record& record : records) {
    if (position_of(record) > b) position_of(record) -= gone;
  }
}

// Move rule for records with one position, a..b moved back to c <= a:
// those from c up to a move up by b - a + 1, those in a..b to c on, and the
// moved block goes before the first record at c or later, so that the
// records stay in text order.
template <typename Record, typename PositionOf>
void MovePositions(std::vector<Record>& records, int32_t a, int32_t b, int32_t c,
                   PositionOf position_of) {
  const int32_t moved = b - a + 1;
  size_t first = 0;
  while (first < records.size() && position_of(records[first]) < a) ++first;
  size_t insert = first;
  for (size_t i = 0; i < first; ++i) {
    if (position_of(records[i]) < c) continue;
    position_of(records[i]) += moved;
    insert = std::min(insert, i);
  }
  size_t end = first;
  while (end < records.size() && position_of(records[end]) <= b) {
    position_of(records[end]) = position_of(records[end]) - a + c;
    ++end;
  }
  std::rotate(records.begin() + static_cast<ptrdiff_t>(insert),
              records.begin() + static_cast<ptrdiff_t>(first),
              records.begin() + static_cast<ptrdiff_t>(end));
}

int32_t& PictureAnchor(PictureRecord& picture) { return picture.anchorPosition; }
int32_t& AnchorPosition(ObjectAnchor& anchor) { return anchor.position; }

// Gives the records first positions 1, 2, ... in order, each keeping its
// length.
void RenumberParagraphs(std::vector<ParagraphRecord>& paragraphs) {
  int32_t position = 1;
  for (ParagraphRecord& paragraph : paragraphs) {
    const int32_t length = paragraph.last - paragraph.first;
    paragraph.first = position;
    paragraph.last = position + length;
    position = paragraph.last + 1;
  }
}

}  // namespace

void HostImageBuilder::DeleteRange(uint32_t range_first, uint32_t range_last) {
  DeleteTextRange(range_first, range_last);
  m_tables.OnTextRangeDeleted(range_first, range_last);
}

void HostImageBuilder::DeleteTextRange(uint32_t range_first, uint32_t range_last) {
  CheckRange(range_first, range_last, TextLength());
  const auto a = static_cast<int32_t>(range_first);
  const auto b = static_cast<int32_t>(range_last);
  const int32_t gone = b - a + 1;

  // Paragraphs: the range holds whole paragraphs.
  auto paragraph = std::find_if(m_paragraphs.begin(), m_paragraphs.end(),
                                [a](const ParagraphRecord& p) { return p.last >= a; });
  if (paragraph != m_paragraphs.end()) {
    if (paragraph->first != a) ThrowCFError(FilterError::Internal);
    const size_t index = static_cast<size_t>(paragraph - m_paragraphs.begin());
    // Checked first, so that a failure leaves the builder as it was.
    for (size_t i = index; i < m_paragraphs.size() && m_paragraphs[i].first <= b; ++i) {
      if (m_paragraphs[i].last > b) ThrowCFError(FilterError::Internal);
    }
    while (index < m_paragraphs.size() && m_paragraphs[index].first <= b) {
      const uint16_t format = m_paragraphs[index].format;
      m_paragraphs.erase(m_paragraphs.begin() + static_cast<ptrdiff_t>(index));
      DropParagraphFormat(format);
    }
    for (size_t i = index; i < m_paragraphs.size(); ++i) {
      m_paragraphs[i].first -= gone;
      m_paragraphs[i].last -= gone;
    }
    m_lastParaEnd -= gone;
  }

  // Runs: cut at the range, removed inside it, equal neighbours rejoined.
  auto shift_from = [&](size_t i) {
    for (; i < m_charFormats.size(); ++i) m_charFormats[i].start -= gone;
  };
  for (size_t i = 0; i < m_charFormats.size(); ++i) {
    CharFormatRun& run = m_charFormats[i];
    const int32_t end = run.End();
    if (end < a) continue;
    if (run.start < a) {
      if (end >= b) {
        run.length -= gone;
        shift_from(i + 1);
        break;
      }
      run.length = a - run.start;
      continue;
    }
    if (end > b) {
      run.length = end - b;
      run.start = a;
      shift_from(i + 1);
      break;
    }
    // Runs inside the range go; their tagged records with them when no
    // neighbour carries the tag.
    while (i < m_charFormats.size() && m_charFormats[i].start >= a && m_charFormats[i].End() <= b) {
      const CharFormatRun removed = m_charFormats[i];
      const bool before = i > 0 && m_charFormats[i - 1].tag == removed.tag;
      const bool after = i + 1 < m_charFormats.size() && m_charFormats[i + 1].tag == removed.tag;
      if (removed.tag != 0 && !before && !after) {
        RemoveTaggedRecordsWithId(m_kindZeroRecords, removed.tag);
        RemoveTaggedRecordsWithId(m_taggedRecords, removed.tag);
      }
      m_charFormats.erase(m_charFormats.begin() + static_cast<ptrdiff_t>(i));
      DropFont(removed.font);
    }
    if (i < m_charFormats.size()) {
      CharFormatRun& next = m_charFormats[i];
      if (next.start > b) {
        next.start -= gone;
      } else {
        next.length = next.End() - b;
        next.start = a;
      }
      shift_from(i + 1);
      if (i > 0 && next.SameAttributes(m_charFormats[i - 1])) {
        m_charFormats[i - 1].length += next.length;
        m_charFormats.erase(m_charFormats.begin() + static_cast<ptrdiff_t>(i));
      }
    }
    break;
  }
  if (m_lastRunEnd >= b) {
    m_lastRunEnd -= gone;
  } else if (m_lastRunEnd >= a) {
    m_lastRunEnd = a - 1;
  }

  DeletePositions(m_pictures, a, b, PictureAnchor);
  DeletePositions(m_anchors, a, b, AnchorPosition);
  m_text.erase(static_cast<size_t>(a - 1), static_cast<size_t>(gone));
}

void HostImageBuilder::DeleteRanges(const std::vector<TextRange>& ranges) {
  if (ranges.empty()) return;
  const int32_t length = TextLength();
  for (size_t k = 0; k < ranges.size(); ++k) {
    CheckRange(ranges[k].first, ranges[k].last, length);
    if (k > 0 && ranges[k].first <= ranges[k - 1].last) ThrowCFError(FilterError::Internal);
  }
  // Checked first, so that a failure leaves the builder as it was: each
  // range starts the first paragraph that reaches it and holds only whole
  // ones.
  std::vector<bool> reaches_paragraph(ranges.size(), false);
  for (size_t k = 0; k < ranges.size(); ++k) {
    const auto a = static_cast<int32_t>(ranges[k].first);
    const auto b = static_cast<int32_t>(ranges[k].last);
    auto paragraph = std::partition_point(m_paragraphs.begin(), m_paragraphs.end(),
                                          [a](const ParagraphRecord& p) { return p.last < a; });
    if (paragraph == m_paragraphs.end()) continue;
    if (paragraph->first != a) ThrowCFError(FilterError::Internal);
    for (; paragraph != m_paragraphs.end() && paragraph->first <= b; ++paragraph) {
      if (paragraph->last > b) ThrowCFError(FilterError::Internal);
    }
    reaches_paragraph[k] = true;
  }
  const bool runs_tile = std::adjacent_find(m_charFormats.begin(), m_charFormats.end(),
                                            [](const CharFormatRun& x, const CharFormatRun& y) {
                                              return y.start != x.start + x.length;
                                            }) == m_charFormats.end();
  if (!runs_tile) {
    // Runs that do not tile the text: one range at a time, from the last.
    for (size_t k = ranges.size(); k-- > 0;) DeleteTextRange(ranges[k].first, ranges[k].last);
    m_tables.OnTextRangesDeleted(ranges);
    return;
  }

  // The units each range removes, and those the ranges before a position do.
  std::vector<int32_t> gone_before(ranges.size() + 1, 0);
  for (size_t k = 0; k < ranges.size(); ++k) {
    gone_before[k + 1] =
        gone_before[k] + static_cast<int32_t>(ranges[k].last - ranges[k].first + 1);
  }
  // The index of the first range that does not end before `p`, and whether
  // it holds p.
  const auto range_at = [&](int32_t p) {
    const auto found = std::partition_point(
        ranges.begin(), ranges.end(),
        [p](const TextRange& range) { return static_cast<int32_t>(range.last) < p; });
    const auto k = static_cast<size_t>(found - ranges.begin());
    return std::pair<size_t, bool>{
        k, found != ranges.end() && static_cast<int32_t>(found->first) <= p};
  };

  // Paragraphs: those inside a range go, the others close up; then the
  // formats only removed paragraphs used, from the highest index down.
  std::vector<uint16_t> dropped_formats;
  size_t kept = 0;
  for (size_t i = 0; i < m_paragraphs.size(); ++i) {
    ParagraphRecord paragraph = m_paragraphs[i];
    const auto [k, inside] = range_at(paragraph.first);
    if (inside) {
      dropped_formats.push_back(paragraph.format);
      continue;
    }
    paragraph.first -= gone_before[k];
    paragraph.last -= gone_before[k];
    m_paragraphs[kept++] = paragraph;
  }
  m_paragraphs.resize(kept);
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (reaches_paragraph[k]) m_lastParaEnd -= gone_before[k + 1] - gone_before[k];
  }
  std::sort(dropped_formats.begin(), dropped_formats.end(), std::greater<>());
  dropped_formats.erase(std::unique(dropped_formats.begin(), dropped_formats.end()),
                        dropped_formats.end());
  for (const uint16_t format : dropped_formats) DropParagraphFormat(format);

  // Runs: DeleteRange's run step for each range, from the last, with the
  // removed runs marked until the end and the starts renumbered from the
  // lengths once (the runs tile the text before and after).
  std::vector<CharFormatRun>& runs = m_charFormats;
  const size_t count = runs.size();
  // Where the runs begin once the ranges are gone.
  int32_t runs_begin = 0;
  if (count > 0) {
    const auto [k, inside] = range_at(runs[0].start);
    runs_begin = (inside ? static_cast<int32_t>(ranges[k].first) : runs[0].start) - gone_before[k];
  }
  std::vector<size_t> next_live(count + 1);
  for (size_t i = 0; i <= count; ++i) next_live[i] = i;
  const auto live_from = [&](size_t i) {
    while (next_live[i] != i) {
      next_live[i] = next_live[next_live[i]];
      i = next_live[i];
    }
    return i;
  };
  const auto mark = [&](size_t i) {
    runs[i].font = 0;  // no longer a user of its font
    next_live[i] = i + 1;
  };
  for (size_t k = ranges.size(); k-- > 0;) {
    const auto a = static_cast<int32_t>(ranges[k].first);
    const auto b = static_cast<int32_t>(ranges[k].last);
    const int32_t gone = b - a + 1;
    size_t i = live_from(static_cast<size_t>(
        std::partition_point(runs.begin(), runs.end(),
                             [a](const CharFormatRun& run) { return run.End() < a; }) -
        runs.begin()));
    while (i < count) {
      CharFormatRun& run = runs[i];
      const int32_t end = run.End();
      if (run.start < a) {
        if (end >= b) {
          run.length -= gone;
          break;
        }
        run.length = a - run.start;
        i = live_from(i + 1);
        continue;
      }
      if (end > b) {
        run.length = end - b;
        run.start = a;
        break;
      }
      const bool has_prev = i > 0;
      const size_t prev = i - 1;
      while (i < count && runs[i].start >= a && runs[i].End() <= b) {
        const CharFormatRun removed = runs[i];
        const size_t after_index = live_from(i + 1);
        const bool before = has_prev && runs[prev].tag == removed.tag;
        const bool after = after_index < count && runs[after_index].tag == removed.tag;
        if (removed.tag != 0 && !before && !after) {
          RemoveTaggedRecordsWithId(m_kindZeroRecords, removed.tag);
          RemoveTaggedRecordsWithId(m_taggedRecords, removed.tag);
        }
        mark(i);
        DropFont(removed.font);
        i = after_index;
      }
      if (i < count) {
        CharFormatRun& next = runs[i];
        if (next.start <= b) {
          next.length = next.End() - b;
          next.start = a;
        }
        if (has_prev && next.SameAttributes(runs[prev])) {
          runs[prev].length += next.length;
          mark(i);
        }
      }
      break;
    }
    if (m_lastRunEnd >= b) {
      m_lastRunEnd -= gone;
    } else if (m_lastRunEnd >= a) {
      m_lastRunEnd = a - 1;
    }
  }
  kept = 0;
  for (size_t i = live_from(0); i < count; i = live_from(i + 1)) {
    runs[i].start = kept > 0 ? runs[kept - 1].start + runs[kept - 1].length : runs_begin;
    runs[kept++] = runs[i];
  }
  runs.resize(kept);

  // Pictures and anchors inside a range go, the others close up.
  const auto close_up = [&](auto& records, auto position_of) {
    std::erase_if(records, [&](auto& record) { return range_at(position_of(record)).second; });
    for (auto& record : records) {
      const size_t k = range_at(position_of(record)).first;
      position_of(record) -= gone_before[k];
    }
  };
  close_up(m_pictures, PictureAnchor);
  close_up(m_anchors, AnchorPosition);

  // The text.
  size_t write = 0;
  size_t read = 0;
  for (const TextRange& range : ranges) {
    const size_t from = range.first - 1;
    while (read < from) m_text[write++] = m_text[read++];
    read = range.last;
  }
  while (read < m_text.size()) m_text[write++] = m_text[read++];
  m_text.resize(write);

  m_tables.OnTextRangesDeleted(ranges);
}

void HostImageBuilder::MoveRange(uint32_t range_first, uint32_t range_last, uint32_t target) {
  CheckRange(range_first, range_last, TextLength());
  if (target == 0 || target > range_first) ThrowCFError(FilterError::Internal);
  const auto a = static_cast<int32_t>(range_first);
  const auto b = static_cast<int32_t>(range_last);
  const auto c = static_cast<int32_t>(target);
  const int32_t moved = b - a + 1;

  // Paragraphs: the ones from a to b go before the paragraph that starts at
  // c once they are taken out, or at the end when c is the end of the rest.
  size_t first_moved = m_paragraphs.size();
  size_t last_moved = m_paragraphs.size();
  for (size_t i = 0; i < m_paragraphs.size(); ++i) {
    if (m_paragraphs[i].first == a) first_moved = i;
    if (m_paragraphs[i].last == b) {
      if (first_moved == m_paragraphs.size()) ThrowCFError(FilterError::Internal);
      last_moved = i;
      break;
    }
  }
  if (last_moved != m_paragraphs.size()) {
    const auto from = m_paragraphs.begin() + static_cast<ptrdiff_t>(first_moved);
    const auto to = m_paragraphs.begin() + static_cast<ptrdiff_t>(last_moved + 1);
    std::vector<ParagraphRecord> taken(from, to);
    m_paragraphs.erase(from, to);
    RenumberParagraphs(m_paragraphs);
    size_t insert = 0;
    while (insert < m_paragraphs.size() && m_paragraphs[insert].first < c) ++insert;
    const int32_t at = insert < m_paragraphs.size() ? m_paragraphs[insert].first
                       : m_paragraphs.empty()       ? 1
                                                    : m_paragraphs.back().last + 1;
    // Text moved to c but paragraphs elsewhere would no longer match.
    if (at != c) ThrowCFError(FilterError::Internal);
    m_paragraphs.insert(m_paragraphs.begin() + static_cast<ptrdiff_t>(insert), taken.begin(),
                        taken.end());
    RenumberParagraphs(m_paragraphs);
  }

  const WideString units = m_text.substr(static_cast<size_t>(a - 1), static_cast<size_t>(moved));
  m_text.erase(static_cast<size_t>(a - 1), static_cast<size_t>(moved));
  m_text.insert(static_cast<size_t>(c - 1), units);

  if (m_charFormats.size() >= 2) {
    MoveRuns(a, b, c);
    SortTaggedRecordsByUse(m_kindZeroRecords, m_charFormats);
    SortTaggedRecordsByUse(m_taggedRecords, m_charFormats);
  }
  MovePositions(m_pictures, a, b, c, PictureAnchor);
  MovePositions(m_anchors, a, b, c, AnchorPosition);
}

void HostImageBuilder::MoveRuns(int32_t a, int32_t b, int32_t c) {
  const int32_t moved = b - a + 1;
  std::vector<CharFormatRun>& runs = m_charFormats;
  size_t p = 0;
  while (p < runs.size() && runs[p].End() < a) ++p;
  if (p == runs.size()) return;
  size_t q = p;
  while (q < runs.size() && runs[q].length == 0) ++q;
  while (q < runs.size() && runs[q].End() < b) ++q;
  if (q == runs.size()) ThrowCFError(FilterError::Internal);
  if (runs[q].End() == b) {
    while (q + 1 < runs.size() && runs[q + 1].length == 0 && runs[q + 1].start == b) ++q;
  }

  // M: the moved runs, cut to the range; the parts of P and Q outside it
  // stay, those left behind after b and the moved head of P without tag.
  std::vector<CharFormatRun> moving(runs.begin() + static_cast<ptrdiff_t>(p),
                                    runs.begin() + static_cast<ptrdiff_t>(q + 1));
  bool p_stays = false;
  if (runs[p].length == 0) {
    runs[p].ClearTag();
  } else {
    CharFormatRun& head = runs[p];
    head.length = head.End() >= b ? head.length - moved : a - head.start;
    if (head.length > 0) {
      moving.front().length -= head.length;
      moving.front().ClearTag();
      p_stays = true;
    }
  }
  bool q_stays = false;
  if (moving.size() > 1 && runs[q].End() > b) {
    CharFormatRun& tail = runs[q];
    tail.length = tail.End() - b;
    tail.ClearTag();
    moving.back().length -= tail.length;
    q_stays = true;
  }
  const size_t erase_from = p_stays ? p + 1 : p;
  const size_t erase_to = q_stays ? q : q + 1;
  if (erase_from < erase_to) {
    runs.erase(runs.begin() + static_cast<ptrdiff_t>(erase_from),
               runs.begin() + static_cast<ptrdiff_t>(erase_to));
  }

  // Insert M at c, splitting the run that c falls into.
  size_t insert = runs.size();
  int32_t position = 1;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (position == c) {
      insert = i;
      break;
    }
    if (c > position && c < position + runs[i].length) {
      CharFormatRun rest = runs[i];
      rest.ClearTag();
      rest.length = position + runs[i].length - c;
      runs[i].length = c - position;
      moving.push_back(rest);
      insert = i + 1;
      break;
    }
    position += runs[i].length;
  }
  runs.insert(runs.begin() + static_cast<ptrdiff_t>(insert), moving.begin(), moving.end());

  // Renumber from 1, joining equal neighbours.
  size_t kept = 0;
  position = 1;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (kept > 0 && runs[kept - 1].SameAttributes(runs[i])) {
      runs[kept - 1].length += runs[i].length;
      position += runs[i].length;
      continue;
    }
    runs[kept] = runs[i];
    runs[kept].start = position;
    position += runs[kept].length;
    ++kept;
  }
  runs.resize(kept);
}

// Cutting a story into blocks (WriteChunks) and cutting a header or footer
// story down to one block (Truncate).
//
// WriteChunks does not shift the story after each piece: it keeps how much
// of the story the pieces have taken (its text, paragraphs, runs, pictures,
// anchors, rows and cells) and reads the rest relative to that, so that the
// work per piece is proportional to the piece and a story of any length is
// written in linear time. What remains after the last piece is brought into
// the block's shape once, renumbered by first use as each piece would have
// left it.
#include "import/builder/story_splitting.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "hostimage/host_text_units.h"
#include "import/builder/host_image_builder.h"
#include "runtime/filter_error.h"

namespace {

[[noreturn]] void Inconsistent() { ThrowCFError(FilterError::Internal); }

const TableCellRecord& CellAt(const std::vector<TableCellRecord>& cells, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(cells.size())) Inconsistent();
  return cells[static_cast<size_t>(index)];
}

// The last position of a row's own last cell.
int32_t RowOwnEnd(const std::vector<TableCellRecord>& cells, const TableRowRecord& row) {
  if (row.cellCount < 1) Inconsistent();
  return CellAt(cells, int64_t{row.firstCell} + row.cellCount - 1).last;
}

// The last position a row reaches with the tables nested in it: the later of
// its own last cell and its group's last cell (which is a nested table's
// last cell when the row holds one).
int32_t RowExtent(const std::vector<TableCellRecord>& cells, const TableRowRecord& row) {
  return std::max(RowOwnEnd(cells, row), CellAt(cells, int64_t{row.groupEnd} - 1).last);
}

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Numbers records of one collection by their first use among some users,
// from 1, and copies them in that order: the piece's formats, fonts and cell
// properties, and those of the story's remainder. The table is kept between
// uses and cleared of what one use touched, so one use costs its users.
template <typename Record>
class FirstUseNumbering {
 public:
  explicit FirstUseNumbering(size_t record_count) : m_numbers(record_count + 1, 0) {}

  // The new number of record `index` (1-based; 0 stays 0), copying the
  // record into `out` when it is first met. CFError 9 for an index that
  // names no record of `records`.
  uint16_t Number(uint16_t index, const std::vector<Record>& records, std::vector<Record>& out) {
    if (index == 0) return 0;
    if (index >= m_numbers.size() || index > records.size()) Inconsistent();
    if (m_numbers[index] == 0) {
      out.push_back(records[index - 1]);
      m_numbers[index] = static_cast<uint16_t>(out.size());
      m_touched.push_back(index);
    }
    return m_numbers[index];
  }
  void Clear() {
    for (uint16_t index : m_touched) m_numbers[index] = 0;
    m_touched.clear();
  }

 private:
  std::vector<uint16_t> m_numbers;
  std::vector<uint16_t> m_touched;
};

// Where the records of each id lie in one tagged-record buffer whose records
// are ordered by id.
class TaggedRecordIndex {
 public:
  TaggedRecordIndex(const RecordBuffer& buffer, uint32_t id_limit)
      : m_places(ListTaggedRecords(buffer)), m_first(id_limit + 1, 0), m_end(id_limit + 1, 0) {
    for (size_t i = 0; i < m_places.size(); ++i) {
      const uint16_t id = m_places[i].head.id;
      if (id > id_limit) continue;
      if (m_end[id] == 0) m_first[id] = static_cast<uint32_t>(i);
      m_end[id] = static_cast<uint32_t>(i + 1);
    }
  }

  // Appends the records of `id` to `out`, counting them.
  void CopyRecords(uint16_t id, const RecordBuffer& source, RecordBuffer& out) const {
    if (id >= m_end.size()) return;
    for (uint32_t i = m_first[id]; i < m_end[id]; ++i) {
      const TaggedRecordPlace& place = m_places[i];
      out.Append(source.data() + place.offset, place.size, 1);
    }
  }

 private:
  std::vector<TaggedRecordPlace> m_places;
  std::vector<uint32_t> m_first;
  std::vector<uint32_t> m_end;
};

// One WriteChunks call over a story whose tagged records are renumbered.
class StorySplitter {
 public:
  // `first_unused_tag`: the tags from this id on were carried by no run;
  // `next_tag`: the id after the last one.
  StorySplitter(HostImageBuilder& story, std::vector<StreamBlock>& blocks,
                uint32_t first_unused_tag, uint32_t next_tag)
      : m_story(story),
        m_blocks(blocks),
        m_length(story.TextLength()),
        m_firstUnusedTag(first_unused_tag),
        m_nextTag(next_tag),
        m_formats(story.m_paragraphFormats.size()),
        m_fontNumbers(story.m_fonts.size()),
        m_cellPropNumbers(story.m_cellProps.size()),
        m_kindZeroIndex(story.m_kindZeroRecords, next_tag),
        m_otherIndex(story.m_taggedRecords, next_tag),
        m_tagSeen(next_tag + 1, false) {}

  void Run() {
    BuildCandidates();
    bool pieces = false;
    while (true) {
      const int32_t remaining = m_length - m_base;
      if (remaining <= kSingleBlockLimit) break;
      Cut cut = ChooseCut();
      if (cut.position >= remaining) break;
      WritePiece(cut);
      pieces = true;
      if (m_run == m_story.m_charFormats.size()) {
        // The last piece took every run: the remaining terminating 0 is not
        // written.
        m_story.Reset();
        return;
      }
    }
    if (pieces) BringRemainderIntoShape();
    m_story.WriteBlock(m_blocks, true);
  }

 private:
  struct Cut {
    int32_t position = 0;
    bool split = false;    // inside a paragraph
    bool addMark = false;  // the piece gets a paragraph mark after the cut
  };

  // ---- The story seen from what the pieces have left ----------------------
  int32_t Relative(int32_t position) const { return position - m_base; }
  int32_t ParagraphLast(size_t i) const { return Relative(m_story.m_paragraphs[i].last); }
  ParagraphRecord RemainingParagraph(size_t i) const {
    ParagraphRecord p = m_story.m_paragraphs[i];
    p.first = std::max(1, Relative(p.first));
    p.last = Relative(p.last);
    return p;
  }
  // A run divided by the previous cut goes on from position 1.
  CharFormatRun RemainingRun(size_t i) const {
    CharFormatRun r = m_story.m_charFormats[i];
    if (r.start > m_base) {
      r.start = Relative(r.start);
    } else {
      r.length = Relative(r.End());
      r.start = 1;
    }
    return r;
  }
  WCHAR& Unit(int32_t position) {
    return m_story.m_text[static_cast<size_t>(m_base + position - 1)];
  }

  // ---- Candidates ----------------------------------------------------------
  void BuildCandidates() {
    const std::vector<TableCellRecord>& cells = m_story.m_tableCells;
    int32_t covered = 0;
    for (const TableRowRecord& row : m_story.m_tableRows) {
      const int32_t extent = RowExtent(cells, row);
      if (extent <= covered) continue;  // a row of a table nested in a row already taken
      const int32_t first = CellAt(cells, row.firstCell).first;
      if (first > covered + 1) m_candidates.push_back({first - 1, CutCandidate::kTextEnd});
      m_candidates.push_back({RowOwnEnd(cells, row), CutCandidate::kRowEnd});
      covered = extent;
    }
    if (covered != 0 && covered + 1 == m_length) {
      m_candidates.back().position = m_length;  // the table is followed by the final paragraph only
    } else {
      m_candidates.push_back({m_length, CutCandidate::kTextEnd});
    }
  }
  int32_t CandidateAt(size_t i) const { return Relative(m_candidates[i].position); }

  // ---- Choosing the cut ----------------------------------------------------
  Cut ChooseCut() {
    Cut cut;
    size_t i = m_candidate;
    const int32_t t = CandidateAt(i);
    const int32_t kind = m_candidates[i].kind;
    if (t < kSmallCutLimit) {
      while (true) {
        if (i + 1 == m_candidates.size() || CandidateAt(i + 1) > kCutTarget) break;
        ++i;
        if (CandidateAt(i) >= kSmallCutLimit) break;
      }
      cut.position = CandidateAt(i);
      return cut;
    }
    if (kind == CutCandidate::kRowEnd) {
      // The piece's terminator must stay a position the block can hold.
      if (t > kMaxBlockContent) Inconsistent();
      cut.position = t;
      return cut;
    }
    if (t <= kCutTarget) {
      cut.position = t;
      return cut;
    }
    return ChooseCutInText(t);
  }

  // More than kCutTarget positions of text outside tables come first.
  Cut ChooseCutInText(int32_t t) {
    Cut cut;
    const int32_t first_last = ParagraphLast(m_paragraph);
    if (first_last > kCutTarget && first_last <= kParagraphCutLimit) {
      cut.position = first_last;
      return cut;
    }
    if (first_last > kParagraphCutLimit) {
      // One paragraph too long for a block: at a line break, else at the
      // limit with a mark added (never between the halves of a pair).
      cut.split = true;
      for (int32_t p = kParagraphCutLimit; p >= kLineBreakSearchFloor; --p) {
        if (Unit(p) == host_unit::kLineBreak) {
          Unit(p) = host_unit::kParagraphMark;
          cut.position = p;
          return cut;
        }
      }
      cut.position = kParagraphCutLimit;
      if (IsHighSurrogate(Unit(cut.position)) && IsLowSurrogate(Unit(cut.position + 1))) {
        --cut.position;
      }
      cut.addMark = true;
      return cut;
    }
    int32_t clean = 0;  // the last paragraph end outside fields, bookmarks and links
    int32_t previous = 0;
    size_t run = m_run;
    const std::vector<CharFormatRun>& runs = m_story.m_charFormats;
    for (size_t j = m_paragraph; j < m_story.m_paragraphs.size(); ++j) {
      const int32_t v = ParagraphLast(j);
      if (v >= kParagraphCutLimit) {
        cut.position = clean != 0 ? clean : previous;
        return cut;
      }
      if (v >= t) {
        cut.position = t;
        return cut;
      }
      while (run < runs.size() && RemainingRun(run).End() < v) ++run;
      if (run == runs.size()) {
        if (runs.empty()) Inconsistent();
        run = runs.size() - 1;
      }
      if (runs[run].tagKind == 0) {
        if (v >= kCutTarget) {
          cut.position = v;
          return cut;
        }
        clean = v;
      }
      previous = v;
    }
    cut.position = t;
    return cut;
  }

  // ---- One piece -------------------------------------------------------------
  void WritePiece(const Cut& cut) {
    const int32_t c = cut.position;
    HostImageBuilder piece(m_story.m_owner);
    piece.m_text.assign(m_story.m_text, static_cast<size_t>(m_base), static_cast<size_t>(c));
    if (cut.addMark) piece.AppendChar(host_unit::kParagraphMark);
    const int32_t e = piece.TextLength();

    TakeParagraphs(piece, c, e, cut.split);
    piece.m_lastParaEnd = e;
    piece.m_lastRunEnd = e;
    piece.CloseLastPara();
    TakeRuns(piece, c, cut.addMark);
    TakePositioned(m_story.m_pictures, piece.m_pictures, m_picture, c,
                   [](PictureRecord& p) -> int32_t& { return p.anchorPosition; });
    TakePositioned(m_story.m_anchors, piece.m_anchors, m_anchor, c,
                   [](ObjectAnchor& a) -> int32_t& { return a.position; });
    TakeTaggedRecords(piece);
    TakeRows(piece, c);
    if (cut.addMark) MoveSpansBehindMark(c);

    m_base += c;
    while (m_candidate + 1 < m_candidates.size() && CandidateAt(m_candidate) <= 0) ++m_candidate;
    piece.WriteBlock(m_blocks, m_run == m_story.m_charFormats.size());
  }

  // Copies the paragraphs up to the one that reaches the cut; that one stays
  // with the story when the cut divides it.
  void TakeParagraphs(HostImageBuilder& piece, int32_t c, int32_t e, bool split) {
    const std::vector<ParagraphRecord>& paragraphs = m_story.m_paragraphs;
    size_t j = m_paragraph;
    for (; j < paragraphs.size(); ++j) {
      ParagraphRecord p = RemainingParagraph(j);
      p.format = m_formats.Number(p.format, m_story.m_paragraphFormats, piece.m_paragraphFormats);
      if (p.last < c) {
        piece.m_paragraphs.push_back(p);
        continue;
      }
      // A cut that is not a paragraph end divides the paragraph as well.
      const bool divided = split || p.last != c;
      p.last = divided ? e : c;
      piece.m_paragraphs.push_back(p);
      m_paragraph = divided ? j : j + 1;
      break;
    }
    if (j == paragraphs.size()) Inconsistent();  // the final paragraph ends past every cut
    m_formats.Clear();
  }

  void TakeRuns(HostImageBuilder& piece, int32_t c, bool add_mark) {
    const std::vector<CharFormatRun>& runs = m_story.m_charFormats;
    for (; m_run < runs.size(); ++m_run) {
      CharFormatRun r = RemainingRun(m_run);
      if (r.start > c) break;
      r.font = m_fontNumbers.Number(r.font, m_story.m_fonts, piece.m_fonts);
      if (r.End() <= c) {
        piece.m_charFormats.push_back(r);
        continue;
      }
      r.length = c - r.start + 1;  // divided: the story keeps the rest
      piece.m_charFormats.push_back(r);
      break;
    }
    m_fontNumbers.Clear();
    if (piece.m_charFormats.empty()) Inconsistent();
    if (add_mark) {
      CharFormatRun& last = piece.m_charFormats.back();
      if (last.length != 0 || last.tagKind == 0) {
        ++last.length;
      } else {
        CharFormatRun mark = last;
        mark.start = c + 1;
        mark.length = 1;
        mark.ClearTag();
        piece.m_charFormats.push_back(mark);
      }
    }
  }

  // Moves the pictures or anchors at or before the cut into the piece.
  template <typename Record, typename PositionOf>
  void TakePositioned(std::vector<Record>& story_records, std::vector<Record>& piece_records,
                      size_t& cursor, int32_t c, PositionOf position_of) {
    for (; cursor < story_records.size(); ++cursor) {
      Record& record = story_records[cursor];
      const int32_t position = Relative(position_of(record));
      if (position > c) break;
      piece_records.push_back(std::move(record));
      position_of(piece_records.back()) = position;
    }
  }

  // The piece gets the records of every tag its runs carry, in the order of
  // the story's buffers (by id); a record stays with the story for as long
  // as its runs go on.
  void TakeTaggedRecords(HostImageBuilder& piece) {
    std::vector<uint16_t> ids;
    for (const CharFormatRun& run : piece.m_charFormats) {
      if (run.tag == 0 || run.tag >= m_tagSeen.size() || m_tagSeen[run.tag]) continue;
      m_tagSeen[run.tag] = true;
      ids.push_back(run.tag);
    }
    std::sort(ids.begin(), ids.end());
    for (uint16_t id : ids) {
      m_kindZeroIndex.CopyRecords(id, m_story.m_kindZeroRecords, piece.m_kindZeroRecords);
      m_otherIndex.CopyRecords(id, m_story.m_taggedRecords, piece.m_taggedRecords);
      m_tagSeen[id] = false;
    }
  }

  void TakeRows(HostImageBuilder& piece, int32_t c) {
    const std::vector<TableRowRecord>& rows = m_story.m_tableRows;
    const std::vector<TableCellRecord>& cells = m_story.m_tableCells;
    if (m_rowsGone || m_row == rows.size()) return;
    size_t end = m_row;
    int32_t group_end = m_cell;
    for (; end < rows.size(); ++end) {
      const TableRowRecord& row = rows[end];
      if (Relative(RowExtent(cells, row)) > c) {
        // The cut may not fall inside a row.
        if (Relative(CellAt(cells, row.firstCell).first) <= c) Inconsistent();
        break;
      }
      group_end = std::max(group_end, row.groupEnd);
    }
    if (end == m_row) return;
    const bool all = end == rows.size();
    if (all) group_end = static_cast<int32_t>(cells.size());
    for (size_t i = m_row; i < end; ++i) {
      TableRowRecord row = rows[i];
      if (row.firstCell < m_cell || row.firstCell + row.cellCount > group_end ||
          row.groupEnd > group_end) {
        Inconsistent();
      }
      row.firstCell -= m_cell;
      row.groupEnd -= m_cell;
      piece.m_tableRows.push_back(row);
    }
    // Every row going with its properties as they stand keeps their numbers.
    const bool renumber = !all || m_propsRenumbered;
    for (int32_t k = m_cell; k < group_end; ++k) {
      TableCellRecord cell = cells[static_cast<size_t>(k)];
      cell.first = Relative(cell.first);
      cell.last = Relative(cell.last);
      if (renumber) {
        cell.props = m_cellPropNumbers.Number(cell.props, m_story.m_cellProps, piece.m_cellProps);
      } else if (cell.props > m_story.m_cellProps.size()) {
        Inconsistent();
      }
      piece.m_tableCells.push_back(cell);
    }
    m_cellPropNumbers.Clear();
    if (!renumber) piece.m_cellProps = m_story.m_cellProps;
    m_row = end;
    m_cell = group_end;
    m_rowsGone = all;
    if (!all) m_propsRenumbered = true;
  }

  // The piece is one position longer than the text it took: the span that
  // holds the cut ends one later, and every later span moves by one.
  void MoveSpansBehindMark(int32_t c) {
    std::vector<SectionSpan>* spans =
        m_story.m_owner != nullptr ? m_story.m_owner->MainStorySectionSpans() : nullptr;
    if (spans == nullptr) return;
    size_t i = 0;
    while (i < spans->size() && !((*spans)[i].first <= c && (*spans)[i].end >= c)) ++i;
    if (i == spans->size()) return;
    ++(*spans)[i].end;
    for (++i; i < spans->size(); ++i) {
      ++(*spans)[i].first;
      if ((*spans)[i].end != 0) ++(*spans)[i].end;
    }
  }

  // ---- The remainder -----------------------------------------------------------
  // Shifts what the pieces left to start at 1 and numbers its formats, fonts
  // and (once rows have been cut off) cell properties by first use.
  void BringRemainderIntoShape() {
    HostImageBuilder& s = m_story;
    s.m_text.erase(0, static_cast<size_t>(m_base));

    std::vector<ParagraphRecord> paragraphs;
    std::vector<ParagraphFormatRecord> formats;
    for (size_t j = m_paragraph; j < s.m_paragraphs.size(); ++j) {
      ParagraphRecord p = RemainingParagraph(j);
      p.format = m_formats.Number(p.format, s.m_paragraphFormats, formats);
      paragraphs.push_back(p);
    }
    s.m_paragraphs = std::move(paragraphs);
    s.m_paragraphFormats = std::move(formats);

    std::vector<CharFormatRun> runs;
    std::vector<FontRecord> fonts;
    for (size_t i = m_run; i < s.m_charFormats.size(); ++i) {
      CharFormatRun r = RemainingRun(i);
      r.font = m_fontNumbers.Number(r.font, s.m_fonts, fonts);
      runs.push_back(r);
    }
    s.m_charFormats = std::move(runs);
    s.m_fonts = std::move(fonts);

    ShiftPositioned(s.m_pictures, m_picture,
                    [](PictureRecord& p) -> int32_t& { return p.anchorPosition; });
    ShiftPositioned(s.m_anchors, m_anchor, [](ObjectAnchor& a) -> int32_t& { return a.position; });

    // Records stay while their runs go on; records no run ever carried stay
    // to the end.
    std::vector<bool> carried(m_nextTag + 1, false);
    for (const CharFormatRun& run : s.m_charFormats) {
      if (run.tag < carried.size()) carried[run.tag] = true;
    }
    for (RecordBuffer* buffer : {&s.m_kindZeroRecords, &s.m_taggedRecords}) {
      const RecordBuffer source(*buffer);
      RecordBuffer kept;
      for (const TaggedRecordPlace& place : ListTaggedRecords(source)) {
        const uint16_t id = place.head.id;
        if (id >= m_firstUnusedTag || (id < carried.size() && carried[id])) {
          kept.Append(source.data() + place.offset, place.size, 1);
        }
      }
      *buffer = std::move(kept);
    }

    if (m_rowsGone) {
      s.m_tableRows.clear();
      s.m_tableCells.clear();
      s.m_cellProps.clear();
    } else if (!s.m_tableRows.empty()) {
      s.m_tableRows.erase(s.m_tableRows.begin(),
                          s.m_tableRows.begin() + static_cast<ptrdiff_t>(m_row));
      for (TableRowRecord& row : s.m_tableRows) {
        if (row.firstCell < m_cell || row.groupEnd < m_cell) Inconsistent();
        row.firstCell -= m_cell;
        row.groupEnd -= m_cell;
      }
      s.m_tableCells.erase(s.m_tableCells.begin(), s.m_tableCells.begin() + m_cell);
      std::vector<CellPropsKey> props;
      for (TableCellRecord& cell : s.m_tableCells) {
        cell.first = Relative(cell.first);
        cell.last = Relative(cell.last);
        if (m_propsRenumbered)
          cell.props = m_cellPropNumbers.Number(cell.props, s.m_cellProps, props);
      }
      if (m_propsRenumbered) s.m_cellProps = std::move(props);
    }
    s.m_lastParaEnd = s.m_paragraphs.empty() ? 0 : s.m_paragraphs.back().last;
    s.m_lastRunEnd = s.TextLength();
    m_base = 0;
  }

  template <typename Record, typename PositionOf>
  void ShiftPositioned(std::vector<Record>& records, size_t cursor, PositionOf position_of) {
    records.erase(records.begin(), records.begin() + static_cast<ptrdiff_t>(cursor));
    for (Record& record : records) position_of(record) = Relative(position_of(record));
  }

  HostImageBuilder& m_story;
  std::vector<StreamBlock>& m_blocks;
  const int32_t m_length;  // the story's text length, terminating 0 included
  const uint32_t m_firstUnusedTag;
  const uint32_t m_nextTag;
  std::vector<CutCandidate> m_candidates;
  size_t m_candidate = 0;
  int32_t m_base = 0;  // units the pieces have taken
  size_t m_paragraph = 0;
  size_t m_run = 0;
  size_t m_picture = 0;
  size_t m_anchor = 0;
  size_t m_row = 0;
  int32_t m_cell = 0;  // cell records the pieces have taken
  bool m_rowsGone = false;
  bool m_propsRenumbered = false;
  FirstUseNumbering<ParagraphFormatRecord> m_formats;
  FirstUseNumbering<FontRecord> m_fontNumbers;
  FirstUseNumbering<CellPropsKey> m_cellPropNumbers;
  TaggedRecordIndex m_kindZeroIndex;
  TaggedRecordIndex m_otherIndex;
  std::vector<bool> m_tagSeen;
};

}  // namespace

void HostImageBuilder::WriteChunks(std::vector<StreamBlock>& blocks) {
  // Renumbering gives the tags the runs carry the first ids.
  uint32_t carried_limit = 1;
  {
    std::vector<bool> seen(65536, false);
    for (const CharFormatRun& run : m_charFormats) {
      if (run.tag != 0 && !seen[run.tag]) {
        seen[run.tag] = true;
        ++carried_limit;
      }
    }
  }
  const uint32_t next_tag = RenumberTaggedRecords(1);
  if (TextLength() <= kSingleBlockLimit) {
    WriteBlock(blocks, true);
    return;
  }
  StorySplitter(*this, blocks, carried_limit, next_tag).Run();
}

void HostImageBuilder::Truncate(uint32_t limit) {
  const int64_t length = TextLength();
  if (length <= int64_t{limit}) {
    RenumberTaggedRecords(1);
    return;
  }
  int32_t n = static_cast<int32_t>(std::min<uint32_t>(limit, std::numeric_limits<int32_t>::max()));

  // Rows: the first that reaches past the cut goes with every later one.
  for (size_t i = 0; i < m_tableRows.size(); ++i) {
    const TableRowRecord& row = m_tableRows[i];
    if (RowExtent(m_tableCells, row) <= n) continue;
    const int32_t first_cell = row.firstCell;
    n = std::min(n, CellAt(m_tableCells, first_cell).first - 1);
    m_tableRows.resize(i);
    m_tableCells.resize(static_cast<size_t>(first_cell));
    break;
  }
  if (m_tableCells.empty()) {
    m_cellProps.clear();
  } else {
    // Cell properties without a cell go; the others keep their order.
    std::vector<uint16_t> renumber(m_cellProps.size() + 1, 0);
    for (const TableCellRecord& cell : m_tableCells) {
      if (cell.props > m_cellProps.size()) Inconsistent();
      renumber[cell.props] = 1;
    }
    size_t kept = 0;
    for (size_t k = 1; k <= m_cellProps.size(); ++k) {
      if (renumber[k] == 0) continue;
      m_cellProps[kept] = m_cellProps[k - 1];
      renumber[k] = static_cast<uint16_t>(++kept);
    }
    m_cellProps.resize(kept);
    for (TableCellRecord& cell : m_tableCells) cell.props = renumber[cell.props];
  }

  // Paragraphs: only whole ones stay.
  size_t j = 0;
  while (j < m_paragraphs.size() && m_paragraphs[j].last <= n) ++j;
  if (j == m_paragraphs.size()) Inconsistent();
  if (m_paragraphs[j].first == 1) {
    // Not even the first paragraph fits: one empty paragraph remains.
    ParagraphRecord only = m_paragraphs[j];
    only.last = 1;
    m_paragraphs.assign(1, only);
    PruneParagraphFormats();
    m_paragraphFormats.at(0).list = HostListBytes{};
    n = 0;
  } else {
    n = m_paragraphs[j].first - 1;
    m_paragraphs.resize(j);
    PruneParagraphFormats();
  }

  if (n != 0) {
    size_t r = 0;
    while (r < m_charFormats.size() && m_charFormats[r].End() <= n) ++r;
    if (r < m_charFormats.size()) {
      if (m_charFormats[r].start > n) {
        m_charFormats.resize(r);
      } else {
        m_charFormats[r].length = n - m_charFormats[r].start + 1;
        m_charFormats.resize(r + 1);
      }
      SortTaggedRecordsByUse(m_kindZeroRecords, m_charFormats);
      SortTaggedRecordsByUse(m_taggedRecords, m_charFormats);
    }
  } else if (!m_charFormats.empty()) {
    CharFormatRun first = m_charFormats.front();
    first.length = 0;
    first.ClearTag();
    m_charFormats.assign(1, first);
    m_kindZeroRecords.Clear();
    m_taggedRecords.Clear();
  }
  PruneFonts();

  m_text.resize(static_cast<size_t>(n));
  m_lastParaEnd = n;
  m_lastRunEnd = n;
  if (n != 0) {
    CloseLastPara();
  } else {
    AppendChar(0);
  }
  m_pictures.erase(std::find_if(m_pictures.begin(), m_pictures.end(),
                                [n](const PictureRecord& p) { return p.anchorPosition > n; }),
                   m_pictures.end());
  m_anchors.erase(std::find_if(m_anchors.begin(), m_anchors.end(),
                               [n](const ObjectAnchor& a) { return a.position > n; }),
                  m_anchors.end());
  RenumberTaggedRecords(1);
}

/*
 * Compares an import's records with the rules they must keep and returns the breaches as one text,
 * empty when none was found, so a test can compare with "" and still show what went wrong. The
 * builder check follows paragraphs, runs and anchored objects along the text. The tree check
 * accepts tables and cells that are still open, so it can run in the middle of a parse, while the
 * record check looks at the flat rows and cells emitted afterwards. Positions are 1-based with
 * inclusive ends throughout, and format and font numbers start at 1.
 */
#include "import/tables/table_invariants.h"

#include <sstream>
#include <utility>
#include <vector>

namespace table_test {

namespace {

// Positions in text order, each inside 1..length + 1 (an object opened at
// the end of the text is anchored one past it).
template <typename Records, typename PositionOf>
void CheckPositions(std::ostringstream& out, const char* what, const Records& records,
                    int32_t length, PositionOf position_of) {
  // Starting at 0 lets the first record pass the order test. Several records at the same position
  // are accepted.
  int32_t previous = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t p = position_of(records[i]);
    if (p < 1 || p > length + 1) out << what << ' ' << i << " at " << p << " outside the text; ";
    if (p < previous) out << what << ' ' << i << " out of text order; ";
    previous = p;
  }
}

}  // namespace

std::string CheckBuilderInvariants(const HostImageBuilder& builder) {
  std::ostringstream out;
  const int32_t length = builder.TextLength();
  // `next` is the position where the following paragraph has to start, so paragraphs must cover
  // the text from 1 without gaps or overlaps.
  int32_t next = 1;
  for (size_t i = 0; i < builder.m_paragraphs.size(); ++i) {
    const ParagraphRecord& p = builder.m_paragraphs[i];
    if (p.first != next)
      out << "paragraph " << i << " starts at " << p.first << ", not " << next << "; ";
    if (p.last < p.first) out << "paragraph " << i << " ends before it starts; ";
    // Format numbers count from 1, so the size itself is still valid and 0 names nothing.
    if (p.format == 0 || p.format > builder.m_paragraphFormats.size()) {
      out << "paragraph " << i << " names format " << p.format << "; ";
    }
    next = p.last + 1;
  }
  // With no paragraphs `next` is still 1, and the recorded end must be 0.
  if (builder.m_lastParaEnd != next - 1) {
    out << "last paragraph end " << builder.m_lastParaEnd << ", paragraphs end at " << next - 1
        << "; ";
  }
  // Paragraphs may stop short of the text end, as with text whose paragraph is not finished yet,
  // but may not pass it.
  if (next - 1 > length) out << "paragraphs pass the text end " << length << "; ";
  // The same walk again for the character runs.
  next = 1;
  for (size_t i = 0; i < builder.m_charFormats.size(); ++i) {
    const CharFormatRun& run = builder.m_charFormats[i];
    if (run.start != next)
      out << "run " << i << " starts at " << run.start << ", not " << next << "; ";
    // A run of length 0 is accepted, and the run after it then starts at the same position.
    if (run.length < 0) out << "run " << i << " has length " << run.length << "; ";
    if (run.font == 0 || run.font > builder.m_fonts.size()) {
      out << "run " << i << " names font " << run.font << "; ";
    }
    next = run.start + run.length;
  }
  // Runs, unlike paragraphs, must reach exactly the end of the text. An import without runs is
  // exempt.
  if (!builder.m_charFormats.empty() && next - 1 != length) {
    out << "runs end at " << next - 1 << ", the text at " << length << "; ";
  }
  CheckPositions(out, "picture", builder.m_pictures, length,
                 [](const PictureRecord& p) { return p.anchorPosition; });
  CheckPositions(out, "anchor", builder.m_anchors, length,
                 [](const ObjectAnchor& a) { return a.position; });
  return out.str();
}

std::string CheckTableTree(const TableState& root, int64_t text_length) {
  std::ostringstream out;
  // An explicit stack replaces recursion. Names record the path, so root.0.1 is the second table
  // nested in the root's first.
  std::vector<std::pair<const TableState*, std::string>> pending{{&root, "root"}};
  while (!pending.empty()) {
    // Copies the entry, because pop_back destroys the original.
    auto [table, name] = pending.back();
    pending.pop_back();
    // An end of 0 marks a table that is still open, whose end cannot be compared yet.
    const bool finished = table->m_end != 0;
    if (finished && table->m_end > text_length) out << name << " ends past the text; ";
    for (size_t r = 0; r < table->m_rows.size(); ++r) {
      const std::vector<TableCell>& cells = table->m_rows[r].cells;
      int64_t previous_end = 0;
      for (size_t c = 0; c < cells.size(); ++c) {
        const TableCell& cell = cells[c];
        if (cell.end == 0) continue;  // still open
        const std::string where = name + " cell " + std::to_string(r) + "/" + std::to_string(c);
        // A cell may be empty, with its end one before its start: 5..4 passes and 5..3 is
        // reported. The 64-bit sum keeps a large end from wrapping to 0.
        if (cell.start < 1 || int64_t{cell.end} + 1 < cell.start || cell.end > text_length) {
          out << where << " at " << cell.start << ".." << cell.end << " outside the text; ";
        }
        if (cell.start < table->m_start || (finished && cell.end > table->m_end)) {
          out << where << " outside its table " << table->m_start << ".." << table->m_end << "; ";
        }
        // Cells of a row may not share a position. An open cell was skipped above and leaves
        // `previous_end` as it was.
        if (cell.start <= previous_end) out << where << " before the cell to its left; ";
        previous_end = cell.end;
      }
    }
    // Nested tables must be listed by start across the whole table, not just within one cell.
    uint32_t previous_start = 0;
    for (size_t i = 0; i < table->m_nested.size(); ++i) {
      const TableState* nested = table->m_nested[i];
      const std::string child = name + "." + std::to_string(i);
      if (nested->m_start < previous_start) out << child << " out of start order; ";
      previous_start = nested->m_start;
      if (nested->m_parent != table) out << child << " names another parent; ";
      // Both indexes are checked before use, so a wrong parent row or cell is reported instead of
      // being read out of range.
      const TableCell* holder = nullptr;
      if (nested->m_parentRow < table->m_rows.size()) {
        const std::vector<TableCell>& cells = table->m_rows[nested->m_parentRow].cells;
        if (nested->m_parentCell < cells.size()) holder = &cells[nested->m_parentCell];
      }
      if (holder == nullptr) {
        out << child << " names no cell of its parent; ";
      } else if (nested->m_start < holder->start ||
                 (holder->end != 0 && nested->m_end > holder->end)) {
        out << child << " at " << nested->m_start << ".." << nested->m_end << " outside its cell "
            << holder->start << ".." << holder->end << "; ";
      }
      // Queued even when a fault was found, so the deeper levels are checked as well.
      pending.emplace_back(nested, child);
    }
  }
  return out.str();
}

std::string CheckTableRecords(const HostImageBuilder& builder) {
  std::ostringstream out;
  const std::vector<TableRowRecord>& rows = builder.m_tableRows;
  const std::vector<TableCellRecord>& cells = builder.m_tableCells;
  const int64_t length = builder.TextLength();
  // Rows must take up the cell list one after another, each starting where the one before ended.
  int64_t next_cell = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRowRecord& row = rows[i];
    if (row.firstCell != next_cell)
      out << "row " << i << " starts at cell " << row.firstCell << "; ";
    if (row.cellCount <= 0) out << "row " << i << " has no cells; ";
    next_cell = int64_t{row.firstCell} + row.cellCount;
    // A group holds at least the row's own cells, so a groupEnd below their end is wrong, and so
    // is one past the cell list.
    if (row.groupEnd < next_cell || row.groupEnd > static_cast<int64_t>(cells.size())) {
      out << "row " << i << " has group end " << row.groupEnd << "; ";
    }
  }
  if (next_cell != static_cast<int64_t>(cells.size())) out << "cells without a row; ";
  // The loops below index `cells` by these ranges without further checks, so they may run only
  // when the ranges hold.
  if (!out.str().empty()) return out.str();
  for (size_t k = 0; k < cells.size(); ++k) {
    const TableCellRecord& cell = cells[k];
    // Here too an empty cell ends one before its start.
    if (cell.first < 1 || int64_t{cell.last} + 1 < cell.first || cell.last > length) {
      out << "cell " << k << " at " << cell.first << ".." << cell.last << " outside the text; ";
    }
    if (cell.props == 0 || cell.props > builder.m_cellProps.size()) {
      out << "cell " << k << " names format " << cell.props << "; ";
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRowRecord& row = rows[i];
    for (int32_t k = row.firstCell + 1; k < row.firstCell + row.cellCount; ++k) {
      // The next cell has to start after the previous one ends, so even one shared position is
      // reported.
      if (cells[k].first <= cells[k - 1].last) out << "row " << i << " cells out of order; ";
    }
    // The rows directly inside the row's group: each inside one of its
    // cells, in text order.
    int32_t previous_first = 0;
    // The header has no increment because the last lines of the body move `j`. With three tables
    // in one another, row 0 checks row 1 and skips row 2, which is checked when `i` reaches row 1.
    for (size_t j = i + 1; j < rows.size() && rows[j].firstCell < row.groupEnd;) {
      const TableCellRecord& first = cells[rows[j].firstCell];
      const TableCellRecord& last = cells[rows[j].firstCell + rows[j].cellCount - 1];
      bool held = false;
      for (int32_t k = row.firstCell; k < row.firstCell + row.cellCount; ++k) {
        // The start of the nested row's first cell and the end of its last must fall in the same
        // outer cell. A row stretching over two outer cells is held by neither.
        held = held || (first.first >= cells[k].first && last.last <= cells[k].last);
      }
      if (!held) out << "row " << j << " lies in no cell of row " << i << "; ";
      // Strict, so two rows directly inside the same group may not start at one position.
      if (first.first <= previous_first) out << "row " << j << " out of text order; ";
      previous_first = first.first;
      // Greater than the row's own firstCell, as the first loop established, so the skip moves `j`
      // on by at least one and the loop ends.
      const int32_t group_end = rows[j].groupEnd;
      while (j < rows.size() && rows[j].firstCell < group_end) ++j;
    }
  }
  return out.str();
}

}  // namespace table_test

// The tables of every corpus document that imports: the main story's blocks
// hold their rows and cells, each cell inside the block's text and naming a
// cell format of the block. Reports the tables, rows and cells of each
// document's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "support/host_image_reading.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

struct TableCounts {
  size_t tables = 0;
  size_t rows = 0;
  size_t cells = 0;
};

// One row of a block: the text range of its cells.
struct RowRange {
  uint32_t first = 0;
  uint32_t last = 0;
  std::vector<HostTableCell> cells;
};

// The rows of one block, with each cell record checked against the block.
std::vector<RowRange> BlockRows(const HostImageView& view, const std::string& name) {
  std::vector<RowRange> rows;
  const uint8_t* p = view.tables;
  for (uint32_t i = 0; i < view.counts.tableCount; ++i) {
    const HostTableRecordHead head = HostTableRecordHead::Read(p);
    p += HostTableRecordHead::kSize;
    RowRange row;
    for (uint32_t k = 0; k < uint32_t{head.rows} * head.cells; ++k) {
      const HostTableCell cell = HostTableCell::Read(p);
      p += HostTableCell::kSize;
      EXPECT_TRUE(cell.first >= 1 && cell.first <= cell.last + 1u &&
                  cell.last <= view.textLength + 1u)
          << name << ": cell " << cell.first << ".." << cell.last << " outside the text";
      EXPECT_TRUE(cell.props >= 1 && cell.props <= view.counts.cellPropsCount)
          << name << ": cell format " << cell.props;
      row.cells.push_back(cell);
    }
    if (row.cells.empty()) continue;
    row.first = row.cells.front().first;
    row.last = row.cells.back().last;
    rows.push_back(row);
  }
  return rows;
}

// The index of the row whose cell holds row `i`, -1 for a top-level row.
int64_t ParentRow(const std::vector<RowRange>& rows, size_t i) {
  for (size_t j = i; j-- > 0;) {
    for (const HostTableCell& c : rows[j].cells) {
      if (rows[i].first >= c.first && rows[i].last <= c.last) return static_cast<int64_t>(j);
    }
  }
  return -1;
}

// The tables among `rows` (in record order): a row begins a table unless
// it follows the previous row of the same enclosing cell directly.
size_t CountTables(const std::vector<RowRange>& rows) {
  size_t tables = 0;
  std::vector<int64_t> parent(rows.size(), -1);
  for (size_t i = 0; i < rows.size(); ++i) {
    parent[i] = ParentRow(rows, i);
    int64_t previous = -1;
    for (size_t j = i; j-- > 0;) {
      if (parent[j] == parent[i]) {
        previous = static_cast<int64_t>(j);
        break;
      }
    }
    if (previous < 0 || rows[static_cast<size_t>(previous)].last + 1 != rows[i].first) ++tables;
  }
  return tables;
}

// The rows of the main story's first block, one line each: nesting depth as
// leading dots, then the text of each cell (paragraph marks as '/').
std::string DescribeTables(const std::string& name) {
  const Bytes bytes = ReadFileBytes(std::filesystem::path(CorpusDir()) / name);
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
  const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
  GlobalFree(input);
  if (code != 0) return "import failed with " + std::to_string(code);
  HGLOBAL image = nullptr;
  std::memcpy(&image, slot, sizeof image);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
  const ReadImage read = ReadHostImage(data, GlobalSize(image));
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(read.mainBlocks.at(0), data + GlobalSize(image)), 0);
  const std::vector<RowRange> rows = BlockRows(view, name);
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    size_t depth = 0;
    for (int64_t p = ParentRow(rows, i); p >= 0; p = ParentRow(rows, static_cast<size_t>(p))) {
      ++depth;
    }
    out += std::string(depth, '.');
    for (size_t k = 0; k < rows[i].cells.size(); ++k) {
      const HostTableCell& cell = rows[i].cells[k];
      if (k != 0) out += " | ";
      for (uint32_t q = cell.first; q <= cell.last; ++q) {
        const WCHAR unit = view.text[q - 1];
        out.push_back(unit == 10 ? '/' : unit < 128 ? static_cast<char>(unit) : '?');
      }
    }
    out += "\n";
  }
  view.Reset();
  GlobalUnlock(image);
  GlobalFree(image);
  return out;
}

TEST(TablesCorpusTest, VerticalMergesAndNestedTablesOfCorpusDocuments) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  // Each section's cell spans its items: the items become a nested table.
  EXPECT_EQ(DescribeTables("pydocx/table_with_multi_rowspan.docx"),
            "First section/ | Item 1/Item 2/\n.Item 1/\n.Item 2/\n"
            "Second section/ | Item 1/Item 2/Item 3/Imte 4/\n"
            ".Item 1/\n.Item 2/\n.Item 3/\n.Imte 4/\n");
  // A merge inside a nested table is rebuilt one level further down.
  EXPECT_EQ(DescribeTables("pydocx/nested_table_rowspan.docx"),
            "AAA/\nBBB/ | CCC/DDD/EEE/\n.CCC/ | DDD/EEE/\n..DDD/\n..EEE/\n");
}

TEST(TablesCorpusTest, EveryImportedDocumentKeepsItsTableRecordsInItsText) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  size_t with_tables = 0;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    const Bytes bytes = ReadFileBytes(path);
    HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(input, nullptr);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(input)));
    GlobalUnlock(input);
    uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
    const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
    GlobalFree(input);
    if (code != 0) continue;  // the text road's corpus test checks the codes
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot, sizeof image);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
    const ReadImage read = ReadHostImage(data, GlobalSize(image));
    TableCounts total;
    for (const uint8_t* block : read.mainBlocks) {
      HostImageView view;
      view.Init();
      view.Parse(HostBlockBytes(block, data + GlobalSize(image)), 0);
      const std::vector<RowRange> rows = BlockRows(view, name);
      view.Reset();
      total.tables += CountTables(rows);
      total.rows += rows.size();
      for (const RowRange& row : rows) total.cells += row.cells.size();
    }
    GlobalUnlock(image);
    GlobalFree(image);
    if (total.rows == 0) continue;
    ++with_tables;
    std::printf("  %s: %zu tables, %zu rows, %zu cells\n", name.c_str(), total.tables, total.rows,
                total.cells);
  }
  std::printf("corpus: %zu documents with tables\n", with_tables);
}

}  // namespace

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

// The tables among `rows` (in record order): a row begins a table unless
// it follows the previous row of the same enclosing cell directly.
size_t CountTables(const std::vector<RowRange>& rows) {
  size_t tables = 0;
  std::vector<int64_t> parent(rows.size(), -1);
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i; j-- > 0;) {
      const bool inside = std::any_of(rows[j].cells.begin(), rows[j].cells.end(), [&](auto& c) {
        return rows[i].first >= c.first && rows[i].last <= c.last;
      });
      if (inside) {
        parent[i] = static_cast<int64_t>(j);
        break;
      }
    }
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

// Counts the rows and cells of one block and checks each cell record.
TableCounts CheckBlockTables(const uint8_t* block, const uint8_t* limit, const std::string& name) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  TableCounts counts;
  std::vector<RowRange> rows;
  const uint8_t* p = view.tables;
  for (uint32_t i = 0; i < view.counts.tableCount; ++i) {
    const HostTableRecordHead head = HostTableRecordHead::Read(p);
    p += HostTableRecordHead::kSize;
    counts.rows += head.rows;
    RowRange row;
    for (uint32_t k = 0; k < uint32_t{head.rows} * head.cells; ++k) {
      const HostTableCell cell = HostTableCell::Read(p);
      p += HostTableCell::kSize;
      ++counts.cells;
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
  counts.tables = CountTables(rows);
  view.Reset();
  return counts;
}

TEST(TablesCorpusTest, EveryImportedDocumentKeepsItsTableRecordsInItsText) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusDir())) {
    if (entry.is_regular_file() && entry.path().extension() == ".docx") {
      documents.push_back(entry.path());
    }
  }
  std::sort(documents.begin(), documents.end());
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
      const TableCounts counts = CheckBlockTables(block, data + GlobalSize(image), name);
      total.tables += counts.tables;
      total.rows += counts.rows;
      total.cells += counts.cells;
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

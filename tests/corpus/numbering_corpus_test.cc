// List numbering over the shared corpus: in every document that imports,
// the list bytes of each main-story paragraph are well-formed (a known list
// kind, a level 1 to 9 when the host numbers it, text ids inside the
// block's name list, a section only in blocks with host-numbered
// paragraphs); the host-numbered paragraphs and bullets are counted per
// document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_format_kinds.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "support/host_image_walk.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

struct ListFacts {
  int16_t code = -1;
  std::string problem;  // empty when the list bytes are well-formed
  size_t numbered = 0;  // paragraphs the host numbers (bullets included)
  size_t bullets = 0;
  size_t withTexts = 0;  // host-numbered paragraphs with a prefix or suffix text
};

void CheckBlock(const HostImageView& view, ListFacts& facts) {
  const HostBlockCounts& counts = view.counts;
  size_t numbered_here = 0;
  for (uint32_t i = 0; i < counts.paragraphCount; ++i) {
    const HostParaRecord record = HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    if (record.format < 1 || record.format > counts.paragraphFormatCount) {
      facts.problem = "paragraph names no format";
      return;
    }
    if (view.paraNumbering == nullptr) continue;
    const HostListBytes list = HostListBytes::Read(
        view.paraNumbering + HostParaNumberingExt::kSize * (record.format - 1u));
    const auto kind = static_cast<HostListKind>(list.kind);
    if (list.kind < static_cast<uint16_t>(HostListKind::kNone) ||
        list.kind > static_cast<uint16_t>(HostListKind::kLowerRoman)) {
      facts.problem = "unknown list kind " + std::to_string(list.kind);
      return;
    }
    if (kind == HostListKind::kNone) continue;
    ++numbered_here;
    if (list.level < 1 || list.level > 9) {
      facts.problem = "list level " + std::to_string(list.level);
      return;
    }
    if (list.prefixTextId > view.nameCount || list.suffixTextId > view.nameCount) {
      facts.problem = "list text id outside the name list";
      return;
    }
    if (kind == HostListKind::kBullet) ++facts.bullets;
    if (list.prefixTextId != 0 || list.suffixTextId != 0) ++facts.withTexts;
  }
  if (view.paraNumbering != nullptr && numbered_here == 0)
    facts.problem = "a ParaNumbering section without host-numbered paragraphs";
  facts.numbered += numbered_here;
}

ListFacts ImportListFacts(const std::filesystem::path& path) {
  ListFacts facts;
  const ImportedImage image = ImportToImage(ReadFileBytes(path));
  facts.code = image.code;
  if (facts.code != 0) return facts;
  HostImageWalk walk(image.bytes);
  const std::string problem = walk.Blocks([&](const HostImageView& view) {
    if (facts.problem.empty()) CheckBlock(view, facts);
  });
  if (facts.problem.empty()) facts.problem = problem;
  return facts;
}

TEST(NumberingCorpusTest, ListBytesAreWellFormedAndCounted) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  ASSERT_GT(documents.size(), 100u);
  size_t with_lists = 0;
  std::printf("%-70s %8s %8s %6s\n", "document", "numbered", "bullets", "texts");
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const ListFacts facts = ImportListFacts(path);
    // The documents that do not import are the text road test's concern.
    if (facts.code != 0) continue;
    EXPECT_EQ(facts.problem, "");
    if (facts.numbered == 0) continue;
    ++with_lists;
    std::printf("%-70s %8zu %8zu %6zu\n", name.c_str(), facts.numbered, facts.bullets,
                facts.withTexts);
  }
  std::printf("numbering: %zu documents carry list bytes\n", with_lists);
  EXPECT_GT(with_lists, 0u);
}

}  // namespace

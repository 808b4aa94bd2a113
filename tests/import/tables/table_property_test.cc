// Generated tables (random grids, spans, horizontal and vertical merges,
// nesting up to 4 deep, empty rows): every one imports, the builder and its
// table records keep their invariants, the written block is well-formed,
// and the text of every cell that survives appears once, in reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/story/story_probe.h"
#include "import/tables/table_invariants.h"
#include "import/tables/table_probe.h"
#include "support/cf_error_code.h"

namespace {

using table_test::CheckBuilderInvariants;
using table_test::CheckTableRecords;

// How often a cell's text must appear in the result.
enum class Survives { Once, AtMostOnce, Never };

struct Token {
  std::string text;
  Survives survives;
};

// Writes random tables and remembers each cell's token in document order.
class TableGenerator {
 public:
  explicit TableGenerator(uint32_t seed) : m_random(seed) {}

  std::string Table(int depth, Survives outer) {
    const int columns = depth == 1 ? Pick(1, 5) : depth == 2 ? Pick(1, 2) : 1;
    std::string xml = "<w:tbl><w:tblGrid>";
    for (int c = 0; c < columns; ++c) {
      const int width = depth == 1 ? Pick(2000, 3000) : Pick(1500, 2500);
      xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    }
    xml += "</w:tblGrid>";
    const int rows = Pick(0, 4);
    for (int r = 0; r < rows; ++r) xml += Row(depth, columns, outer);
    return xml + "</w:tbl>";
  }

  bool merged() const { return m_vertical; }
  std::vector<Token> tokens;

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

  std::string Row(int depth, int columns, Survives outer) {
    if (Pick(0, 9) == 0) return "<w:tr/>";
    std::string xml = "<w:tr>";
    // Deep tables keep to their grid, so that each level leaves room for
    // the next inside its cells' margins (a nested row that cannot be
    // narrowed into its cell fails the import).
    const int cells = Pick(1, depth >= 3 ? columns : columns + 1);
    bool in_run = false;  // after a horizontal restart and its continuations
    int column = 0;       // the grid column after the cell
    for (int c = 0; c < cells; ++c) {
      std::string properties;
      Survives survives = Survives::Once;
      int span = 1;
      switch (Pick(0, 9)) {
        case 0:
          properties = "<w:gridSpan w:val=\"2\"/>";
          span = 2;
          break;
        case 1:
          properties = "<w:hMerge w:val=\"restart\"/>";
          break;
        case 2:
          properties = "<w:hMerge/>";
          if (in_run && c > 0) survives = Survives::Never;
          break;
        case 3:
          properties = "<w:vMerge w:val=\"restart\"/>";
          break;
        case 4:
          properties = "<w:vMerge/>";
          survives = Survives::AtMostOnce;
          m_vertical = true;
          break;
        case 5:
          properties = "<w:tcW w:w=\"" + std::to_string(Pick(100, 2500)) + "\" w:type=\"dxa\"/>";
          break;
        default:
          break;
      }
      in_run =
          properties == "<w:hMerge w:val=\"restart\"/>" || (in_run && properties == "<w:hMerge/>");
      survives = std::max(survives, outer);
      xml += "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>");
      const std::string token = "t" + std::to_string(tokens.size());
      tokens.push_back({token, survives});
      xml += "<w:p><w:r><w:t>" + token + "</w:t></w:r></w:p>";
      column += span;
      if (depth < 4 && column <= columns && Pick(0, 5) == 0) {
        xml += Table(depth + 1, survives) + "<w:p/>";
      }
      xml += "</w:tc>";
    }
    return xml + "</w:tr>";
  }

  std::mt19937 m_random;
  bool m_vertical = false;
};

// Checks the text against the tokens: each appears as often as it must,
// and, without vertical merges, in document order.
void CheckTokens(const WideString& text, const TableGenerator& generator) {
  std::string narrow;
  for (WCHAR unit : text) narrow.push_back(unit < 128 ? static_cast<char>(unit) : '?');
  size_t previous = 0;
  for (const Token& token : generator.tokens) {
    const std::string word = token.text + "\n";
    size_t count = 0;
    size_t at = std::string::npos;
    for (size_t p = narrow.find(word); p != std::string::npos; p = narrow.find(word, p + 1)) {
      if (p == 0 || narrow[p - 1] == '\n') {
        ++count;
        at = p;
      }
    }
    const size_t least = token.survives == Survives::Once ? 1 : 0;
    const size_t most = token.survives == Survives::Never ? 0 : 1;
    EXPECT_GE(count, least) << token.text;
    EXPECT_LE(count, most) << token.text;
    if (!generator.merged() && count == 1) {
      EXPECT_GE(at, previous) << token.text << " out of reading order";
      previous = at;
    }
  }
}

// A table probe whose runs have the default font.
class GeneratedProbe : public TableProbe {
 public:
  GeneratedProbe() {
    xmlState().partPhase = PartPhase::None;
    ReadFontTable();
    xmlState().partPhase = PartPhase::SecondPass;
    storyState().textWidth = 9000;
  }
};

TEST(TableProperty, GeneratedTablesKeepTheirInvariantsAndTheirText) {
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TableGenerator generator(seed);
    const std::string table = generator.Table(1, Survives::Once);
    GeneratedProbe probe;
    // The probe reads the children of a w:tbl it opens itself.
    const std::string children = table.substr(7, table.size() - 7 - 8);
    ASSERT_EQ(CodeOf([&] { probe.Read("tbl", "", children); }), 0) << table;
    HostImageBuilder& builder = probe.builder();
    EXPECT_EQ(CheckBuilderInvariants(builder), "") << table;
    EXPECT_EQ(CheckTableRecords(builder), "") << table;
    CheckTokens(builder.m_text, generator);
    if (builder.m_paragraphs.empty()) continue;
    ASSERT_TRUE(builder.CloseLastPara());
    builder.DropEmptyCharFormats();
    std::vector<StreamBlock> blocks;
    ASSERT_EQ(CodeOf([&] { builder.WriteBlock(blocks, true); }), 0) << table;
    EXPECT_EQ(builder_test::CheckBlockInvariants(builder_test::ParseBlock(blocks.at(0))), "")
        << table;
  }
}

TEST(TableProperty, GeneratedDocumentsImport) {
  for (uint32_t seed = 1000; seed < 1040; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TableGenerator generator(seed);
    std::string body;
    for (int t = 0; t < 3; ++t) body += generator.Table(1, Survives::Once) + "<w:p/>";
    StoryProbe probe(PackageBuilder::MinimalDocument(body));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0) << body;
    WideString text;
    for (const WideString& block : image.mainTexts) text += block;
    CheckTokens(text, generator);
  }
}

}  // namespace

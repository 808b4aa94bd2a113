// The package directory over every document of the shared corpus: each
// opens (or, under broken/, fails with its documented code), its main part
// is found in the package, and its content types, relationships,
// properties and settings are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"

namespace {

// The import object with the parts of its state this test looks at.
class CorpusImport : public CFImport {
 public:
  CorpusImport(HGLOBAL input, uint8_t* slot)
      : CFImport(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0) {}
  using CFImport::OpenDocument;
  using CFImport::ReadDocumentProperties;
  using CFImport::ReadPartRelationships;
  using CFImport::ReadSettings;
  const WideString& main_part() const { return m_packageState.mainPartName; }
  size_t content_type_count() const {
    return m_packageState.overrides.size() + m_packageState.defaults.size();
  }
  size_t package_relationship_count() const { return m_packageState.packageRelationships.size(); }
  bool HasPart(WideStringView name) const {
    Part part;
    return m_packageState.package.GetPart(name, &part);
  }
};

// What the damaged documents give when they are opened: every one is
// rejected as not a usable package, except the one whose damage lies in a
// part the directory does not read.
const std::map<std::string, int32_t> kBrokenOpenCodes = {
    {"broken/bug53475-password-is-pass.docx", 1},  // OLE compound file
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-5313273089884160.docx", 1},
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-6120975439364096.docx", 1},
    {"broken/clusterfuzz-testcase-minimized-POIXWPFFuzzer-6733884933668864.docx", 0},
    {"broken/missing_relationships.docx", 1},  // no [Content_Types].xml
    {"broken/protected_agile.docx", 1},        // OLE compound file
    {"broken/truncated62886.docx", 1},         // no central directory
};

TEST(PackageDirectoryCorpusTest, EveryDocumentOpensOrFailsWithItsDocumentedCode) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  ASSERT_GT(documents.size(), 100u);
  size_t opened = 0;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const bool broken = name.starts_with("broken/");
    const auto documented = kBrokenOpenCodes.find(name);
    ASSERT_TRUE(!broken || documented != kBrokenOpenCodes.end()) << "undocumented broken file";
    const int32_t expected = broken ? documented->second : 0;

    const Bytes bytes = ReadFileBytes(path);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(block, nullptr);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    {
      uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
      CorpusImport import(block, slot);
      EXPECT_EQ(CodeOf([&] { import.OpenDocument(); }), expected);
      if (expected == 0) {
        ++opened;
        EXPECT_FALSE(import.main_part().empty());
        EXPECT_TRUE(import.HasPart(import.main_part()));
        EXPECT_GT(import.content_type_count(), 0u);
        EXPECT_GT(import.package_relationship_count(), 0u);
        EXPECT_EQ(CodeOf([&] { import.ReadPartRelationships(import.main_part()); }), 0);
        EXPECT_EQ(CodeOf([&] {
                    import.ReadDocumentProperties();
                    import.ReadSettings();
                  }),
                  0);
      }
    }
    GlobalFree(block);
  }
  EXPECT_GT(opened, 100u);
}

}  // namespace

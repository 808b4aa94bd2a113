// Parsing of package parts: the result codes of parts that are not
// well-formed or cannot be extracted, and the choice of the MSXML version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_classes.h"
#include "import/import_probe.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"

namespace {

struct OpenedPackage {
  explicit OpenedPackage(const Bytes& bytes) : holder(BytesToGlobal(bytes)), probe(holder.handle) {}
  struct Block {
    explicit Block(HGLOBAL h) : handle(h) {}
    ~Block() { GlobalFree(handle); }
    HGLOBAL handle;
  } holder;
  ImportProbe probe;
};

const char* const kBroken = "<w:settings xmlns:w=\"urn:x\"><w:compat></w:settings>";

TEST(PartParseTest, MalformedPartOfEachKindGivesInvalidContent) {
  struct Case {
    const char* name;
    PackageBuilder builder;
    bool throughRun;
  };
  const std::string w = package_text::kWordNamespace;
  std::vector<Case> cases;
  cases.push_back({"content types",
                   PackageBuilder::MinimalDocument().Set("[Content_Types].xml", "<Types"), false});
  cases.push_back({"package relationships",
                   PackageBuilder::MinimalDocument().Set("_rels/.rels", "<a><b></a>"), false});
  cases.push_back({"part relationships",
                   PackageBuilder::MinimalDocument().Set("word/_rels/document.xml.rels", "<"),
                   false});
  cases.push_back({"settings",
                   PackageBuilder::MinimalDocument()
                       .AddOverride("/word/settings.xml", package_text::kSettingsType)
                       .Set("word/settings.xml", kBroken),
                   true});
  cases.push_back({"core properties",
                   PackageBuilder::MinimalDocument()
                       .AddOverride("/docProps/core.xml", package_text::kCorePropertiesType)
                       .Set("docProps/core.xml", "<cp:coreProperties>"),
                   true});
  for (Case& c : cases) {
    OpenedPackage package(c.builder.Build());
    ImportProbe& probe = package.probe;
    const int32_t code = CodeOf([&] {
      probe.OpenDocument();
      probe.ReadPartRelationships(WTEXT("/word/document.xml"));
      if (c.throughRun) {
        probe.ReadDocumentProperties();
        probe.ReadSettings();
      }
    });
    EXPECT_EQ(code, 2) << c.name;
  }
}

TEST(PartParseTest, PartThatCannotBeExtractedGivesReadFailed) {
  ZipArchiveRecipe recipe;
  recipe.entries.push_back(Entry(
      "[Content_Types].xml",
      BytesOf(ContentTypesXml({}, {{"/word/document.xml", package_text::kDocumentMainType}}))));
  recipe.entries.back().crc = 0x12345678;
  const Bytes bytes = BuildZip(recipe);
  OpenedPackage package(bytes);
  EXPECT_EQ(CodeOf([&] { package.probe.OpenDocument(); }), 4);
}

// Removes MSXML versions for one test.
class MsxmlVersionTest : public testing::Test {
 protected:
  void TearDown() override { ZrTestRestoreClasses(); }
  static void RemoveVersion(const WideString& version) {
    for (const WCHAR* kind : {WTEXT("Msxml2.SAXXMLReader."), WTEXT("Msxml2.SAXAttributes."),
                              WTEXT("Msxml2.MXXMLWriter.")}) {
      ASSERT_TRUE(ZrTestRemoveClass((kind + version).c_str()));
    }
  }
};

TEST_F(MsxmlVersionTest, FirstVersionPresentIsUsed) {
  struct Case {
    std::vector<WideString> removed;
    MsxmlVersion version;
  };
  for (const Case& c : std::vector<Case>{{{}, MsxmlVersion::V60},
                                         {{WTEXT("6.0")}, MsxmlVersion::V40},
                                         {{WTEXT("6.0"), WTEXT("4.0")}, MsxmlVersion::V30}}) {
    for (const WideString& version : c.removed) RemoveVersion(version);
    OpenedPackage package(PackageBuilder::MinimalDocument().Build());
    EXPECT_EQ(CodeOf([&] { package.probe.OpenDocument(); }), 0);
    EXPECT_EQ(package.probe.xmlState().msxmlVersion, c.version);
    EXPECT_TRUE(package.probe.xmlState().captureAvailable);
    EXPECT_EQ(package.probe.packageState().mainPartName, WTEXT("/word/document.xml"));
    ZrTestRestoreClasses();
  }
}

TEST_F(MsxmlVersionTest, NoVersionGivesInternalAtTheFirstParse) {
  for (const WideString version : {WTEXT("6.0"), WTEXT("4.0"), WTEXT("3.0")})
    RemoveVersion(version);
  OpenedPackage package(PackageBuilder::MinimalDocument().Build());
  EXPECT_EQ(CodeOf([&] { package.probe.OpenDocument(); }), 9);
  EXPECT_EQ(package.probe.xmlState().msxmlVersion, MsxmlVersion::None);
}

TEST_F(MsxmlVersionTest, ReaderMissingWhenParsingGivesInternal) {
  // The attributes object fixes the version; its reader is gone.
  ASSERT_TRUE(ZrTestRemoveClass(WTEXT("Msxml2.SAXXMLReader.6.0")));
  OpenedPackage package(PackageBuilder::MinimalDocument().Build());
  EXPECT_EQ(CodeOf([&] { package.probe.OpenDocument(); }), 9);
  EXPECT_EQ(package.probe.xmlState().msxmlVersion, MsxmlVersion::V60);
}

TEST_F(MsxmlVersionTest, WriterMissingLeavesTheImportWithoutCapture) {
  ASSERT_TRUE(ZrTestRemoveClass(WTEXT("Msxml2.MXXMLWriter.6.0")));
  OpenedPackage package(PackageBuilder::MinimalDocument().Build());
  EXPECT_EQ(CodeOf([&] { package.probe.OpenDocument(); }), 0);
  EXPECT_FALSE(package.probe.xmlState().captureAvailable);
}

}  // namespace

// The settings part and the document property parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_probe.h"
#include "import/package/own_writer_check.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"

namespace {

// Kept as a std::string so that Settings can join it to literals with +.
const std::string kW = package_text::kWordNamespace;

// Puts the content unescaped inside the root element, so callers pass well-formed XML and use the
// w prefix bound here.
std::string Settings(const std::string& content) {
  return "<w:settings xmlns:w=\"" + kW + "\">" + content + "</w:settings>";
}

// Binds dc as well as cp, because the title that the tests look for is a dc element inside a cp
// root.
std::string Core(const std::string& content) {
  return "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
         "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
         content + "</cp:coreProperties>";
}

// Uses a default namespace, so the content is written without prefixes.
std::string Extended(const std::string& content) {
  return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "extended-properties\">" +
         content + "</Properties>";
}

// Opens a package and reads its properties and settings as Run does.
class ReadPackage {
 public:
  // All reading happens in the constructor, so a test only has to check code and then look at the
  // state through probe. The block is declared before probe, which needs its handle, and is
  // therefore freed after probe is gone; keep that order when moving members.
  explicit ReadPackage(PackageBuilder builder)
      : m_holder(BytesToGlobal(builder.Build())), probe(m_holder.handle) {
    // The three steps share one CodeOf, so the first failure skips the rest and its code is the
    // one kept. OpenDocument has to come first, since it reads the directory in which the other
    // two find their parts.
    code = CodeOf([&] {
      probe.OpenDocument();
      probe.ReadDocumentProperties();
      probe.ReadSettings();
    });
  }

 private:
  struct Block {
    explicit Block(HGLOBAL h) : handle(h) {}
    ~Block() { GlobalFree(handle); }
    HGLOBAL handle;
  } m_holder;

 public:
  ImportProbe probe;
  int32_t code = -1;
};

// Declares the part in the content types as well as adding it. The override name has a leading
// slash, the name in the archive has none.
PackageBuilder WithSettings(const std::string& content) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.AddOverride("/word/settings.xml", package_text::kSettingsType)
      .Set("word/settings.xml", Settings(content));
  return builder;
}

// Declares both property parts in every case but writes a part only if its content is not empty.
// Two empty strings therefore give a package that declares parts it does not contain.
PackageBuilder WithProperties(const std::string& core, const std::string& extended) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.AddOverride("/docProps/core.xml", package_text::kCorePropertiesType)
      .AddOverride("/docProps/app.xml", package_text::kExtendedPropertiesType);
  if (!core.empty()) builder.Set("docProps/core.xml", Core(core));
  if (!extended.empty()) builder.Set("docProps/app.xml", Extended(extended));
  return builder;
}

TEST(OwnWriterCheckTest, RecognisesTheIdentifierAndFourNumbers) {
  struct Case {
    WideString text;
    bool read;
    WriterVersion version;
  };
  // There are three outcomes. With the identifier and four numbers joined by dots, the version is
  // filled in and whatever follows is ignored, such as ".7" or "x". With the identifier but a
  // missing number or a wrong separator, the version is set to zeros. Without the exact
  // identifier, including its case and the space after it, the version is not touched.
  for (const Case& c : std::vector<Case>{
           {WTEXT("ZR_DOX 14.0.100.500"), true, {14, 0, 100, 500}},
           {WTEXT("ZR_DOX 14.0.100.500.7"), true, {14, 0, 100, 500}},
           {WTEXT("ZR_DOX 15.1.111.502x"), true, {15, 1, 111, 502}},
           {WTEXT("ZR_DOX 14.0.100"), false, {0, 0, 0, 0}},
           {WTEXT("ZR_DOX 14..100.500"), false, {0, 0, 0, 0}},
           {WTEXT("ZR_DOX 14.0,100.500"), false, {0, 0, 0, 0}},
           {WTEXT("zr_dox 14.0.100.500"), false, {9, 9, 9, 9}},
           {WTEXT("ZR_DOX14.0.100.500"), false, {9, 9, 9, 9}},
       }) {
    // Starting from nines tells a version that was left alone from one that was set to zeros.
    WriterVersion version = {9, 9, 9, 9};
    EXPECT_EQ(ReadOwnWriterVersion(c.text, &version), c.read);
    EXPECT_EQ(version, c.version);
  }
}

TEST(DocumentPropertiesTest, WriterCheckClearsTheHalfBorderRuleForOneVersionOnly) {
  struct Case {
    const char* application;
    bool cleared;
  };
  for (const Case& c : std::vector<Case>{{"  ZR_DOX 14.0.100.500  ", true},
                                         {"ZR_DOX 14.0.100.500.7", true},
                                         {"ZR_DOX 14.0.100", false},
                                         {"ZR_DOX 14.0.100.501", false},
                                         {"ZR_DOX 15.1.111.502", false},
                                         {"zr_dox 14.0.100.500", false},
                                         {"ZR_DOX14.0.100.500", false},
                                         {"", false}}) {
    ReadPackage read(
        WithProperties("", std::string("<Application>") + c.application + "</Application>"));
    ASSERT_EQ(read.code, 0) << c.application;
    // The flag starts as true, so cleared means that it is now false.
    EXPECT_EQ(!read.probe.tableState().halfBorderCellMargin, c.cleared) << c.application;
    EXPECT_TRUE(read.probe.formattingState().hangingIndentTab);
    // The collected application text is empty again after reading, whatever the element contained.
    EXPECT_TRUE(read.probe.packageState().applicationText.empty());
  }
}

// A later title replaces an earlier one instead of being added to it, so "First" is gone. Text
// inside a nested element belongs to the title: "Sec", "o" and "nd" join to "Second". The creator
// and company elements leave no trace in either value.
TEST(DocumentPropertiesTest, TitleAndHyperlinkBase) {
  ReadPackage read(WithProperties(
      "<dc:title>First</dc:title><dc:creator>x</dc:creator><dc:title>Sec<b>o</b>nd</dc:title>",
      "<HyperlinkBase>http://example.org/base/</HyperlinkBase><Company>c</Company>"));
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(read.probe.builderState().documentRecord.title(), WTEXT("Second"));
  EXPECT_EQ(read.probe.packageState().hyperlinkBase, WTEXT("http://example.org/base/"));
}

TEST(DocumentPropertiesTest, LongTitleAndHyperlinkBaseAreCut) {
  const std::string long_text(40000, 'a');
  ReadPackage read(WithProperties("<dc:title>" + long_text + "</dc:title>",
                                  "<HyperlinkBase>" + long_text + "</HyperlinkBase>"));
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(read.probe.builderState().documentRecord.title().size(), 32766u);
  // The size is in bytes: 32766 characters of two bytes each, plus two more, make 65534. One more
  // character would give 65536, which no longer fits in 16 bits.
  EXPECT_EQ(read.probe.builderState().documentRecord.title_size(), 32766 * 2 + 2);
  EXPECT_EQ(read.probe.packageState().hyperlinkBase.size(), 32766u);
}

TEST(DocumentPropertiesTest, DeclaredButMissingPartsAreNoError) {
  ReadPackage read(WithProperties("", ""));
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.probe.builderState().documentRecord.title(), WTEXT(""));
  // The skipped parts leave no reading phase behind.
  EXPECT_EQ(read.probe.xmlState().partPhase, PartPhase::None);
}

// The root has the right local name but no namespace, so the title inside it is not taken,
// although dc is bound correctly. Such a part counts as empty, not as an error.
TEST(DocumentPropertiesTest, OtherRootYieldsNothing) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.AddOverride("/docProps/core.xml", package_text::kCorePropertiesType)
      .Set("docProps/core.xml",
           "<coreProperties xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:title>T</dc:title></coreProperties>");
  ReadPackage read(builder);
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.probe.builderState().documentRecord.title(), WTEXT(""));
}

TEST(SettingsTest, NoTabHangIndClearsTheHangingIndentTabUnlessSwitchedOff) {
  struct Case {
    const char* element;
    bool cleared;
  };
  // The values 0, false and off switch the element off. Everything else counts as on, including a
  // missing value and an unknown one such as "maybe".
  for (const Case& c : std::vector<Case>{{"<w:noTabHangInd/>", true},
                                         {"<w:noTabHangInd w:val=\"on\"/>", true},
                                         {"<w:noTabHangInd w:val=\"true\"/>", true},
                                         {"<w:noTabHangInd w:val=\"1\"/>", true},
                                         {"<w:noTabHangInd w:val=\"maybe\"/>", true},
                                         {"<w:noTabHangInd w:val=\"0\"/>", false},
                                         {"<w:noTabHangInd w:val=\"false\"/>", false},
                                         {"<w:noTabHangInd w:val=\"off\"/>", false},
                                         {"<w:doNotExpandShiftReturn/>", false}}) {
    // The same element directly under the root has no effect; it counts only inside w:compat.
    ReadPackage outside(WithSettings(c.element));
    EXPECT_TRUE(outside.probe.formattingState().hangingIndentTab) << c.element;
    ReadPackage read(WithSettings(std::string("<w:compat>") + c.element + "</w:compat>"));
    ASSERT_EQ(read.code, 0) << c.element;
    EXPECT_EQ(!read.probe.formattingState().hangingIndentTab, c.cleared) << c.element;
    EXPECT_TRUE(read.probe.tableState().halfBorderCellMargin);
  }
}

// The positions of the default tab slots in use.
std::vector<uint16_t> TabPositions(const ImportProbe& probe) {
  std::vector<uint16_t> positions;
  for (const HostTabStop& stop : probe.formattingState().defaultTabs) {
    // Checked for unused slots too, so the kind is the same in the whole array.
    EXPECT_EQ(stop.kind, 1);
    if (stop.position != HostTabStop::kUnusedPosition) positions.push_back(stop.position);
  }
  return positions;
}

TEST(SettingsTest, DefaultTabStop) {
  ReadPackage none(PackageBuilder::MinimalDocument());
  EXPECT_EQ(none.probe.formattingState().defaultTabInterval, 720);
  const std::vector<uint16_t> every_720 = TabPositions(none.probe);
  // Fourteen stops of 720 end at 14 * 720 = 10080. A fifteenth at 10800 would still lie below the
  // positions accepted further down, so here the number of slots ends the list.
  ASSERT_EQ(every_720.size(), 14u);
  EXPECT_EQ(every_720.front(), 720);
  EXPECT_EQ(every_720.back(), 10080);

  struct Case {
    const char* value;
    int32_t interval;
    std::vector<uint16_t> positions;
  };
  // An interval of zero or less is stored but gives no stops. For 5000 the list ends at 30000, as
  // 35000 is too far, and for 32766 the second multiple, 65532, is left out. 4294967296 is 2 to
  // the power of 32 and does not fit in the 32-bit interval: it gives -1 instead of wrapping round
  // to 0.
  for (const Case& c : std::vector<Case>{
           {"0", 0, {}},
           {"-5", -5, {}},
           {"5000", 5000, {5000, 10000, 15000, 20000, 25000, 30000}},
           {"32766", 32766, {32766}},
           {"4294967296", -1, {}},
       }) {
    ReadPackage read(WithSettings(std::string("<w:defaultTabStop w:val=\"") + c.value + "\"/>"));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.probe.formattingState().defaultTabInterval, c.interval) << c.value;
    EXPECT_EQ(TabPositions(read.probe), c.positions) << c.value;
  }
  // Without a value the element changes nothing and 720 stays, unlike noTabHangInd, where a
  // missing value means on.
  ReadPackage without_val(WithSettings("<w:defaultTabStop/>"));
  EXPECT_EQ(without_val.probe.formattingState().defaultTabInterval, 720);
}

}  // namespace

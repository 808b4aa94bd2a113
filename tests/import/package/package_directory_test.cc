// The package directory: content types, package and part relationships,
// the choice of the main part and the lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"

namespace {

using package_text::kDocumentMainType;
using package_text::kRelationshipsType;
using package_text::kTemplateMainType;

// Kept as a std::string so that the cases can append the last word of a relationship type with +.
const std::string kRelBase = package_text::kRelationshipTypeBase;
const std::string kOfficeDocument = kRelBase + "officeDocument";

// Holds the package bytes in a global memory block together with the probe that reads them. The
// order of the members matters: holder is built first, because probe takes its handle, and is
// destroyed last. Construction does not open the package, so a test calls Open and checks its code
// before it looks at packageState.
struct OpenedPackage {
  explicit OpenedPackage(const Bytes& bytes) : holder(BytesToGlobal(bytes)), probe(holder.handle) {}
  // Runs OpenDocument inside CodeOf, so that a failure comes back as a number to compare: 0 for a
  // package that opened, 1 for one with an invalid format.
  int32_t Open() {
    return CodeOf([&] { probe.OpenDocument(); });
  }
  // Freed after the probe has unlocked it.
  struct Block {
    explicit Block(HGLOBAL h) : handle(h) {}
    ~Block() { GlobalFree(handle); }
    HGLOBAL handle;
  } holder;
  ImportProbe probe;
};

// A package of the given content types and package relationships, plus
// `extra` parts.
Bytes Package(const std::string& content_types, const std::string& relationships,
              const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  // Starts from a default builder instead of MinimalDocument, so that a test controls which
  // content types and relationships the importer sees.
  PackageBuilder builder;
  builder.Set("[Content_Types].xml", content_types);
  // An empty string leaves the part out of the package altogether, which is not the same as a
  // relationships part without entries. MissingPackageRelationshipsAreNoError depends on this.
  if (!relationships.empty()) builder.Set("_rels/.rels", relationships);
  for (const auto& [name, content] : extra) builder.Set(name, content);
  return builder.Build();
}

// One package and the outcome of opening it. The name also becomes the suffix of the test name, so
// it must be unique and consist of letters, digits and underscores.
struct MainPartCase {
  const char* name;
  std::vector<ContentTypeDeclaration> defaults;
  std::vector<ContentTypeDeclaration> overrides;
  std::vector<RelationshipSpec> relationships;
  int32_t code;
  // Compared exactly as the package spells it: a relationship target "word/document.xml" stays
  // without a leading slash, while an override name keeps its own.
  WideString mainPart;
  ContentTypeId mainType;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages; without
// it a failing case would be shown as raw bytes.
void PrintTo(const MainPartCase& c, std::ostream* os) { *os << c.name; }

class MainPartTest : public testing::TestWithParam<MainPartCase> {};

TEST_P(MainPartTest, ChoosesTheMainPart) {
  const MainPartCase& c = GetParam();
  OpenedPackage package(
      Package(ContentTypesXml(c.defaults, c.overrides), RelationshipsXml(c.relationships)));
  ASSERT_EQ(package.Open(), c.code);
  // A case that expects a failure ends here, so its mainPart and mainType are fillers that nothing
  // compares.
  if (c.code != 0) return;
  EXPECT_EQ(package.probe.packageState().mainPartName, c.mainPart);
  EXPECT_EQ(package.probe.packageState().mainPartContentType, c.mainType);
}

// The cases fix the order of choice. An override with a main type comes first, and a document
// beats a template even when the template is declared earlier. Without such an override, the first
// usable officeDocument relationship names the part: a target of "NULL" and an external one are
// skipped, so rId3 wins in the fifth case. A part found that way gets type 18 even where no
// content type declares it, as in the second and fifth cases. With neither source the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Packages, MainPartTest,
    testing::Values(MainPartCase{"DefaultOnlyTakesTheOfficeDocumentRelationship",
                                 {{"xml", kDocumentMainType}},
                                 {},
                                 {{"rId1", kOfficeDocument, "word/document.xml", ""}},
                                 0,
                                 WTEXT("word/document.xml"),
                                 18},
                    MainPartCase{"UnknownMacroOverrideIsDroppedForTheRelationship",
                                 {},
                                 {{"/word/document.xml",
                                   "application/vnd.ms-word.document.macroEnabled.main+xml"}},
                                 {{"rId1", kOfficeDocument, "/word/document.xml", ""}},
                                 0,
                                 WTEXT("/word/document.xml"),
                                 18},
                    MainPartCase{"DocumentOverrideWinsOverTemplate",
                                 {},
                                 {{"/word/template.xml", kTemplateMainType},
                                  {"/word/document.xml", kDocumentMainType}},
                                 {},
                                 0,
                                 WTEXT("/word/document.xml"),
                                 18},
                    MainPartCase{"TemplateOverrideAlone",
                                 {},
                                 {{"/word/template.xml", kTemplateMainType}},
                                 {},
                                 0,
                                 WTEXT("/word/template.xml"),
                                 28},
                    MainPartCase{"NullTargetAndExternalRelationshipsArePassedOver",
                                 {},
                                 {},
                                 {{"rId1", kOfficeDocument, "NULL", ""},
                                  {"rId2", kOfficeDocument, "http://x/doc.xml", "External"},
                                  {"rId3", kOfficeDocument, "word/real.xml", ""}},
                                 0,
                                 WTEXT("word/real.xml"),
                                 18},
                    MainPartCase{"NoMainPartGivesInvalidFormat",
                                 {{"xml", "application/xml"}},
                                 {},
                                 {{"rId1", kRelBase + "styles", "word/styles.xml", ""}},
                                 1,
                                 WTEXT(""),
                                 -1}),
    [](const testing::TestParamInfo<MainPartCase>& info) { return std::string(info.param.name); });

// The relationship of the minimal document that names its main part is still there, but it does
// not make up for the missing content types: opening fails with 1.
TEST(PackageDirectoryTest, NoContentTypesPartGivesInvalidFormat) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.Remove("[Content_Types].xml");
  OpenedPackage package(builder.Build());
  EXPECT_EQ(package.Open(), 1);
}

// Three defaults and three overrides go in, one default and two overrides come out. An entry is
// dropped for an empty name, even with a known type, or for an unknown type, even with a good
// name.
TEST(PackageDirectoryTest, ContentTypeEntriesKeepOnlyKnownTypesAndNames) {
  OpenedPackage package(Package(
      ContentTypesXml({{"rels", kRelationshipsType}, {"", "image/png"}, {"bin", "text/unknown"}},
                      {{"/word/document.xml", kDocumentMainType},
                       {"", kDocumentMainType},
                       {"/word/styles.xml", package_text::kStylesType}}),
      ""));
  ASSERT_EQ(package.Open(), 0);
  // An ASSERT, because the next lines index the list and must not run on an empty one.
  ASSERT_EQ(package.probe.packageState().defaults.size(), 1u);
  EXPECT_EQ(package.probe.packageState().defaults[0].name, WTEXT("rels"));
  EXPECT_EQ(package.probe.packageState().defaults[0].contentType, kContentTypeRelationships);
  ASSERT_EQ(package.probe.packageState().overrides.size(), 2u);
  // The kept overrides close up in their declared order: styles was third in the XML and moves to
  // index 1 once the nameless entry is gone.
  EXPECT_EQ(package.probe.packageState().overrides[1].name, WTEXT("/word/styles.xml"));
  // Compares addresses: the lookup returns a pointer into the overrides list itself, not to a
  // copy, so the result is usable only as long as that list is unchanged.
  EXPECT_EQ(package.probe.FindPartByContentType(kContentTypeStyles),
            &package.probe.packageState().overrides[1]);
  EXPECT_EQ(package.probe.FindPartByContentType(kContentTypeSettings), nullptr);
}

// Eight relationships go in and five are kept, rId1 to rId5. Dropped are the unknown type, the
// entry without an id, and rId8, whose type differs from the known one by its https scheme.
TEST(PackageDirectoryTest, RelationshipEntriesReadEveryAttribute) {
  const std::string part_relationships = RelationshipsXml({
      {"rId1", kRelBase + "header", "header1.xml", ""},
      {"rId2", kRelBase + "hyperlink", "http://example.org/", "External"},
      {"rId3", kRelBase + "image", "media/a.png", "external"},
      {"rId4", kRelBase + "image", "NULL", "Internal"},
      {"rId5", kRelBase + "image", "null", ""},
      {"rId6", "http://example.org/unknown", "x.xml", ""},
      {"", kRelBase + "image", "y.png", ""},
      {"rId8", "https://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "z",
       ""},
  });
  // The relationships of /word/document.xml are looked up in a _rels folder beside the part, under
  // the part's file name plus the relationship suffix.
  OpenedPackage package(PackageBuilder::MinimalDocument()
                            .Set("word/_rels/document.xml.rels", part_relationships)
                            .Build());
  ASSERT_EQ(package.Open(), 0);
  package.probe.ReadPartRelationships(WTEXT("/word/document.xml"));
  EXPECT_EQ(package.probe.packageState().currentPartName, WTEXT("/word/document.xml"));
  // The folder keeps its trailing slash, so a relative target can be appended to it directly.
  EXPECT_EQ(package.probe.packageState().currentPartFolder, WTEXT("/word/"));
  const auto& list = package.probe.packageState().partRelationships;
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].type, kRelationshipHeader);
  EXPECT_EQ(list[0].targetMode, kTargetModeInternal);
  EXPECT_EQ(list[1].targetMode, kTargetModeExternal);
  // The mode is compared with case: "external" is neither External nor Internal and becomes
  // kTargetModeOther, while an empty mode counts as Internal.
  EXPECT_EQ(list[2].targetMode, kTargetModeOther);
  // A target of "NULL", in capitals or small letters, is emptied but the entry stays in the list,
  // so its id can still be found.
  EXPECT_EQ(list[3].target, WTEXT(""));
  EXPECT_EQ(list[3].targetMode, kTargetModeInternal);
  EXPECT_EQ(list[4].target, WTEXT(""));
  ASSERT_NE(package.probe.FindRelationshipById(WTEXT("rId3")), nullptr);
  EXPECT_EQ(package.probe.FindRelationshipById(WTEXT("rId3"))->target, WTEXT("media/a.png"));
  // Ids are matched with case, so RID3 does not find rId3.
  EXPECT_EQ(package.probe.FindRelationshipById(WTEXT("RID3")), nullptr);
  // An entry dropped while reading cannot be found by its id either.
  EXPECT_EQ(package.probe.FindRelationshipById(WTEXT("rId6")), nullptr);
  // The package relationships stay as they were.
  ASSERT_EQ(package.probe.packageState().packageRelationships.size(), 1u);

  // A part without relationships empties the list.
  package.probe.ReadPartRelationships(WTEXT("/word/header1.xml"));
  // Each read replaces the list instead of adding to it; otherwise ids of the previous part would
  // resolve for this one.
  EXPECT_TRUE(package.probe.packageState().partRelationships.empty());
}

// Here the content types give the relationships type to the extension "xml" and do not mention
// "rels". The suffix then becomes ".xml" for the package relationships and for those of each part
// read here.
TEST(PackageDirectoryTest, RelationshipsSuffixFallsBackToTheRelationshipsDefault) {
  PackageBuilder builder;
  builder.Set("[Content_Types].xml", ContentTypesXml({{"xml", kRelationshipsType}}, {}));
  builder.Set("_rels/.xml", RelationshipsXml({{"rId1", kOfficeDocument, "word/document.xml", ""}}));
  builder.Set("word/_rels/document.xml.xml",
              RelationshipsXml({{"rId9", kRelBase + "styles", "styles.xml", ""}}));
  // A decoy under the usual name: if the suffix were fixed at ".rels", this part would be read and
  // rIdWrong would show up below.
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({{"rIdWrong", kRelBase + "styles", "styles.xml", ""}}));
  OpenedPackage package(builder.Build());
  ASSERT_EQ(package.Open(), 0);
  EXPECT_EQ(package.probe.packageState().relationshipSuffix, WTEXT(".xml"));
  // No override names a main part, so this name can only come from _rels/.xml, which shows that
  // the changed suffix was already in use while opening.
  EXPECT_EQ(package.probe.packageState().mainPartName, WTEXT("word/document.xml"));
  package.probe.ReadPartRelationships(WTEXT("/word/document.xml"));
  ASSERT_EQ(package.probe.packageState().partRelationships.size(), 1u);
  EXPECT_EQ(package.probe.packageState().partRelationships[0].id, WTEXT("rId9"));
}

// The override alone is enough to find the main part, so opening succeeds with an empty
// relationship list.
TEST(PackageDirectoryTest, MissingPackageRelationshipsAreNoError) {
  OpenedPackage package(Package(
      ContentTypesXml({{"xml", "application/xml"}}, {{"/word/document.xml", kDocumentMainType}}),
      ""));
  ASSERT_EQ(package.Open(), 0);
  EXPECT_TRUE(package.probe.packageState().packageRelationships.empty());
  // No default declares the relationships type here, so the suffix stays at its usual value.
  EXPECT_EQ(package.probe.packageState().relationshipSuffix, WTEXT(".rels"));
}

// An override for the exact part name is tried first, then the default for the extension; -1 means
// that neither matched.
TEST(PackageDirectoryTest, PartContentTypes) {
  OpenedPackage package(Package(ContentTypesXml({{"jpg", "image/jpeg"},
                                                 {"png", "image/png"},
                                                 {"bmp", "image/x-bmp"},
                                                 {"dib", "image/x-ms-bmp"},
                                                 {"xml", "application/xml"}},
                                                {{"/word/document.xml", kDocumentMainType},
                                                 {"/word/media/special.png", "image/jpeg"}}),
                                ""));
  ASSERT_EQ(package.Open(), 0);
  const ImportProbe& probe = package.probe;
  struct Case {
    WideString name;
    ContentTypeId type;
  };
  // special.png is JPEG because its override beats the png default. Extensions are matched with
  // case, so .JPG finds nothing. A dot in a folder name does not count, as in /word.png/media, and
  // a trailing dot gives an empty extension, but a name that is all extension, ".png", does match.
  // The bmp and dib defaults use different type strings that share the id 36.
  for (const Case& c : std::vector<Case>{
           {WTEXT("/word/document.xml"), kContentTypeDocumentMain},
           {WTEXT("/word/media/special.png"), kContentTypeImageJpeg},
           {WTEXT("/word/media/image1.jpg"), kContentTypeImageJpeg},
           {WTEXT("/word/media/image1.JPG"), -1},
           {WTEXT("/word/media/image1"), -1},
           {WTEXT("/word.png/media"), -1},
           {WTEXT("C:image1"), -1},
           {WTEXT("/word/media/image1."), -1},
           {WTEXT(".png"), kContentTypeImagePng},
           {WTEXT("/word/a.bmp"), 36},
           {WTEXT("/word/a.dib"), 36},
           {WTEXT("/other.xml"), kContentTypeXml},
       }) {
    EXPECT_EQ(probe.GetPartContentType(c.name), c.type)
        << std::string(c.name.begin(), c.name.end());
  }
}

TEST(PackageDirectoryTest, TargetsResolveAgainstThePartFolder) {
  OpenedPackage package(PackageBuilder::MinimalDocument().Build());
  ASSERT_EQ(package.Open(), 0);
  package.probe.ReadPartRelationships(WTEXT("/word/document.xml"));
  struct Case {
    WideString target;
    WideString resolved;
  };
  // With the folder /word/, the first target is joined to /word/media/../media/./a.png; ".." takes
  // away the media before it and "." vanishes, leaving /word/media/a.png. A target that starts
  // with a slash ignores the folder, and an empty one stays empty instead of turning into the
  // folder.
  for (const Case& c : std::vector<Case>{
           {WTEXT("media/../media/./a.png"), WTEXT("/word/media/a.png")},
           {WTEXT("../customXml/item1.xml"), WTEXT("/customXml/item1.xml")},
           {WTEXT("media/image1.png"), WTEXT("/word/media/image1.png")},
           {WTEXT("/absolute/x.xml"), WTEXT("/absolute/x.xml")},
           {WTEXT(""), WTEXT("")},
       }) {
    // A copy, because ResolveTargetPath rewrites its argument in place and the message below still
    // needs the original.
    WideString target = c.target;
    package.probe.ResolveTargetPath(target);
    EXPECT_EQ(target, c.resolved) << std::string(c.target.begin(), c.target.end());
  }
  // A part name without folder.
  package.probe.ReadPartRelationships(WTEXT("document.xml"));
  EXPECT_EQ(package.probe.packageState().currentPartFolder, WTEXT(""));
  WideString target = WTEXT("media/./b.png");
  package.probe.ResolveTargetPath(target);
  // With an empty folder the result stays relative: no slash is put in front, yet the "." segment
  // is still removed.
  EXPECT_EQ(target, WTEXT("media/b.png"));
}

}  // namespace

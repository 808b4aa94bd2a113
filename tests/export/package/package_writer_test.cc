// The package writer: content types, relationships parts, ids and targets,
// ZIP entries and the failures that must not pass as success.
#include "export/package/package_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/package/opc_package.h"
#include "export/package/relationship_id_owner.h"
#include "export/xml/xml_writer_node.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/zip_fixture.h"
#include "testing.h"

namespace {

// The result code of writing `package`: 0 when it is written.
int32_t WriteCode(OpcPackage& package) {
  // Write returns nothing and reports failure by throwing. The codes met below are 5 for a package
  // that cannot be written, 9 for misuse and 3 for lack of memory.
  return RunAndMapExceptions([&] { package.Write(); });
}

// The declaration ends in "\r\n", while the lines of the elements after it are broken with "\n"
// alone. The tests compare bytes, so the difference counts.
const std::string kDeclaration = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n";
const std::string kTypePrefix =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Utf8(const WideString& text) {
  std::string out;
  for (WCHAR unit : text) out += static_cast<char>(unit);  // ASCII only here
  return out;
}

// Ids depend on how many were drawn before in the process, so expected texts are built from the
// actual id and never from a fixed number.
std::string Rid(int32_t id) { return Utf8(FormatRelationshipId(id)); }

// A finished document tree in a part.
void FinishDocument(OpcPart* part) {
  XmlWriterNode* root = part->GetRoot();
  const NamespaceRecord& w = kNamespaceTable[kNsWordprocessingMain];
  root->CreateRootElement(kElementDocument, w.prefix, w.name);
  root->AddChild(kElementBody, w.prefix);
  // Finish must come last: a part whose tree was begun but not finished makes the whole write fail
  // with code 5.
  root->Finish(false);
}

// A package whose document part is finished and named by the officeDocument
// relationship.
struct MinimalPackage {
  // The two raw pointers below lead into this package and are valid as long as it lives; the tests
  // never delete them.
  std::unique_ptr<OpcPackage> package = OpcPackage::Create();
  OpcPart* document = nullptr;
  OpcRelationship* office = nullptr;

  // The result is the least that can be written: one finished part and one package relationship.
  // Without either of them Write fails with code 5.
  MinimalPackage() {
    const PartUri name(WTEXT("/word/document.xml"), PartUri::kPartName);
    document = package->AddPart(name, kContentTypeDocumentMain);
    office =
        package->AddRelationship(name, OpcRelationship::kInternal, kRelationshipOfficeDocument);
    FinishDocument(document);
  }
  // The type must be one that has an XML tree, since GetRoot() is null for the others and is used
  // here unchecked. The root gets no namespace, which is enough where a test looks at names and
  // relationships.
  OpcPart* AddXmlPart(const WideString& name, ContentTypeId type) {
    OpcPart* part = package->AddPart(PartUri(name, PartUri::kPartName), type);
    part->GetRoot()->CreateRootElement(kElementDocument, nullptr, nullptr);
    part->GetRoot()->Finish(false);
    return part;
  }
};

// The names come in the order of the ZIP's own list, which is sorted by bytes: "[" (0x5B) before
// "_" (0x5F) before the small letters. Expected lists in the tests have to follow it.
std::vector<std::string> EntryNames(const ZipPackage* zip) {
  std::vector<std::string> names;
  for (const auto& [name, part] : zip->parts()) names.push_back(name);
  return names;
}

std::string EntryText(const ZipPackage* zip, const std::string& name) {
  Part part;
  // An absent entry yields a text with its name, so a failed comparison shows which one was
  // missing.
  if (!zip->GetPartUtf8(name, &part)) return "<missing " + name + ">";
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(part.Extract(&array), ZipResult::Ok);
  const Bytes bytes = TakeArrayBytes(array);
  return std::string(bytes.begin(), bytes.end());
}

// Five digits are the least width, not the most: 123456 keeps its six digits.
TEST(FormatRelationshipIdTest, PadsToFiveDigits) {
  struct Case {
    int32_t id;
    WideString text;
  };
  for (const Case& c : {Case{1, WTEXT("rId00001")}, Case{7, WTEXT("rId00007")},
                        Case{42, WTEXT("rId00042")}, Case{99999, WTEXT("rId99999")},
                        Case{123456, WTEXT("rId123456")}, Case{0, WTEXT("rId00000")}}) {
    EXPECT_EQ(FormatRelationshipId(c.id), c.text);
  }
}

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutSearchingReplacements) {
  WideString text = WTEXT(" a  b ");
  // The spaces are replaced one by one, so the double space in the middle becomes "%20%20".
  ReplaceAll(WTEXT(" "), WTEXT("%20"), text);
  EXPECT_EQ(text, WTEXT("%20a%20%20b%20"));
  text = WTEXT("aXa");
  // The replacement contains the searched text. Going on behind it gives "aaXaa"; searching it
  // again would never come to an end.
  ReplaceAll(WTEXT("a"), WTEXT("aa"), text);
  EXPECT_EQ(text, WTEXT("aaXaa"));
  text = WTEXT("abc");
  // An empty search text would match at every position, so it has to leave the text alone.
  ReplaceAll(WTEXT(""), WTEXT("x"), text);
  EXPECT_EQ(text, WTEXT("abc"));
}

TEST(RelationshipTargetTextTest, TargetsAreRelativeToTheSourceDirectory) {
  PartUri package_source;
  package_source.Assign(WTEXT("/"));
  // The kind is set after Assign because Assign adds a prefix to external texts. This way the text
  // stays "/", just as a package's own relationships have it.
  package_source.m_kind = PartUri::kExternal;
  const PartUri document(WTEXT("/word/document.xml"), PartUri::kPartName);
  const PartUri top(WTEXT("/top.xml"), PartUri::kPartName);
  struct Case {
    const PartUri* source;
    PartUri target;
    int32_t mode;
    WideString text;
  };
  // For an internal target the source's directory is cut off the front: "/word/media/image 1 .png"
  // seen from "/word/" becomes "media/image%201%20.png". An external target is kept whole. Spaces
  // turn into "%20" in both, but a "%" already there stays, so "a%41 b" becomes "a%41%20b". An
  // empty result means that no target can be written: the mode is neither 0 nor 1, the target's
  // kind is invalid, or nothing is left after the directory.
  const Case cases[] = {
      {&package_source, document, 1, WTEXT("word/document.xml")},
      {&package_source, PartUri(WTEXT("/docProps/core.xml"), 0), 1, WTEXT("docProps/core.xml")},
      {&document, PartUri(WTEXT("/word/styles.xml"), 0), 1, WTEXT("styles.xml")},
      {&document, PartUri(WTEXT("/word/media/image 1 .png"), 0), 1,
       WTEXT("media/image%201%20.png")},
      {&document, PartUri(WTEXT("C:\\my pics\\a b.png"), 1), 0,
       WTEXT("file:///C:\\my%20pics\\a%20b.png")},
      {&document, PartUri(WTEXT("example.org/a%41 b.png"), 1), 0,
       WTEXT("http://example.org/a%41%20b.png")},
      {&top, PartUri(WTEXT("/media/x.png"), 0), 1, WTEXT("media/x.png")},
      // Outside the source's directory: no relative name (prefix test).
      {&document, PartUri(WTEXT("/docProps/word/x.xml"), 0), 1, WTEXT("")},
      {&document, PartUri(WTEXT("/word/styles.xml"), 0), 2, WTEXT("")},
      {&document, PartUri(WTEXT("/word/styles.xml"), 0), -1, WTEXT("")},
      {&document, PartUri(WTEXT("/word/styles.xml"), -1), 1, WTEXT("")},
      {&document, PartUri(WTEXT("/word/"), 0), 1, WTEXT("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.target.m_text));
    EXPECT_EQ(RelationshipTargetText(*c.source, c.target, c.mode), c.text);
  }
  // A source without a directory has no base.
  EXPECT_EQ(RelationshipTargetText(PartUri(WTEXT("/x.y"), 0), document, 1), WTEXT(""));
}

TEST(PackageWriterTest, MinimalPackageWritesContentTypesAndRelationships) {
  MinimalPackage minimal;
  // This part has no relationships of its own, which is why the entry list at the end has no
  // relationships part for it.
  OpcPart* styles = minimal.AddXmlPart(WTEXT("/word/styles.xml"), kContentTypeStyles);
  OpcRelationship* styles_link = minimal.document->AddRelationship(
      styles->name(), OpcRelationship::kInternal, kRelationshipStyles);
  // An external picture is not a part: it shows up in the document's relationships and nowhere
  // else in the package.
  OpcRelationship* picture =
      minimal.document->AddRelationship(PartUri(WTEXT("C:\\my pics\\a b.png"), PartUri::kExternal),
                                        OpcRelationship::kExternal, kRelationshipImage);
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  EXPECT_TRUE(minimal.package->written());
  const ZipPackage* zip = minimal.package->zip();

  std::string types = kDeclaration +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\">";
  const char* defaults[][2] = {
      {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
      {"xml", "application/xml"},
      {"jpeg", "image/jpeg"},
      {"jpg", "image/jpeg"},
      {"bmp", "image/x-bmp"},
      {"gif", "image/gif"},
      {"png", "image/png"},
      {"tiff", "image/tiff"},
      {"tif", "image/tiff"},
      {"wmf", "image/x-wmf"},
      {"emf", "image/x-emf"},
      {"bin", "application/vnd.openxmlformats-officedocument.oleObject"},
  };
  // All twelve defaults are expected even though this package holds neither a picture nor a bin
  // part, so the list does not depend on the contents.
  for (const auto& entry : defaults)
    types += std::string("\n\t<Default Extension=\"") + entry[0] + "\" ContentType=\"" + entry[1] +
             "\"/>";
  // Overrides follow in the order in which the parts were added. The relationships parts get none,
  // as the "rels" default covers them.
  types +=
      "\n\t<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "\n\t<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n</Types>";
  EXPECT_EQ(EntryText(zip, "[Content_Types].xml"), types);

  // The package's relationships go into a part of their own at the root. An internal target is
  // written without TargetMode; the external picture further down does have it.
  EXPECT_EQ(EntryText(zip, "_rels/.rels"),
            kDeclaration +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\">\n\t<Relationship Id=\"" +
                Rid(minimal.office->RelationshipId()) + "\" Type=\"" + kTypePrefix +
                "officeDocument\" Target=\"word/document.xml\"/>\n</Relationships>");

  // Ids are consecutive in creation order; the counter is never reset.
  EXPECT_EQ(styles_link->RelationshipId(), minimal.office->RelationshipId() + 1);
  // The target "styles.xml" is relative to "/word/", the directory of the document, and not to the
  // relationships part that contains it.
  EXPECT_EQ(EntryText(zip, "word/_rels/document.xml.rels"),
            kDeclaration +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\">\n\t<Relationship Id=\"" +
                Rid(styles_link->RelationshipId()) + "\" Type=\"" + kTypePrefix +
                "styles\" Target=\"styles.xml\"/>\n\t<Relationship Id=\"" +
                Rid(picture->RelationshipId()) + "\" Type=\"" + kTypePrefix +
                "image\" Target=\"file:///C:\\my%20pics\\a%20b.png\" "
                "TargetMode=\"External\"/>\n</Relationships>");

  EXPECT_EQ(EntryText(zip, "word/document.xml"),
            kDeclaration +
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                "main\">\n\t<w:body/>\n</w:document>");
  EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                       "word/_rels/document.xml.rels",
                                                       "word/document.xml", "word/styles.xml"}));
}

TEST(PackageWriterTest, RelationshipsAreWrittenInCreationOrderWhateverTheirIds) {
  MinimalPackage minimal;
  const PartUri styles(WTEXT("/word/styles.xml"), 0);
  minimal.document->AddRelationship(styles, 1, kRelationshipStyles, 90);
  minimal.document->AddRelationship(styles, 1, kRelationshipStyles, 7);
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  const std::string rels = EntryText(minimal.package->zip(), "word/_rels/document.xml.rels");
  // The second search starts where the first id was found, so it fails if the writer sorts by id
  // and puts 7 before 90. Both relationships lead to the same target, which is allowed.
  const size_t first = rels.find("rId00090");
  ASSERT_NE(first, std::string::npos) << rels;
  EXPECT_NE(rels.find("rId00007", first), std::string::npos) << rels;
}

TEST(PackageWriterTest, RelationshipsPartsAreNamedAfterTheirParts) {
  MinimalPackage minimal;
  OpcPart* nested = minimal.AddXmlPart(WTEXT("/word/x.xml"), kContentTypeHeader);
  OpcPart* top = minimal.AddXmlPart(WTEXT("/top.xml"), kContentTypeHeader);
  const PartUri image(WTEXT("/word/media/image0001.png"), 0);
  // No part exists for either picture and the write still succeeds: the writer does not check that
  // a target is there.
  nested->AddRelationship(image, 1, kRelationshipImage);
  top->AddRelationship(PartUri(WTEXT("/media/a.png"), 0), 1, kRelationshipImage);
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  const ZipPackage* zip = minimal.package->zip();
  // The name is built from the split of the part's own name: directory, "_rels/", file name,
  // ".rels". So "/word/x.xml" gives "word/_rels/x.xml.rels", and "/top.xml", whose directory is
  // the root, gives "_rels/top.xml.rels".
  EXPECT_NE(EntryText(zip, "word/_rels/x.xml.rels").find("Target=\"media/image0001.png\""),
            std::string::npos);
  EXPECT_NE(EntryText(zip, "_rels/top.xml.rels").find("Target=\"media/a.png\""), std::string::npos);
}

TEST(PackageWriterTest, BinaryPartsAreStoredWithoutOverride) {
  MinimalPackage minimal;
  OpcPart* png = minimal.package->AddPart(PartUri(WTEXT("/word/media/image0001.png"), 0),
                                          kContentTypeImagePng);
  const Bytes pixels = RandomBytes(3000, 7);
  // The part keeps a pointer to these bytes, so the vector has to stay alive and unchanged until
  // the package is written.
  ASSERT_TRUE(png->SetData(pixels));
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  const ZipPackage* zip = minimal.package->zip();
  const std::string stored = EntryText(zip, "word/media/image0001.png");
  EXPECT_EQ(Bytes(stored.begin(), stored.end()), pixels);
  // The content type of a PNG follows from its extension through the defaults, so the part's name
  // must not appear in this entry.
  EXPECT_EQ(EntryText(zip, "[Content_Types].xml").find("image0001"), std::string::npos);
}

// The ZIP file lists its entries sorted by their UTF-8 names, whatever the
// order in which they were handed over.
TEST(PackageWriterTest, SavedZipListsEntriesInByteOrder) {
  MinimalPackage minimal;
  // This part is added after the document but has to come before it in the file, since "d" sorts
  // before "w".
  minimal.AddXmlPart(WTEXT("/docProps/core.xml"), kContentTypeCoreProperties);
  minimal.AddXmlPart(WTEXT("/word/styles.xml"), kContentTypeStyles);
  minimal.package->AddRelationship(PartUri(WTEXT("/docProps/core.xml"), 0), 1,
                                   kRelationshipCoreProperties);
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  HGLOBAL block = nullptr;
  const uint32_t size = minimal.package->SaveZip(&block);
  ASSERT_GT(size, 0u);
  ASSERT_NE(block, nullptr);
  // A cell that already holds a handle is refused with size 0, so a block is not lost by being
  // overwritten. This must be tried before the block is handed over below.
  HGLOBAL again = block;
  EXPECT_EQ(minimal.package->SaveZip(&again), 0u);  // the cell is not empty
  const Bytes file = TakeGlobalBytes(block);
  ASSERT_EQ(file.size(), size);
  std::vector<std::string> names;
  size_t offset = 0;
  // The walk goes from one local file header to the next. A header has 30 fixed bytes, then the
  // name and the extra field, whose lengths stand at offsets 26 and 28, then the data, whose
  // compressed size stands at 18. The central directory has another signature and ends the loop.
  while (offset + 30 <= file.size() && GetLe32(file, offset) == 0x04034b50) {
    const size_t name_length = GetLe16(file, offset + 26);
    const size_t extra_length = GetLe16(file, offset + 28);
    names.emplace_back(file.begin() + offset + 30, file.begin() + offset + 30 + name_length);
    // This works because the headers carry the real compressed sizes. Entries with sizes deferred
    // to a data descriptor would have 0 here, and the walk would stop inside the data.
    offset += 30 + name_length + extra_length + GetLe32(file, offset + 18);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                      "word/document.xml", "word/styles.xml"}));
}

TEST(PackageWriterTest, SecondWriteFailsAndAddsNothing) {
  MinimalPackage minimal;
  ASSERT_EQ(WriteCode(*minimal.package), 0);
  const size_t entries = minimal.package->zip()->parts().size();
  // A failed second call does not take back the first: the entries are the same and the package
  // still counts as written.
  EXPECT_EQ(WriteCode(*minimal.package), 9);  // a misuse, not a failed write
  EXPECT_EQ(minimal.package->zip()->parts().size(), entries);
  EXPECT_TRUE(minimal.package->written());
}

TEST(PackageWriterTest, DuplicatePartNameFailsAtTheSecondPart) {
  MinimalPackage minimal;
  // AddPart accepts the repeated name; the clash is found when the second part is about to be
  // stored.
  minimal.AddXmlPart(WTEXT("/word/document.xml"), kContentTypeStyles);
  EXPECT_EQ(WriteCode(*minimal.package), 5);
  EXPECT_FALSE(minimal.package->written());
  // Entries are stored in turn: content types, package relationships, then the parts. What was
  // stored before the failure remains, so written() and not the entry list tells whether a package
  // is complete.
  EXPECT_EQ(EntryNames(minimal.package->zip()),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
  HGLOBAL block = nullptr;
  // The leftover entries cannot be saved: SaveZip refuses a package whose write failed and leaves
  // the cell null.
  EXPECT_EQ(minimal.package->SaveZip(&block), 0u);
  EXPECT_EQ(block, nullptr);
}

TEST(PackageWriterTest, BinaryPartWithoutDataFailsButEarlierEntriesStay) {
  MinimalPackage minimal;
  OpcPart* first = minimal.package->AddPart(PartUri(WTEXT("/word/media/image0001.png"), 0),
                                            kContentTypeImagePng);
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(first->SetData({bytes, 3}));
  OpcPart* empty = minimal.package->AddPart(PartUri(WTEXT("/word/media/image0002.png"), 0),
                                            kContentTypeImagePng);
  // The refused call leaves the part as it was, a binary part without data, and that is what the
  // write stumbles over.
  EXPECT_FALSE(empty->SetData({bytes, 0}));
  EXPECT_EQ(WriteCode(*minimal.package), 5);
  EXPECT_FALSE(minimal.package->written());
  // The first picture was stored before the second one failed, and it is not removed again.
  EXPECT_EQ(EntryNames(minimal.package->zip()),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                      "word/media/image0001.png"}));
}

// Failures that must end the write instead of leaving a damaged package
// that passes as written.
TEST(PackageWriterTest, UnwritablePackagesFailTheWrite) {
  {
    SCOPED_TRACE("no parts");
    auto package = OpcPackage::Create();
    package->AddRelationship(PartUri(WTEXT("/word/document.xml"), 0), 1,
                             kRelationshipOfficeDocument);
    EXPECT_EQ(WriteCode(*package), 5);
    // The missing parts are noticed before anything is stored, so not even the content types entry
    // exists.
    EXPECT_TRUE(package->zip()->parts().empty());
  }
  {
    SCOPED_TRACE("no package relationships");
    auto package = OpcPackage::Create();
    FinishDocument(
        package->AddPart(PartUri(WTEXT("/word/document.xml"), 0), kContentTypeDocumentMain));
    EXPECT_EQ(WriteCode(*package), 5);
  }
  {
    SCOPED_TRACE("a target outside the source's directory");
    MinimalPackage minimal;
    // "/docProps/x.xml" does not begin with "/word/", so the relative target is empty. The write
    // ends there instead of storing a relationship without a target, and the document's
    // relationships part is never added.
    minimal.document->AddRelationship(PartUri(WTEXT("/docProps/x.xml"), 0), 1, kRelationshipStyles);
    EXPECT_EQ(WriteCode(*minimal.package), 5);
    EXPECT_EQ(minimal.package->zip()->parts().count("word/_rels/document.xml.rels"), 0u);
  }
  {
    SCOPED_TRACE("an external target that is empty");
    MinimalPackage minimal;
    minimal.office->m_target = PartUri();
    minimal.office->m_target.m_kind = PartUri::kExternal;
    minimal.office->m_targetMode = OpcRelationship::kExternal;
    EXPECT_EQ(WriteCode(*minimal.package), 5);
  }
  {
    SCOPED_TRACE("a part with relationships but no file name");
    MinimalPackage minimal;
    // "/a.b" has four characters and so no file name, and a relationships part cannot be named
    // after it. The name alone would do no harm; the relationship added next brings the failure.
    OpcPart* odd = minimal.AddXmlPart(WTEXT("/a.b"), kContentTypeHeader);
    odd->AddRelationship(PartUri(WTEXT("/media/a.png"), 0), 1, kRelationshipImage);
    EXPECT_EQ(WriteCode(*minimal.package), 5);
  }
  {
    SCOPED_TRACE("a later part's relationships that cannot be stored");
    MinimalPackage minimal;
    OpcPart* header = minimal.AddXmlPart(WTEXT("/word/header1.xml"), kContentTypeHeader);
    // The document before this part has nothing wrong with it, so the failure must also be noticed
    // at a part that is not the first.
    header->AddRelationship(PartUri(WTEXT("/elsewhere/a.png"), 0), 1, kRelationshipImage);
    EXPECT_EQ(WriteCode(*minimal.package), 5);
    EXPECT_FALSE(minimal.package->written());
  }
  {
    SCOPED_TRACE("an XML part whose tree was never finished");
    MinimalPackage minimal;
    OpcPart* styles =
        minimal.package->AddPart(PartUri(WTEXT("/word/styles.xml"), 0), kContentTypeStyles);
    // The root element exists, but Finish is never called on the tree.
    styles->GetRoot()->CreateRootElement(kElementDocument, nullptr, nullptr);
    EXPECT_EQ(WriteCode(*minimal.package), 5);
  }
  {
    SCOPED_TRACE("a part name without leading slash");
    MinimalPackage minimal;
    // Without the leading slash the part has no ZIP entry name, and the write fails rather than
    // guess one.
    minimal.AddXmlPart(WTEXT("word/styles.xml"), kContentTypeStyles);
    EXPECT_EQ(WriteCode(*minimal.package), 5);
  }
}

TEST(PackageWriterTest, EmptyOrMissingStreamsAreHandled) {
  MinimalPackage minimal;
  Part entry;
  IStream* none = nullptr;
  // A missing stream is a failed write, while the empty stream below is a valid entry of size 0.
  EXPECT_EQ(RunAndMapExceptions([&] { minimal.package->AddDomEntry(entry, &none); }), 5);
  IStream* empty = nullptr;
  // With TRUE the stream frees its memory when it is released for the last time, so the release
  // made by AddDomEntry is all the cleanup needed.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &empty), S_OK);
  EXPECT_EQ(RunAndMapExceptions([&] { minimal.package->AddDomEntry(entry, &empty); }), 0);
  // AddDomEntry takes the stream over and clears the caller's pointer, so the test must not
  // release it again.
  EXPECT_EQ(empty, nullptr);  // released and cleared
  EXPECT_EQ(entry.UncompressedSize(), 0u);
}

// Running out of memory anywhere in the write, the deflate of an XML entry
// included, is reported as out of memory and never as a written package.
TEST(PackageWriterTest, OutOfMemoryIsNeverReportedAsSuccess) {
  bool finished = false;
  long failed_runs = 0;
  // Run n makes the n-th allocation inside Write fail. Once n is larger than the number of
  // allocations Write makes, nothing fails and the loop is done. The limit of 5000 keeps it from
  // running on if that point is never reached.
  for (long n = 1; n < 5000 && !finished; ++n) {
    SCOPED_TRACE(n);
    // The package is built anew in each run and before the failure is armed, so its own
    // allocations are not counted.
    MinimalPackage minimal;
    OpcPart* png = minimal.package->AddPart(PartUri(WTEXT("/word/media/image0001.png"), 0),
                                            kContentTypeImagePng);
    const uint8_t bytes[] = {1, 2, 3, 4};
    png->SetData({bytes, 4});
    minimal.document->AddRelationship(png->name(), 1, kRelationshipImage);
    bool written = false;
    ZrTestFailNthAllocation(n);
    const int32_t code = RunAndMapExceptions([&] {
      minimal.package->Write();
      // This line is reached only if Write returns normally, so the flag tells a real success from
      // an exception that was mapped to a code.
      written = true;
    });
    // The question whether the failure was used up has to be asked before the next line, which
    // disarms it. Disarming in turn comes before the checks, so that neither they nor the next
    // run's setup meet a failing allocation.
    const bool failed_allocation = !ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (!failed_allocation) {
      // The failure was still pending, so all of the write's allocations succeeded and the result
      // must be a plain success.
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(written);
      finished = true;
      continue;
    }
    ++failed_runs;
    EXPECT_FALSE(written);
    // The package itself must agree with the thrown error; otherwise SaveZip would hand out an
    // incomplete file.
    EXPECT_FALSE(minimal.package->written());
    EXPECT_EQ(code, 3);
  }
  EXPECT_TRUE(finished);
  // More than 100 failed runs show that the failures really reached the inside of the write.
  // Without this the test would also pass if the very first run met no failure.
  EXPECT_GT(failed_runs, 100);
}

}  // namespace

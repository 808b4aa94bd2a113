// The package model: part names, relationship ids, parts and their data.
#include "export/package/opc_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "export/package/opc_part.h"
#include "export/package/opc_relationship.h"
#include "export/package/part_uri.h"
#include "export/package/relationship_id_owner.h"
#include "runtime/filter_error.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"

namespace {

TEST(PartUriTest, AssignPrefixesExternalTargetsAndSplitsTheGivenText) {
  struct Case {
    WideString text;
    int32_t kind;
    WideString full;
    WideString directory;
    WideString fileName;
  };
  const Case cases[] = {
      {WTEXT("/word/media/image0001.png"), 0, WTEXT("/word/media/image0001.png"),
       WTEXT("/word/media/"), WTEXT("image0001.png")},
      {WTEXT("/word/document.xml"), 0, WTEXT("/word/document.xml"), WTEXT("/word/"),
       WTEXT("document.xml")},
      {WTEXT("/"), 0, WTEXT("/"), WTEXT(""), WTEXT("")},
      {WTEXT("/x.y"), 0, WTEXT("/x.y"), WTEXT(""), WTEXT("")},  // shorter than 5
      {WTEXT("/a.b/cdef"), 0, WTEXT("/a.b/cdef"), WTEXT(""),
       WTEXT("")},  // last "." before last "/"
      {WTEXT("/word/media"), 0, WTEXT("/word/media"), WTEXT("/word/"),
       WTEXT("media")},  // no "." at all
      {WTEXT("noslash.txt"), 0, WTEXT("noslash.txt"), WTEXT(""), WTEXT("")},
      {WTEXT("/top.xml"), 0, WTEXT("/top.xml"), WTEXT("/"), WTEXT("top.xml")},
      // External targets: the split works on the text before the prefix.
      {WTEXT("D:\\pic.png"), 1, WTEXT("file:///D:\\pic.png"), WTEXT(""), WTEXT("")},
      {WTEXT("D:/my pics/a.png"), 1, WTEXT("file:///D:/my pics/a.png"), WTEXT("D:/my pics/"),
       WTEXT("a.png")},
      {WTEXT("\\\\server\\share\\p.png"), 1, WTEXT("\\\\server\\share\\p.png"), WTEXT(""),
       WTEXT("")},
      {WTEXT("https://example.org/a.png"), 1, WTEXT("https://example.org/a.png"),
       WTEXT("https://example.org/"), WTEXT("a.png")},
      {WTEXT("mailto:someone@example.org"), 1, WTEXT("mailto:someone@example.org"), WTEXT(""),
       WTEXT("")},
      {WTEXT("example.org/pics/a.png"), 1, WTEXT("http://example.org/pics/a.png"),
       WTEXT("example.org/pics/"), WTEXT("a.png")},
      {WTEXT(""), 1, WTEXT("http://"), WTEXT(""), WTEXT("")},
  };
  for (const Case& c : cases) {
    // Narrowing unit by unit is enough for the trace because the texts in the table are ASCII.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // A fresh object for each case matters: a text that cannot be split leaves the two split
    // fields as they were, and here that means empty.
    const PartUri uri(c.text, c.kind);
    EXPECT_EQ(uri.m_kind, c.kind);
    EXPECT_EQ(uri.m_text, c.full);
    EXPECT_EQ(uri.m_directory, c.directory);
    EXPECT_EQ(uri.m_fileName, c.fileName);
  }
}

TEST(PartUriTest, UnsplittableTextKeepsThePreviousSplit) {
  PartUri uri(WTEXT("/word/styles.xml"), PartUri::kPartName);
  // The last "." comes before the last "/", so the text is replaced while directory and file name
  // still come from "/word/styles.xml". On a reused object the fields can therefore belong to
  // different texts.
  uri.Assign(WTEXT("/a.b/cdef"));
  EXPECT_EQ(uri.m_text, WTEXT("/a.b/cdef"));
  EXPECT_EQ(uri.m_directory, WTEXT("/word/"));
  EXPECT_EQ(uri.m_fileName, WTEXT("styles.xml"));
  uri.Assign(WTEXT("/"));  // short texts clear it
  EXPECT_EQ(uri.m_directory, WTEXT(""));
  EXPECT_EQ(uri.m_fileName, WTEXT(""));
}

TEST(PartUriTest, ZipNamesDropTheLeadingSlash) {
  const PartUri document(WTEXT("/word/document.xml"), PartUri::kPartName);
  EXPECT_EQ(document.ZipEntryName(), WTEXT("word/document.xml"));
  EXPECT_EQ(document.ZipDirectoryName(), WTEXT("word/"));
  const PartUri top(WTEXT("/top.xml"), PartUri::kPartName);
  // The directory of "/top.xml" is "/", and dropping the slash leaves nothing: the part lies at
  // the root of the ZIP.
  EXPECT_EQ(top.ZipDirectoryName(), WTEXT(""));
  // An empty result means that there is no usable entry name. It is given for a missing leading
  // slash, for "/" alone and for an empty text.
  EXPECT_EQ(PartUri(WTEXT("word/document.xml"), PartUri::kPartName).ZipEntryName(), WTEXT(""));
  EXPECT_EQ(PartUri(WTEXT("/"), PartUri::kPartName).ZipEntryName(), WTEXT(""));
  EXPECT_EQ(PartUri(WTEXT(""), PartUri::kPartName).ZipEntryName(), WTEXT(""));
}

// The counter is process-wide and never reset: ids are compared with the
// first one drawn here.
TEST(RelationshipIdTest, IdsRiseAcrossPackagesAndFixedIdsDrawNone) {
  // This draw fixes the starting point, so the next id must be first + 1 however many ids earlier
  // tests have used.
  const int32_t first = NextRelationshipId();
  EXPECT_GT(first, 0);
  const PartUri document(WTEXT("/word/document.xml"), PartUri::kPartName);
  {
    // The block ends this package's life before the second one is created, which shows that the
    // counter belongs to neither of them.
    auto package = OpcPackage::Create();
    OpcRelationship* office = package->AddRelationship(document, 1, kRelationshipOfficeDocument);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->RelationshipId(), first + 1);
    // A fourth argument is used as the id as it stands, without touching the counter.
    OpcRelationship* fixed = package->AddRelationship(document, 1, kRelationshipStyles, 7);
    EXPECT_EQ(fixed->RelationshipId(), 7);
    EXPECT_EQ(fixed->IdText(0), WTEXT("rId00007"));
    // Refused relationships draw no id.
    EXPECT_EQ(package->AddRelationship(document, 2, kRelationshipStyles), nullptr);
    EXPECT_EQ(package->AddRelationship(document, -1, kRelationshipStyles), nullptr);
    EXPECT_EQ(package->AddRelationship(document, 1, -1), nullptr);
    // The type count is one past the last valid type, so it is the smallest value refused at the
    // upper end.
    EXPECT_EQ(package->AddRelationship(document, 1,
                                       static_cast<RelationshipTypeId>(kRelationshipTypeCount)),
              nullptr);
    // The refused calls left nothing behind either: just the office and the fixed relationship are
    // listed.
    EXPECT_EQ(package->relationships().size(), 2u);
  }
  auto second = OpcPackage::Create();
  // The office relationship took first + 1, so first + 2 here proves that the fixed id and the
  // four refused calls drew nothing in between.
  EXPECT_EQ(second->AddRelationship(document, 1, kRelationshipOfficeDocument)->RelationshipId(),
            first + 2);
  EXPECT_EQ(NextRelationshipId(), first + 3);
}

TEST(RelationshipIdTest, IdIndexOutsideTheListIsAnInternalError) {
  // The constructor stores its argument as the single id, so index 0 is the one valid index.
  OpcRelationship relationship(5);
  EXPECT_EQ(relationship.Id(0), 5);
  // Code 9 is what RunAndMapExceptions makes of the CFError thrown for a bad index. The index
  // equal to the size and a negative one are both caught.
  EXPECT_EQ(RunAndMapExceptions([&] { relationship.Id(1); }), 9);
  EXPECT_EQ(RunAndMapExceptions([&] { relationship.IdText(-1); }), 9);
  EXPECT_THROW(relationship.Id(2), CFError);
}

// Every thread draws from the one process-wide counter: no id is drawn
// twice and none is skipped.
TEST(RelationshipIdTest, ThreadsDrawDistinctIds) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  // The outer vector has its full size before a thread starts and is not resized later, so the
  // references the threads hold stay valid.
  std::vector<std::vector<int32_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop goes on changing it. A thread appends to
    // its own inner vector alone, so the shared counter is the one thing they contend for.
    threads.emplace_back([&drawn, t] {
      for (int k = 0; k < kPerThread; ++k) drawn[t].push_back(NextRelationshipId());
    });
  }
  // Joining has to come before the vectors are read; until then a thread may still be appending.
  for (std::thread& thread : threads) thread.join();
  std::vector<int32_t> all;
  for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), size_t{kThreads * kPerThread});
  // Sorting brings equal ids side by side, so looking at neighbours is enough to find a duplicate.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  // With 4 * 2000 = 8000 distinct ids, a span of exactly 8000 from smallest to largest leaves no
  // room for a gap. This holds as long as nothing else draws ids meanwhile.
  EXPECT_EQ(all.back() - all.front() + 1, kThreads * kPerThread);
}

TEST(OpcPackageTest, RelationshipsRecordSourceTargetModeAndType) {
  auto package = OpcPackage::Create();
  ASSERT_NE(package->zip(), nullptr);
  const PartUri document(WTEXT("/word/document.xml"), PartUri::kPartName);
  OpcRelationship* office = package->AddRelationship(document, 1, kRelationshipOfficeDocument);
  EXPECT_EQ(office->m_package, package.get());
  EXPECT_EQ(office->m_source.m_text, WTEXT("/"));
  EXPECT_EQ(office->m_source.m_kind, PartUri::kExternal);
  EXPECT_EQ(office->m_source.m_directory, WTEXT(""));
  EXPECT_EQ(office->m_target.m_text, WTEXT("/word/document.xml"));
  EXPECT_EQ(office->m_target.m_fileName, WTEXT("document.xml"));
  EXPECT_EQ(office->m_type, kRelationshipOfficeDocument);
  EXPECT_EQ(office->m_targetMode, OpcRelationship::kInternal);

  OpcPart* part = package->AddPart(document, kContentTypeDocumentMain);
  // The space stays in the stored target. Escaping happens when the relationship is written, not
  // here.
  const PartUri link(WTEXT("C:\\a b.png"), PartUri::kExternal);
  OpcRelationship* image = part->AddRelationship(link, 0, kRelationshipImage);
  ASSERT_NE(image, nullptr);
  // A relationship made through a part takes that part's name as its source, and its target is
  // later written relative to it.
  EXPECT_EQ(image->m_source.m_text, WTEXT("/word/document.xml"));
  EXPECT_EQ(image->m_source.m_kind, PartUri::kPartName);
  EXPECT_EQ(image->m_target.m_text, WTEXT("file:///C:\\a b.png"));
  EXPECT_EQ(image->m_targetMode, OpcRelationship::kExternal);
  // Mode 0 is external and 1 internal; a relationship with another mode is refused and not listed.
  EXPECT_EQ(part->AddRelationship(link, 3, kRelationshipImage), nullptr);
  EXPECT_EQ(part->relationships().size(), 1u);
}

TEST(OpcPackageTest, AddPartTakesTheContentTypesOfTheTable) {
  auto package = OpcPackage::Create();
  const PartUri name(WTEXT("/word/x.xml"), PartUri::kPartName);
  // Type ids run from 0 to the count minus 1. Anything outside gives null, and the package stays
  // empty.
  EXPECT_EQ(package->AddPart(name, -1), nullptr);
  EXPECT_EQ(package->AddPart(name, -3), nullptr);
  EXPECT_EQ(package->AddPart(name, static_cast<ContentTypeId>(kContentTypeCount)), nullptr);
  EXPECT_TRUE(package->parts().empty());
  struct Case {
    ContentTypeId type;
    bool xml;
    bool binary;
  };
  // The types fall into three groups: those with an XML tree, those with binary data, and those
  // with neither. GetRoot() is null outside the first group, so callers must know the type before
  // they use it.
  for (const Case c :
       {Case{kContentTypeHtml, false, false}, Case{kContentTypeDiagramStyle, false, false},
        Case{kContentTypeExtendedProperties, true, false}, Case{kContentTypeOleObject, false, true},
        Case{kContentTypeTheme, false, false}, Case{kContentTypeComments, true, false},
        Case{kContentTypeRelationships, true, false}, Case{kContentTypeXml, false, false},
        Case{kContentTypeImageBmp, false, true}, Case{kContentTypeImageTiff, false, true},
        Case{kContentTypeImageUnknown, false, false}, Case{kContentTypeImageXBmp, false, true},
        Case{kContentTypeImageXWmf, false, true}}) {
    SCOPED_TRACE(c.type);
    OpcPart* part = package->AddPart(name, c.type);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetRoot() != nullptr, c.xml);
    EXPECT_EQ(part->IsBinary(), c.binary);
    EXPECT_EQ(part->content_type(), c.type);
    EXPECT_EQ(part->package(), package.get());
    if (c.xml) {
      // The tree's root points back to its part, which ties the two together in both directions.
      EXPECT_EQ(part->GetRoot()->GetPart(), part);
      EXPECT_NE(part->GetRoot()->document(), nullptr);
    }
  }
  // All 13 parts carry the same name, so AddPart does not look for duplicates. They come to light
  // when the package is written.
  EXPECT_EQ(package->parts().size(), 13u);
  EXPECT_EQ(package->parts().back()->name().m_fileName, WTEXT("x.xml"));
}

TEST(OpcPartTest, DataIsAttachedOnce) {
  // The part gets no package here; attaching and reading data work without one.
  OpcPart part(nullptr, PartUri(WTEXT("/word/media/image0001.png"), 0), kContentTypeImagePng);
  const uint8_t bytes[] = {1, 2, 3};
  // An empty span is refused whether or not its pointer is null, and it does not use up the one
  // chance to attach data.
  EXPECT_FALSE(part.SetData({bytes, 0}));
  EXPECT_FALSE(part.SetData({}));
  EXPECT_FALSE(part.HasData());
  const uint8_t* data = nullptr;
  int32_t size = 0;
  // Having no data is not an error: the call succeeds and leaves the pointer null.
  EXPECT_TRUE(part.GetData(&data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(part.SetData(bytes));
  EXPECT_FALSE(part.SetData({bytes, 2}));
  SharedBuffer buffer;
  buffer.Resize(4, 0u);
  EXPECT_FALSE(part.TakeBuffer(buffer));
  // After a refusal the buffer still belongs to the caller, who has to release it.
  EXPECT_NE(buffer.data, nullptr);  // refused: the caller keeps it
  EXPECT_TRUE(part.GetData(&data, &size));
  // The address is the caller's own: SetData keeps the pointer and copies nothing, so the bytes
  // must outlive their use by the part.
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(size, 3);
  // The pointer passed in must be null. It still holds the result of the call above, so this one
  // is refused rather than overwriting it.
  EXPECT_FALSE(part.GetData(&data, &size));  // the cell is not empty
}

TEST(OpcPartTest, TakeBufferMovesTheBufferIntoThePart) {
  OpcPart part(nullptr, PartUri(WTEXT("/word/embeddings/oleObject1.bin"), 0), 14);
  SharedBuffer empty;
  EXPECT_FALSE(part.TakeBuffer(empty));
  SharedBuffer buffer;
  uint8_t* bytes = buffer.Resize(5, 0u);
  std::memcpy(bytes, "hello", 5);
  ASSERT_TRUE(part.TakeBuffer(buffer));
  // The part now owns the memory. The emptied source keeps it from being released twice.
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.length, 0u);
  const uint8_t* data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(part.GetData(&data, &size));
  // The same address as before the call shows that the bytes were moved and not copied.
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), "hello");
  const uint8_t more[] = {9};
  // A taken buffer fills the same single slot as SetData, so nothing more can be attached.
  EXPECT_FALSE(part.SetData(more));
}

TEST(OpcPartTest, HasRelationshipIdLooksAtTheFirstIdAndNeverMatchesZero) {
  OpcPart part(nullptr, PartUri(WTEXT("/word/document.xml"), 0), kContentTypeDocumentMain);
  const PartUri target(WTEXT("/word/media/image0001.png"), 0);
  part.AddRelationship(target, 1, kRelationshipImage, 31);
  OpcRelationship* other = part.AddRelationship(target, 1, kRelationshipImage, 32);
  EXPECT_TRUE(part.HasRelationshipId(31));
  EXPECT_TRUE(part.HasRelationshipId(32));
  EXPECT_FALSE(part.HasRelationshipId(33));
  // Zero is refused as a search value even when a relationship really has it as its first id.
  other->m_ids[0] = 0;
  EXPECT_FALSE(part.HasRelationshipId(0));
  // With its list empty this relationship has no first id, so a search that gets as far as it
  // fails with the internal error.
  other->m_ids.clear();
  EXPECT_TRUE(part.HasRelationshipId(31));  // found before the broken one
  // The search goes in creation order: 40 does not match the first relationship, goes on to the
  // emptied one and ends in code 9.
  EXPECT_EQ(RunAndMapExceptions([&] { part.HasRelationshipId(40); }), 9);
}

TEST(OpcPackageTest, SaveZipNeedsAWrittenPackageAndAnEmptyCell) {
  auto package = OpcPackage::Create();
  HGLOBAL cell = nullptr;
  // A size of 0 reports the refusal, and the cell stays null, so there is nothing for the caller
  // to free.
  EXPECT_EQ(package->SaveZip(&cell), 0u);
  EXPECT_EQ(cell, nullptr);
  EXPECT_FALSE(package->written());
}

}  // namespace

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

namespace {

TEST(PartUriTest, AssignPrefixesExternalTargetsAndSplitsTheGivenText) {
  struct Case {
    std::u16string text;
    int32_t kind;
    std::u16string full;
    std::u16string directory;
    std::u16string fileName;
  };
  const Case cases[] = {
      {u"/word/media/image0001.png", 0, u"/word/media/image0001.png", u"/word/media/",
       u"image0001.png"},
      {u"/word/document.xml", 0, u"/word/document.xml", u"/word/", u"document.xml"},
      {u"/", 0, u"/", u"", u""},
      {u"/x.y", 0, u"/x.y", u"", u""},                           // shorter than 5
      {u"/a.b/cdef", 0, u"/a.b/cdef", u"", u""},                 // last "." before last "/"
      {u"/word/media", 0, u"/word/media", u"/word/", u"media"},  // no "." at all
      {u"noslash.txt", 0, u"noslash.txt", u"", u""},
      {u"/top.xml", 0, u"/top.xml", u"/", u"top.xml"},
      // External targets: the split works on the text before the prefix.
      {u"D:\\pic.png", 1, u"file:///D:\\pic.png", u"", u""},
      {u"D:/my pics/a.png", 1, u"file:///D:/my pics/a.png", u"D:/my pics/", u"a.png"},
      {u"\\\\server\\share\\p.png", 1, u"\\\\server\\share\\p.png", u"", u""},
      {u"https://example.org/a.png", 1, u"https://example.org/a.png", u"https://example.org/",
       u"a.png"},
      {u"mailto:someone@example.org", 1, u"mailto:someone@example.org", u"", u""},
      {u"example.org/pics/a.png", 1, u"http://example.org/pics/a.png", u"example.org/pics/",
       u"a.png"},
      {u"", 1, u"http://", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const PartUri uri(c.text, c.kind);
    EXPECT_EQ(uri.m_kind, c.kind);
    EXPECT_EQ(uri.m_text, c.full);
    EXPECT_EQ(uri.m_directory, c.directory);
    EXPECT_EQ(uri.m_fileName, c.fileName);
  }
}

TEST(PartUriTest, UnsplittableTextKeepsThePreviousSplit) {
  PartUri uri(u"/word/styles.xml", PartUri::kPartName);
  uri.Assign(u"/a.b/cdef");
  EXPECT_EQ(uri.m_text, u"/a.b/cdef");
  EXPECT_EQ(uri.m_directory, u"/word/");
  EXPECT_EQ(uri.m_fileName, u"styles.xml");
  uri.Assign(u"/");  // short texts clear it
  EXPECT_EQ(uri.m_directory, u"");
  EXPECT_EQ(uri.m_fileName, u"");
}

TEST(PartUriTest, ZipNamesDropTheLeadingSlash) {
  const PartUri document(u"/word/document.xml", PartUri::kPartName);
  EXPECT_EQ(document.ZipEntryName(), u"word/document.xml");
  EXPECT_EQ(document.ZipDirectoryName(), u"word/");
  const PartUri top(u"/top.xml", PartUri::kPartName);
  EXPECT_EQ(top.ZipDirectoryName(), u"");
  EXPECT_EQ(PartUri(u"word/document.xml", PartUri::kPartName).ZipEntryName(), u"");
  EXPECT_EQ(PartUri(u"/", PartUri::kPartName).ZipEntryName(), u"");
  EXPECT_EQ(PartUri(u"", PartUri::kPartName).ZipEntryName(), u"");
}

// The counter is process-wide and never reset: ids are compared with the
// first one drawn here.
TEST(RelationshipIdTest, IdsRiseAcrossPackagesAndFixedIdsDrawNone) {
  const int32_t first = NextRelationshipId();
  EXPECT_GT(first, 0);
  const PartUri document(u"/word/document.xml", PartUri::kPartName);
  {
    auto package = OpcPackage::Create();
    OpcRelationship* office = package->AddRelationship(document, 1, kRelationshipOfficeDocument);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->RelationshipId(), first + 1);
    OpcRelationship* fixed = package->AddRelationship(document, 1, kRelationshipStyles, 7);
    EXPECT_EQ(fixed->RelationshipId(), 7);
    EXPECT_EQ(fixed->IdText(0), u"rId00007");
    // Refused relationships draw no id.
    EXPECT_EQ(package->AddRelationship(document, 2, kRelationshipStyles), nullptr);
    EXPECT_EQ(package->AddRelationship(document, -1, kRelationshipStyles), nullptr);
    EXPECT_EQ(package->AddRelationship(document, 1, -1), nullptr);
    EXPECT_EQ(package->AddRelationship(document, 1,
                                       static_cast<RelationshipTypeId>(kRelationshipTypeCount)),
              nullptr);
    EXPECT_EQ(package->relationships().size(), 2u);
  }
  auto second = OpcPackage::Create();
  EXPECT_EQ(second->AddRelationship(document, 1, kRelationshipOfficeDocument)->RelationshipId(),
            first + 2);
  EXPECT_EQ(NextRelationshipId(), first + 3);
}

TEST(RelationshipIdTest, IdIndexOutsideTheListIsAnInternalError) {
  OpcRelationship relationship(5);
  EXPECT_EQ(relationship.Id(0), 5);
  EXPECT_EQ(RunAndMapExceptions([&] { relationship.Id(1); }), 9);
  EXPECT_EQ(RunAndMapExceptions([&] { relationship.IdText(-1); }), 9);
  EXPECT_THROW(relationship.Id(2), CFError);
}

// Every thread draws from the one process-wide counter: no id is drawn
// twice and none is skipped.
TEST(RelationshipIdTest, ThreadsDrawDistinctIds) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::vector<std::vector<int32_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int k = 0; k < kPerThread; ++k) drawn[t].push_back(NextRelationshipId());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<int32_t> all;
  for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), size_t{kThreads * kPerThread});
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.back() - all.front() + 1, kThreads * kPerThread);
}

TEST(OpcPackageTest, RelationshipsRecordSourceTargetModeAndType) {
  auto package = OpcPackage::Create();
  ASSERT_NE(package->zip(), nullptr);
  const PartUri document(u"/word/document.xml", PartUri::kPartName);
  OpcRelationship* office = package->AddRelationship(document, 1, kRelationshipOfficeDocument);
  EXPECT_EQ(office->m_package, package.get());
  EXPECT_EQ(office->m_source.m_text, u"/");
  EXPECT_EQ(office->m_source.m_kind, PartUri::kExternal);
  EXPECT_EQ(office->m_source.m_directory, u"");
  EXPECT_EQ(office->m_target.m_text, u"/word/document.xml");
  EXPECT_EQ(office->m_target.m_fileName, u"document.xml");
  EXPECT_EQ(office->m_type, kRelationshipOfficeDocument);
  EXPECT_EQ(office->m_targetMode, OpcRelationship::kInternal);

  OpcPart* part = package->AddPart(document, kContentTypeDocumentMain);
  const PartUri link(u"C:\\a b.png", PartUri::kExternal);
  OpcRelationship* image = part->AddRelationship(link, 0, kRelationshipImage);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->m_source.m_text, u"/word/document.xml");
  EXPECT_EQ(image->m_source.m_kind, PartUri::kPartName);
  EXPECT_EQ(image->m_target.m_text, u"file:///C:\\a b.png");
  EXPECT_EQ(image->m_targetMode, OpcRelationship::kExternal);
  EXPECT_EQ(part->AddRelationship(link, 3, kRelationshipImage), nullptr);
  EXPECT_EQ(part->relationships().size(), 1u);
}

TEST(OpcPackageTest, AddPartTakesTheContentTypesOfTheTable) {
  auto package = OpcPackage::Create();
  const PartUri name(u"/word/x.xml", PartUri::kPartName);
  EXPECT_EQ(package->AddPart(name, -1), nullptr);
  EXPECT_EQ(package->AddPart(name, -3), nullptr);
  EXPECT_EQ(package->AddPart(name, static_cast<ContentTypeId>(kContentTypeCount)), nullptr);
  EXPECT_TRUE(package->parts().empty());
  struct Case {
    ContentTypeId type;
    bool xml;
    bool binary;
  };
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
      EXPECT_EQ(part->GetRoot()->GetPart(), part);
      EXPECT_NE(part->GetRoot()->document(), nullptr);
    }
  }
  EXPECT_EQ(package->parts().size(), 13u);
  EXPECT_EQ(package->parts().back()->name().m_fileName, u"x.xml");
}

TEST(OpcPartTest, DataIsAttachedOnce) {
  OpcPart part(nullptr, PartUri(u"/word/media/image0001.png", 0), kContentTypeImagePng);
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_FALSE(part.SetData({bytes, 0}));
  EXPECT_FALSE(part.SetData({}));
  EXPECT_FALSE(part.HasData());
  const uint8_t* data = nullptr;
  int32_t size = 0;
  EXPECT_TRUE(part.GetData(&data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(part.SetData(bytes));
  EXPECT_FALSE(part.SetData({bytes, 2}));
  SharedBuffer buffer;
  buffer.Resize(4, 0u);
  EXPECT_FALSE(part.TakeBuffer(buffer));
  EXPECT_NE(buffer.data, nullptr);  // refused: the caller keeps it
  EXPECT_TRUE(part.GetData(&data, &size));
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(size, 3);
  EXPECT_FALSE(part.GetData(&data, &size));  // the cell is not empty
}

TEST(OpcPartTest, TakeBufferMovesTheBufferIntoThePart) {
  OpcPart part(nullptr, PartUri(u"/word/embeddings/oleObject1.bin", 0), 14);
  SharedBuffer empty;
  EXPECT_FALSE(part.TakeBuffer(empty));
  SharedBuffer buffer;
  uint8_t* bytes = buffer.Resize(5, 0u);
  std::memcpy(bytes, "hello", 5);
  ASSERT_TRUE(part.TakeBuffer(buffer));
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.length, 0u);
  const uint8_t* data = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(part.GetData(&data, &size));
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), "hello");
  const uint8_t more[] = {9};
  EXPECT_FALSE(part.SetData(more));
}

TEST(OpcPartTest, HasRelationshipIdLooksAtTheFirstIdAndNeverMatchesZero) {
  OpcPart part(nullptr, PartUri(u"/word/document.xml", 0), kContentTypeDocumentMain);
  const PartUri target(u"/word/media/image0001.png", 0);
  part.AddRelationship(target, 1, kRelationshipImage, 31);
  OpcRelationship* other = part.AddRelationship(target, 1, kRelationshipImage, 32);
  EXPECT_TRUE(part.HasRelationshipId(31));
  EXPECT_TRUE(part.HasRelationshipId(32));
  EXPECT_FALSE(part.HasRelationshipId(33));
  other->m_ids[0] = 0;
  EXPECT_FALSE(part.HasRelationshipId(0));
  other->m_ids.clear();
  EXPECT_TRUE(part.HasRelationshipId(31));  // found before the broken one
  EXPECT_EQ(RunAndMapExceptions([&] { part.HasRelationshipId(40); }), 9);
}

TEST(OpcPackageTest, SaveZipNeedsAWrittenPackageAndAnEmptyCell) {
  auto package = OpcPackage::Create();
  HGLOBAL cell = nullptr;
  EXPECT_EQ(package->SaveZip(&cell), 0u);
  EXPECT_EQ(cell, nullptr);
  EXPECT_FALSE(package->written());
}

}  // namespace

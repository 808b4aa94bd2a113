// Building packages, saving them and reading them back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/text/wide_string.h"
#include "support/zip_fixture.h"
#include "testing.h"
#include "zip/zip_package.h"

namespace {

// The tests build packages in memory, save them to a global block and read the bytes back with a
// second ZipPackage. MakePart fills a named part, AddPart moves it into the package, Save returns
// the archive and ExtractNamed fetches content from the reopened copy. One test also checks the
// saved bytes field by field, so that a writer and a reader sharing the same mistake can't agree
// unnoticed. The others cover lookup, duplicates, empty parts, ownership and the limits on names.
Part MakePart(WideStringView name, const Bytes& content) {
  Part part;
  EXPECT_TRUE(part.SetName(name));
  EXPECT_EQ(part.SetData(content.data(), content.size()), ZipResult::Ok);
  return part;
}

// Expects a block, so it doesn't suit an empty package, for which SaveToGlobal gives null. The
// returned size must match the number of bytes taken from the block.
Bytes Save(ZipPackage& package) {
  HGLOBAL block = nullptr;
  const uint32_t size = package.SaveToGlobal(&block);
  EXPECT_NE(block, nullptr);
  Bytes bytes = TakeGlobalBytes(block);
  EXPECT_EQ(bytes.size(), size);
  return bytes;
}

// Extracts the named part of an opened package; empty when anything fails.
Bytes ExtractNamed(const ZipPackage& package, WideStringView name,
                   ZipResult expected = ZipResult::Ok) {
  Part part;
  if (!package.GetPart(name, &part)) {
    // Records the failure and returns, since gtest's ASSERT macros can't be used in a function
    // that returns a value.
    ADD_FAILURE() << "part not found";
    return {};
  }
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(part.Extract(&array), expected);
  return TakeArrayBytes(array);
}

// Parts are added in a different order than they are written. A single offset then walks the
// archive from its first byte to its last, so a gap or stray byte between records shifts the
// checks that follow and fails them.
TEST(ZipRoundTrip, WritesPartsInByteOrderWithExactHeaders) {
  const std::vector<std::pair<WideString, Bytes>> added = {
      {WTEXT("word/document.xml"), BytesOf("<w:document>text text text text</w:document>")},
      {WTEXT("[Content_Types].xml"), BytesOf("<Types/>")},
      {WTEXT("_rels/.rels"), BytesOf("<Relationships/>")},
  };
  ZipPackage package;
  for (const auto& [name, content] : added) ASSERT_TRUE(package.AddPart(MakePart(name, content)));
  const Bytes archive = Save(package);

  // Byte order: '[' is 0x5B, '_' is 0x5F and 'w' is 0x77.
  const std::vector<std::string> order = {"[Content_Types].xml", "_rels/.rels",
                                          "word/document.xml"};
  // Same order as the names above, by index into the parts as added.
  const std::vector<Bytes> contents = {added[1].second, added[2].second, added[0].second};
  // Walk the local headers, then the directory, checking every field.
  size_t at = 0;
  std::vector<size_t> local_offsets;
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    // The data is compared byte for byte below, so SetData and this helper must deflate with the
    // same settings.
    const Bytes deflated = RawDeflate(contents[i]);
    local_offsets.push_back(at);
    EXPECT_EQ(GetLe32(archive, at), 0x04034b50u);
    EXPECT_EQ(GetLe16(archive, at + 4), 20);   // version needed
    EXPECT_EQ(GetLe16(archive, at + 6), 0);    // flags
    EXPECT_EQ(GetLe16(archive, at + 8), 8);    // method
    EXPECT_EQ(GetLe32(archive, at + 10), 0u);  // time and date
    EXPECT_EQ(GetLe32(archive, at + 14), Crc32Of(contents[i]));
    EXPECT_EQ(GetLe32(archive, at + 18), deflated.size());
    EXPECT_EQ(GetLe32(archive, at + 22), contents[i].size());
    EXPECT_EQ(GetLe16(archive, at + 26), order[i].size());
    EXPECT_EQ(GetLe16(archive, at + 28), 0);  // extra length
    EXPECT_EQ(std::string(archive.begin() + at + 30, archive.begin() + at + 30 + order[i].size()),
              order[i]);
    const auto data = archive.begin() + at + 30 + order[i].size();
    EXPECT_EQ(Bytes(data, data + deflated.size()), deflated);
    // For the first part the name has 19 bytes, so its data begins at 49 and the next header
    // follows directly after the data.
    at += 30 + order[i].size() + deflated.size();
  }
  const size_t directory_offset = at;
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(GetLe32(archive, at), 0x02014b50u);
    EXPECT_EQ(GetLe16(archive, at + 4), 20);   // made by
    EXPECT_EQ(GetLe16(archive, at + 6), 20);   // needed
    EXPECT_EQ(GetLe16(archive, at + 8), 0);    // flags
    EXPECT_EQ(GetLe16(archive, at + 10), 8);   // method
    EXPECT_EQ(GetLe32(archive, at + 12), 0u);  // time and date
    EXPECT_EQ(GetLe32(archive, at + 16), Crc32Of(contents[i]));
    EXPECT_EQ(GetLe32(archive, at + 24), contents[i].size());
    EXPECT_EQ(GetLe16(archive, at + 28), order[i].size());
    // Extra length, comment length, disk number and internal attributes, each 16 bits wide.
    for (size_t field : {30, 32, 34, 36}) EXPECT_EQ(GetLe16(archive, at + field), 0) << field;
    // A part with data carries this value here; a part emptied by SetData carries 0.
    EXPECT_EQ(GetLe32(archive, at + 38), 0x20u);
    // Must be the position noted in the first walk, which ties each directory entry to its own
    // local header.
    EXPECT_EQ(GetLe32(archive, at + 42), local_offsets[i]);
    at += 46 + order[i].size();
  }
  EXPECT_EQ(GetLe32(archive, at), 0x06054b50u);
  EXPECT_EQ(GetLe32(archive, at + 4), 0u);  // both disks
  EXPECT_EQ(GetLe16(archive, at + 8), 3);
  EXPECT_EQ(GetLe16(archive, at + 10), 3);
  // The offset now stands on the end record, so the difference is the size of the whole directory.
  EXPECT_EQ(GetLe32(archive, at + 12), at - directory_offset);
  EXPECT_EQ(GetLe32(archive, at + 16), directory_offset);
  EXPECT_EQ(GetLe16(archive, at + 20), 0);
  // The 22-byte end record without a comment closes the archive; nothing may follow it.
  EXPECT_EQ(at + 22, archive.size());

  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));
  std::vector<std::string> names;
  for (const auto& entry : reader.parts()) names.push_back(entry.first);
  EXPECT_EQ(names, order);
  for (const auto& [name, content] : added) EXPECT_EQ(ExtractNamed(reader, name), content);
}

TEST(ZipRoundTrip, LargeRandomPartAndUtf8Name) {
  // Random bytes hardly shrink under deflate, so the compressed data is megabytes long too, not
  // just the content.
  const Bytes big = RandomBytes(5 * 1024 * 1024, 7);
  const Bytes picture = RandomBytes(300, 8);
  ZipPackage package;
  ASSERT_TRUE(package.AddPart(MakePart(WTEXT("word/media/big.bin"), big)));
  Part named = MakePart(WTEXT("word/media/Bild \u00e4.png"), picture);
  // One wide character becomes two UTF-8 bytes, c3 a4; the name is kept and looked up in that
  // form.
  EXPECT_EQ(named.GetName(), "word/media/Bild \xc3\xa4.png");
  ASSERT_TRUE(package.AddPart(std::move(named)));
  const Bytes archive = Save(package);

  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));
  EXPECT_EQ(ExtractNamed(reader, WTEXT("word/media/big.bin")), big);
  EXPECT_EQ(ExtractNamed(reader, WTEXT("/word/media/Bild \u00e4.png")), picture);
  Part found;
  EXPECT_TRUE(reader.GetPartUtf8("word/media/Bild \xc3\xa4.png", &found));
  // A plain 'a' must not match the accented letter.
  EXPECT_FALSE(reader.GetPart(WTEXT("word/media/Bild a.png"), &found));
}

// At most one slash is dropped before the comparison. "//word/document.xml" is therefore sought as
// "/word/document.xml" and not found, and "/" is sought as an empty name. Case and trailing spaces
// count.
TEST(ZipRoundTrip, LookupTakesOneLeadingSlashAndExactBytes) {
  ZipPackage package;
  ASSERT_TRUE(package.AddPart(MakePart(WTEXT("word/document.xml"), BytesOf("<document/>"))));
  ASSERT_TRUE(package.AddPart(MakePart(WTEXT("[Content_Types].xml"), BytesOf("<Types/>"))));
  const Bytes archive = Save(package);
  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));

  const struct {
    WideString name;
    bool found;
  } cases[] = {
      {WTEXT("word/document.xml"), true},
      {WTEXT("/word/document.xml"), true},
      {WTEXT("//word/document.xml"), false},
      {WTEXT("Word/Document.xml"), false},
      {WTEXT("word/document.xm"), false},
      {WTEXT("word/document.xml "), false},
      {WTEXT(""), false},
      {WTEXT("/"), false},
  };
  for (const auto& c : cases) {
    Part part;
    // Gives the part a known name first, to show that a failed lookup leaves the caller's part
    // untouched.
    ASSERT_TRUE(part.SetName(WTEXT("unchanged")));
    EXPECT_EQ(reader.GetPart(c.name, &part), c.found) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(part.GetName(), c.found ? "word/document.xml" : "unchanged");
  }
  // The name exists, so only the null output can make this fail.
  EXPECT_FALSE(reader.GetPart(WTEXT("word/document.xml"), nullptr));
}

// AddPart reports a duplicate with false and drops nothing already held. Opening an archive that
// contains a name twice also keeps the first, but succeeds.
TEST(ZipRoundTrip, DuplicateNameIsRefusedAndFirstPartKept) {
  ZipPackage package;
  ASSERT_TRUE(package.AddPart(MakePart(WTEXT("a.xml"), BytesOf("first"))));
  EXPECT_FALSE(package.AddPart(MakePart(WTEXT("a.xml"), BytesOf("second"))));
  EXPECT_EQ(package.parts().size(), 1u);
  const Bytes archive = Save(package);
  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));
  EXPECT_EQ(ExtractNamed(reader, WTEXT("a.xml")), BytesOf("first"));
}

TEST(ZipRoundTrip, EmptyPackageSavesNothing) {
  const SIZE_T live = ZrTestLiveGlobalBlocks();
  ZipPackage package;
  // A marker that is never used as a handle: the call must overwrite it with null even though it
  // saves nothing.
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(package.SaveToGlobal(&block), 0u);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(ZrTestLiveGlobalBlocks(), live);
}

// Emptying a part that had data leaves a stored entry of nothing, which saves
// and reads back as an empty part.
TEST(ZipRoundTrip, SetDataOfNothingMakesAnEmptyStoredEntry) {
  Part part;
  ASSERT_TRUE(part.SetName(WTEXT("word/empty.xml")));
  const Bytes content = BytesOf("something to forget");
  ASSERT_EQ(part.SetData(content.data(), content.size()), ZipResult::Ok);
  EXPECT_TRUE(part.OwnsData());
  // Null with a length above 0 is refused, and the part keeps its earlier data. A length of 0 is a
  // valid request to empty the part, as the later call shows.
  EXPECT_EQ(part.SetData(nullptr, 3), ZipResult::MissingData);
  EXPECT_EQ(part.CompressionMethod(), 8);  // unchanged by the refused call
  ASSERT_EQ(part.SetData(content.data(), 0), ZipResult::Ok);
  EXPECT_FALSE(part.OwnsData());
  EXPECT_EQ(part.CompressionMethod(), 0);
  EXPECT_EQ(part.CompressedSize(), 0u);
  EXPECT_EQ(part.UncompressedSize(), 0u);
  EXPECT_EQ(part.Crc32(), 0u);
  // The external attributes go back to 0 together with the sizes, so nothing of the earlier
  // content remains in the header.
  EXPECT_EQ(GetLe32(Bytes(part.directory_header().begin(), part.directory_header().end()), 38), 0u);
  for (size_t field : {8, 14, 18, 22})  // local method, CRC and sizes
    EXPECT_EQ(GetLe16(Bytes(part.local_header().begin(), part.local_header().end()), field), 0);

  ZipPackage package;
  ASSERT_TRUE(package.AddPart(std::move(part)));
  // Sorts after "word/empty.xml", so its local header follows directly on an entry without data,
  // and reading it back shows that the offsets still hold.
  ASSERT_TRUE(package.AddPart(MakePart(WTEXT("word/full.xml"), content)));
  const Bytes archive = Save(package);
  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));
  Part read;
  ASSERT_TRUE(reader.GetPart(WTEXT("word/empty.xml"), &read));
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(read.Extract(&array), ZipResult::Ok);
  ASSERT_NE(array, nullptr);
  // Starts at 0 so that the -1 below must come from the call. With a lower bound of 0 the upper
  // bound is the count minus one, hence -1 for no elements.
  LONG upper = 0;
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(upper, -1);  // no elements
  SafeArrayDestroy(array);
  EXPECT_EQ(ExtractNamed(reader, WTEXT("word/full.xml")), content);
}

// A move hands the owned bytes over (the source is left an empty entry); a
// borrowed view reads the same bytes without owning them. Both are written.
TEST(ZipRoundTrip, MovesTakeTheDataAndBorrowedViewsShareIt) {
  const Bytes content = RandomBytes(1000, 3);
  ZipPackage package;
  {
    // All four parts of this block are gone before Save runs, so the package must by then hold
    // what it writes. The bytes pass from original to moved to assigned and into the package,
    // while the view goes on pointing at them.
    Part original = MakePart(WTEXT("moved.bin"), content);
    Part moved(std::move(original));
    EXPECT_TRUE(moved.OwnsData());
    // Reading a moved-from part is intended here: its state is defined as an entry without name or
    // data.
    EXPECT_FALSE(original.OwnsData());
    EXPECT_EQ(original.CompressedSize(), 0u);
    EXPECT_TRUE(original.GetName().empty());
    Part assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.OwnsData());
    Part view = assigned.Borrow();
    EXPECT_FALSE(view.OwnsData());
    EXPECT_EQ(view.GetName(), "moved.bin");
    // Needed because AddPart refuses a second "moved.bin". The owner's name must stay as it was,
    // which the lookups below confirm.
    ASSERT_TRUE(view.SetName(WTEXT("view.bin")));
    ASSERT_TRUE(package.AddPart(std::move(assigned)));
    // The view doesn't keep the bytes alive. It works because their owner sits in the same
    // package.
    ASSERT_TRUE(package.AddPart(std::move(view)));
  }
  const Bytes archive = Save(package);
  ZipPackage reader;
  ASSERT_TRUE(reader.Open(archive));
  EXPECT_EQ(ExtractNamed(reader, WTEXT("moved.bin")), content);
  EXPECT_EQ(ExtractNamed(reader, WTEXT("view.bin")), content);
}

// The header stores the name length in 16 bits at offset 26. 0xFFFF is the largest value that
// fits; 0x10000 would wrap to 0, so it must be refused.
TEST(ZipRoundTrip, NamesAreRefusedWhenEmptyOrTooLong) {
  Part part;
  EXPECT_FALSE(part.SetName(WTEXT("")));
  EXPECT_FALSE(part.SetName(WideString(0x10000, WTEXT('a'))));
  EXPECT_TRUE(part.SetName(WideString(0xFFFF, WTEXT('a'))));
  EXPECT_EQ(part.GetName().size(), 0xFFFFu);
  EXPECT_EQ(GetLe16(Bytes(part.local_header().begin(), part.local_header().end()), 26), 0xFFFF);
}

}  // namespace

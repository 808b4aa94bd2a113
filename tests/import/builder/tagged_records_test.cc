// Tagged records in the builder: adding, copying, removing, sorting and
// renumbering them, and what that does to the runs that carry them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/tagged_records.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

using builder_test::AddNamedRecord;
using builder_test::FakeOwner;
using builder_test::Font;
using builder_test::MakeRun;

// Returns the ids in buffer order, not sorted, so that tests can check both which records are
// there and how they lie. A duplicate id would show up twice.
std::vector<uint16_t> Ids(const RecordBuffer& buffer) {
  std::vector<uint16_t> ids;
  for (const TaggedRecordPlace& place : ListTaggedRecords(buffer)) ids.push_back(place.head.id);
  return ids;
}

// Finds the first record with this id and reads its data, which starts right behind the fixed-size
// head, as 16-bit characters up to the NUL. An id that is not in the buffer gives "(none)", which
// can be told from a record whose name is empty.
WideString NameOf(const RecordBuffer& buffer, uint16_t id) {
  for (const TaggedRecordPlace& place : ListTaggedRecords(buffer)) {
    if (place.head.id != id) continue;
    WideString name;
    const uint8_t* data = buffer.data() + place.offset + HostTaggedRecordHead::kSize;
    // Testing k + 1 keeps the two-byte read inside the data: with 6 bytes, k takes the values 0, 2
    // and 4. Data without a NUL simply ends the loop.
    for (uint32_t k = 0; k + 1 < place.head.dataSize; k += 2) {
      if (GetWchar(data + k) == 0) break;
      name.push_back(GetWchar(data + k));
    }
    return name;
  }
  return WTEXT("(none)");
}

// Runs of the given lengths and tags (tag kind 4 for tags other than 0),
// all in font 1, laid end to end from position 1.
void SetRuns(HostImageBuilder& builder, std::vector<std::pair<int32_t, uint16_t>> runs,
             uint8_t kind = 4) {
  builder.m_charFormats.clear();
  // A font is added only if there is none, so a test can set up its own font table before calling
  // this.
  if (builder.m_fonts.empty()) builder.m_fonts.push_back(Font(WTEXT("Arial")));
  int32_t start = 1;
  for (auto [length, tag] : runs) {
    // Tag 0 means that the run carries no record, so its kind is 0 too, whatever kind was asked
    // for.
    CharFormatRun run = MakeRun(1, tag, tag != 0 ? kind : 0);
    run.start = start;
    run.length = length;
    // Lengths 2, 3 and 4 give the starts 1, 3 and 6. A run of length 0 shares its start with the
    // run after it.
    start += length;
    builder.m_charFormats.push_back(run);
  }
}

// Returns one tag for each run, in run order and with the zeros kept, so the result also shows how
// many runs are left after merging.
std::vector<uint16_t> RunTags(const HostImageBuilder& builder) {
  std::vector<uint16_t> tags;
  for (const CharFormatRun& run : builder.m_charFormats) tags.push_back(run.tag);
  return tags;
}

// Kind 0 records live in a buffer of their own, and an id has to be unique only within its buffer.
// The first record wins: the second call with id 3 changes neither the name nor the count, even
// though its kind differs.
TEST(TaggedRecords, ADuplicateIdIsIgnoredInItsBufferButNotInTheOther) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  AddNamedRecord(builder, 3, 4, WTEXT("first"));
  AddNamedRecord(builder, 3, 1, WTEXT("another kind and name"));
  AddNamedRecord(builder, 3, 0, WTEXT("kind zero"));
  EXPECT_EQ(builder.m_taggedRecords.count, 1u);
  EXPECT_EQ(NameOf(builder.m_taggedRecords, 3), WTEXT("first"));
  EXPECT_EQ(builder.m_kindZeroRecords.count, 1u);
  EXPECT_EQ(NameOf(builder.m_kindZeroRecords, 3), WTEXT("kind zero"));
}

TEST(TaggedRecords, RecordLayoutWithAndWithoutData) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  TaggedRecordSpec page;
  page.id = 0x10002;  // the low 16 bits count
  page.kind = 0x103;  // the low 8 bits count
  // The value is stored little-endian as one 32-bit number: 0x00060001 becomes the bytes 1, 0, 6,
  // 0 at offset 6 of the head.
  page.value = (6 << 16) | 1;
  builder.AddTaggedRecord(page);
  AddNamedRecord(builder, 5, 4, WTEXT("bm"));
  // A head takes 14 bytes: the id at 0, the kind at 2, the value at 6 and the data size at 10.
  // "bm" with its NUL is 3 characters, hence data size 6 and a record of 20 bytes. Records follow
  // each other without padding, 34 bytes in all.
  const uint8_t expected[] = {
      2, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0,                        // page number, no data
      5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 'b', 0, 'm', 0, 0, 0,  // name and its NUL
  };
  // This has to stop the test on a mismatch, because the next check reads sizeof(expected) bytes
  // from the buffer.
  ASSERT_EQ(builder.m_taggedRecords.size(), sizeof(expected));
  EXPECT_EQ(std::vector<uint8_t>(builder.m_taggedRecords.data(),
                                 builder.m_taggedRecords.data() + sizeof(expected)),
            std::vector<uint8_t>(expected, expected + sizeof(expected)));
  EXPECT_EQ(builder.m_taggedRecords.count, 2u);
}

// Id 0 is the wildcard here, and a destination is replaced rather than added to. The cases run
// both with separate buffers and with one buffer as source and destination, where the copy must
// not destroy bytes it still has to read.
TEST(TaggedRecords, CopyById) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  AddNamedRecord(builder, 1, 4, WTEXT("a"));
  AddNamedRecord(builder, 2, 4, WTEXT("b"));
  AddNamedRecord(builder, 3, 4, WTEXT("c"));
  const RecordBuffer& source = builder.m_taggedRecords;
  struct Case {
    const char* name;
    bool same;
    uint16_t id;
    std::vector<uint16_t> result;
  };
  const Case cases[] = {
      {"id 0 copies everything", false, 0, {1, 2, 3}},
      {"an id copies its records", false, 2, {2}},
      {"an absent id empties the destination", false, 9, {}},
      {"id 0 onto itself changes nothing", true, 0, {1, 2, 3}},
      {"an id onto itself keeps its records", true, 3, {3}},
      {"an absent id onto itself empties it", true, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuffer destination;
    // Kind 0 puts this into the other buffer, so the source keeps its three records. From the
    // second round on the id is a duplicate and the call changes nothing.
    AddNamedRecord(builder, 0, 0, WTEXT("old"));  // something to be replaced
    destination.CopyFrom(builder.m_kindZeroRecords);
    RecordBuffer same;
    same.CopyFrom(source);
    RecordBuffer& target = c.same ? same : destination;
    CopyTaggedRecordsById(target, c.same ? same : source, c.id);
    EXPECT_EQ(Ids(target), c.result);
    // The count is kept beside the bytes, while Ids walks the bytes. Checking both shows that they
    // stay in step.
    EXPECT_EQ(target.count, c.result.size());
  }
  // The copy owns its bytes: changing it leaves the source alone.
  RecordBuffer copy;
  CopyTaggedRecordsById(copy, source, 0);
  // Byte 0 is the low byte of the first record's id, so a shared buffer would make the source list
  // 7, 2, 3.
  copy.MutableData()[0] = 7;
  EXPECT_EQ(Ids(source), (std::vector<uint16_t>{1, 2, 3}));
}

// Copying a buffer shares the bytes, and MutableData separates them before the write. A pointer
// from data() taken before MutableData may therefore belong to the other copy afterwards.
TEST(TaggedRecords, CopiesShareUntilWritten) {
  RecordBuffer a;
  const uint8_t bytes[] = {1, 2, 3};
  a.Append(bytes, 3, 1);
  RecordBuffer b(a);
  EXPECT_EQ(b.data(), a.data());
  b.MutableData()[0] = 9;
  EXPECT_NE(b.data(), a.data());
  EXPECT_EQ(a.data()[0], 1);
  EXPECT_EQ(b.count, 1u);
}

// Removing the record sets its run's tag to 0. The three runs then agree in font and tag and
// become one of length 2 + 3 + 4 = 9.
TEST(TaggedRecords, RemoveMergesTheDetachedRunsWithEqualNeighbours) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  SetRuns(builder, {{2, 0}, {3, 5}, {4, 0}});
  AddNamedRecord(builder, 5, 4, WTEXT("bm"));
  builder.RemoveTaggedRecord(5);
  ASSERT_EQ(builder.m_charFormats.size(), 1u);
  EXPECT_EQ(builder.m_charFormats[0].length, 9);
  EXPECT_EQ(builder.m_taggedRecords.count, 0u);
  EXPECT_TRUE(builder.m_taggedRecords.empty());
}

// Removal goes by the runs: with no run tagged 5 the call leaves the record in the buffer.
TEST(TaggedRecords, RemoveLeavesRecordsThatNoRunCarries) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  SetRuns(builder, {{2, 0}});
  AddNamedRecord(builder, 5, 4, WTEXT("bm"));
  builder.RemoveTaggedRecord(5);
  EXPECT_EQ(Ids(builder.m_taggedRecords), (std::vector<uint16_t>{5}));
}

TEST(TaggedRecords, AnEmptyRunOfARemovedRecord) {
  struct Case {
    const char* name;
    uint8_t kind;
    std::vector<std::pair<int32_t, uint16_t>> runs;
    size_t runsLeft;
  };
  const Case cases[] = {
      {"a bookmark's empty run goes", 4, {{2, 0}, {0, 5}, {3, 7}}, 2},
      {"a link's empty run before other runs stays, untagged", 1, {{2, 0}, {0, 5}, {3, 7}}, 3},
      {"a link's empty last run goes", 1, {{2, 7}, {0, 5}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOwner owner;
    HostImageBuilder builder(&owner);
    builder.m_fonts = {Font(WTEXT("A")), Font(WTEXT("B"))};
    SetRuns(builder, c.runs, c.kind);
    // The empty run sits at index 1 in each case. Its own font keeps it from equalling the
    // untagged run before it, and shows whether the font table is pruned: font B stays only if the
    // run does.
    builder.m_charFormats[1].font = 2;  // the empty run has a font of its own
    builder.RemoveTaggedRecord(5);
    ASSERT_EQ(builder.m_charFormats.size(), c.runsLeft);
    for (const CharFormatRun& run : builder.m_charFormats) EXPECT_NE(run.tag, 5);
    EXPECT_EQ(builder.m_fonts.size(), c.runsLeft == 3 ? 2u : 1u);
  }
}

// RemoveBookmark returns the id it removed, or 0 if no bookmark matched. A prefix, a longer name
// and the empty name match nothing here.
TEST(TaggedRecords, RemoveBookmarkMatchesTheWholeNameUpToAsciiCase) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  SetRuns(builder, {{2, 1}, {2, 2}, {2, 3}, {2, 0}});
  AddNamedRecord(builder, 1, 1, WTEXT("BM"));  // a link with that name is no bookmark
  AddNamedRecord(builder, 2, 4, WTEXT("BMx"));
  AddNamedRecord(builder, 3, 4, WTEXT("BM"));
  EXPECT_EQ(builder.RemoveBookmark(WTEXT("b")), 0);
  EXPECT_EQ(builder.RemoveBookmark(WTEXT("bmxy")), 0);
  EXPECT_EQ(builder.RemoveBookmark(WTEXT("")), 0);
  EXPECT_EQ(builder.RemoveBookmark(WTEXT("bm")), 3);
  EXPECT_EQ(Ids(builder.m_taggedRecords), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(builder.RemoveBookmark(WTEXT("bmX")), 2);
  // The runs of records 3 and 2 lost their tags and merged with the untagged last run, which
  // leaves tags 1 and 0.
  EXPECT_EQ(RunTags(builder), (std::vector<uint16_t>{1, 0}));
}

// The first use decides the order: tags 1, 1, 0, 2 give records 1, 2. Record 3 is dropped because
// no run has its tag, and the data moves along with its head.
TEST(TaggedRecords, SortByUseOrdersByFirstRunAndDropsUncarried) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  AddNamedRecord(builder, 3, 4, WTEXT("c"));
  AddNamedRecord(builder, 1, 4, WTEXT("a"));
  AddNamedRecord(builder, 2, 4, WTEXT("b"));
  SetRuns(builder, {{1, 1}, {1, 1}, {1, 0}, {1, 2}});
  SortTaggedRecordsByUse(builder.m_taggedRecords, builder.m_charFormats);
  EXPECT_EQ(Ids(builder.m_taggedRecords), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(builder.m_taggedRecords.count, 2u);
  EXPECT_EQ(NameOf(builder.m_taggedRecords, 2), WTEXT("b"));
}

// New numbers are given in order of first use, starting from the argument, and the return value is
// the next free number. Unlike sorting by use, this keeps uncarried records: with runs 5, 3 and
// records 6, 3, 5 the map is 5 to 1, 3 to 2 and 6 to 3. In the second case 1 and 2 swap, which
// replacing ids one after the other would get wrong.
TEST(TaggedRecords, RenumberGoesThroughOneMapForRunsAndRecords) {
  struct Case {
    const char* name;
    std::vector<uint16_t> records;  // ids in buffer order
    std::vector<std::pair<int32_t, uint16_t>> runs;
    std::vector<uint16_t> runTags;
    std::vector<uint16_t> recordIds;  // buffer order afterwards
    uint32_t next;
  };
  const Case cases[] = {
      {"in order", {7, 9}, {{1, 7}, {1, 7}, {1, 0}, {1, 9}}, {1, 1, 0, 2}, {1, 2}, 3},
      {"records out of first-use order", {1, 2}, {{1, 2}, {1, 1}}, {1, 2}, {1, 2}, 3},
      {"a tag interrupted by another", {4, 8}, {{1, 4}, {1, 8}, {1, 4}}, {1, 2, 1}, {1, 2}, 3},
      {"a record no run carries comes last", {6, 3, 5}, {{1, 5}, {1, 3}}, {1, 2}, {1, 2, 3}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOwner owner;
    HostImageBuilder builder(&owner);
    for (uint16_t id : c.records) {
      // The name is derived from the old id, 7 giving "h", so a record can be recognised after its
      // id has changed.
      AddNamedRecord(builder, id, 4, WideString(1, static_cast<WCHAR>(WTEXT('a') + id)));
    }
    SetRuns(builder, c.runs);
    const std::vector<uint16_t> old_tags = RunTags(builder);
    EXPECT_EQ(builder.RenumberTaggedRecords(1), c.next);
    EXPECT_EQ(RunTags(builder), c.runTags);
    EXPECT_EQ(Ids(builder.m_taggedRecords), c.recordIds);
    // Every run still names the record it named before.
    for (size_t i = 0; i < old_tags.size(); ++i) {
      if (old_tags[i] == 0) continue;
      EXPECT_EQ(NameOf(builder.m_taggedRecords, builder.m_charFormats[i].tag),
                WideString(1, static_cast<WCHAR>(WTEXT('a') + old_tags[i])));
    }
  }
}

TEST(TaggedRecords, CarriedRecordsAreAppendedToWhatTheBlockHolds) {
  FakeOwner owner;
  HostImageBuilder builder(&owner);
  AddNamedRecord(builder, 4, 7, WTEXT("FIELD"));
  RecordBuffer kind_zero;
  RecordBuffer other;
  // The record is saved in buffers outside the builder, since Reset empties the builder's own.
  builder.CopyTaggedRecords(4, kind_zero, other);
  builder.Reset();
  AddNamedRecord(builder, 5, 4, WTEXT("opened before the first run"));
  AddNamedRecord(builder, 4, 7, WTEXT("already there"));
  builder.AppendTaggedRecords(kind_zero, other);
  // Appending obeys the duplicate rule: the carried record 4 meets an existing 4 and is skipped,
  // so the name already in the block stays.
  EXPECT_EQ(Ids(builder.m_taggedRecords), (std::vector<uint16_t>{5, 4}));
  EXPECT_EQ(NameOf(builder.m_taggedRecords, 4), WTEXT("already there"));

  builder.Reset();
  AddNamedRecord(builder, 5, 4, WTEXT("bm"));
  // The same saved buffers serve a second time, so appending has not used them up. With no record
  // 4 in the way, the saved one now goes in behind record 5.
  builder.AppendTaggedRecords(kind_zero, other);
  EXPECT_EQ(Ids(builder.m_taggedRecords), (std::vector<uint16_t>{5, 4}));
  EXPECT_EQ(NameOf(builder.m_taggedRecords, 4), WTEXT("FIELD"));
  EXPECT_EQ(builder.m_taggedRecords.count, 2u);
}

}  // namespace

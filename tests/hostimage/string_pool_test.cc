// StringPool ids, order and byte total; HostDocumentRecord sizes and bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "hostimage/host_document_record.h"
#include "hostimage/host_trailer_records.h"
#include "hostimage/string_pool.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

// sorted_index() gives zero-based positions while ids start at 1, so each position is raised by
// one before at() looks it up.
std::vector<WideString> SortedStrings(const StringPool& pool) {
  std::vector<WideString> out;
  for (uint32_t position : pool.sorted_index()) out.push_back(pool.at(position + 1));
  return out;
}

TEST(StringPool, IdsInOrderOfFirstAppearanceAndTheByteTotal) {
  StringPool pool;
  EXPECT_EQ(pool.Intern(WTEXT("a")), 1u);
  EXPECT_EQ(pool.Intern(WTEXT("b")), 2u);
  EXPECT_EQ(pool.Intern(WTEXT("a")), 1u);
  // Two strings of one unit and a zero, at two bytes a unit: 2 * (1 + 1) * 2 = 8. The repeated "a"
  // adds nothing.
  EXPECT_EQ(pool.byte_total(), 8u);
  // Empty text, a null pointer and a length of 0 all give id 0 and leave the count and the byte
  // total as they were.
  EXPECT_EQ(pool.Intern(WTEXT("")), 0u);
  EXPECT_EQ(pool.InternChars(nullptr, 3), 0u);
  EXPECT_EQ(pool.InternChars(WTEXT("bcd"), 0), 0u);
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool.byte_total(), 8u);
  // Only the first unit of "bcd" is taken, so this finds the "b" that already has id 2.
  EXPECT_EQ(pool.InternChars(WTEXT("bcd"), 1), 2u);
}

TEST(StringPool, IndexIsSortedByCodeUnitWithPrefixesFirst) {
  StringPool pool;
  for (const WCHAR* s :
       {WTEXT("abc"), WTEXT("a"), WTEXT("B"), WTEXT("ab"), WTEXT("\xFFFF"), WTEXT("\x00E9")})
    pool.Intern(s);
  // 'B' (0x42) sorts before 'a' (0x61), so no case folding takes place, and 0xFFFF comes last
  // because units compare as unsigned values.
  EXPECT_EQ(SortedStrings(pool),
            (std::vector<WideString>{WTEXT("B"), WTEXT("a"), WTEXT("ab"), WTEXT("abc"),
                                     WTEXT("\x00E9"), WTEXT("\xFFFF")}));

  // Against std::sort on random strings over a small alphabet (many
  // duplicates and prefixes), including units above 0x7FFF.
  std::mt19937 random(7);
  const WCHAR alphabet[] = {WTEXT('a'), WTEXT('b'), WTEXT('Z'), WTEXT('\x8000'), WTEXT('\x0001')};
  StringPool big;
  std::vector<WideString> distinct;
  for (int i = 0; i < 3000; ++i) {
    // One to four units from five letters allow 5 + 25 + 125 + 625 = 780 strings, so 3000 draws
    // are bound to repeat some.
    WideString s(1 + random() % 4, WTEXT('a'));
    for (WCHAR& c : s) c = alphabet[random() % 5];
    const uint32_t id = big.Intern(s);
    // Ids are handed out in sequence, so an id above the number of strings seen so far marks a
    // first appearance.
    if (id > distinct.size()) distinct.push_back(s);
    ASSERT_EQ(big.at(id), s);
  }
  std::sort(distinct.begin(), distinct.end());  // WCHAR compares unsigned
  EXPECT_EQ(SortedStrings(big), distinct);
}

TEST(StringPool, WriteNamesWritesEveryStringWithItsZero) {
  StringPool pool;
  pool.Intern(WTEXT("xy"));
  pool.Intern(WTEXT("z"));
  // The two spare 0xEE bytes show a write past the end: "xy" takes 6 bytes and "z" takes 4, which
  // makes 10.
  std::vector<uint8_t> out(pool.byte_total() + 2, 0xEE);
  EXPECT_EQ(pool.WriteNames(out.data()), out.data() + 10);
  EXPECT_EQ(out, (std::vector<uint8_t>{'x', 0, 'y', 0, 0, 0, 'z', 0, 0, 0, 0xEE, 0xEE}));
}

TEST(HostDocumentRecord, EmptyRecordWritesFiftyTwoBytes) {
  HostDocumentRecord record;
  // size() leaves out the 4-byte length field in front of the record, so 48 counted bytes become
  // 52 written ones.
  EXPECT_EQ(record.size(), 48u);
  std::vector<uint8_t> out(52 + 1, 0xEE);
  EXPECT_EQ(record.Write(out.data()), out.data() + 52);
  EXPECT_EQ(GetU32(out.data()), 48u);
  const HostDocumentHead head = HostDocumentHead::Read(out.data() + 4);
  EXPECT_EQ(head, HostDocumentHead{});
  EXPECT_EQ(head.marginLeft, -1);
  EXPECT_EQ(head.background, static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(out[52], 0xEE);
}

TEST(HostDocumentRecord, TextsStylesAndStringsKeepNInStep) {
  HostDocumentRecord record;
  // Five units and a zero take 6 * 2 = 12 bytes. The location also has five units, as each doubled
  // backslash is one character.
  EXPECT_EQ(record.SetTitle(WTEXT("Title")), 12u);
  EXPECT_EQ(record.SetLocation(WTEXT("C:\\d\\")), 12u);
  SharedBuffer styles;
  uint32_t flags = 0;
  styles.Resize(300, flags);
  EXPECT_EQ(record.SetStyleFormats(1, styles), 300u);
  StringPool pool;
  pool.Intern(WTEXT("one"));
  record.SetStringList(pool, 0);
  EXPECT_EQ(record.size(), 48u + 12 + 12 + 300 + 8);

  std::vector<uint8_t> out(4 + record.size());
  EXPECT_EQ(record.Write(out.data()), out.data() + out.size());
  const HostDocumentHead head = HostDocumentHead::Read(out.data() + 4);
  EXPECT_EQ(head.titleSize, 12);
  EXPECT_EQ(head.locationSize, 12);
  EXPECT_EQ(head.styleCount, 1);
  EXPECT_EQ(head.stringCount, 1);
  EXPECT_EQ(head.stringListSize, 8u);
  // The offsets follow from the sizes: the length field and the head end at 4 + 48 = 52, the title
  // at 64, the location at 76 and the styles at 376, where the strings begin.
  EXPECT_EQ(GetWchar(out.data() + 52), WTEXT('T'));
  EXPECT_EQ(GetWchar(out.data() + 52 + 10), 0);
  EXPECT_EQ(GetWchar(out.data() + 64), WTEXT('C'));
  EXPECT_EQ(GetWchar(out.data() + 76 + 300), WTEXT('o'));

  // An empty title drops the old one.
  EXPECT_EQ(record.SetTitle(WTEXT("")), 0u);
  EXPECT_EQ(record.title_size(), 0);
  EXPECT_EQ(record.size(), 48u + 12 + 300 + 8);
  // A count of 0 drops the stored styles although the buffer passed in still holds 300 bytes.
  EXPECT_EQ(record.SetStyleFormats(0, styles), 0u);
  EXPECT_EQ(record.size(), 48u + 12 + 8);
  styles.Release();
}

TEST(HostDocumentRecord, LongTextsAreCutSoTheirSizeFitsSixteenBits) {
  HostDocumentRecord record;
  const WideString huge(40000, WTEXT('x'));
  // 65534 is the largest even number that fits sixteen bits. It leaves room for 32766 units and
  // the zero, since 32767 * 2 = 65534.
  EXPECT_EQ(record.SetTitle(huge), 65534u);
  EXPECT_EQ(record.title().size(), 32766u);
  EXPECT_EQ(record.SetLocation(WideString(32766, WTEXT('y'))), 65534u);
  EXPECT_EQ(record.size(), 48u + 65534 + 65534);
  EXPECT_EQ(record.Head().titleSize, 65534);
}

TEST(HostDocumentRecord, StringListBufferIsExactWhateverSizeIsExpected) {
  StringPool pool;
  pool.Intern(WTEXT("ab"));
  pool.Intern(WTEXT("c"));
  // The exact size is (2 + 1 + 1 + 1) * 2 = 10 bytes. The expected sizes lie below, at and above
  // it, and none of them may change the result.
  for (uint32_t expected : {0u, 3u, 10u, 500u}) {
    HostDocumentRecord record;
    record.SetStringList(pool, expected);
    EXPECT_EQ(record.string_list().length, 10u) << expected;
    EXPECT_EQ(record.string_count(), 2);
    EXPECT_EQ(record.size(), 58u);
    const uint8_t* p = record.string_list().data;
    EXPECT_EQ(GetWchar(p + 6), WTEXT('c'));
    EXPECT_EQ(GetWchar(p + 8), 0);
  }
  HostDocumentRecord record;
  record.SetStringList(pool, 0);
  // Setting an empty pool replaces the list stored just before, so the count returns to 0 and the
  // size to the bare 48.
  record.SetStringList(StringPool{}, 0);
  EXPECT_EQ(record.string_count(), 0);
  EXPECT_EQ(record.size(), 48u);
}

TEST(HostDocumentRecord, CountsBeyondSixteenBitsAreRefused) {
  StringPool pool;
  // The first units run from 1 to 65535 and then wrap to 0, so all 65536 names differ and the
  // count is one more than sixteen bits can hold.
  for (uint32_t i = 0; i < 65536; ++i)
    pool.Intern(WideString(1, static_cast<WCHAR>(i + 1)) + WTEXT("x"));
  HostDocumentRecord record;
  try {
    record.SetStringList(pool, 0);
    FAIL();
  } catch (const CFError& e) {
    EXPECT_EQ(e.Code(), 9);
  }
  // A refused list must leave the record as it was, with nothing half stored. The same is checked
  // for the styles below.
  EXPECT_EQ(record.size(), 48u);
  SharedBuffer styles;
  uint32_t flags = 0;
  styles.Resize(274, flags);
  EXPECT_THROW(record.SetStyleFormats(65536, styles), CFError);
  EXPECT_EQ(record.size(), 48u);
  styles.Release();
}

TEST(HostDocumentRecord, FrameRecordCarriesOnlyStylesAndStrings) {
  HostDocumentRecord record;
  record.SetTitle(WTEXT("not in a frame"));
  record.pageWidth = 12240;
  SharedBuffer styles;
  uint32_t flags = 0;
  styles.Resize(276, flags);
  record.SetStyleFormats(1, styles);
  StringPool pool;
  pool.Intern(WTEXT("s"));
  record.SetStringList(pool, 0);
  std::vector<uint8_t> out(record.FrameRecordSize());
  // 4 length bytes, the 48-byte head, 276 style bytes and 4 for "s" with its zero. The title adds
  // nothing here.
  EXPECT_EQ(out.size(), 4u + 48 + 276 + 4);
  EXPECT_EQ(record.WriteFrameRecord(out.data()), out.data() + out.size());
  EXPECT_EQ(GetU32(out.data()), 48u + 276 + 4);
  const HostDocumentHead head = HostDocumentHead::Read(out.data() + 4);
  HostDocumentHead expected;
  // A frame's head has zeros where a new head has -1 margins and a background of 0x80000000. The
  // comparison of whole heads also shows that the page width of 12240 isn't carried over.
  expected.marginLeft = expected.marginTop = expected.marginRight = expected.marginBottom = 0;
  expected.background = 0;
  expected.styleCount = 1;
  expected.stringCount = 1;
  expected.stringListSize = 4;
  EXPECT_EQ(head, expected);
  styles.Release();
}

}  // namespace

// Deleting and moving ranges of the builder's text: paragraphs, runs with
// their tagged records, pictures and anchors follow the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "import/builder/builder_test_support.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/tagged_records.h"
#include "import/tables/table_invariants.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"

namespace {

using builder_test::AddNamedRecord;
using builder_test::FakeOwner;
using builder_test::Font;
using builder_test::PlainFormat;
using table_test::CheckBuilderInvariants;

// A length of 0 is allowed, fonts count from 1, and tag 0 means no tagged record. {3, 1, 5} is
// three units of font 1 with tag 5.
struct RunSpec {
  int32_t length = 0;
  uint16_t font = 1;
  uint16_t tag = 0;
};

// A story set up field by field: `text` with a paragraph ending at each of
// `paragraph_ends` (closed paragraphs), runs laid end to end, fonts 1..3,
// pictures and anchors at the given positions, and a bookmark record for
// every tag the runs carry.
struct Story {
  // Declared before builder, which is given its address: members are built in this order and
  // destroyed in reverse, so the owner outlives the builder.
  FakeOwner owner;
  HostImageBuilder builder{&owner};

  Story(WideStringView text, std::vector<int32_t> paragraph_ends, std::vector<RunSpec> runs,
        std::vector<int32_t> pictures = {}, std::vector<int32_t> anchors = {}) {
    builder.m_text.assign(text.begin(), text.end());
    builder.m_paragraphFormats.push_back(PlainFormat());
    int32_t first = 1;
    // Ends count from 1 and are inclusive, so {4, 9, 12} gives paragraphs 1..4, 5..9 and 10..12.
    // They all use format 1, the only one added above.
    for (int32_t end : paragraph_ends) {
      builder.m_paragraphs.push_back(ParagraphRecord{first, end, 1, 0});
      first = end + 1;
    }
    // Text past this position belongs to a paragraph that is still open. With no ends given it is
    // 0.
    builder.m_lastParaEnd = first - 1;
    for (const WCHAR* face : {WTEXT("A"), WTEXT("B"), WTEXT("C")}) {
      builder.m_fonts.push_back(Font(face));
    }
    int32_t start = 1;
    for (const RunSpec& wanted : runs) {
      CharFormatRun run;
      run.start = start;
      run.length = wanted.length;
      run.font = wanted.font;
      run.tag = wanted.tag;
      run.tagKind = wanted.tag != 0 ? 4 : 0;
      builder.m_charFormats.push_back(run);
      start += wanted.length;
      if (wanted.tag != 0) AddNamedRecord(builder, wanted.tag, 4, WTEXT("mark"));
    }
    builder.m_lastRunEnd = start - 1;
    for (int32_t p : pictures) {
      builder.m_pictures.emplace_back();
      builder.m_pictures.back().anchorPosition = p;
      builder.m_pictures.back().width = p;  // remembers where it came from
    }
    // The position is stored twice, in position and in object. Edits are expected to change only
    // the first, so Anchors() can pair an anchor with its origin, as width does for pictures.
    for (int32_t p : anchors) builder.m_anchors.push_back(ObjectAnchor{0, 0, p, p, 0});
  }

  WideString Text() const { return builder.m_text; }
  std::vector<std::pair<int32_t, int32_t>> Paragraphs() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const ParagraphRecord& p : builder.m_paragraphs) out.emplace_back(p.first, p.last);
    return out;
  }
  // {start, length, font, tag} of each run.
  std::vector<std::vector<int32_t>> Runs() const {
    std::vector<std::vector<int32_t>> out;
    for (const CharFormatRun& r : builder.m_charFormats) {
      out.push_back({r.start, r.length, r.font, r.tag});
    }
    return out;
  }
  std::vector<uint16_t> RecordIds() const {
    std::vector<uint16_t> ids;
    for (const TaggedRecordPlace& place : ListTaggedRecords(builder.m_taggedRecords)) {
      ids.push_back(place.head.id);
    }
    return ids;
  }
  // {position, origin} of each picture and of each anchor.
  std::vector<std::pair<int32_t, int32_t>> Pictures() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const PictureRecord& p : builder.m_pictures) out.emplace_back(p.anchorPosition, p.width);
    return out;
  }
  std::vector<std::pair<int32_t, int32_t>> Anchors() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const ObjectAnchor& a : builder.m_anchors) out.emplace_back(a.position, a.object);
    return out;
  }
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using Runs = std::vector<std::vector<int32_t>>;

TEST(DeleteRange, MiddleParagraphGoesAndEqualRunsRejoin) {
  // Runs cover 1..4 in font A, 5..9 in font B and 10..12 in font A. Taking out 5..9 brings two
  // runs with equal values together, and they must become one run of 4 + 3 = 7 units. The picture
  // at 6 and the anchor at 5 go with the text.
  Story story(WTEXT("abc\ndefg\nhi\n"), {4, 9, 12}, {{4, 1}, {5, 2}, {3, 1}}, {2, 6, 11}, {5, 10});
  story.builder.DeleteRange(5, 9);
  EXPECT_EQ(story.Text(), WideString(WTEXT("abc\nhi\n")));
  EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 4}, {5, 7}}));
  EXPECT_EQ(story.builder.m_lastParaEnd, 7);
  EXPECT_EQ(story.Runs(), (Runs{{1, 7, 1, 0}}));
  // Font C has no run before or after, yet two fonts remain, so a font is dropped for losing its
  // last run and not merely for being unused.
  EXPECT_EQ(story.builder.m_fonts.size(), 2u);  // font B went with its run
  // What lies behind the range moves back by its five units: the picture from 11 to 6, and the
  // anchor below from 10 to 5.
  EXPECT_EQ(story.Pictures(), (Pairs{{2, 2}, {6, 11}}));
  EXPECT_EQ(story.Anchors(), (Pairs{{5, 10}}));
  EXPECT_EQ(story.builder.m_lastRunEnd, 7);
  EXPECT_EQ(CheckBuilderInvariants(story.builder), "");
}

// Each case deletes a..b and checks text, paragraphs and runs.
struct DeleteCase {
  const char* name;
  const WCHAR* text;
  std::vector<int32_t> paragraphEnds;
  std::vector<RunSpec> runs;
  uint32_t a, b;
  const WCHAR* textAfter;
  Pairs paragraphsAfter;
  Runs runsAfter;
};

TEST(DeleteRange, CasesKeepTextParagraphsAndRunsTogether) {
  // In "runs cut on both sides" the runs cover 1..4, 5..8 and 9..9, and 4..6 goes. The first keeps
  // three units, the second loses two and now starts at 4 with two left, and the third moves from
  // 9 to 6. In "after the last closed paragraph" the range starts in the middle of the open text
  // and is accepted, because it cuts no closed paragraph.
  const DeleteCase cases[] = {
      {"neighbours differ: no join",
       WTEXT("abc\ndefg\nhi\n"),
       {4, 9, 12},
       {{4, 1}, {5, 2}, {3, 3}},
       5,
       9,
       WTEXT("abc\nhi\n"),
       {{1, 4}, {5, 7}},
       {{1, 4, 1, 0}, {5, 3, 2, 0}}},  // font C renumbered
      {"after the last closed paragraph",
       WTEXT("abc\ndefghi"),
       {4},
       {{4, 1}, {6, 2}},
       6,
       8,
       WTEXT("abc\ndhi"),
       {{1, 4}},
       {{1, 4, 1, 0}, {5, 3, 2, 0}}},
      {"inside one run",
       WTEXT("ab\ncd\nef\n"),
       {3, 6, 9},
       {{9, 1}},
       4,
       6,
       WTEXT("ab\nef\n"),
       {{1, 3}, {4, 6}},
       {{1, 6, 1, 0}}},
      {"runs cut on both sides",
       WTEXT("ab\ncd\nef\n"),
       {3, 6, 9},
       {{4, 1}, {4, 2}, {1, 3}},
       4,
       6,
       WTEXT("ab\nef\n"),
       {{1, 3}, {4, 6}},
       {{1, 3, 1, 0}, {4, 2, 2, 0}, {6, 1, 3, 0}}},
      {"the first paragraph",
       WTEXT("ab\ncd\n"),
       {3, 6},
       {{3, 1}, {3, 2}},
       1,
       3,
       WTEXT("cd\n"),
       {{1, 3}},
       {{1, 3, 1, 0}}},  // font B renumbered
      {"two paragraphs at the end",
       WTEXT("ab\ncd\nef\n"),
       {3, 6, 9},
       {{3, 1}, {6, 2}},
       4,
       9,
       WTEXT("ab\n"),
       {{1, 3}},
       {{1, 3, 1, 0}}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Story story(c.text, c.paragraphEnds, c.runs);
    story.builder.DeleteRange(c.a, c.b);
    EXPECT_EQ(story.Text(), WideString(c.textAfter));
    EXPECT_EQ(story.Paragraphs(), c.paragraphsAfter);
    EXPECT_EQ(story.Runs(), c.runsAfter);
    EXPECT_EQ(CheckBuilderInvariants(story.builder), "");
  }
}

TEST(DeleteRange, TaggedRecordGoesWithItsOnlyRun) {
  // Tag 5 only on the deleted run: its record goes. Tag 6 also on the run
  // before: it stays.
  Story only(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{3, 1}, {3, 1, 5}, {3, 1}});
  only.builder.DeleteRange(4, 6);
  EXPECT_EQ(only.RecordIds(), std::vector<uint16_t>{});
  EXPECT_EQ(only.Runs(), (Runs{{1, 6, 1, 0}}));

  Story shared(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{3, 1, 6}, {3, 2, 6}, {3, 1}});
  shared.builder.DeleteRange(4, 6);
  EXPECT_EQ(shared.RecordIds(), std::vector<uint16_t>{6});
  // Both runs are in font 1, but one has tag 6 and the other has none, so they stay apart.
  EXPECT_EQ(shared.Runs(), (Runs{{1, 3, 1, 6}, {4, 3, 1, 0}}));
  EXPECT_EQ(CheckBuilderInvariants(shared.builder), "");
}

TEST(DeleteRange, RangesOffParagraphBoundariesFailAndChangeNothing) {
  struct Bad {
    uint32_t a, b;
  };
  // Paragraphs 1..3, 4..6, 7..9: starting inside one, ending inside one,
  // empty, reversed and past the text.
  for (Bad bad : {Bad{2, 3}, Bad{4, 8}, Bad{0, 3}, Bad{5, 4}, Bad{7, 10}}) {
    SCOPED_TRACE(testing::Message() << bad.a << ".." << bad.b);
    Story story(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{9, 1}});
    // The range must be checked before the first edit, or a failure could leave the text and its
    // paragraphs out of step.
    EXPECT_EQ(CodeOf([&] { story.builder.DeleteRange(bad.a, bad.b); }), 9);
    EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(story.Text(), WideString(WTEXT("ab\ncd\nef\n")));
  }
}

// DeleteRanges against DeleteRange from the last range to the first, over
// generated stories: paragraphs of 1..4 units, runs of 0..5 units over
// three fonts and a few tags, pictures and anchors, and ranges of whole
// paragraphs, some of them adjacent.
TEST(DeleteRanges, MatchesDeletingEachRangeFromTheLast) {
  // A fixed seed gives the same stories on each run, so the round number in the trace is enough to
  // find a failure again.
  std::mt19937 random(7);
  const auto pick = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    WideString text;
    std::vector<int32_t> ends;
    for (int p = pick(1, 12); p > 0; --p) {
      text.append(static_cast<size_t>(pick(0, 3)), WCHAR('x'));
      text.push_back(WCHAR('\n'));
      ends.push_back(static_cast<int32_t>(text.size()));
    }
    const auto length = static_cast<int32_t>(text.size());
    std::vector<RunSpec> runs;
    // A run of 0 units adds nothing to covered, so empty runs enter the stories as well. A run is
    // cut to what remains, so the lengths add up to the text exactly.
    for (int32_t covered = 0; covered < length;) {
      RunSpec run{std::min(pick(0, 5), length - covered), static_cast<uint16_t>(pick(1, 3)),
                  static_cast<uint16_t>(pick(0, 4) == 0 ? pick(1, 3) : 0)};
      covered += run.length;
      runs.push_back(run);
    }
    std::vector<int32_t> pictures;
    std::vector<int32_t> anchors;
    for (int k = pick(0, 3); k > 0; --k) pictures.push_back(pick(1, length));
    for (int k = pick(0, 3); k > 0; --k) anchors.push_back(pick(1, length));
    std::sort(pictures.begin(), pictures.end());
    std::sort(anchors.begin(), anchors.end());
    std::vector<TextRange> ranges;
    int32_t first = 1;
    for (int32_t end : ends) {
      // True when the previous paragraph ends the last range. This paragraph then either extends
      // that range or opens its own, so both 1..6 and the pair 1..3, 4..6 can occur.
      const bool joins_last = !ranges.empty() && ranges.back().last + 1 == uint32_t(first);
      if (pick(0, 2) == 0) {
        if (joins_last && pick(0, 1) == 0) {
          ranges.back().last = uint32_t(end);
        } else {
          ranges.push_back(TextRange{uint32_t(first), uint32_t(end)});
        }
      }
      first = end + 1;
    }
    Story batch(text, ends, runs, pictures, anchors);
    Story single(text, ends, runs, pictures, anchors);
    batch.builder.DeleteRanges(ranges);
    // Going from the last range back keeps the earlier positions valid; deleting 1..3 first would
    // move a range at 4..6 to 1..3. k is tested before it counts down, so an empty list gives no
    // pass.
    for (size_t k = ranges.size(); k-- > 0;)
      single.builder.DeleteRange(ranges[k].first, ranges[k].last);
    EXPECT_EQ(batch.Text(), single.Text());
    EXPECT_EQ(batch.Paragraphs(), single.Paragraphs());
    EXPECT_EQ(batch.Runs(), single.Runs());
    EXPECT_EQ(batch.RecordIds(), single.RecordIds());
    EXPECT_EQ(batch.Pictures(), single.Pictures());
    EXPECT_EQ(batch.Anchors(), single.Anchors());
    EXPECT_EQ(batch.builder.m_fonts.size(), single.builder.m_fonts.size());
    EXPECT_EQ(batch.builder.m_lastParaEnd, single.builder.m_lastParaEnd);
    EXPECT_EQ(batch.builder.m_lastRunEnd, single.builder.m_lastRunEnd);
    EXPECT_EQ(CheckBuilderInvariants(batch.builder), "");
  }
}

TEST(DeleteRanges, RangesOutOfOrderOrOffParagraphsFailAndChangeNothing) {
  using Ranges = std::vector<TextRange>;
  // Three of the lists start with the valid range 1..3, and the text must still be whole after the
  // failure, so the entire list has to be checked before anything is deleted. {3, 6} also overlaps
  // the range before it.
  for (const Ranges& bad : {Ranges{{4, 6}, {1, 3}}, Ranges{{1, 3}, {3, 6}}, Ranges{{1, 3}, {5, 6}},
                            Ranges{{1, 3}, {7, 10}}}) {
    Story story(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{9, 1}});
    EXPECT_EQ(CodeOf([&] { story.builder.DeleteRanges(bad); }), 9);
    EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(story.Text(), WideString(WTEXT("ab\ncd\nef\n")));
  }
}

TEST(MoveRange, ParagraphsMoveBackAndEqualRunsJoin) {
  // abc| defghi| jklm| nop: move "jklm\n" (11..15) to 4, where "defghi\n"
  // starts.
  Story story(WTEXT("ab\ndefghi\njklm\nop\n"), {3, 10, 15, 18},
              {{3, 1, 8}, {7, 2, 9}, {5, 1, 8}, {3, 2, 9}}, {5, 12, 17}, {4, 11, 16});
  // The five units of 11..15 move back by 7 to 4..8, and the seven they pass, 4..10, move on by 5
  // to 9..15. Positions from 16 on stay.
  story.builder.MoveRange(11, 15, 4);
  EXPECT_EQ(story.Text(), WideString(WTEXT("ab\njklm\ndefghi\nop\n")));
  EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 3}, {4, 8}, {9, 15}, {16, 18}}));
  // Two pairs of runs meet and join: 3 + 5 = 8 units with font 1 and tag 8, then 7 + 3 = 10 units
  // with font 2 and tag 9.
  EXPECT_EQ(story.Runs(), (Runs{{1, 8, 1, 8}, {9, 10, 2, 9}}));
  // The list stays ordered by position, so the picture from 12 now comes before the one from 5.
  EXPECT_EQ(story.Pictures(), (Pairs{{5, 12}, {10, 5}, {17, 17}}));
  EXPECT_EQ(story.Anchors(), (Pairs{{4, 11}, {9, 4}, {16, 16}}));
  EXPECT_EQ(CheckBuilderInvariants(story.builder), "");
}

TEST(MoveRange, RecordsFollowTheirFirstUse) {
  Story story(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{3, 1}, {3, 1, 8}, {3, 1, 9}});
  // Records are kept in the order in which the runs first use them, so putting the run with tag 9
  // before the one with tag 8 swaps the two records as well.
  story.builder.MoveRange(7, 9, 4);
  EXPECT_EQ(story.RecordIds(), (std::vector<uint16_t>{9, 8}));
  EXPECT_EQ(story.Runs(), (Runs{{1, 3, 1, 0}, {4, 3, 1, 9}, {7, 3, 1, 8}}));
}

TEST(MoveRange, CutRunsLoseTheirTagWhereTheyLeaveTheirRecord) {
  // abc\ | de\ | fg\ | hi\ ; run 1..8 tag 3, run 9..13 tag 4. Moving "fg\n"
  // (8..10) to 5: the part of tag 3 before 8 keeps it, the moved 'f' loses
  // it; the moved "g\n" keeps tag 4 and "hi\n" left behind loses it; the
  // run split at 5 keeps its tag before 5 only.
  Story story(WTEXT("abc\nde\nfg\nhi\n"), {4, 7, 10, 13}, {{8, 1, 3}, {5, 1, 4}});
  story.builder.MoveRange(8, 10, 5);
  EXPECT_EQ(story.Text(), WideString(WTEXT("abc\nfg\nde\nhi\n")));
  EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 4}, {5, 7}, {8, 10}, {11, 13}}));
  // "de\n" and "hi\n" have both lost their tags and now lie side by side in font 1, so they join
  // into 8..13. The 'f' at 5 is untagged too, but "g\n" stands between them.
  EXPECT_EQ(story.Runs(), (Runs{{1, 4, 1, 3}, {5, 1, 1, 0}, {6, 2, 1, 4}, {8, 6, 1, 0}}));
  EXPECT_EQ(story.RecordIds(), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(CheckBuilderInvariants(story.builder), "");
}

TEST(MoveRange, SingleRunStaysWhileTextParagraphsAndPicturesMove) {
  Story story(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{9, 1, 7}}, {8});
  // One run covers the whole story, so its values hold wherever the text goes: it is not split at
  // the cut positions and keeps tag 7.
  story.builder.MoveRange(7, 9, 1);
  EXPECT_EQ(story.Text(), WideString(WTEXT("ef\nab\ncd\n")));
  EXPECT_EQ(story.Paragraphs(), (Pairs{{1, 3}, {4, 6}, {7, 9}}));
  EXPECT_EQ(story.Runs(), (Runs{{1, 9, 1, 7}}));
  EXPECT_EQ(story.Pictures(), (Pairs{{2, 8}}));
  EXPECT_EQ(CheckBuilderInvariants(story.builder), "");
}

TEST(MoveRange, BadMovesFail) {
  struct Bad {
    const char* name;
    // The range a..b is inclusive, and c is the position where the moved text is to start: the
    // first of a paragraph ahead of the range.
    uint32_t a, b, c;
  };
  // 5..6 fails although it ends on a mark, since its paragraph starts at 4. 7..10 fails because
  // the text has nine units.
  const Bad cases[] = {
      {"forward", 1, 3, 4},
      {"paragraph ending at b starts before a", 5, 6, 1},
      {"target inside a paragraph", 7, 9, 2},
      {"past the text", 7, 10, 1},
  };
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.name);
    Story story(WTEXT("ab\ncd\nef\n"), {3, 6, 9}, {{3, 1}, {6, 2}});
    EXPECT_EQ(CodeOf([&] { story.builder.MoveRange(bad.a, bad.b, bad.c); }), 9);
  }
}

}  // namespace

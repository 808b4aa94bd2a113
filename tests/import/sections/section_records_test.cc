// The SectionRecord operations: page-number formats, references taken over
// and the normalisation into the host fixed part.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "import/sections/section_records.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

// Exercises SectionRecord by itself, without a package or an import. The tests set fields, call an
// operation and read the record back. Normalize both corrects the fields in place and fills the
// fixed part, so it has to run after the last field is set and before Write puts that part into
// bytes.
TEST(SectionRecordTest, PageNumberFormatKeepsFiveFormats) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3},
                                                          {4, 1},  {5, 1}, {6, 6}, {7, 7}, {8, 1}};
  for (const auto& [index, stored] : cases) {
    SectionRecord s;
    // No case expects 99, so a setter that left the field alone on a bad index would show. Indexes
    // 1, 2, 3, 6 and 7 are kept; the others become 1.
    s.pageNumberFormat = 99;
    s.SetPageNumberFormat(index);
    EXPECT_EQ(s.pageNumberFormat, stored) << index;
  }
}

TEST(SectionRecordTest, NormalizeTable) {
  struct Case {
    const char* name;
    void (*setup)(SectionRecord&);
    void (*check)(const SectionRecord&);
  };
  // The cases start from the default page of 12240 by 15840 with margins of 1440. A negative
  // margin loses its sign, while a negative distance becomes 0.
  const std::vector<Case> cases = {
      {"top and bottom fill the height",
       [](SectionRecord& s) { s.marginTop = s.marginBottom = 8000; },
       [](const SectionRecord& s) {
         // 8000 + 8000 = 16000 is more than the height of 15840, so both are cleared; the
         // horizontal pair is judged separately and keeps its values.
         EXPECT_EQ(s.marginTop, 0);
         EXPECT_EQ(s.marginBottom, 0);
         EXPECT_EQ(s.marginLeft, 1440);
       }},
      {"left and right fill the width",
       [](SectionRecord& s) {
         s.marginLeft = 7000;
         s.marginRight = 6000;
       },
       [](const SectionRecord& s) {
         EXPECT_EQ(s.marginLeft, 0);
         EXPECT_EQ(s.marginRight, 0);
         EXPECT_EQ(s.marginTop, 1440);
       }},
      {"negative margins", [](SectionRecord& s) { s.marginTop = -1440; },
       [](const SectionRecord& s) { EXPECT_EQ(s.marginTop, 1440); }},
      {"INT_MIN margin", [](SectionRecord& s) { s.marginLeft = INT_MIN; },
       [](const SectionRecord& s) {
         // INT_MIN has no positive counterpart in 32 bits, so dropping the sign cannot give a
         // usable margin and the pair is cleared.
         EXPECT_EQ(s.marginLeft, 0);
         EXPECT_EQ(s.marginRight, 0);
       }},
      {"header distance at half the height",
       [](SectionRecord& s) {
         // Half of 15840 is 7920: a distance that reaches it is cleared, and one just below it is
         // kept.
         s.headerDistance = 7920;
         s.footerDistance = 7919;
       },
       [](const SectionRecord& s) {
         EXPECT_EQ(s.headerDistance, 0);
         EXPECT_EQ(s.footerDistance, 7919);
       }},
      {"negative distance", [](SectionRecord& s) { s.footerDistance = -1; },
       [](const SectionRecord& s) { EXPECT_EQ(s.footerDistance, 0); }},
      {"column count 0",
       [](SectionRecord& s) {
         s.columnCount = 0;
         s.flags = 0;
       },
       [](const SectionRecord& s) {
         EXPECT_EQ(s.columnCount, 1);
         // The equal-columns bit comes back with the single column, though flags started at 0.
         EXPECT_EQ(s.flags, 0x1u);
       }},
      {"even slots emptied",
       [](SectionRecord& s) {
         for (auto& r : s.references) r = WTEXT("/word/h.xml");
       },
       [](const SectionRecord& s) {
         EXPECT_EQ(s.references[0], WTEXT(""));
         EXPECT_EQ(s.references[2], WTEXT(""));
         EXPECT_EQ(s.references[1], WTEXT("/word/h.xml"));
         EXPECT_EQ(s.references[5], WTEXT("/word/h.xml"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionRecord s;
    c.setup(s);
    s.Normalize();
    c.check(s);
  }
}

TEST(SectionRecordTest, NormalizeFillsTheHostFixedPart) {
  SectionRecord s;
  s.type = kSectionContinuous;
  s.orientation = kOrientationLandscape;
  s.pageWidth = 15840;
  s.pageHeight = 12240;
  s.marginLeft = 100;
  s.marginTop = 200;
  s.marginRight = 300;
  s.marginBottom = 400;
  s.headerDistance = 500;
  s.footerDistance = 600;
  s.fixed.contentFlags = 0x7;
  s.Normalize();
  std::array<uint8_t, 50> bytes{};
  s.fixed.Write(bytes.data());
  EXPECT_EQ(GetU32(bytes.data()), 50u);
  EXPECT_EQ(GetU32(bytes.data() + 4), 50u);
  EXPECT_EQ(GetU16(bytes.data() + 8), 0u);
  EXPECT_EQ(GetI16(bytes.data() + 14), 500);
  EXPECT_EQ(GetI16(bytes.data() + 16), 500);
  EXPECT_EQ(GetI16(bytes.data() + 18), 600);
  EXPECT_EQ(GetI16(bytes.data() + 20), 600);
  // The page size takes 32 bits and starts at offset 22, which is not a multiple of 4, so it is
  // read through the byte helpers.
  EXPECT_EQ(GetI32(bytes.data() + 22), 15840);
  EXPECT_EQ(GetI32(bytes.data() + 26), 12240);
  EXPECT_EQ(GetI16(bytes.data() + 30), 100);
  EXPECT_EQ(GetI16(bytes.data() + 32), 200);
  EXPECT_EQ(GetI16(bytes.data() + 34), 300);
  EXPECT_EQ(GetI16(bytes.data() + 36), 400);
  EXPECT_EQ(GetU32(bytes.data() + 38), 0x40000100u);
  EXPECT_EQ(GetU16(bytes.data() + 42), 0u);

  // Portrait puts 0x80000000 where landscape had 0x40000000. Continuous and next column add 0x100,
  // the other three types 0x200.
  const std::vector<std::pair<int32_t, uint32_t>> layouts = {{kSectionContinuous, 0x80000100u},
                                                             {kSectionEvenPage, 0x80000200u},
                                                             {kSectionNextColumn, 0x80000100u},
                                                             {kSectionNextPage, 0x80000200u},
                                                             {kSectionOddPage, 0x80000200u}};
  for (const auto& [type, flags] : layouts) {
    SectionRecord portrait;
    portrait.type = type;
    portrait.Normalize();
    EXPECT_EQ(portrait.fixed.layoutFlags, flags) << type;
  }
}

TEST(SectionRecordTest, CopyAndDistances) {
  SectionRecord a;
  SectionRecord b;
  // Each slot gets a string of its own length, so two slots swapped by the copy would not compare
  // equal.
  for (size_t i = 0; i < a.references.size(); ++i) a.references[i] = WideString(i + 1, WTEXT('x'));
  b.CopyHeaderFooterRefs(a);
  EXPECT_EQ(b.references, a.references);
  b.SetHeaderDistance(WTEXT("99999999999"));  // wraps rather than saturating
  EXPECT_NE(b.headerDistance, INT32_MAX);
  // The leading space is skipped and the digits after it are read.
  b.SetFooterDistance(WTEXT(" 250"));
  EXPECT_EQ(b.footerDistance, 250);
}

}  // namespace

// The field vocabulary: field ids by name, page-number formats of "\*"
// words, hidden bookmark names, and the order of the searched tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Names match exactly, case included, and 0 stands for no match: "hyperlink" gives 0 where
// "HYPERLINK" gives 88, and "PAGES" is not taken for "PAGE".
TEST(FieldTablesTest, FieldIdFromName) {
  struct Case {
    WideString name;
    int32_t id;
  };
  for (const Case& c : std::vector<Case>{{WTEXT("HYPERLINK"), 88},
                                         {WTEXT("="), 34},
                                         {WTEXT("REF"), 3},
                                         {WTEXT("PAGE"), 33},
                                         {WTEXT("BIBLIOGRAPHY"), 97},
                                         {WTEXT("XE"), 4},
                                         {WTEXT("ADDIN"), 81},
                                         {WTEXT("hyperlink"), 0},
                                         {WTEXT("Page"), 0},
                                         {WTEXT(""), 0},
                                         {WTEXT("NOSUCHFIELD"), 0},
                                         {WTEXT("PAGES"), 0}}) {
    // The message narrows each UTF-16 unit to a char, which reads well for these ASCII names.
    EXPECT_EQ(FieldIdFromName(c.name), c.id) << std::string(c.name.begin(), c.name.end());
  }
}

// kFieldNameIndex lists field ids by ascending name, while kFieldNames is indexed by id. The test
// follows the index and looks each name up again, so a misplaced or wrong id shows either in the
// order or in the round trip.
TEST(FieldTablesTest, NameIndexCoversEveryNamedIdOnceInCodeUnitOrder) {
  std::set<int32_t> ids;
  for (size_t k = 0; k < kFieldNameCount; ++k) {
    const int32_t id = kFieldNameIndex[k];
    // Stops here on a bad id, because the lines below use it as an index.
    ASSERT_GE(id, 0);
    ASSERT_LT(static_cast<size_t>(id), kFieldIdCount);
    ASSERT_NE(kFieldNames[id], nullptr) << id;
    EXPECT_EQ(FieldIdFromName(kFieldNames[id]), id);
    ids.insert(id);
    if (k > 0) {
      EXPECT_LT(
          NameKey::Terminated(kFieldNames[kFieldNameIndex[k - 1]]).CompareWith(kFieldNames[id]), 0);
    }
  }
  // As many distinct ids as index entries means that none is listed twice.
  EXPECT_EQ(ids.size(), kFieldNameCount);
  // Id 0 has no name, which leaves it free to mean "not found" in FieldIdFromName.
  for (const int32_t unnamed : {0, 1, 2, 76}) EXPECT_EQ(kFieldNames[unnamed], nullptr);
}

// kFormatSwitchNames keeps an order of its own, and kFormatSwitchOrder lists its positions by
// ascending name. A search must therefore return the position in the name table, not the one in
// the order, which the second loop checks.
TEST(FieldTablesTest, SearchedTablesAreInCodeUnitOrder) {
  for (size_t k = 1; k < kFormatSwitchNameCount; ++k) {
    EXPECT_LT(NameKey::Terminated(kFormatSwitchNames[kFormatSwitchOrder[k - 1]])
                  .CompareWith(kFormatSwitchNames[kFormatSwitchOrder[k]]),
              0);
  }
  for (size_t k = 0; k < kFormatSwitchNameCount; ++k) {
    EXPECT_EQ(FindFormatSwitch(kFormatSwitchNames[k]), static_cast<int32_t>(k));
  }
  for (const FormatSwitchAliasRecord& alias : kFormatSwitchAliases) {
    // An alias stores a position in kFormatSwitchNames, so it has to lie within that table.
    ASSERT_GE(alias.formatSwitch, 0);
    ASSERT_LT(static_cast<size_t>(alias.formatSwitch), kFormatSwitchNameCount);
  }
}

// The case of the word carries meaning: "Roman" and "ROMAN" give upper-case numerals, "roman"
// lower-case ones. The match is exact, so "arabic" is unknown although "Arabic" is listed, and
// "ROMISCH" does not stand in for the word with the umlaut.
TEST(FieldTablesTest, PageNumberFormatFromSwitch) {
  struct Case {
    WideString word;
    PageNumberFormat format;
  };
  for (const Case& c : std::vector<Case>{{WTEXT("ROMAN"), PageNumberFormat::kUpperRoman},
                                         {WTEXT("Roman"), PageNumberFormat::kUpperRoman},
                                         {WTEXT("roman"), PageNumberFormat::kLowerRoman},
                                         {WTEXT("r\u00F6misch"), PageNumberFormat::kLowerRoman},
                                         {WTEXT("R\u00D6MISCH"), PageNumberFormat::kUpperRoman},
                                         {WTEXT("aLPHABETISCH"), PageNumberFormat::kLowerLetter},
                                         {WTEXT("ALPHABETIC"), PageNumberFormat::kUpperLetter},
                                         {WTEXT("Arabic"), PageNumberFormat::kArabic},
                                         {WTEXT("ROMISCH"), PageNumberFormat::kUnknown},
                                         {WTEXT("arabic"), PageNumberFormat::kUnknown},
                                         {WTEXT(""), PageNumberFormat::kUnknown}}) {
    EXPECT_EQ(PageNumberFormatFromSwitch(c.word), c.format)
        << std::string(c.word.begin(), c.word.end());
  }
}

// The prefix is case-sensitive, must stand at the very start and needs at least one more unit
// behind it: "_Toc12345" counts, while "_Toc", "_toc123" and "x_Toc123" do not.
TEST(FieldTablesTest, HiddenBookmarkNames) {
  struct Case {
    WideString name;
    bool hidden;
  };
  for (const Case& c : std::vector<Case>{{WTEXT("_Toc12345"), true},
                                         {WTEXT("_Hlk1"), true},
                                         {WTEXT("_Hlt9"), true},
                                         {WTEXT("_Ref0"), true},
                                         {WTEXT("_Toc"), false},
                                         {WTEXT("_toc123"), false},
                                         {WTEXT("_GoBack"), false},
                                         {WTEXT("x_Toc123"), false},
                                         {WTEXT(""), false}}) {
    EXPECT_EQ(IsHiddenBookmarkName(c.name.data(), c.name.size()), c.hidden)
        << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace

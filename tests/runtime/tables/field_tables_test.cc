// The field vocabulary: field ids by name, page-number formats of "\*"
// words, hidden bookmark names, and the order of the searched tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"

namespace {

TEST(FieldTablesTest, FieldIdFromName) {
  struct Case {
    std::u16string name;
    int32_t id;
  };
  for (const Case& c : std::vector<Case>{{u"HYPERLINK", 88},
                                         {u"=", 34},
                                         {u"REF", 3},
                                         {u"PAGE", 33},
                                         {u"BIBLIOGRAPHY", 97},
                                         {u"XE", 4},
                                         {u"ADDIN", 81},
                                         {u"hyperlink", 0},
                                         {u"Page", 0},
                                         {u"", 0},
                                         {u"NOSUCHFIELD", 0},
                                         {u"PAGES", 0}}) {
    EXPECT_EQ(FieldIdFromName(c.name), c.id) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(FieldTablesTest, NameIndexCoversEveryNamedIdOnceInCodeUnitOrder) {
  std::set<int32_t> ids;
  for (size_t k = 0; k < kFieldNameCount; ++k) {
    const int32_t id = kFieldNameIndex[k];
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
  EXPECT_EQ(ids.size(), kFieldNameCount);
  for (const int32_t unnamed : {0, 1, 2, 76}) EXPECT_EQ(kFieldNames[unnamed], nullptr);
}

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
    ASSERT_GE(alias.formatSwitch, 0);
    ASSERT_LT(static_cast<size_t>(alias.formatSwitch), kFormatSwitchNameCount);
  }
}

TEST(FieldTablesTest, PageNumberFormatFromSwitch) {
  struct Case {
    std::u16string word;
    PageNumberFormat format;
  };
  for (const Case& c : std::vector<Case>{{u"ROMAN", PageNumberFormat::kUpperRoman},
                                         {u"Roman", PageNumberFormat::kUpperRoman},
                                         {u"roman", PageNumberFormat::kLowerRoman},
                                         {u"r\u00F6misch", PageNumberFormat::kLowerRoman},
                                         {u"R\u00D6MISCH", PageNumberFormat::kUpperRoman},
                                         {u"aLPHABETISCH", PageNumberFormat::kLowerLetter},
                                         {u"ALPHABETIC", PageNumberFormat::kUpperLetter},
                                         {u"Arabic", PageNumberFormat::kArabic},
                                         {u"ROMISCH", PageNumberFormat::kUnknown},
                                         {u"arabic", PageNumberFormat::kUnknown},
                                         {u"", PageNumberFormat::kUnknown}}) {
    EXPECT_EQ(PageNumberFormatFromSwitch(c.word), c.format)
        << std::string(c.word.begin(), c.word.end());
  }
}

TEST(FieldTablesTest, HiddenBookmarkNames) {
  struct Case {
    std::u16string name;
    bool hidden;
  };
  for (const Case& c : std::vector<Case>{{u"_Toc12345", true},
                                         {u"_Hlk1", true},
                                         {u"_Hlt9", true},
                                         {u"_Ref0", true},
                                         {u"_Toc", false},
                                         {u"_toc123", false},
                                         {u"_GoBack", false},
                                         {u"x_Toc123", false},
                                         {u"", false}}) {
    EXPECT_EQ(IsHiddenBookmarkName(c.name.data(), c.name.size()), c.hidden)
        << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace

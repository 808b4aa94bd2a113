// FindRelationshipTypeId: a full relationship type URI, as the relationships
// parts spell it, to the id of its tail after the shared base.
#include <gtest/gtest.h>

#include <string>

#include "runtime/names/name_tables.h"

namespace {

constexpr char16_t kOfficeDocumentType[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

RelationshipTypeId TypeOf(const std::u16string& uri) {
  return FindRelationshipTypeId(uri.data(), uri.size());
}

TEST(FindRelationshipTypeId, FindsEveryTailAfterTheBase) {
  const std::u16string base(kRelationshipTypeBase);
  for (size_t i = 0; i < kRelationshipTypeCount; ++i) {
    EXPECT_EQ(TypeOf(base + kRelationshipTypeNames[i]), static_cast<RelationshipTypeId>(i)) << i;
  }
  EXPECT_EQ(TypeOf(kOfficeDocumentType), kRelationshipOfficeDocument);
  EXPECT_EQ(TypeOf(u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                   u"core-properties"),
            kRelationshipCoreProperties);
}

TEST(FindRelationshipTypeId, RejectsOtherBasesPrefixesAndShortText) {
  const std::u16string office(kOfficeDocumentType);
  const std::u16string base(kRelationshipTypeBase);
  EXPECT_EQ(TypeOf(u"https://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                   u"officeDocument"),
            -1);
  EXPECT_EQ(TypeOf(u"HTTP://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                   u"officeDocument"),
            -1);
  EXPECT_EQ(TypeOf(office + u"x"), -1);
  EXPECT_EQ(TypeOf(base + u"officeDocument/2006/relationships/"), -1);
  EXPECT_EQ(TypeOf(base + u"o"), -1);
  EXPECT_EQ(TypeOf(base), -1);
  EXPECT_EQ(TypeOf(u""), -1);
  EXPECT_EQ(FindRelationshipTypeId(nullptr, 100), -1);
}

TEST(FindRelationshipTypeId, ReadsOnlyTheGivenLength) {
  const std::u16string office(kOfficeDocumentType);
  const std::u16string longer = office + u"Extra";
  EXPECT_EQ(FindRelationshipTypeId(longer.data(), office.size()), kRelationshipOfficeDocument);
  EXPECT_EQ(FindRelationshipTypeId(office.data(), office.size() - 1), -1);
}

}  // namespace

// FindRelationshipTypeId: a full relationship type URI, as the relationships
// parts spell it, to the id of its tail after the shared base.
#include <gtest/gtest.h>

#include <string>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr WCHAR kOfficeDocumentType[] =
    WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");

// Passes pointer and length, so the terminator of the string is not part of the key.
RelationshipTypeId TypeOf(const WideString& uri) {
  return FindRelationshipTypeId(uri.data(), uri.size());
}

TEST(FindRelationshipTypeId, FindsEveryTailAfterTheBase) {
  const WideString base(kRelationshipTypeBase);
  for (size_t i = 0; i < kRelationshipTypeCount; ++i) {
    // Glues the base to a tail and expects the tail's position in the table as the id.
    EXPECT_EQ(TypeOf(base + kRelationshipTypeNames[i]), static_cast<RelationshipTypeId>(i)) << i;
  }
  // A URI written out in full, so this check does not depend on the base constant being right.
  EXPECT_EQ(TypeOf(kOfficeDocumentType), kRelationshipOfficeDocument);
  EXPECT_EQ(TypeOf(WTEXT("http://schemas.openxmlformats.org/package/2006/relationships/metadata/")
                       WTEXT("core-properties")),
            kRelationshipCoreProperties);
}

TEST(FindRelationshipTypeId, RejectsOtherBasesPrefixesAndShortText) {
  const WideString office(kOfficeDocumentType);
  const WideString base(kRelationshipTypeBase);
  EXPECT_EQ(TypeOf(WTEXT("https://schemas.openxmlformats.org/officeDocument/2006/relationships/")
                       WTEXT("officeDocument")),
            -1);
  // The comparison is exact, so a scheme in capitals is another base.
  EXPECT_EQ(TypeOf(WTEXT("HTTP://schemas.openxmlformats.org/officeDocument/2006/relationships/")
                       WTEXT("officeDocument")),
            -1);
  EXPECT_EQ(TypeOf(office + WTEXT("x")), -1);
  // The base matches in full from here on, so the -1 has to come from the search for the tail,
  // here one that is cut off before its last word.
  EXPECT_EQ(TypeOf(base + WTEXT("officeDocument/2006/relationships/")), -1);
  EXPECT_EQ(TypeOf(base + WTEXT("o")), -1);
  EXPECT_EQ(TypeOf(base), -1);
  EXPECT_EQ(TypeOf(WTEXT("")), -1);
  // The length alone would pass as long enough, so null must be answered before a unit is read.
  EXPECT_EQ(FindRelationshipTypeId(nullptr, 100), -1);
}

TEST(FindRelationshipTypeId, ReadsOnlyTheGivenLength) {
  const WideString office(kOfficeDocumentType);
  const WideString longer = office + WTEXT("Extra");
  // The buffer goes on with Extra after the key, which must not be looked at.
  EXPECT_EQ(FindRelationshipTypeId(longer.data(), office.size()), kRelationshipOfficeDocument);
  EXPECT_EQ(FindRelationshipTypeId(office.data(), office.size() - 1), -1);
}

}  // namespace

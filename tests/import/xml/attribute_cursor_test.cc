// The attribute cursor: what handlers see of an element's attributes, the
// namespace declarations recorded on the way, and the val readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// The string starts with a space so that it can follow an element name directly. The prefix w14 is
// bound to a namespace that is not listed, which the tests use for attributes that have to be
// ignored.
const std::string kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

struct SeenAttribute {
  AttributeId id;
  NamespaceId ns;
  WideString value;
  bool operator==(const SeenAttribute&) const = default;
};

class AttributeProbe : public ImportProbe {
 public:
  AttributeProbe() { CreateCaptureObjects(); }

  void OnReadAll() {
    // The cursor state holds one attribute at a time, so id, namespace and value are copied before
    // the next step.
    while (NextAttribute()) {
      seen.push_back({m_xmlState.attributes.attributeId, m_xmlState.attributes.namespaceId,
                      m_xmlState.attributes.value});
    }
    // Declarations are recorded while the cursor walks, so they are copied only after the loop;
    // one may stand after ordinary attributes.
    declarations = m_xmlState.context->declarations;
  }
  void OnOnOff() { onOff = ReadValOnOff(); }
  void OnInt() {
    // The preset shows whether a missing val leaves the old number untouched.
    m_xmlState.attributes.integerValue = -7;
    intFound = ReadValInt();
    intValue = m_xmlState.attributes.integerValue;
  }
  void OnForward() {
    // The element has ascii before val. Searching for val first moves the cursor past ascii, so
    // the second search fails although the attribute exists.
    foundVal = FindAttribute(kAttributeVal);
    foundEarlier = FindAttribute(kAttributeAscii);  // ascii
  }

  std::vector<SeenAttribute> seen;
  std::map<WideString, WideString> declarations;
  bool onOff = false;
  bool intFound = false;
  int32_t intValue = -7;
  bool foundVal = false;
  bool foundEarlier = false;
};

TEST(AttributeCursorTest, OrdinaryAttributesAfterDeclarationsAreReturnedInOrder) {
  AttributeProbe probe;
  probe.ParseText("<w:rPr" + kDeclarations +
                      " mc:Ignorable=\"w14\" w14:paraId=\"0A1B\" r:id=\"rId5\" val=\"3\""
                      " xmlns:q=\"urn:q\" w:ascii=\"Arial\"/>",
                  AsHandler(&AttributeProbe::OnReadAll));
  // The cursor passes over mc:Ignorable and w14:paraId as well as the declarations. The unprefixed
  // val is reported under the main namespace like the prefixed w:ascii.
  const std::vector<SeenAttribute> expected = {
      {141, kNsRelationshipReferences, WTEXT("rId5")},  // id
      {kAttributeVal, kNsWordprocessingMain, WTEXT("3")},
      {34, kNsWordprocessingMain, WTEXT("Arial")},  // ascii
  };
  EXPECT_EQ(probe.seen, expected);
  // Every declaration is recorded, those of unlisted namespaces included.
  EXPECT_EQ(probe.declarations.size(), 5u);
  // Keys are whole attribute names, prefix included. operator[] would add an empty entry for a
  // missing key, so the size is compared first.
  EXPECT_EQ(probe.declarations[WTEXT("xmlns:w14")],
            WTEXT("http://schemas.microsoft.com/office/word/2010/wordml"));
  EXPECT_EQ(probe.declarations[WTEXT("xmlns:q")], WTEXT("urn:q"));
}

TEST(AttributeCursorTest, DefaultNamespaceDeclarationIsRecorded) {
  AttributeProbe probe;
  probe.ParseText(
      "<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "val=\"1\"/>",
      AsHandler(&AttributeProbe::OnReadAll));
  // A default declaration has no prefix, so its key is the bare xmlns.
  EXPECT_EQ(probe.declarations[WTEXT("xmlns")],
            WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main"));
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.seen[0].ns, kNsWordprocessingMain);
}

TEST(AttributeCursorTest, CursorMovesForwardOnly) {
  AttributeProbe probe;
  probe.ParseText("<w:rFonts" + kDeclarations + " w:ascii=\"A\" w:val=\"1\"/>",
                  AsHandler(&AttributeProbe::OnForward));
  EXPECT_TRUE(probe.foundVal);
  EXPECT_FALSE(probe.foundEarlier);
}

struct OnOffCase {
  std::string attributes;
  bool expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// OnOffCase; it makes failures show the attribute text.
void PrintTo(const OnOffCase& c, std::ostream* os) { *os << "'" << c.attributes << "'"; }

class ReadValOnOffTest : public testing::TestWithParam<OnOffCase> {};

TEST_P(ReadValOnOffTest, ReadsTheOnOffWords) {
  AttributeProbe probe;
  // The case's text follows the declarations directly, so a case that is not empty has to begin
  // with a space.
  probe.ParseText("<w:b" + kDeclarations + GetParam().attributes + "/>",
                  AsHandler(&AttributeProbe::OnOnOff));
  EXPECT_EQ(probe.onOff, GetParam().expected) << GetParam().attributes;
}

// A missing val means on. Only the exact words 0, false and off switch it off, and case matters,
// so Off still reads as on. The w14:val is not taken for val, so that case behaves like a missing
// one.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadValOnOffTest,
    testing::Values(OnOffCase{"", true}, OnOffCase{" w:val=\"0\"", false},
                    OnOffCase{" w:val=\"false\"", false}, OnOffCase{" w:val=\"off\"", false},
                    OnOffCase{" w:val=\"1\"", true}, OnOffCase{" w:val=\"on\"", true},
                    OnOffCase{" w:val=\"true\"", true}, OnOffCase{" w:val=\"Off\"", true},
                    OnOffCase{" w14:val=\"0\"", true}));

struct IntCase {
  std::string attributes;
  bool found;
  int32_t value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "'" << c.attributes << "'"; }

class ReadValIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(ReadValIntTest, ReadsASaturatingDecimal) {
  AttributeProbe probe;
  probe.ParseText("<w:sz" + kDeclarations + GetParam().attributes + "/>",
                  AsHandler(&AttributeProbe::OnInt));
  EXPECT_EQ(probe.intFound, GetParam().found);
  EXPECT_EQ(probe.intValue, GetParam().value);
}

// Reading skips the leading space, accepts a sign and stops at the first character that is not a
// digit, so " +24x" gives 24. Numbers out of range are held at the int32_t limits. A val without
// digits still counts as found and gives 0, while a missing val returns false and keeps the preset
// -7.
INSTANTIATE_TEST_SUITE_P(Values, ReadValIntTest,
                         testing::Values(IntCase{" w:val=\" +24x\"", true, 24},
                                         IntCase{" w:val=\"99999999999\"", true, INT32_MAX},
                                         IntCase{" w:val=\"-99999999999\"", true, INT32_MIN},
                                         IntCase{" w:val=\"x\"", true, 0}, IntCase{"", false, -7}));

class ParentProbe : public ImportProbe {
 public:
  ParentProbe() { CreateCaptureObjects(); }
  void OnAny() {
    if (m_xmlState.context->elementId == kElementTab) {  // w:tab
      immediate = GetParentElementId(true);
      throughWrappers = GetParentElementId(false);
    }
    if (m_xmlState.depth == 1) rootParent = GetParentElementId(false);
    // The handler registers itself again so that it also runs for child elements, and so gets from
    // w:p down through the wrappers to w:tab.
    PushStartHandler(AsHandler(&ParentProbe::OnAny));
  }
  // The start value is -9 because -1 is a real answer, the one for an element without a parent.
  ElementId immediate = -9;
  ElementId throughWrappers = -9;
  ElementId rootParent = -9;
};

TEST(AttributeCursorTest, ParentElementIdPassesOverMarkupCompatibilityWrappers) {
  ParentProbe probe;
  probe.ParseText("<w:p" + kDeclarations +
                      "><mc:AlternateContent><mc:Fallback><w:tab/></mc:Fallback>"
                      "</mc:AlternateContent></w:p>",
                  AsHandler(&ParentProbe::OnAny));
  // With true the direct parent counts, even a wrapper. With false both Fallback and
  // AlternateContent are passed over, which leads to w:p.
  EXPECT_EQ(probe.immediate, 4);          // Fallback
  EXPECT_EQ(probe.throughWrappers, 210);  // p
  EXPECT_EQ(probe.rootParent, -1);
}

}  // namespace

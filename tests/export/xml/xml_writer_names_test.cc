// The per-tree caches of the element-tree writer: qualified names,
// namespace URIs, indentation and scratch BSTRs.
#include "export/xml/xml_writer_names.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/names/name_tables.h"

namespace {

std::u16string Text(BSTR text) { return std::u16string(text, SysStringLen(text)); }

TEST(XmlWriterNamesTest, NamesAreMadeOncePerPrefixText) {
  XmlWriterNames names;
  WCHAR prefix[] = u"w";
  const WCHAR other_copy[] = u"w";
  BSTR p = names.ElementName(kElementDocument, prefix);
  EXPECT_EQ(Text(p), u"w:document");
  EXPECT_EQ(names.ElementName(kElementDocument, other_copy), p);
  EXPECT_EQ(Text(names.ElementName(kElementDocument, nullptr)), u"document");
  EXPECT_EQ(Text(names.ElementName(kElementDocument, u"")), u":document");
  EXPECT_EQ(Text(names.ElementName(kElementDocument, u"wx")), u"wx:document");
  // The same address with another text is another prefix.
  prefix[0] = u'v';
  EXPECT_EQ(Text(names.ElementName(kElementDocument, prefix)), u"v:document");
  EXPECT_EQ(names.ElementName(kElementDocument, other_copy), p);
  // Attributes have names of their own at the same positions.
  EXPECT_EQ(Text(names.AttributeName(kAttributeVal, u"w")), u"w:val");
  EXPECT_EQ(Text(names.AttributeName(kAttributeContentType, nullptr)),
            std::u16string(kAttributeNames[kAttributeContentType]));
}

TEST(XmlWriterNamesTest, UrisIndentsAndScratchTextsAreKept) {
  XmlWriterNames names;
  EXPECT_EQ(names.Namespace(nullptr), nullptr);
  EXPECT_EQ(names.Namespace(u""), nullptr);
  const std::u16string uri = u"urn:a";
  BSTR a = names.Namespace(uri.c_str());
  EXPECT_EQ(Text(a), uri);
  EXPECT_EQ(names.Namespace(std::u16string(uri).c_str()), a);
  EXPECT_NE(names.Namespace(u"urn:b"), a);
  EXPECT_EQ(Text(names.Indent(0)), u"\n");
  EXPECT_EQ(Text(names.Indent(254)), u"\n" + std::u16string(254, u'\t'));
  EXPECT_EQ(Text(names.Indent(3)), u"\n\t\t\t");
  for (size_t length : {size_t{0}, size_t{1}, XmlWriterNames::kMaxScratchLength}) {
    BSTR scratch = names.Scratch(length);
    EXPECT_EQ(SysStringLen(scratch), length);
    EXPECT_EQ(names.Scratch(length), scratch);
  }
}

}  // namespace

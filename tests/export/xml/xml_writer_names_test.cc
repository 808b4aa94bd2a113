// The per-tree caches of the element-tree writer: qualified names,
// namespace URIs, indentation and scratch BSTRs.
#include "export/xml/xml_writer_names.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

WideString Text(BSTR text) { return WideString(text, SysStringLen(text)); }

TEST(XmlWriterNamesTest, NamesAreMadeOncePerPrefixText) {
  XmlWriterNames names;
  // A writable array, so that the text behind one address can change further down.
  WCHAR prefix[] = WTEXT("w");
  const WCHAR other_copy[] = WTEXT("w");
  BSTR p = names.ElementName(kElementDocument, prefix);
  EXPECT_EQ(Text(p), WTEXT("w:document"));
  // Compares the BSTR pointers, not the texts: an equal prefix at another address must return the
  // name already made.
  EXPECT_EQ(names.ElementName(kElementDocument, other_copy), p);
  EXPECT_EQ(Text(names.ElementName(kElementDocument, nullptr)), WTEXT("document"));
  // A null prefix gives the bare name, while an empty one still gets its colon.
  EXPECT_EQ(Text(names.ElementName(kElementDocument, WTEXT(""))), WTEXT(":document"));
  EXPECT_EQ(Text(names.ElementName(kElementDocument, WTEXT("wx"))), WTEXT("wx:document"));
  // The same address with another text is another prefix.
  prefix[0] = WTEXT('v');
  EXPECT_EQ(Text(names.ElementName(kElementDocument, prefix)), WTEXT("v:document"));
  // The first name is still returned under its old address, so adding names for v and wx neither
  // moved nor replaced it.
  EXPECT_EQ(names.ElementName(kElementDocument, other_copy), p);
  // Attributes have names of their own at the same positions.
  EXPECT_EQ(Text(names.AttributeName(kAttributeVal, WTEXT("w"))), WTEXT("w:val"));
  EXPECT_EQ(Text(names.AttributeName(kAttributeContentType, nullptr)),
            WideString(kAttributeNames[kAttributeContentType]));
}

TEST(XmlWriterNamesTest, UrisIndentsAndScratchTextsAreKept) {
  XmlWriterNames names;
  // Null and empty both mean no namespace and give a null BSTR.
  EXPECT_EQ(names.Namespace(nullptr), nullptr);
  EXPECT_EQ(names.Namespace(WTEXT("")), nullptr);
  const WideString uri = WTEXT("urn:a");
  BSTR a = names.Namespace(uri.c_str());
  EXPECT_EQ(Text(a), uri);
  EXPECT_EQ(names.Namespace(WideString(uri).c_str()), a);
  EXPECT_NE(names.Namespace(WTEXT("urn:b")), a);
  EXPECT_EQ(Text(names.Indent(0)), WTEXT("\n"));
  // 254 tabs and the line feed make 255 characters. The short indentation is asked for after the
  // long one, so a kept long text must not be returned for it.
  EXPECT_EQ(Text(names.Indent(254)), WTEXT("\n") + WideString(254, WTEXT('\t')));
  EXPECT_EQ(Text(names.Indent(3)), WTEXT("\n\t\t\t"));
  for (size_t length : {size_t{0}, size_t{1}, XmlWriterNames::kMaxScratchLength}) {
    BSTR scratch = names.Scratch(length);
    EXPECT_EQ(SysStringLen(scratch), length);
    // The same length returns the same BSTR, so text put in it lasts only until the next user of
    // that length.
    EXPECT_EQ(names.Scratch(length), scratch);
  }
}

}  // namespace

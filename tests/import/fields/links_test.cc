// Hyperlinks and bookmarks through the whole import: the records a
// w:hyperlink becomes with and without host HYPERLINK fields, how it nests
// with fields, and the Bookmark records of w:bookmarkStart, their
// duplicates, hidden names and the ones left open at a story's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fields/field_fixtures.h"
#include "import/fields/field_probe.h"
#include "runtime/text/wide_string.h"

namespace {

using namespace field_fixtures;

const std::string kHyperlinkType = std::string(package_text::kRelationshipTypeBase) + "hyperlink";

// A document with `body` and the main part's relationships: "x" an external
// hyperlink to `target`, "i" an internal one.
PackageBuilder LinkDocument(const std::string& body, const std::string& target = "http://h/x") {
  PackageBuilder builder = PackageBuilder::MinimalDocument(body);
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({{"x", kHyperlinkType, target, "External"},
                                {"i", kHyperlinkType, "other.xml", ""}}));
  return builder;
}

std::string Link(const std::string& attributes, const std::string& content) {
  return "<w:hyperlink " + attributes + ">" + content + "</w:hyperlink>";
}
std::string BookmarkStart(const std::string& id, const std::string& name) {
  return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/>";
}
std::string BookmarkEnd(const std::string& id) { return "<w:bookmarkEnd w:id=\"" + id + "\"/>"; }

// The records of `kind` in a block, in order.
std::vector<TaggedRecordRead> RecordsOfKind(const BlockFields& block, uint8_t kind) {
  std::vector<TaggedRecordRead> out;
  for (const TaggedRecordRead& record : block.records) {
    if (record.kind == kind) out.push_back(record);
  }
  return out;
}

TEST(HyperlinksTest, LinkRecords) {
  const WideString hyperlink_list = D(WTEXT("HYPERLINK\0"));
  struct Case {
    const char* what;
    std::string attributes;
    std::string target;
    uint32_t flags;
    const WideString* list;
    uint8_t kind;  // 0: no record
    WideString data;
  };
  for (const Case& c : std::vector<Case>{
           {"external with a location", "r:id=\"x\" w:docLocation=\"top\" w:anchor=\"a\"",
            "http://h/x", 0, nullptr, kHostTagLinkTarget, D(WTEXT("http://h/x#top\0"))},
           {"an address with its own fragment", "r:id=\"x\" w:docLocation=\"top\"", "http://h/x#f",
            0, nullptr, kHostTagLinkTarget, D(WTEXT("http://h/x#f\0"))},
           {"an anchor", "w:anchor=\"Summary\"", "", 0, nullptr, kHostTagLinkBookmark,
            D(WTEXT("Summary\0"))},
           {"a hidden anchor", "w:anchor=\"_Toc12345\"", "", 0, nullptr, 0, WTEXT("")},
           {"an internal relationship", "r:id=\"i\" w:anchor=\"Summary\"", "", 0, nullptr, 0,
            WTEXT("")},
           {"an unknown relationship", "r:id=\"nope\"", "", 0, nullptr, 0, WTEXT("")},
           {"HYPERLINK not among the host's fields", "r:id=\"x\"", "http://h/x", kHostFields,
            nullptr, kHostTagLinkTarget, D(WTEXT("http://h/x\0"))},
           {"host field", "r:id=\"x\" w:docLocation=\"top\"", "http://h/x", kHostFields,
            &hyperlink_list, kHostTagFieldCode,
            D(WTEXT("HYPERLINK\0\"http://h/x\"\0\\l \"top\"\0\0"))},
           {"host field of an anchor, tooltip and frame",
            "w:anchor=\"a b\" w:tooltip=\"tip\" w:tgtFrame=\"_blank\"", "", kHostFields,
            &hyperlink_list, kHostTagFieldCode,
            D(WTEXT("HYPERLINK\0\\l \"a b\"\0\\o \"tip\"\0\\t \"_blank\"\0\0"))},
           // A quotation mark never ends a quoted value early.
           {"quotation marks in the values", "r:id=\"x\" w:tooltip=\"say &quot;hi&quot; \\t x\"",
            "http://h/a&quot;b", kHostFields, &hyperlink_list, kHostTagFieldCode,
            D(WTEXT("HYPERLINK\0\"http://h/a%22b\"\0\\o \"say hi \\t x\"\0\0"))},
       }) {
    SCOPED_TRACE(c.what);
    const BlockFields block =
        MainBlockOf(LinkDocument(P(R("a") + Link(c.attributes, R("link")) + R("z")), c.target),
                    c.flags, c.list);
    EXPECT_EQ(block.text, WTEXT("alinkz\n"));
    if (c.kind == 0) {
      EXPECT_TRUE(block.records.empty());
      EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{0}));
      continue;
    }
    ASSERT_EQ(block.records.size(), 1u);
    EXPECT_EQ(block.records[0].kind, c.kind);
    EXPECT_EQ(block.records[0].data, c.data);
    EXPECT_EQ(TextTags(block), (std::vector<uint16_t>{0, block.records[0].id, 0}));
  }
}

TEST(HyperlinksTest, RelativeTargetsResolveAgainstTheHyperlinkBase) {
  PackageBuilder builder = LinkDocument(P(Link("r:id=\"x\"", R("l"))), "sub/page.htm");
  builder.AddOverride("/docProps/app.xml", package_text::kExtendedPropertiesType)
      .Set("docProps/app.xml",
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "extended-properties\"><HyperlinkBase>http://b/dir/</HyperlinkBase></Properties>");
  const BlockFields block = MainBlockOf(builder, 0);
  ASSERT_EQ(block.records.size(), 1u);
  EXPECT_EQ(block.records[0].data, D(WTEXT("http://b/dir/sub/page.htm\0")));
}

TEST(HyperlinksTest, EmptyLinksAndNesting) {
  // An empty link gets an empty run carrying it; the next one, after that
  // run, a blank.
  const std::string empty = Link("w:anchor=\"a\"", "");
  const BlockFields two = MainBlock(P(R("x") + empty + empty), 0);
  ASSERT_EQ(two.records.size(), 2u);
  EXPECT_TRUE(HasEmptyRunTagged(two, two.records[0].id, kHostTagLinkBookmark));
  EXPECT_EQ(two.text, WTEXT("x \n"));
  EXPECT_EQ(TextTags(two), (std::vector<uint16_t>{0, two.records[1].id}));

  // A stray fldChar end inside the link leaves it open; a complex field
  // begun inside it ends with it.
  const BlockFields stray =
      MainBlock(P(Link("w:anchor=\"a\"", R("b") + FieldChar("end") + R("c")) + R("d")), 0);
  ASSERT_EQ(stray.records.size(), 1u);
  EXPECT_EQ(stray.text, WTEXT("bcd\n"));
  EXPECT_EQ(TextTags(stray), (std::vector<uint16_t>{stray.records[0].id, 0}));
  // A complex field begun inside the link ends with it, so that the end
  // after the link closes the field that encloses both.
  const BlockFields open =
      MainBlock(P(FieldChar("begin") + Instr("DATE") + FieldChar("separate") +
                  Link("w:anchor=\"a\"", R("b") + FieldChar("begin") + Instr("TIME") +
                                             FieldChar("separate") + R("c")) +
                  R("d") + FieldChar("end") + R("e")),
                kHostFields);
  ASSERT_EQ(open.records.size(), 1u);
  EXPECT_EQ(open.records[0].data, D(WTEXT("DATE\0\0")));
  EXPECT_EQ(open.text, WTEXT("bcde\n"));
  EXPECT_EQ(TextTags(open), (std::vector<uint16_t>{open.records[0].id, 0}));

  // Inside a FieldCode result a link makes no record of its own.
  const BlockFields inside =
      MainBlock(P(Simple("TIME", Link("w:anchor=\"a\"", R("t")))), kHostFields);
  ASSERT_EQ(inside.records.size(), 1u);
  EXPECT_EQ(inside.records[0].kind, kHostTagFieldCode);
}

TEST(BookmarksTest, BookmarkRecords) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<WideString> names;  // of the Bookmark records, in order
  };
  for (const Case& c : std::vector<Case>{
           {"one",
            P(R("a") + BookmarkStart("1", "b1") + R("b") + BookmarkEnd("1")),
            {D(WTEXT("b1\0"))}},
           {"two at one position",
            P(BookmarkStart("1", "b1") + BookmarkStart("2", "b2") + R("b")) +
                P(BookmarkEnd("1") + BookmarkEnd("2")),
            {D(WTEXT("b1\0")), D(WTEXT("b2\0"))}},
           {"a duplicate name or id",
            P(BookmarkStart("1", "b1") + BookmarkStart("2", "b1") + BookmarkStart("1", "b3") +
              R("b") + BookmarkEnd("1")),
            {D(WTEXT("b1\0"))}},
           {"no id or no name",
            P(BookmarkStart("", "b1") + "<w:bookmarkStart w:name=\"b2\"/>" +
              BookmarkStart("3", "") + R("b")),
            {}},
           {"hidden names",
            P(BookmarkStart("1", "_Toc123") + BookmarkStart("2", "_Hlk9") +
              BookmarkStart("3", "_Toc") + BookmarkStart("4", "_GoBack") + R("b") +
              BookmarkEnd("1") + BookmarkEnd("2") + BookmarkEnd("3") + BookmarkEnd("4")),
            {D(WTEXT("_Toc\0")), D(WTEXT("_GoBack\0"))}},
           {"left open at the story's end",
            P(BookmarkStart("1", "b1") + R("b")) + P(BookmarkStart("2", "b2") + BookmarkEnd("2")),
            {D(WTEXT("b2\0"))}},
           {"between paragraphs and around a table",
            BookmarkStart("1", "b1") + P(R("a")) + BookmarkEnd("1") +
                "<w:commentRangeStart w:id=\"0\"/>" + P(R("b")) + "<w:commentRangeEnd w:id=\"0\"/>",
            {D(WTEXT("b1\0"))}},
       }) {
    SCOPED_TRACE(c.what);
    const BlockFields block = MainBlock(c.body, 0);
    std::vector<WideString> names;
    for (const TaggedRecordRead& record : RecordsOfKind(block, kHostTagBookmark)) {
      names.push_back(record.data);
      EXPECT_TRUE(HasEmptyRunTagged(block, record.id, kHostTagBookmark));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(block.records.size(), c.names.size());
  }
}

TEST(BookmarksTest, InsideAFieldCodeOrAcrossStories) {
  // Inside a FieldCode result a bookmark is listed but gets no record: a
  // later one of the same name is still a duplicate.
  const BlockFields inside =
      MainBlock(P(Simple("TIME", BookmarkStart("1", "b1") + R("t")) + BookmarkEnd("1") +
                  BookmarkStart("2", "b1") + R("u") + BookmarkEnd("2")),
                kHostFields);
  EXPECT_TRUE(RecordsOfKind(inside, kHostTagBookmark).empty());

  // Names are unique across stories: the header's bookmark of a name the
  // body used is dropped, another is kept.
  const BlockFields header =
      HeaderBlock(P(BookmarkStart("7", "b1") + BookmarkStart("8", "h") + R("h") + BookmarkEnd("7") +
                    BookmarkEnd("8")),
                  "", 0, nullptr, P(BookmarkStart("1", "b1") + R("a") + BookmarkEnd("1")));
  const std::vector<TaggedRecordRead> records = RecordsOfKind(header, kHostTagBookmark);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].data, D(WTEXT("h\0")));
}

}  // namespace

// The story passes over headers and footers: which parts are read, and the
// links and inherit bits of sections that name the same part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

const std::string kW = package_text::kWordNamespace;

// Each package part is parsed as an XML document of its own, so the text declares the namespace
// itself. The root is a parameter so that a footer can be built, or a part whose root disagrees
// with its relationship.
std::string Header(const std::string& text, const std::string& root = "hdr") {
  return "<w:" + root + " xmlns:w=\"" + kW + "\"><w:p><w:r><w:t>" + text +
         "</w:t></w:r></w:p></w:" + root + ">";
}

std::string SectPr(const std::string& refs) { return "<w:sectPr>" + refs + "</w:sectPr>"; }

std::string HeaderRef(const std::string& id, const std::string& type = "default") {
  return "<w:headerReference w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
}

// A document of one paragraph per section; section k ends with sectPrs[k].
PackageBuilder Document(const std::vector<std::string>& sect_prs) {
  std::string body;
  // A section before the last ends in the properties of its closing paragraph, while the last
  // one's w:sectPr is a direct child of the body. The list must hold at least one entry because
  // back() is read below; three entries give two paragraphs from the loop and one after it.
  for (size_t i = 0; i + 1 < sect_prs.size(); ++i) {
    body += "<w:p><w:pPr>" + sect_prs[i] + "</w:pPr><w:r><w:t>s</w:t></w:r></w:p>";
  }
  body += "<w:p/>" + sect_prs.back();
  PackageBuilder builder = PackageBuilder::MinimalDocument(body);
  // No part is set for "gone", and "wrong" is declared a header while its root is w:ftr, so both
  // ids have a relationship but lead to no usable header.
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({HeaderFooterRelationship("a", true, "a.xml"),
                                HeaderFooterRelationship("b", true, "b.xml"),
                                HeaderFooterRelationship("gone", true, "gone.xml"),
                                HeaderFooterRelationship("f", false, "f.xml"),
                                HeaderFooterRelationship("wrong", true, "wrong.xml")}));
  builder.Set("word/a.xml", Header("A"))
      .Set("word/b.xml", Header("B"))
      .Set("word/f.xml", Header("F", "ftr"))
      .Set("word/wrong.xml", Header("W", "ftr"));
  return builder;
}

struct SectionLinks {
  // The number, counted from one, of the earlier section whose header is reused; 0 when there is
  // none.
  uint16_t link = 0;
  // Set when the reused header is also that of the section just before. In A-B-A the third section
  // links to section 1 with this bit clear, as B stands between.
  bool inherit = false;
  bool block = false;
  friend bool operator==(const SectionLinks&, const SectionLinks&) = default;
};

std::vector<SectionLinks> HeaderLinks(const ReadImage& image) {
  std::vector<SectionLinks> links;
  for (const HostSectionView& s : image.sections) {
    links.push_back({s.headerLink, (s.layoutFlags & kLayoutInheritHeader) != 0,
                     (s.contentFlags & kSectionHeader) != 0});
  }
  return links;
}

TEST(StoryPassesTest, HeaderLinkTable) {
  const std::string a = SectPr(HeaderRef("a"));
  const std::string b = SectPr(HeaderRef("b"));
  struct Case {
    const char* name;
    std::vector<std::string> sectPrs;
    std::vector<SectionLinks> links;
  };
  for (const Case& c : std::vector<Case>{
           {"same header three times",
            {a, a, a},
            {{0, false, true}, {1, true, false}, {1, true, false}}},
           {"A-B-A", {a, b, a}, {{0, false, true}, {0, false, true}, {1, false, false}}},
           {"inherited by references",
            {a, SectPr(""), SectPr("")},
            {{0, false, true}, {1, true, false}, {1, true, false}}},
           {"missing part", {SectPr(HeaderRef("gone"))}, {{0, false, false}}},
           {"root of the wrong kind", {SectPr(HeaderRef("wrong"))}, {{0, false, false}}},
       }) {
    SCOPED_TRACE(c.name);
    StoryProbe probe(Document(c.sectPrs));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    EXPECT_EQ(HeaderLinks(image), c.links);
    ASSERT_FALSE(image.hdrftrTexts.empty());
    // The first section has nothing earlier to link to, so its block bit tells whether the part
    // was read.
    const bool read = c.links[0].block;
    // The stored text ends in a zero unit, so the length 2 is given outright to keep that zero in
    // the expected string. An unread header leaves an empty string, without even the terminator.
    EXPECT_EQ(image.hdrftrTexts[0][kSlotHeader], read ? WideString(WTEXT("A\0"), 2) : WideString());
  }
}

TEST(StoryPassesTest, FirstPageReferencesNeedTitlePage) {
  StoryProbe probe(Document({SectPr(HeaderRef("a", "first") + HeaderRef("b")),
                             SectPr(HeaderRef("a", "first") + "<w:titlePg/>")}));
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  ASSERT_EQ(image.sections.size(), 2u);
  // Both references stand in the first section, but without w:titlePg just the default one counts.
  EXPECT_EQ(image.sections[0].contentFlags & (kSectionHeader | kSectionFirstHeader),
            kSectionHeader);
  EXPECT_EQ(image.hdrftrTexts[0][kSlotHeader], WideString(WTEXT("B\0"), 2));
  // The second section reads its first-page header and links its header.
  EXPECT_EQ(image.hdrftrTexts[1][kSlotFirstHeader], WideString(WTEXT("A\0"), 2));
  // The section names no default header, so it takes over b from section 1.
  EXPECT_EQ(image.sections[1].headerLink, 1);
}

TEST(StoryPassesTest, FooterIsReadIntoItsSlot) {
  StoryProbe probe(Document({SectPr("<w:footerReference w:type=\"default\" r:id=\"f\"/>")}));
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  EXPECT_EQ(image.hdrftrTexts.at(0)[kSlotFooter], WideString(WTEXT("F\0"), 2));
  EXPECT_EQ(image.sections[0].contentFlags & 0xF, kSectionFooter);
}

}  // namespace

namespace {

// Many sections naming one missing header: each looks only at its nearest
// predecessor, so the link search does not grow with the square of them.
TEST(StoryPassesTest, ManySectionsNamingOneMissingPart) {
  std::vector<std::string> sect_prs(3000, SectPr(HeaderRef("gone")));
  sect_prs[2999] = SectPr(HeaderRef("a"));
  StoryProbe probe(Document(sect_prs));
  ReadImage image;
  ASSERT_EQ(probe.RunImport(&image), 0);
  ASSERT_EQ(image.sections.size(), 3000u);
  EXPECT_EQ(image.sections[0].contentFlags & kSectionHeader, 0u);
  // This is the last section that names the missing part. A header that was never read is no link
  // target, though the section before names the same id.
  EXPECT_EQ(image.sections[2998].headerLink, 0);
  EXPECT_EQ(image.hdrftrTexts[2999][kSlotHeader], WideString(WTEXT("A\0"), 2));
}

}  // namespace

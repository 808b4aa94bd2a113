// The styles part: document defaults, one w:style per style record with
// its base and next style, and each style written where it differs from
// its base.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "hostimage/host_trailer_records.h"
#include "runtime/text/wide_string.h"

namespace {

using StylePatch = std::function<void(size_t, HostStyleFormat&)>;

// The image of StoryImage with `styles`, each style's fixed part then
// changed by `patch` (style index, its record).
Bytes StyledImage(std::vector<TestStyle> styles, const StylePatch& patch = {},
                  TestBlock block = SimpleBlock(WTEXT("x"))) {
  block.paraStyles = true;
  TestImage image = StoryImage({BuildBlock(block)});
  // The styles StoryImage supplied are replaced, so the caller's first style is number 1.
  image.record->styles = std::move(styles);
  TestImageLayout layout;
  Bytes bytes = BuildImage(image, &layout);
  // The style records start right behind the fixed document head, and BuildImage reports in
  // `layout` where that head lies.
  size_t at = layout.record + HostDocumentHead::kSize;
  // Each record is read, patched and written back in place. The step to the next one is the
  // record's own size, read after the patch, so a patch must leave recordSize alone or the walk
  // loses the records that follow.
  for (size_t k = 0; k < image.record->styles.size(); ++k) {
    HostStyleFormat format = HostStyleFormat::Read(bytes.data() + at);
    if (patch) patch(k, format);
    format.Write(bytes.data() + at);
    at += format.recordSize;
  }
  return bytes;
}

// Kind 1 is a paragraph style and 2 a character style. Style numbers count from 1. A 0 as base
// stands for the first style, but a 0 as next for the style itself. The font height of -200 comes
// out as w:sz 20: 200 twentieths of a point are 10 pt, or 20 half-points.
TestStyle Style(WideString name, uint16_t base = 0, uint16_t next = 0, uint16_t kind = 1) {
  TestStyle style;
  style.name = std::move(name);
  style.baseStyle = base;
  style.nextStyle = next;
  style.kind = kind;
  style.fontHeight = -200;
  return style;
}

struct Exported {
  int code = -1;
  std::string styles;
  std::string numbering;
  std::string document;
  std::string relationships;
};

// The three parts that tests compare with literal markup go through Compact, while the
// relationships are only searched for a word and stay as they are.
Exported Export(const Bytes& image) {
  const ExportOutcome outcome = ExportToBlock(image);
  Exported e;
  e.code = outcome.code;
  e.styles = Compact(EntryText(outcome.package, "word/styles.xml"));
  e.numbering = Compact(EntryText(outcome.package, "word/numbering.xml"));
  e.document = Compact(EntryText(outcome.package, "word/document.xml"));
  e.relationships = EntryText(outcome.package, "word/_rels/document.xml.rels");
  return e;
}

// The w:style elements of a styles part, in order.
std::vector<std::string> StyleElements(const std::string& styles) {
  std::vector<std::string> found;
  // The blank after the name matters: without it the search would also hit the root element,
  // w:styles.
  for (size_t at = styles.find("<w:style "); at != std::string::npos;
       at = styles.find("<w:style ", at + 1)) {
    // The 10 is the length of the closing tag, which belongs to the element.
    found.push_back(styles.substr(at, styles.find("</w:style>", at) + 10 - at));
  }
  return found;
}

TEST(WriteStyles, OneStyleIsTheDefaultBasedOnNothingAndFollowedByItself) {
  // Base 0 would make this style its own base, so w:basedOn is left out. With no base to compare
  // with, every property is written, the 10 pt size (w:sz 20) included, although the document
  // defaults hold 12 pt (w:sz 24).
  const Exported e = Export(StyledImage({Style(WTEXT("Normal"))}));
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(e.styles,
            std::string(kDeclaration) +
                "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                "main\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/>"
                "<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults><w:latentStyles/>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\">"
                "<w:name w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr>"
                "<w:widowControl w:val=\"off\"/>"
                "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                "<w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/><w:jc w:val=\"left\"/>"
                "</w:pPr><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
                "w:eastAsia=\"Arial\"/><w:b w:val=\"off\"/><w:i w:val=\"off\"/>"
                "<w:strike w:val=\"off\"/><w:color w:val=\"auto\"/><w:sz w:val=\"20\"/>"
                "<w:shd w:val=\"clear\" w:fill=\"auto\"/></w:rPr></w:style></w:styles>");
}

TEST(WriteStyles, BaseAndNextStylesFallBackToTheFirst) {
  // The style under test is always the second, number 2, behind "Normal". 0xFFFF is -1 as a signed
  // 16-bit number and is handled like the 9 that lies beyond the list: both base and next fall
  // back to the first style. A next of 0 gives "A" itself instead.
  const struct {
    const char* name;
    TestStyle style;
    std::string head;  // the w:style up to w:qFormat
  } cases[] = {
      {"base 0: the first style", Style(WTEXT("A")),
       "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/>"
       "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"A\"/><w:qFormat/>"},
      {"a negative base and next: the first style", Style(WTEXT("A"), 0xFFFF, 0xFFFF),
       "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/>"
       "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"},
      {"numbers beyond the styles: the first style", Style(WTEXT("A"), 9, 9),
       "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/>"
       "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"},
      {"itself: no base", Style(WTEXT("A"), 2, 1),
       "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/>"
       "<w:next w:val=\"Normal\"/><w:qFormat/>"},
      {"a character style on a paragraph style: no base", Style(WTEXT("A"), 0, 0, 2),
       "<w:style w:type=\"character\" w:styleId=\"A\"><w:name w:val=\"A\"/><w:qFormat/>"},
      {"a base of the same name is not named", Style(WTEXT("Normal"), 1),
       "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
       "<w:next w:val=\"Normal\"/><w:qFormat/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exported e = Export(StyledImage({Style(WTEXT("Normal")), c.style}));
    ASSERT_EQ(e.code, 0);
    const std::vector<std::string> styles = StyleElements(e.styles);
    // The size is checked with ASSERT because the next line indexes the second element.
    ASSERT_EQ(styles.size(), 2u);
    // Only the head is compared, as the properties behind it are not what these cases are about.
    EXPECT_EQ(styles[1].substr(0, c.head.size()), c.head);
  }
}

TEST(WriteStyles, AStyleLikeItsBaseKeepsItsEmptyProperties) {
  // The base has the same format, so no property differs, yet w:pPr and w:rPr are still written as
  // empty elements.
  const Exported e = Export(StyledImage({Style(WTEXT("Normal")), Style(WTEXT("Same"), 1)}));
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(StyleElements(e.styles).at(1),
            "<w:style w:type=\"paragraph\" w:styleId=\"Same\"><w:name w:val=\"Same\"/>"
            "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Same\"/><w:qFormat/><w:pPr/><w:rPr/>"
            "</w:style>");
  // A character style writes only its mask's properties.
  TestStyle character = Style(WTEXT("Strong"), 0, 0, 2);
  // Bit 0x004 lets the bold property through. The style's font height is not in the mask, and so
  // no w:sz appears in the expected element.
  character.propertyMask = 0x004;
  const Exported masked =
      Export(StyledImage({Style(WTEXT("Normal")), character}, [](size_t k, auto& f) {
        // The index counts from 0, so 1 is "Strong"; "Normal" keeps its weight.
        if (k == 1) f.font.weight = 700;
      }));
  EXPECT_EQ(StyleElements(masked.styles).at(1),
            "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/>"
            "<w:qFormat/><w:rPr><w:b w:val=\"on\"/></w:rPr></w:style>");
}

TEST(WriteStyles, AListStyleHasAListOfItsOwn) {
  const StylePatch lists = [](size_t k, HostStyleFormat& f) {
    // Both styles get the same indents. "Listed" then differs from its base by the list alone, and
    // its w:pPr holds nothing but w:numPr.
    f.paragraph.leftIndent = 720;
    f.paragraph.firstLineIndent = -360;
    // Level 1 is written as w:ilvl 0, and kind 3 gives decimal numbers. The 7 must not turn up as
    // the start value of the style's level.
    if (k == 1) f.list = HostListBytes{.kind = 3, .level = 1, .suffix = 9, .number = 7};
  };
  TestBlock block = SimpleBlock(WTEXT("x"));
  block.paraNumbering = true;
  block.formats[0].tabs.clear();
  block.formats[0].leftIndent = 720;
  block.formats[0].firstLineIndent = -360;
  // The paragraph's list has the same kind, level and suffix as the style's and still must not
  // share its w:numId.
  block.formats[0].list = TestListBytes{.kind = 3, .level = 1, .suffix = 9, .number = 1};
  block.paragraphs[0].style = 2;
  const Exported e =
      Export(StyledImage({Style(WTEXT("Normal")), Style(WTEXT("Listed"), 1)}, lists, block));
  ASSERT_EQ(e.code, 0);
  // The style's list takes the first number, 1, which leaves 2 for the list of the paragraph
  // below.
  EXPECT_NE(StyleElements(e.styles).at(1).find(
                "<w:qFormat/><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                "</w:numPr></w:pPr>"),
            std::string::npos);
  // The style's level starts at 1 and names the style; the paragraph of
  // that style gets a list of its own.
  EXPECT_NE(e.numbering.find("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                             "<w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Listed\"/>"),
            std::string::npos);
  EXPECT_NE(e.document.find("<w:pStyle w:val=\"Listed\"/><w:numPr><w:ilvl w:val=\"0\"/>"
                            "<w:numId w:val=\"2\"/></w:numPr>"),
            std::string::npos);
  // A paragraph of the list style without a list of its own switches it off.
  block.paraNumbering = false;
  // The paragraph would inherit numbering from its style, so leaving w:numPr out is not enough. A
  // w:numId of 0 is how WordprocessingML removes inherited numbering.
  const Exported off =
      Export(StyledImage({Style(WTEXT("Normal")), Style(WTEXT("Listed"), 1)}, lists, block));
  EXPECT_NE(off.document.find("<w:pStyle w:val=\"Listed\"/><w:numPr><w:ilvl w:val=\"0\"/>"
                              "<w:numId w:val=\"0\"/></w:numPr>"),
            std::string::npos);
}

TEST(WriteStyles, NoStylesNoPartAndAnUnknownKindFails) {
  // An empty style list leaves out the part and its relationship together, since a relationship to
  // an absent part would make the package inconsistent.
  const Exported none = Export(StyledImage({}));
  ASSERT_EQ(none.code, 0);
  EXPECT_EQ(none.styles, "");
  EXPECT_EQ(none.relationships.find("styles"), std::string::npos);
  // Kinds 1 and 2 have a w:type to be written as; a 3 ends the export with code 9.
  EXPECT_EQ(Export(StyledImage({Style(WTEXT("Normal")), Style(WTEXT("Odd"), 0, 0, 3)})).code, 9);
}

}  // namespace

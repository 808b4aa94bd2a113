// Pictures through the whole export: their media parts, relationships and
// DrawingML, inline and anchored, embedded and linked, in the body and in a
// header, and the records of objects that are not written; damaged picture
// data become placeholders, damaged structure ends the export.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"

namespace {

// A few bytes standing for a PNG picture.
Bytes PngBytes() { return Bytes{0x89, 'P', 'N', 'G', 1, 2, 3, 4}; }

// What a picture's data holds: the type text, the bytes and, for a linked
// picture, the 8-bit link path; `field` bytes stand between head and bytes.
struct GivenPicture {
  std::string type = "png";
  Bytes bytes = PngBytes();
  // Empty for an embedded picture. With a path, PictureData writes the path and leaves out the
  // field and the bytes.
  std::string link{};
  uint16_t field = 0;
  // Lies for the head.
  std::optional<uint32_t> total{};
  // Signed 16-bit like the head's own fields, so a test can state a negative length or the largest
  // one.
  std::optional<int16_t> linkLength{};
  std::optional<int16_t> fieldLength{};
};

// The data of a picture object: the 24-byte head (total size at 4, link
// length at 16, field length at 18, type at 20), then the link path or two
// zero bytes, the field and the bytes.
Bytes PictureData(const GivenPicture& given) {
  ByteWriter w;
  w.Zeros(4);
  // For an embedded picture the 24-byte head, two zero bytes, the field and the bytes: 26 + 0 + 8
  // = 34 for the default one. For a linked one the head, the path and two zero bytes.
  const size_t total =
      given.link.empty() ? 26 + given.field + given.bytes.size() : 24 + given.link.size() + 2;
  // A stated lie changes only the number in the head. The data behind it keep their real length,
  // which is how the damaged pictures are made.
  w.U32(given.total.value_or(static_cast<uint32_t>(total)));
  w.Zeros(8);
  w.I16(given.linkLength.value_or(static_cast<int16_t>(given.link.size())));
  w.I16(given.fieldLength.value_or(static_cast<int16_t>(given.field)));
  // The type takes four bytes, so "JPEG" and "tiff" fill it completely.
  w.NarrowFixed(given.type, 4);
  if (!given.link.empty()) {
    w.NarrowFixed(given.link, given.link.size());
    w.Zeros(2);
  } else {
    w.Zeros(2 + given.field);
    w.Append(given.bytes);
  }
  return w.bytes();
}

// The object's type is left at its default, which the export reads as a picture. A scale of 0
// means unscaled: 1440 twips come out as the full 914400 EMU.
TestInlineObject InlinePicture(const GivenPicture& given, uint16_t width = 1440,
                               uint16_t height = 720) {
  return TestInlineObject{
      .scaleX = 0, .scaleY = 0, .width = width, .height = height, .data = PictureData(given)};
}

// One paragraph "A" + one anchor per object + "B".
TestBlock ObjectBlock(std::vector<TestInlineObject> objects) {
  WideString text = WTEXT("A");
  // Anchors and objects are matched by order, so there must be as many anchor characters as
  // entries in inlineObjects.
  text.append(objects.size(), WTEXT('\x0001'));
  text += WTEXT("B");
  TestBlock block = Paragraphs({text});
  block.inlineObjects = std::move(objects);
  return block;
}

// One paragraph "A" with anchored objects at its first position.
TestBlock AnchoredBlock(std::vector<TestAnchored> objects) {
  TestBlock block = Paragraphs({WTEXT("A")});
  block.anchored = std::move(objects);
  return block;
}

// The result of one export. Part gives the compacted text of one entry, so that expectations need
// not follow the layout of the XML.
struct Exported {
  // Differs from every code the tests expect, so a result that was not filled in is noticed.
  int code = -1;
  Bytes package;
  std::string Part(const std::string& name) const { return Compact(EntryText(package, name)); }
  // The document's w:drawing elements, in order.
  std::vector<std::string> Drawings() const {
    std::vector<std::string> found;
    const std::string document = Part("word/document.xml");
    for (size_t at = document.find("<w:drawing>"); at != std::string::npos;
         at = document.find("<w:drawing>", at + 1)) {
      const size_t end = document.find("</w:drawing>", at);
      // 12 is the length of the closing tag, which is kept in the piece.
      found.push_back(document.substr(at, end + 12 - at));
    }
    return found;
  }
};

// Keeps the code of a failed export rather than checking it, since some tests expect a failure.
Exported Export(const TestImage& image) {
  const ExportOutcome outcome = ExportToBlock(BuildImage(image));
  return Exported{outcome.code, outcome.package};
}

Exported ExportBlocks(std::vector<Bytes> blocks) { return Export(StoryImage(std::move(blocks))); }

// The opening that inline and anchored pictures have in common; what follows differs between them.
const char kGraphicOpen[] =
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
    "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">";

// Checks the complete drawing of one embedded picture, then the relationship, content type and
// media part it depends on.
TEST(PictureWriter, AnInlinePictureIsAnInlineDrawingOfItsMediaPart) {
  const GivenPicture png;
  const Exported out = ExportBlocks({BuildBlock(ObjectBlock({InlinePicture(png)}))});
  ASSERT_EQ(out.code, 0);
  const std::vector<std::string> drawings = out.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  const std::string rels = out.Part("word/_rels/document.xml.rels");
  const int id = FirstId(drawings[0]);
  // A twip is 635 EMU, so 1440 x 720 twips are 914400 x 457200. The object has no name, so docPr
  // gets a generated one, while the picture's own name counts the objects.
  EXPECT_EQ(RelativeIds(drawings[0], id),
            std::string("<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                        "<wp:extent cx=\"914400\" cy=\"457200\"/>"
                        "<wp:docPr id=\"1\" name=\"_zr_id_1_\"/>") +
                kGraphicOpen +
                "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"Image 1\"/><pic:cNvPicPr/></pic:nvPicPr>"
                "<pic:blipFill><a:blip r:embed=\"rId+0\"/><a:stretch><a:fillRect/></a:stretch>"
                "</pic:blipFill>"
                "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/>"
                "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
                "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
  EXPECT_NE(rels.find("Target=\"media/image0001.png\""), std::string::npos);
  EXPECT_NE(out.Part("[Content_Types].xml").find("image/png"), std::string::npos);
  // The part holds only the picture's bytes, without the head in front of them.
  EXPECT_EQ(EntryText(out.package, "word/media/image0001.png"),
            std::string(png.bytes.begin(), png.bytes.end()));
  // The text around the anchor stays in runs of its own.
  const std::string document = out.Part("word/document.xml");
  EXPECT_LT(document.find(">A</w:t>"), document.find("<w:drawing>"));
  EXPECT_GT(document.find(">B</w:t>"), document.find("</w:drawing>"));
}

// Checks the complete drawing of an anchored picture whose flags, wrap distances and offsets are
// all set, so that a mix-up between two of them shows in the markup.
TEST(PictureWriter, AnAnchoredPictureIsAnAnchorDrawingWithItsPlaceAndWrap) {
  TestAnchored anchored{.type = 0x8000,
                        .anchoring = 3,
                        .position = 1,
                        .x = 100,
                        .y = -50,
                        .width = 2000,
                        .height = 1000,
                        .scaleX = 0,
                        .scaleY = 0,
                        // center and left: center wins; behind, locked, embedded
                        .flags = 0x000a | 0x20 | 0x100 | 0x4000,
                        .wrap = {10, 20, 30, 40},
                        .data = PictureData(GivenPicture{})};
  const Exported out = ExportBlocks({BuildBlock(AnchoredBlock({anchored}))});
  ASSERT_EQ(out.code, 0);
  const std::vector<std::string> drawings = out.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  const int id = FirstId(drawings[0]);
  // The wrap distances are left, top, right and bottom: 10, 20, 30 and 40 twips give distL 6350,
  // distT 12700, distR 19050 and distB 25400. The vertical offset is y plus the top distance, -50
  // + 20 = -30 twips or -19050 EMU. The x of 100 does not appear, because the alignment replaces
  // it.
  EXPECT_EQ(RelativeIds(drawings[0], id),
            std::string("<w:drawing><wp:anchor distT=\"12700\" distB=\"25400\" distL=\"6350\" "
                        "distR=\"19050\" simplePos=\"0\" relativeHeight=\"1000000\" "
                        "behindDoc=\"1\" locked=\"1\" layoutInCell=\"1\" allowOverlap=\"1\" "
                        "hidden=\"false\">"
                        "<wp:simplePos x=\"0\" y=\"0\"/>"
                        "<wp:positionH relativeFrom=\"column\"><wp:align>center</wp:align>"
                        "</wp:positionH>"
                        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-19050"
                        "</wp:posOffset></wp:positionV>"
                        "<wp:extent cx=\"1270000\" cy=\"635000\"/>"
                        "<wp:wrapSquare wrapText=\"bothSides\"/>"
                        "<wp:docPr id=\"1\" name=\"_zr_id_1_\"/>") +
                kGraphicOpen +
                "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"Image 1\"/><pic:cNvPicPr>"
                "<a:picLocks noMove=\"1\"/></pic:cNvPicPr></pic:nvPicPr>"
                "<pic:blipFill><a:blip r:embed=\"rId+0\"/><a:stretch><a:fillRect/></a:stretch>"
                "</pic:blipFill>"
                "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
                "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing>");
}

// Each case changes one or two values of an anchored picture and looks for the one piece of markup
// they decide.
TEST(PictureWriter, ScalesAlignmentsAndWrapKindsChooseTheirMarkup) {
  struct Case {
    // The scale is a percentage, with 0 for unscaled. When the flags ask for both left and right,
    // as 0x0006 does, left wins.
    uint16_t scaleX, flags, anchoring;
    // The width has 32 bits so that the last case fits: 4000000 twips would be 2540000000 EMU,
    // more than a signed 32-bit number holds.
    int32_t width, x;
    const char* expected;  // a piece of the drawing
  } cases[] = {
      // 1441 at 50 percent is 720 (720.5 truncated) twips.
      {50, 0, 3, 1441, 0, "<wp:extent cx=\"457200\""},
      {0, 0x0002, 3, 1440, 0, "<wp:align>left</wp:align>"},
      {0, 0x0004, 3, 1440, 0, "<wp:align>right</wp:align>"},
      {0, 0x0006, 3, 1440, 0, "<wp:align>left</wp:align>"},
      // No alignment: the outer box's x plus the left wrap distance (10).
      {0, 0, 3, 1440, 90, "<wp:posOffset>63500</wp:posOffset>"},
      {0, 0, 2, 1440, 0, "<wp:wrapTopAndBottom/>"},
      {0, 0, 0, 1440, 0, "<wp:wrapSquare wrapText=\"bothSides\"/>"},
      {0, 0x200, 3, 1440, 0, "noResize=\"1\"/>"},
      // EMU are clamped to 32 bits.
      {0, 0, 3, 4000000, 0, "<wp:extent cx=\"2147483647\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The left wrap distance of 10 is the same in every case, but it matters only where x is used:
    // 90 + 10 = 100 twips are 63500 EMU.
    TestAnchored anchored{.anchoring = c.anchoring,
                          .x = c.x,
                          .width = c.width,
                          .height = 720,
                          .scaleX = c.scaleX,
                          .scaleY = 0,
                          .flags = c.flags,
                          .wrap = {10, 0, 0, 0},
                          .data = PictureData(GivenPicture{})};
    const Exported out = ExportBlocks({BuildBlock(AnchoredBlock({anchored}))});
    ASSERT_EQ(out.code, 0);
    const std::vector<std::string> drawings = out.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_NE(drawings[0].find(c.expected), std::string::npos) << drawings[0];
  }
}

// Mixes an inline picture with two anchored ones in the same paragraph and checks the order of the
// drawings and the heights they get.
TEST(PictureWriter, PicturesTakeTheirZOrderInWritingOrderInlineOnesIncluded) {
  TestBlock block = ObjectBlock({InlinePicture(GivenPicture{})});
  block.anchored = std::vector<TestAnchored>{
      TestAnchored{.width = 100, .height = 100, .data = PictureData(GivenPicture{})},
      TestAnchored{.width = 100, .height = 100, .data = PictureData(GivenPicture{})}};
  const Exported out = ExportBlocks({BuildBlock(block)});
  ASSERT_EQ(out.code, 0);
  const std::vector<std::string> drawings = out.Drawings();
  ASSERT_EQ(drawings.size(), 3u);
  // The anchored pictures come at the paragraph's start, the inline one at
  // its anchor.
  EXPECT_NE(drawings[0].find("relativeHeight=\"1000000\""), std::string::npos);
  // The height rises by one with the next anchored picture, so later ones lie on top.
  EXPECT_NE(drawings[1].find("relativeHeight=\"1000001\""), std::string::npos);
  EXPECT_NE(drawings[2].find("<wp:inline"), std::string::npos);
}

// The type text alone chooses extension and content type, and upper or lower case makes no
// difference. Several texts may lead to one extension, as "JPEG" and "jpg" do.
TEST(PictureWriter, TypeTextsChooseThePartOrNone) {
  struct Case {
    std::string type;
    const char* part;  // null: no part
    const char* contentType;
  } cases[] = {
      {"JPEG", "word/media/image0001.jpg", "image/jpeg"},
      {"jpg", "word/media/image0001.jpg", "image/jpeg"},
      {"tiff", "word/media/image0001.tif", "image/tiff"},
      {"bmp", "word/media/image0001.bmp", "image/x-bmp"},
      {"pct", "word/media/image0001.pct", "image/pict"},
      {"Emf", "word/media/image0001.emf", "image/x-emf"},
      {"pcx", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GivenPicture given;
    given.type = c.type;
    const Exported out = ExportBlocks({BuildBlock(ObjectBlock({InlinePicture(given)}))});
    ASSERT_EQ(out.code, 0);
    const std::map<std::string, std::string> entries = PackageEntries(out.package);
    if (c.part == nullptr) {
      // A type without a part leaves out the picture but does not fail the export.
      EXPECT_TRUE(out.Drawings().empty());
      for (const auto& [name, text] : entries) EXPECT_EQ(name.find("media/"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(entries.contains(c.part));
    // The same bytes are used for every type and arrive unchanged, so the export does not look
    // into them to find the format.
    EXPECT_EQ(entries.at(c.part), std::string(given.bytes.begin(), given.bytes.end()));
    EXPECT_NE(out.Part("[Content_Types].xml").find(c.contentType), std::string::npos);
  }
}

// Two objects that write nothing stand before a good one. Their anchors must still use up their
// records, or the third anchor would get the wrong object.
TEST(PictureWriter, AnObjectNotWrittenKeepsTheNextAnchorOnItsOwnObject) {
  GivenPicture pcx;
  pcx.type = "pcx";
  TestInlineObject unknown_type = InlinePicture(GivenPicture{});
  unknown_type.type = 0x8003;
  const Exported out = ExportBlocks({BuildBlock(
      ObjectBlock({InlinePicture(pcx), unknown_type, InlinePicture(GivenPicture{}, 720, 360)}))});
  ASSERT_EQ(out.code, 0);
  const std::vector<std::string> drawings = out.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  // 720 x 360 twips, the size given to the third object only, which shows that the anchor found
  // its own record.
  EXPECT_NE(drawings[0].find("cx=\"457200\" cy=\"228600\""), std::string::npos);
  // The name counts every object, written or not, while the media part below is number 1 because
  // only written pictures take a part number.
  EXPECT_NE(drawings[0].find("name=\"Image 3\""), std::string::npos);
  EXPECT_TRUE(PackageEntries(out.package).contains("word/media/image0001.png"));
}

// Covers two pictures whose bytes are not copied as they stand: a metafile that is cut and an
// empty picture that is replaced.
TEST(PictureWriter, AMetafileLosesItsPlaceableHeaderAndShortDataBecomeAPlaceholder) {
  GivenPicture wmf;
  wmf.type = "wmf";
  // The first 22 bytes are dropped by their count alone; these hold no valid placeable header, and
  // still only 1, 2, 3 remain.
  wmf.bytes.assign(22, 0xAA);
  wmf.bytes.insert(wmf.bytes.end(), {1, 2, 3});
  GivenPicture empty;
  // Nothing is left after the 26 bytes that come before a picture's bytes, so there is no picture
  // to write.
  empty.bytes.clear();  // 26 bytes of data in all
  const Exported out =
      ExportBlocks({BuildBlock(ObjectBlock({InlinePicture(wmf), InlinePicture(empty)}))});
  ASSERT_EQ(out.code, 0);
  const std::map<std::string, std::string> entries = PackageEntries(out.package);
  EXPECT_EQ(entries.at("word/media/image0001.wmf"), std::string("\x01\x02\x03"));
  // The placeholder: a 58-byte metafile of the picture's size in
  // hundredths of a millimetre (1440 twips: 2540).
  const std::string& placeholder = entries.at("word/media/image0002.wmf");
  ASSERT_EQ(placeholder.size(), 58u);
  // 2540 is 0x09EC, stored with the low byte first. The length is given because the bytes are
  // compared as data.
  EXPECT_NE(placeholder.find(std::string("\xEC\x09", 2)), std::string::npos);
  EXPECT_EQ(out.Drawings().size(), 2u);
}

TEST(PictureWriter, LinkedPicturesPointOutsideThePackage) {
  struct Case {
    std::string path;
    // The name is what follows the last backslash. A forward slash does not split the path, so
    // "pictures/a.png" stays whole.
    const char* fileName;
    const char* target;
  } cases[] = {
      {"\\\\server\\share\\photo.jpg", "photo.jpg", "\\\\server\\share\\photo.jpg"},
      // Windows-1252: 0xE9 is U+00E9.
      {"D:\\img\\\xE9.png", "\xC3\xA9.png", "file:///D:\\img\\\xC3\xA9.png"},
      {"pictures/a.png", "pictures/a.png", "pictures/a.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GivenPicture given;
    given.link = c.path;
    const Exported out = ExportBlocks({BuildBlock(ObjectBlock({InlinePicture(given)}))});
    ASSERT_EQ(out.code, 0);
    const std::vector<std::string> drawings = out.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    std::string utf8_path;
    for (const unsigned char b : c.path) {
      if (b < 0x80) {
        utf8_path.push_back(static_cast<char>(b));
      } else {
        // Writes the byte as a two-byte UTF-8 sequence: 0xE9 gives 0xC3 0xA9. That takes the
        // byte's value as its code point, which for Windows-1252 holds from 0xA0 up; a path with a
        // byte from 0x80 to 0x9F would need a table here.
        utf8_path +=
            std::string{static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
      }
    }
    EXPECT_NE(drawings[0].find("descr=\"" + utf8_path + "\""), std::string::npos);
    EXPECT_NE(drawings[0].find("name=\"" + std::string(c.fileName) + "\""), std::string::npos);
    // The blip has r:link and not r:embed, since the picture's bytes are not in the package.
    EXPECT_NE(drawings[0].find("<a:blip r:link="), std::string::npos);
    const std::string rels = out.Part("word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Target=\"" + std::string(c.target) + "\" TargetMode=\"External\""),
              std::string::npos)
        << rels;
    for (const auto& [name, text] : PackageEntries(out.package))
      EXPECT_EQ(name.find("media/"), std::string::npos);
  }
}

// The header's picture and the body's share the counters for media parts, ids and generated names,
// and the header's takes the first of each. The relationships are kept apart by part.
TEST(PictureWriter, HeaderPicturesComeFirstWithTheirRelationshipInTheHeadersPart) {
  TestSection section;
  section.blocks[0] = BuildBlock(ObjectBlock({InlinePicture(GivenPicture{}, 100, 100)}));
  const Exported out = Export(StoryImage({BuildBlock(ObjectBlock({InlinePicture(GivenPicture{})}))},
                                         {BuildSection(section)}));
  ASSERT_EQ(out.code, 0);
  const std::string header_rels = out.Part("word/_rels/header0001.xml.rels");
  const std::string document_rels = out.Part("word/_rels/document.xml.rels");
  ASSERT_NE(header_rels.find("Target=\"media/image0001.png\""), std::string::npos) << header_rels;
  EXPECT_NE(document_rels.find("Target=\"media/image0002.png\""), std::string::npos);
  // The body must not hold a relationship to the header's picture.
  EXPECT_EQ(document_rels.find("media/image0001.png"), std::string::npos);
  const std::string header = out.Part("word/header0001.xml");
  EXPECT_NE(header.find("<a:blip r:embed=\"rId"), std::string::npos);
  // The ids are drawn from one sequence for the whole package, so the header's lower id shows that
  // it was handled first.
  EXPECT_LT(FirstId(header), FirstId(out.Drawings()[0]));
  // The header's picture has the first generated name.
  EXPECT_NE(header.find("name=\"_zr_id_1_\""), std::string::npos);
  EXPECT_NE(out.Drawings()[0].find("name=\"_zr_id_2_\""), std::string::npos);
}

// Three objects ask for the same name. The first to be collected keeps it and the others get a
// generated prefix; an anchored object's name is used from version 1510 on.
TEST(PictureWriter, NamesAreUniqueAndAnchoredNamesNeedHostVersion1510) {
  TestBlock block = ObjectBlock({InlinePicture(GivenPicture{}), InlinePicture(GivenPicture{})});
  // Name ids count from 1, so both objects take the first entry of names, "Photo".
  block.inlineObjects[0].nameId = 1;
  block.inlineObjects[1].nameId = 1;
  block.objectExt = true;
  block.names = std::vector<WideString>{WTEXT("Photo")};
  block.anchored = std::vector<TestAnchored>{
      TestAnchored{.width = 100, .height = 100, .nameId = 1, .data = PictureData(GivenPicture{})}};
  for (const uint16_t version : {1510, 1500}) {
    SCOPED_TRACE(version);
    TestImage image = StoryImage({BuildBlock(block)});
    image.version = version;
    const Exported out = Export(image);
    ASSERT_EQ(out.code, 0);
    const std::vector<std::string> drawings = out.Drawings();
    // The anchored picture comes first in the document but is named last, which is why drawings[0]
    // has the highest number of the three.
    ASSERT_EQ(drawings.size(), 3u);
    // Inline objects are collected before anchored ones of their block.
    EXPECT_NE(drawings[1].find("name=\"Photo\""), std::string::npos);
    EXPECT_NE(drawings[2].find("name=\"_zr_id_1_Photo\""), std::string::npos);
    // In the older version the anchored object still gets a generated name with the same number,
    // only without the text from the image.
    EXPECT_NE(drawings[0].find(version == 1510 ? "name=\"_zr_id_2_Photo\"" : "name=\"_zr_id_2_\""),
              std::string::npos)
        << drawings[0];
  }
}

}  // namespace

namespace {

// A text frame whose content is the image of `blocks`.
TestInlineObject InlineFrame(std::vector<Bytes> blocks) {
  // A frame's content is a complete image of its own, with header and blocks, stored as the data
  // of the inline object.
  TestImage content;
  content.blocks = std::move(blocks);
  content.record = TestDocumentRecord{};
  return TestInlineObject{
      .type = 0x8007, .width = 1440, .height = 720, .data = BuildImage(content)};
}

// A frame's content is collected when the frame is reached, not after the objects around it. The
// picture inside therefore gets number 1 and the gif that follows the frame number 2.
TEST(ObjectCollector, FrameContentPicturesAreNumberedBeforeLaterObjects) {
  // The frame's own frame is a record that writes nothing, and so is the
  // anchored picture of its content, which is not collected.
  TestBlock content = ObjectBlock({InlinePicture(GivenPicture{}), InlineFrame({})});
  content.anchored = std::vector<TestAnchored>{
      TestAnchored{.width = 100, .height = 100, .data = PictureData(GivenPicture{})}};
  // Another type than the picture in the frame, so that the extension tells which picture got
  // which number.
  GivenPicture gif;
  gif.type = "gif";
  const Exported out = ExportBlocks(
      {BuildBlock(ObjectBlock({InlineFrame({BuildBlock(content)}), InlinePicture(gif)}))});
  ASSERT_EQ(out.code, 0);
  const std::map<std::string, std::string> entries = PackageEntries(out.package);
  EXPECT_TRUE(entries.contains("word/media/image0001.png"));
  EXPECT_TRUE(entries.contains("word/media/image0002.gif"));
  // A third part would mean that the anchored picture of the frame's content had been collected
  // after all.
  EXPECT_FALSE(entries.contains("word/media/image0003.png"));
}

// Damaged picture data are written as a placeholder of the picture's size;
// a damaged structure ends the export with its code, never reading outside
// the image.
TEST(ObjectCollector, DamagedPictureDataBecomePlaceholdersAndDamagedStructureFails) {
  // Gives the default picture with a single change, so each entry below differs from a good
  // picture in just the damage it shows.
  const auto given = [](auto change) {
    GivenPicture s;
    change(s);
    return s;
  };
  // The default data are 34 bytes long, with no link and no field, and each length below is judged
  // against that: a field of 100 would put the bytes at 26 + 100 = 126, and a path of 500 would
  // end at 524.
  const GivenPicture placeholders[] = {
      given([](GivenPicture& s) { s.total = 4096; }),  // past the data
      given([](GivenPicture& s) { s.fieldLength = -2; }),
      given([](GivenPicture& s) { s.fieldLength = 100; }),  // 26 + n past the total
      given([](GivenPicture& s) { s.linkLength = 500; }),   // the path past the data
      given([](GivenPicture& s) { s.linkLength = 32767; }),
      given([](GivenPicture& s) {
        s.type = "wmf";
        s.bytes.assign(22, 1);  // no more than its placeable header
      }),
      given([](GivenPicture& s) { s.total = 0; }),
  };
  for (const GivenPicture& damaged : placeholders) {
    SCOPED_TRACE(testing::Message()
                 << "total " << damaged.total.value_or(0) << " link "
                 << damaged.linkLength.value_or(0) << " field " << damaged.fieldLength.value_or(0));
    const Exported out = ExportBlocks({BuildBlock(ObjectBlock({InlinePicture(damaged)}))});
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(out.Drawings().size(), 1u);
    const std::map<std::string, std::string> entries = PackageEntries(out.package);
    // The placeholder is a metafile whatever type the picture states, and it has 58 bytes for any
    // size.
    ASSERT_TRUE(entries.contains("word/media/image0001.wmf"));
    EXPECT_EQ(entries.at("word/media/image0001.wmf").size(), 58u);
  }
  // Data shorter than the picture head.
  TestInlineObject tiny = InlinePicture(GivenPicture{});
  // Cut inside the 24-byte head, where neither the lengths nor the type can be read. Only the
  // export's success is checked here.
  tiny.data.resize(10);
  EXPECT_EQ(ExportBlocks({BuildBlock(ObjectBlock({tiny}))}).code, 0);

  struct Failing {
    const char* what;
    TestImage image;
    int code;
  };
  TestInlineObject overrun = InlinePicture(GivenPicture{});
  // States more data than the object has. The size belongs to the block's structure and not to the
  // picture, so the export ends instead of writing a placeholder.
  overrun.dataSize = 100000;
  TestBlock anchored_overrun = AnchoredBlock(
      {TestAnchored{.width = 100, .height = 100, .data = PictureData(GivenPicture{})}});
  (*anchored_overrun.anchored)[0].dataSize = 100000;
  TestInlineObject short_frame = InlineFrame({});
  // Ten bytes are too few for the header a frame's content must begin with.
  short_frame.data.resize(10);
  TestInlineObject far_block = InlineFrame({BuildBlock(Paragraphs({WTEXT("x")}))});
  // The first block's offset past the content.
  for (size_t k = 4; k < 8; ++k) far_block.data[k] = 0x7F;
  TestInlineObject missing_blocks = InlineFrame({BuildBlock(Paragraphs({WTEXT("x")}))});
  // Changes the low byte of the block count. The one real block stays readable, so the failure
  // comes when a further one is looked for.
  missing_blocks.data[2] = 9;  // nine blocks where there is one
  TestImage item_overrun = StoryImage({BuildBlock(Paragraphs({WTEXT("x")}))});
  // The item states 100000 bytes but brings 20.
  item_overrun.items = {TestItem{.kind = 0x8008, .data = Bytes(20, 0), .dataSize = 100000}};
  // The code shows where the damage was noticed: 1 for object data past their block or a missing
  // block, 2 for a frame whose header or first block cannot be reached, 9 for the trailer.
  Failing failing[] = {
      {"inline object data past the block", StoryImage({BuildBlock(ObjectBlock({overrun}))}), 1},
      {"anchored object data past the block", StoryImage({BuildBlock(anchored_overrun)}), 1},
      {"frame content shorter than its header",
       StoryImage({BuildBlock(ObjectBlock({short_frame}))}), 2},
      {"frame's first block past its content", StoryImage({BuildBlock(ObjectBlock({far_block}))}),
       2},
      {"frame content with fewer blocks than its count",
       StoryImage({BuildBlock(ObjectBlock({missing_blocks}))}), 1},
      // The trailer reader refuses it before any object is collected.
      {"pre-trailer item past the image", item_overrun, 9},
  };
  for (const Failing& f : failing) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(Export(f.image).code, f.code);
  }
}

}  // namespace

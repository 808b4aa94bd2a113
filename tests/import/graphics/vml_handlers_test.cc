// VML shapes of w:pict and w:object: the shape style and attributes, groups
// and their coordinate spaces, shape-type templates, text boxes, pictures,
// wraps, and the inline conversion at the end of the element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/graphics/drawing_probe.h"

namespace {

// Feeds small documents with VML drawings to the importer and checks the drawing objects, anchors
// and text that come out. Most tests join markup from string helpers and pass it to ReadBody,
// which packages it, reads the stories and copies the results out of the probe; the footer test
// builds its own package. Lengths come back in twips, twenty to a point, so 1pt reads as 20.
// Parent and anchor numbers count objects from one, while the vectors are indexed from zero.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "0123456789";

std::string Pict(const std::string& content) {
  return "<w:p><w:r><w:pict>" + content + "</w:pict></w:r></w:p>";
}

std::string Shape(const std::string& attributes, const std::string& children = "") {
  return "<v:shape " + attributes + ">" + children + "</v:shape>";
}

// Keeps a shape in the object list. An image shape that comes last in the w:pict without a wrap is
// turned into an inline picture, and the drawing objects are then gone from the results.
const std::string kWrap = "<w10:wrap type=\"square\"/>";
// The id has to match the relationship that ReadBody puts in the package.
const std::string kImage = "<v:imagedata r:id=\"rId7\"/>";

struct Read {
  std::vector<DrawingObject> objects;
  std::vector<ObjectAnchor> anchors;
  size_t inlinePictures = 0;
  size_t anchoredPictures = 0;
  std::vector<PictureRecord> pictures;  // the inline ones
  WideString text;                      // of the first block
};

// Reads a body into its drawing lists.
Read ReadBody(const std::string& body) {
  // The part holds just a PNG signature and ten digits, so these tests must not depend on decoding
  // the image.
  DrawingProbe probe(DrawingProbe::Package(body, {Relationship("rId7", "image", "media/a.png")},
                                           {{"media/a.png", "image/png", kPng}}));
  Read read;
  // A failed read is reported with its body, but the function goes on, so the caller still gets
  // whatever lists the probe holds.
  EXPECT_EQ(probe.ReadStories(), 0) << body;
  read.objects = probe.m_drawingState.drawingObjects;
  read.anchors = probe.MainAnchors();
  read.anchoredPictures = probe.m_drawingState.anchoredPictures.size();
  // With no main block the text stays empty, and ObjectCharacters then gives 0.
  if (!probe.m_builderState.mainBlocks.empty()) {
    const StreamBlock& block = probe.m_builderState.mainBlocks[0];
    read.text = BlockText(block.m_bytes.data(), block.m_bytes.data() + block.m_bytes.size());
  }
  return read;
}

// An inline picture stands in the text as one U+0001 character, so this count tells how many the
// body received.
size_t ObjectCharacters(const WideString& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), WTEXT('\x0001')));
}

TEST(VmlHandlers, ShapeStyleAndAttributes) {
  struct Case {
    std::string attributes;
    // Edges in twips. Right and bottom are positions, not sizes: a left of 1pt and a width of
    // 100pt give 20 and 20 + 2000 = 2020.
    int32_t left, top, right, bottom;
    // May be null for cases where the edges are all there is to check.
    std::function<void(const DrawingObject&)> check;
  };
  using D = DrawingObject;
  // The style attribute is left open on purpose: each case appends further declarations or just
  // the closing quote.
  const std::string box = "style=\"position:absolute;margin-left:1pt;width:100pt;height:50pt";
  // The second case shows that a quoted value followed by junk still counts: '20pt' gives a top of
  // 400. In the third, the empty value after left: costs the declaration behind it too, so top
  // stays 0 instead of 400, while the width and height read earlier remain.
  const Case cases[] = {
      {box + "\"", 20, 0, 2020, 1000, nullptr},
      {"style=\"margin-top:'20pt' junk;left:10pt;width:1pt;height:1pt\"", 200, 400, 220, 420,
       nullptr},
      {"style=\"width:1pt;height:1pt;left:;top:20pt\"", 0, 0, 20, 20, nullptr},
      {box + ";z-index:-5\"", 20, 0, 2020, 1000,
       [](const D& o) { EXPECT_NE(o.flags & D::kBehindText, 0u); }},
      {box + ";z-index:5\"", 20, 0, 2020, 1000,
       [](const D& o) { EXPECT_EQ(o.flags & D::kBehindText, 0u); }},
      {box + ";mso-position-horizontal:center;mso-position-horizontal-relative:page;"
             "mso-position-vertical:bottom;mso-position-vertical-relative:line\"",
       20, 0, 2020, 1000,
       [](const D& o) {
         // Alignment and reference are stored beside the edges and do not move them: left is still
         // 20 although the shape is centred on the page.
         EXPECT_EQ(o.horizontalAlignment, D::kAlignCenter);
         EXPECT_EQ(o.horizontalReference, D::kHorizontalPage);
         EXPECT_EQ(o.verticalAlignment, D::kAlignEnd);
         EXPECT_EQ(o.verticalReference, D::kVerticalLine);
       }},
      {box + ";mso-wrap-distance-left:635;mso-wrap-distance-top:1pt\"", 20, 0, 2020, 1000,
       [](const D& o) {
         // A wrap distance without a unit is in EMU, 635 to a twip, so 635 gives 1; with a unit it
         // converts like other lengths, 1pt to 20.
         EXPECT_EQ(o.wrapLeft, 1);
         EXPECT_EQ(o.wrapTop, 20);
       }},
      {box + "\" coordsize=\"0,0\" coordorigin=\"-100,50\"", 20, 0, 2020, 1000,
       [](const D& o) {
         // A coordsize of 0,0 on a shape falls back to 1000 by 1000. A group treats the same value
         // differently, see GroupsScaleTheirMembers.
         EXPECT_EQ(o.coordSizeX, 1000);
         EXPECT_EQ(o.coordSizeY, 1000);
         EXPECT_EQ(o.coordOriginX, -100);
         EXPECT_EQ(o.coordOriginY, 50);
       }},
      {box + "\" coordorigin=\"10\" strokeweight=\"2pt\" filled=\"0\" spt=\"75\"", 20, 0, 2020,
       1000,
       [](const D& o) {
         // A single number sets x, and y stays 0.
         EXPECT_EQ(o.coordOriginX, 10);
         EXPECT_EQ(o.coordOriginY, 0);
         EXPECT_EQ(o.borderWidth, 40);
         // filled="0" does not clear the fill; the next case shows that "false" does.
         EXPECT_NE(o.flags & D::kFilled, 0u);
         EXPECT_EQ(o.shapeType, D::kShapePictureFrame);
       }},
      {box + "\" strokeweight=\"635\" filled=\"false\" spt=\"203\" stroked=\"f\"", 20, 0, 2020,
       1000,
       [](const D& o) {
         // Here too a bare number is in EMU. The negative weight of the last case is not kept as
         // -20 but ends as 15 twips, or 0.75pt.
         EXPECT_EQ(o.borderWidth, 1);
         EXPECT_EQ(o.flags & (D::kFilled | D::kFramed), 0u);
         // Type 203 is not carried over and leaves 0, whereas 75 above becomes a picture frame.
         EXPECT_EQ(o.shapeType, 0);
       }},
      {box + "\" strokeweight=\"-1pt\"", 20, 0, 2020, 1000,
       [](const D& o) { EXPECT_EQ(o.borderWidth, 15); }},
  };
  for (const Case& c : cases) {
    const Read read = ReadBody(Pict(Shape(c.attributes, kWrap)));
    // Must be an ASSERT: objects[0] is read next and would be out of range if the shape had been
    // dropped.
    ASSERT_EQ(read.objects.size(), 1u) << c.attributes;
    const DrawingObject& o = read.objects[0];
    EXPECT_EQ(o.left, c.left) << c.attributes;
    EXPECT_EQ(o.top, c.top) << c.attributes;
    EXPECT_EQ(o.right, c.right) << c.attributes;
    EXPECT_EQ(o.bottom, c.bottom) << c.attributes;
    if (c.check) c.check(o);
    EXPECT_EQ(read.anchors.size(), 1u) << c.attributes;
  }
}

// The last two shapes do have a valid size; the bullet attribute and the id are what drop them. A
// missing height is enough to drop a shape, and a width without a unit counts only inside a group,
// where it is in the group's coordinates.
TEST(VmlHandlers, ShapesWithoutASizeProduceNothing) {
  for (const std::string& attributes :
       {std::string("style=\"width:100;height:50\""),  // no unit at top level
        std::string("style=\"width:10pt\""),
        std::string("style=\"width:1pt;height:1pt\" bullet=\"t\""),
        std::string("id=\"_zr_ignore_1\" style=\"width:1pt;height:1pt\"")}) {
    const Read read = ReadBody(Pict(Shape(attributes, kWrap)));
    EXPECT_TRUE(read.objects.empty()) << attributes;
    EXPECT_TRUE(read.anchors.empty()) << attributes;
  }
}

TEST(VmlHandlers, TextBoxInsets) {
  struct Case {
    std::string inset;
    // Left, top, right, bottom, in the order of the inset entries.
    std::array<int32_t, 4> margins;
  };
  // Without a usable entry a margin keeps its default, 144 at the sides and 72 above and below. An
  // entry that is present but has no unit or is negative gives 0 instead, so "-5pt,,2pt" reads as
  // 0, the default 72, 40, and the default 72.
  const Case cases[] = {
      {"inset=\"0pt,0pt,0pt,0pt\"", {0, 0, 0, 0}},
      {"inset=\"5pt\"", {100, 72, 144, 72}},
      {"inset=\"5\"", {0, 72, 144, 72}},
      {"inset=\"5pt ,6pt\"", {100, 72, 120, 72}},  // blank then comma: an empty second entry
      {"inset=\"-5pt,,2pt\"", {0, 72, 40, 72}},
      {"insetmode=\"auto\"", {0, 0, 0, 0}},
      {"insetmode=\"custom\"", {144, 72, 144, 72}},
  };
  for (const Case& c : cases) {
    const Read read =
        ReadBody(Pict("<v:textbox style=\"width:10pt;height:10pt\" " + c.inset + "/>"));
    ASSERT_EQ(read.objects.size(), 1u) << c.inset;
    const DrawingObject& o = read.objects[0];
    EXPECT_EQ(o.shapeType, DrawingObject::kShapeTextBox);
    EXPECT_EQ((std::array<int32_t, 4>{o.marginLeft, o.marginTop, o.marginRight, o.marginBottom}),
              c.margins)
        << c.inset;
  }
}

TEST(VmlHandlers, WrapTypes) {
  struct Case {
    std::string type;
    uint32_t flags;
  };
  using D = DrawingObject;
  // An unknown type is handled like square: neither wrap flag is set.
  const Case cases[] = {
      {"none", D::kNoWrap}, {"topAndBottom", D::kWrapTopAndBottom}, {"square", 0}, {"other", 0}};
  for (const Case& c : cases) {
    const Read read = ReadBody(
        Pict(Shape("style=\"width:1pt;height:1pt\"", "<w10:wrap type=\"" + c.type + "\"/>")));
    ASSERT_EQ(read.objects.size(), 1u) << c.type;
    // The explicit-wrap flag is expected for every type, so the mere presence of the element
    // counts, even where its type adds nothing.
    EXPECT_EQ(read.objects[0].flags & (D::kNoWrap | D::kWrapTopAndBottom | D::kExplicitWrap),
              c.flags | D::kExplicitWrap)
        << c.type;
    EXPECT_EQ(read.objects[0].flags & D::kInline, 0u) << c.type;
  }
}

// The shape has an image and no wrap, so the end of the w:object turns it into a character in the
// text and leaves no object, anchor or anchored picture behind.
TEST(VmlHandlers, ObjectBecomesOneInlinePicture) {
  const Read read = ReadBody("<w:p><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\">" +
                             Shape("id=\"_x0000_i1025\" style=\"width:20pt;height:10pt\"", kImage) +
                             "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" "
                             "r:id=\"rId9\"/></w:object></w:r></w:p>");
  EXPECT_TRUE(read.objects.empty());
  EXPECT_TRUE(read.anchors.empty());
  EXPECT_EQ(read.anchoredPictures, 0u);
  EXPECT_EQ(ObjectCharacters(read.text), 1u);
}

TEST(VmlHandlers, PictKeepsAPositionedShapeAndInlinesTheLast) {
  // A positioned shape with a wrap stays, with its anchor and picture.
  Read read = ReadBody(Pict(
      Shape("style=\"margin-left:10pt;margin-top:20pt;width:1pt;height:1pt\"", kImage + kWrap)));
  ASSERT_EQ(read.objects.size(), 1u);
  // The body has a single image, and it is numbered from one.
  EXPECT_EQ(read.objects[0].picture, 1);
  EXPECT_EQ(read.objects[0].kind, DrawingObject::kKindPicture);
  EXPECT_EQ(read.anchors.size(), 1u);
  EXPECT_EQ(ObjectCharacters(read.text), 0u);
  // Two shapes, the last inline: one inline picture, both objects dropped.
  read = ReadBody(Pict(Shape("style=\"margin-left:10pt;width:1pt;height:1pt\"", kImage + kWrap) +
                       Shape("style=\"width:1pt;height:1pt\"", kImage)));
  // The first shape has a wrap and would have stayed on its own; the inline conversion of the last
  // one takes it away as well.
  EXPECT_TRUE(read.objects.empty());
  EXPECT_TRUE(read.anchors.empty());
  EXPECT_EQ(read.anchoredPictures, 0u);
  EXPECT_EQ(ObjectCharacters(read.text), 1u);
}

TEST(VmlHandlers, GroupsScaleTheirMembers) {
  // Sizes without a unit are in the group's coordinate space here, while a top-level shape written
  // this way would produce nothing.
  const std::string member =
      "<v:shape style=\"position:absolute;left:500;top:100;width:200;"
      "height:300\"/>";
  Read read = ReadBody(Pict("<v:group style=\"width:100pt;height:50pt\" coordsize=\"1000,1000\">" +
                            member + "<v:rect style=\"width:1pt;height:1pt\"/></v:group>"));
  ASSERT_EQ(read.objects.size(), 2u);  // the v:rect member is skipped
  const DrawingObject& group = read.objects[0];
  const DrawingObject& shape = read.objects[1];
  // The far corner is the group's size in twips, 100pt by 50pt. Against a coordsize of 1000 by
  // 1000, members are scaled by 2 across and by 1 down.
  EXPECT_EQ(group.groupFarX, 2000);
  EXPECT_EQ(group.groupFarY, 1000);
  EXPECT_EQ(shape.left, 1000);  // 500 x 2000 / 1000
  // (500 + 200) x 2000 / 1000.
  EXPECT_EQ(shape.right, 1400);
  EXPECT_EQ(shape.top, 100);
  EXPECT_EQ(shape.bottom, 400);
  EXPECT_EQ(shape.level, 2);
  // Counted from one, so this is the group at objects[0].
  EXPECT_EQ(shape.parent, 1);
  EXPECT_NE(shape.flags & DrawingObject::kNested, 0u);
  // Only the group is anchored; its member is reached through its parent number.
  ASSERT_EQ(read.anchors.size(), 1u);
  EXPECT_EQ(read.anchors[0].object, 1);

  // coordsize 0,0 on a group: the group's own size.
  read = ReadBody(Pict("<v:group style=\"width:100pt;height:50pt\" coordsize=\"0,0\">" + member +
                       "</v:group>"));
  ASSERT_EQ(read.objects.size(), 2u);
  // The space is 2000 wide like the group, so the scale is 1. The 1000 that a plain shape falls
  // back to would have given 1000 here.
  EXPECT_EQ(read.objects[1].left, 500);

  // Diagrams produce nothing, canvases are groups; a group without members goes.
  read = ReadBody(
      Pict("<v:group editas=\"orgchart\" style=\"width:1pt;height:1pt\">" + member + "</v:group>"));
  EXPECT_TRUE(read.anchors.empty());
  read = ReadBody(
      Pict("<v:group editas=\"canvas\" style=\"width:1pt;height:1pt\">" + member + "</v:group>"));
  EXPECT_EQ(read.anchors.size(), 1u);
  read = ReadBody(Pict("<v:group style=\"width:1pt;height:1pt\"></v:group>"));
  EXPECT_TRUE(read.objects.empty());
}

TEST(VmlHandlers, RectangleAndShapeTypeTemplates) {
  Read read = ReadBody(Pict("<v:rect style=\"width:1pt;height:1pt\">" + kWrap + "</v:rect>"));
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(read.objects[0].shapeType, DrawingObject::kShapeRectangle);

  // The template's picture comes with the type; attributes after type override.
  const std::string shape_type =
      "<v:shapetype id=\"t1\" spt=\"75\" coordsize=\"21600,21600\">" + kImage + "</v:shapetype>";
  read = ReadBody(Pict(shape_type + Shape("spt=\"1\" type=\"#t1\" style=\"margin-left:1pt;"
                                          "width:1pt;height:1pt\"",
                                          kWrap)));
  ASSERT_EQ(read.objects.size(), 1u);
  // type comes second, so the template's 75 replaces the shape's own 1.
  EXPECT_EQ(read.objects[0].shapeType, DrawingObject::kShapePictureFrame);
  EXPECT_EQ(read.objects[0].picture, 1);
  read = ReadBody(Pict(shape_type + Shape("type=\"#t1\" spt=\"1\" style=\"margin-left:1pt;"
                                          "width:1pt;height:1pt\"",
                                          kWrap)));
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(read.objects[0].shapeType, DrawingObject::kShapeRectangle);
}

TEST(VmlHandlers, TextBoxOfAShapeIsCapturedUnlessItHasAPicture) {
  const std::string text_box =
      "<v:textbox><w:txbxContent><w:p><w:r><w:t>in the box</w:t></w:r></w:p></w:txbxContent>"
      "</v:textbox>";
  // The text box's content is read into a text-frame story after the body.
  Read read =
      ReadBody(Pict(Shape("style=\"margin-left:1pt;width:10pt;height:10pt\"", kWrap + text_box)));
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(read.objects[0].kind, 0);
  read = ReadBody(
      Pict(Shape("style=\"margin-left:1pt;width:10pt;height:10pt\"", kImage + kWrap + text_box)));
  ASSERT_EQ(read.objects.size(), 1u);
  // The image is the only difference from the body above, and it keeps the shape from capturing
  // the text box.
  EXPECT_EQ(read.objects[0].flags & DrawingObject::kCapturedContent, 0u);
}

TEST(VmlHandlers, TallFooterShapeIsSkipped) {
  // The limit lies at 5760 twips: 288pt reaches it and is skipped, while 287.95pt is 5759 and
  // stays.
  for (const std::string& height : {std::string("288pt"), std::string("287.95pt")}) {
    const std::string shape =
        Pict(Shape("style=\"margin-left:1pt;width:1pt;height:" + height + "\"", kWrap));
    // The body is an empty paragraph, so an object counted below can only come from the footer.
    PackageBuilder package = DrawingProbe::Package(
        "<w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>",
        {HeaderFooterRelationship("rIdF", false, "footer1.xml")});
    package.Set("word/footer1.xml", "<w:ftr xmlns:w=\"" +
                                        std::string(package_text::kWordNamespace) + "\"" +
                                        drawing_text::kNamespaces + ">" + shape + "</w:ftr>");
    package.AddOverride(
        "/word/footer1.xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
    DrawingProbe probe(package);
    ASSERT_EQ(probe.ReadStories(), 0);
    EXPECT_EQ(probe.m_drawingState.drawingObjects.size(), height == "288pt" ? 0u : 1u) << height;
  }
}

}  // namespace

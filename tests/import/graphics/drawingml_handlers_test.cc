// DrawingML drawings: inline pictures reach the text as object characters
// with their picture records, anchored pictures become drawing objects with
// their positions, wraps and anchors; charts, hidden anchors and anchors in
// text boxes give nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "import/graphics/drawing_probe.h"
#include "import/graphics/emu_units.h"

namespace {

using drawing_text::DrawingParagraph;
using drawing_text::PictureGraphic;

// The eight signature bytes and ten digits make 18 bytes. There are no image chunks after the
// signature, so the tests can only compare these bytes and their count, not decoded pixels.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "0123456789";

// The id has to match the r:embed="rId7" used in the drawings. The target is relative to the main
// part's folder, so the picture is found as /word/media/a.png.
std::vector<RelationshipSpec> ImageRelationship(const std::string& target = "media/a.png",
                                                const std::string& mode = "") {
  return {Relationship("rId7", "image", target, mode)};
}

// At 635 EMU to a twip the extent is 1000 by 500 twips. The docPr element can be replaced, which
// lets a test hide the picture or give it a hyperlink.
std::string Inline(const std::string& graphic,
                   const std::string& doc_pr = "<wp:docPr id=\"1\" name=\"Picture 1\"/>") {
  return "<wp:inline><wp:extent cx=\"635000\" cy=\"317500\"/>" + doc_pr + graphic + "</wp:inline>";
}

// The inline objects of the first main-story block of an imported image.
std::vector<uint8_t> FirstBlockObjects(const DrawingProbe& probe, const ReadImage& image,
                                       WideString* text) {
  // The view must be initialised before Parse. The second argument to HostBlockBytes is the end of
  // the whole image, which bounds the block. Text and objects are copied into owning containers
  // before Reset, so the caller never holds pointers into the view.
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(image.mainBlocks.at(0), probe.imageBytes.data() + probe.imageSize), 0);
  *text = WideString(view.text, view.text + view.textLength);
  std::vector<uint8_t> objects(view.inlineObjects, view.inlineObjects + view.inlineObjectsSize);
  view.Reset();
  return objects;
}

TEST(DrawingmlHandlers, EmuToTwipsFollowsTheFormula) {
  struct Case {
    const WCHAR* text;
    int32_t signedTwips;
    int32_t unsignedTwips;
  };
  // The formula is (emu + 317) / 635 with the division cut toward zero, so 318 gives 635 / 635 =
  // 1. The same offset is added to negative values, which makes them uneven: -951 gives -634 / 635
  // = 0 and only -952 reaches -1. Text that is no number gives 0. A value that fits 64 bits but
  // not 32 after the division is clamped in both functions.
  const Case cases[] = {
      {WTEXT("316"), 0, 0},
      {WTEXT("317"), 0, 0},  // (317 + 317) / 635 = 0
      {WTEXT("318"), 1, 1},
      {WTEXT("635"), 1, 1},
      {WTEXT("-951"), 0, 0},
      {WTEXT("-952"), -1, 0},  // toward zero; negative extents 0
      {WTEXT("914400"), 1440, 1440},
      {WTEXT("x"), 0, 0},
      {WTEXT("99999999999999999999"), INT32_MAX, 0},  // saturates; does not fit unsaturated
      {WTEXT("9000000000000000"), INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    // The loop variable is a reference into the array, so the pointer difference is the index of
    // the failing case.
    EXPECT_EQ(EmuToTwipsSigned(c.text), c.signedTwips) << (&c - cases);
    EXPECT_EQ(EmuToTwipsUnsigned(c.text), c.unsignedTwips) << (&c - cases);
  }
}

TEST(DrawingmlHandlers, InlinePictureIsAnObjectCharacterWithItsRecord) {
  DrawingProbe probe(DrawingProbe::Package(
      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:drawing>" +
          Inline(PictureGraphic("r:embed=\"rId7\"", "<a:picLocks noResize=\"1\" noMove=\"0\"/>")) +
          "</w:drawing></w:r></w:p>",
      ImageRelationship(), {{"media/a.png", "image/png", kPng}}));
  ReadImage image;
  // This test needs the complete run, because the object records are read back from the finished
  // image and not from the builder's blocks.
  ASSERT_EQ(probe.RunImport(&image), 0);
  WideString text;
  const std::vector<uint8_t> objects = FirstBlockObjects(probe, image, &text);
  // The picture takes one character, 0x0001, directly after the "a" of the preceding run.
  EXPECT_EQ(text.substr(0, 2), WideString(WTEXT("a\x0001")));
  // A 20-byte head is followed by 24 bytes, 2 more bytes and then the picture file: 20 + 24 + 2 +
  // 18 = 64. The size is asserted because the reads below use fixed offsets into this buffer.
  ASSERT_EQ(objects.size(), 20u + 24 + 2 + kPng.size());
  const HostInlineObjectHead head = HostInlineObjectHead::Read(objects.data());
  EXPECT_EQ(head.type, 0x8000);
  // noResize="1" sets the bit, while noMove="0" is present but off and must add nothing.
  EXPECT_EQ(head.flags, 0x200);  // size locked only
  EXPECT_EQ(head.width, 1000);
  EXPECT_EQ(head.height, 500);
  // The size leaves out the head itself: 24 + 2 + 18 = 44 of the 64 bytes.
  EXPECT_EQ(head.dataSize, 24u + 2 + kPng.size());
  // The type name starts 20 bytes into the data, at offset 40, and with its terminator fills the
  // last 4 of the 24 bytes. The picture bytes then start at 20 + 26 = 46.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(objects.data() + 20 + 20)), "png");
  EXPECT_EQ(std::memcmp(objects.data() + 20 + 26, kPng.data(), kPng.size()), 0);
}

TEST(DrawingmlHandlers, PicturesThatAreNoneGiveNoCharacter) {
  const std::string chart =
      "<a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId7\"/>"
      "</a:graphicData></a:graphic>";
  const std::string hidden_inline =
      Inline(PictureGraphic("r:embed=\"rId7\""), "<wp:docPr id=\"1\" name=\"p\" hidden=\"1\"/>");
  // Both drawings come with a valid relationship and picture part, so the missing character is due
  // to the chart's uri or the hidden attribute and not to an unresolved picture.
  for (const std::string& drawing : {Inline(chart), hidden_inline}) {
    DrawingProbe probe(DrawingProbe::Package(DrawingParagraph(drawing), ImageRelationship(),
                                             {{"media/a.png", "image/png", kPng}}));
    ASSERT_EQ(probe.ReadStories(), 0);
    EXPECT_TRUE(probe.m_builderState.mainBlocks.size() == 1);
    // Reading stops before the result is assembled, so the text is taken straight from the
    // builder's block. The paragraph still yields its one block; only the object character is
    // absent.
    EXPECT_EQ(BlockText(probe.m_builderState.mainBlocks[0].m_bytes.data(),
                        probe.m_builderState.mainBlocks[0].m_bytes.data() +
                            probe.m_builderState.mainBlocks[0].m_bytes.size())
                  .find(WTEXT('\x0001')),
              WideString::npos);
  }
}

// In twips the distances are top 1, bottom 2, left 0 and right 180. The children are placed before
// the standard docPr and the graphic, so a test can insert position, extent, wrap or even a docPr
// of its own ahead of them.
std::string Anchor(const std::string& attributes, const std::string& children) {
  return "<wp:anchor distT=\"635\" distB=\"1270\" distL=\"-635\" distR=\"114300\" " + attributes +
         ">" + children + "<wp:docPr id=\"2\" name=\"Anchored\"/>" +
         PictureGraphic("r:embed=\"rId7\"") + "</wp:anchor>";
}

TEST(DrawingmlHandlers, AnchorPositionsByRelativeFromAndAlign) {
  struct Case {
    std::string positions;
    int32_t hReference, hAlignment, vReference, vAlignment, left, top;
  };
  using D = DrawingObject;
  // A relativeFrom value can settle both fields: leftMargin means the margin reference with start
  // alignment. A posOffset child selects offset alignment, and an align child replaces the
  // alignment. Unknown words do no harm: "nowhere" keeps the alignment that outsideMargin gave,
  // and "elsewhere" falls back to the page. The offsets of 952 and -952 give 1 and -1, as (952 +
  // 317) / 635 and (-952 + 317) / 635.
  const Case cases[] = {
      {"<wp:positionH relativeFrom=\"leftMargin\"/><wp:positionV relativeFrom=\"topMargin\"/>",
       D::kHorizontalMargin, D::kAlignStart, D::kVerticalMargin, D::kAlignStart, 0, 0},
      {"<wp:positionH relativeFrom=\"rightMargin\"/><wp:positionV relativeFrom=\"bottomMargin\"/>",
       D::kHorizontalMargin, D::kAlignEnd, D::kVerticalMargin, D::kAlignEnd, 0, 0},
      {"<wp:positionH relativeFrom=\"character\"><wp:posOffset>952</wp:posOffset></wp:positionH>"
       "<wp:positionV relativeFrom=\"line\"><wp:posOffset>-952</wp:posOffset></wp:positionV>",
       D::kHorizontalCharacter, D::kAlignOffset, D::kVerticalLine, D::kAlignOffset, 1, -1},
      {"<wp:positionH relativeFrom=\"column\"><wp:align>center</wp:align></wp:positionH>"
       "<wp:positionV relativeFrom=\"paragraph\"><wp:align>bottom</wp:align></wp:positionV>",
       D::kHorizontalColumn, D::kAlignCenter, D::kVerticalParagraph, D::kAlignEnd, 0, 0},
      {"<wp:positionH relativeFrom=\"insideMargin\"/><wp:positionV relativeFrom=\"outsideMargin\">"
       "<wp:align>nowhere</wp:align></wp:positionV>",
       D::kHorizontalMargin, D::kAlignInside, D::kVerticalMargin, D::kAlignOutside, 0, 0},
      {"<wp:positionH relativeFrom=\"elsewhere\"><wp:align>outside</wp:align></wp:positionH>"
       "<wp:positionV relativeFrom=\"page\"><wp:posOffset>317</wp:posOffset></wp:positionV>",
       D::kHorizontalPage, D::kAlignOutside, D::kVerticalPage, D::kAlignOffset, 0, 0},
      // simplePos applies only with the attribute; a later positionH overrides it.
      {"<wp:simplePos x=\"6350\" y=\"12700\"/>", D::kHorizontalPage, D::kAlignOffset,
       D::kVerticalPage, D::kAlignOffset, 10, 20},
      {"<wp:simplePos x=\"6350\" y=\"12700\"/><wp:positionH relativeFrom=\"margin\">"
       "<wp:posOffset>63500</wp:posOffset></wp:positionH>",
       D::kHorizontalMargin, D::kAlignOffset, D::kVerticalPage, D::kAlignOffset, 100, 20},
  };
  for (const Case& c : cases) {
    // The attribute is switched on only for the cases that carry a simplePos element; the others
    // state it as off.
    const std::string simple =
        c.positions.find("simplePos") != std::string::npos ? "simplePos=\"1\"" : "simplePos=\"0\"";
    DrawingProbe probe(DrawingProbe::Package(
        DrawingParagraph(Anchor(simple, c.positions + "<wp:extent cx=\"63500\" cy=\"127000\"/>")),
        ImageRelationship(), {{"media/a.png", "image/png", kPng}}));
    ASSERT_EQ(probe.ReadStories(), 0) << c.positions;
    ASSERT_EQ(probe.m_drawingState.drawingObjects.size(), 1u) << c.positions;
    const DrawingObject& o = probe.m_drawingState.drawingObjects[0];
    EXPECT_EQ(o.horizontalReference, c.hReference) << c.positions;
    EXPECT_EQ(o.horizontalAlignment, c.hAlignment) << c.positions;
    EXPECT_EQ(o.verticalReference, c.vReference) << c.positions;
    EXPECT_EQ(o.verticalAlignment, c.vAlignment) << c.positions;
    EXPECT_EQ(o.left, c.left) << c.positions;
    EXPECT_EQ(o.top, c.top) << c.positions;
    // The extent of 63500 by 127000 EMU is 100 by 200 twips, and the box is kept as edges, so the
    // size moves with the position. With left 1 and top -1 the right edge is 101 and the bottom
    // 199.
    EXPECT_EQ(o.right, c.left + 100) << c.positions;
    EXPECT_EQ(o.bottom, c.top + 200) << c.positions;
  }
}

TEST(DrawingmlHandlers, AnchoredPictureGivesObjectPictureAndAnchor) {
  DrawingProbe probe(DrawingProbe::Package(
      "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:drawing>" +
          Anchor("behindDoc=\"1\" layoutInCell=\"yes\"",
                 "<wp:extent cx=\"635000\" cy=\"635000\"/><wp:wrapTopAndBottom distT=\"6350\"/>"
                 "<wp:cNvGraphicFramePr><a:graphicFrameLocks noMove=\"1\"/>"
                 "</wp:cNvGraphicFramePr>") +
          "</w:drawing></w:r></w:p>",
      ImageRelationship(), {{"media/a.png", "image/png", kPng}}));
  ASSERT_EQ(probe.ReadStories(), 0);
  ASSERT_EQ(probe.m_drawingState.drawingObjects.size(), 1u);
  const DrawingObject& o = probe.m_drawingState.drawingObjects[0];
  using D = DrawingObject;
  // The mask limits the check to the four expected bits, so other flags on the object do not
  // matter here. The value "yes" is accepted for layoutInCell.
  EXPECT_EQ(o.flags & (D::kBehindText | D::kLayoutInCell | D::kWrapTopAndBottom | D::kTopLevel),
            D::kBehindText | D::kLayoutInCell | D::kWrapTopAndBottom | D::kTopLevel);
  EXPECT_EQ(o.kind, D::kKindPicture);
  EXPECT_EQ(o.shapeType, D::kShapePictureFrame);
  EXPECT_EQ(o.wrapTop, 10);     // the wrap element's distance replaces the anchor's
  EXPECT_EQ(o.wrapBottom, 2);   // 1270 EMU
  EXPECT_EQ(o.wrapLeft, 0);     // negative: 0
  EXPECT_EQ(o.wrapRight, 180);  // 114300 EMU
  // The two characters of "ab" come first, so the anchor is at 3. The object, its picture record
  // and the block's anchor must all carry this same position.
  EXPECT_EQ(o.anchorPosition, 3);
  EXPECT_NE(o.nameId, 0);
  // References between the lists count from one: picture 1 is anchoredPictures[0], and object 1 in
  // the block's anchor is drawingObjects[0].
  ASSERT_EQ(o.picture, 1);
  ASSERT_EQ(probe.m_drawingState.anchoredPictures.size(), 1u);
  const PictureRecord& picture = probe.m_drawingState.anchoredPictures[0];
  EXPECT_EQ(picture.partName, WTEXT("/word/media/a.png"));
  EXPECT_EQ(picture.size, kPng.size());
  // The lock comes from noMove on the graphicFrameLocks element. The whole flags value is
  // compared, so no other picture flag may be set.
  EXPECT_EQ(picture.flags, PictureRecord::kPositionLocked);
  EXPECT_EQ(picture.anchorPosition, 3);
  const std::vector<ObjectAnchor> anchors = probe.MainAnchors();
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0].object, 1);
  EXPECT_EQ(anchors[0].position, 3);
  EXPECT_EQ(anchors[0].flags, 0);
}

TEST(DrawingmlHandlers, WrapKindsSetFlagsAndDistances) {
  struct Case {
    std::string wrap;
    uint32_t flags;
    std::array<int32_t, 4> distances;  // left, top, right, bottom
  };
  using D = DrawingObject;
  // The anchor's own distances: left 0, top 1, right 180, bottom 2.
  const Case cases[] = {
      {"<wp:wrapNone/>", D::kNoWrap, {0, 0, 0, 0}},
      {"<wp:wrapSquare wrapText=\"left\" distL=\"6350\" distB=\"12700\"/>", 0, {10, 1, 180, 20}},
      {"<wp:wrapTight distL=\"6350\" distT=\"12700\"><wp:wrapPolygon/></wp:wrapTight>",
       0,
       {10, 1, 180, 2}},
      {"<wp:wrapThrough distR=\"6350\"/>", 0, {0, 1, 10, 2}},
      {"<wp:wrapTopAndBottom distL=\"6350\" distB=\"6350\"/>",
       D::kWrapTopAndBottom,
       {0, 1, 180, 10}},
  };
  for (const Case& c : cases) {
    DrawingProbe probe(DrawingProbe::Package(
        DrawingParagraph(Anchor("", "<wp:extent cx=\"6350\" cy=\"6350\"/>" + c.wrap)),
        ImageRelationship(), {{"media/a.png", "image/png", kPng}}));
    ASSERT_EQ(probe.ReadStories(), 0) << c.wrap;
    ASSERT_EQ(probe.m_drawingState.drawingObjects.size(), 1u) << c.wrap;
    const DrawingObject& o = probe.m_drawingState.drawingObjects[0];
    EXPECT_EQ(o.flags & (D::kNoWrap | D::kWrapTopAndBottom), c.flags) << c.wrap;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::array<int32_t, 4>{o.wrapLeft, o.wrapTop, o.wrapRight, o.wrapBottom}),
              c.distances)
        << c.wrap;
  }
}

TEST(DrawingmlHandlers, DroppedAnchorsLeaveNothing) {
  struct Case {
    std::string name;
    std::string attributes;
    std::string extent;
    bool header;
  };
  // In the second case the hidden docPr is followed by the visible one that Anchor adds, so a
  // later docPr must not bring the object back. In the third, (3657600 + 317) / 635 = 5760 is the
  // first height that is dropped in a header.
  const Case cases[] = {
      {"hidden", "hidden=\"1\"", "<wp:extent cx=\"635\" cy=\"635\"/>", false},
      {"docPr hidden", "", "<wp:extent cx=\"635\" cy=\"635\"/><wp:docPr hidden=\"true\"/>", false},
      {"tall header", "", "<wp:extent cx=\"635\" cy=\"3657600\"/>", true},  // 5760 twips
  };
  for (const Case& c : cases) {
    const std::string drawing = DrawingParagraph(Anchor(c.attributes, c.extent));
    // For the header case the body holds only an empty paragraph and the reference, so the drawing
    // occurs in the header alone.
    PackageBuilder package = DrawingProbe::Package(
        c.header
            ? "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>"
            : drawing,
        {Relationship("rId7", "image", "media/a.png"),
         HeaderFooterRelationship("rIdH", true, "header1.xml")},
        {{"media/a.png", "image/png", kPng}});
    // Relationship ids belong to the part that uses them. The header therefore needs its own rels
    // entry for rId7, and its root has to declare the w, r and drawing namespaces itself.
    if (c.header) {
      std::string header = "<w:hdr xmlns:w=\"" + std::string(package_text::kWordNamespace) +
                           "\" xmlns:r=\"" + package_text::kRelationshipsNamespace + "\"" +
                           drawing_text::kNamespaces + ">" + drawing + "</w:hdr>";
      package.Set("word/header1.xml", header);
      package.AddOverride("/word/header1.xml", package_text::kHeaderType);
      package.Set("word/_rels/header1.xml.rels",
                  RelationshipsXml({Relationship("rId7", "image", "media/a.png")}));
    }
    DrawingProbe probe(package);
    ASSERT_EQ(probe.ReadStories(), 0) << c.name;
    // The picture list is checked as well as the object list, since a dropped anchor must not
    // leave a picture record that no object refers to.
    EXPECT_TRUE(probe.m_drawingState.drawingObjects.empty()) << c.name;
    EXPECT_TRUE(probe.m_drawingState.anchoredPictures.empty()) << c.name;
    EXPECT_TRUE(probe.MainAnchors().empty()) << c.name;
  }
}

TEST(DrawingmlHandlers, HeaderObjectJustBelowTheLimitIsKept) {
  // One twip less than the dropped height: 5759 * 635 = 3656965. Together the two tests fix the
  // limit exactly.
  const std::string drawing =
      DrawingParagraph(Anchor("", "<wp:extent cx=\"635\" cy=\"3656965\"/>"));  // 5759 twips
  PackageBuilder package = DrawingProbe::Package(
      "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>",
      {HeaderFooterRelationship("rIdH", true, "header1.xml")},
      {{"media/a.png", "image/png", kPng}});
  package.Set("word/header1.xml", "<w:hdr xmlns:w=\"" + std::string(package_text::kWordNamespace) +
                                      "\" xmlns:r=\"" + package_text::kRelationshipsNamespace +
                                      "\"" + drawing_text::kNamespaces + ">" + drawing +
                                      "</w:hdr>");
  package.AddOverride("/word/header1.xml", package_text::kHeaderType);
  package.Set("word/_rels/header1.xml.rels",
              RelationshipsXml({Relationship("rId7", "image", "media/a.png")}));
  DrawingProbe probe(package);
  ASSERT_EQ(probe.ReadStories(), 0);
  ASSERT_EQ(probe.m_drawingState.drawingObjects.size(), 1u);
  // Header objects share one list with those of the main story, and storyMode tells them apart.
  EXPECT_EQ(probe.m_drawingState.drawingObjects[0].storyMode, StoryMode::kHeaderFooter);
}

TEST(DrawingmlHandlers, PictureHyperlinkBecomesALinkRecordOfItsCharacter) {
  // The link sits in docPr, outside the graphic, and names its own relationship, whose External
  // mode marks the target as an address and not a part of the package.
  const std::string drawing = Inline(PictureGraphic("r:embed=\"rId7\""),
                                     "<wp:docPr id=\"1\" name=\"p\"><a:hlinkClick r:id=\"rIdL\"/>"
                                     "</wp:docPr>");
  DrawingProbe probe(
      DrawingProbe::Package(DrawingParagraph(drawing),
                            {Relationship("rId7", "image", "media/a.png"),
                             Relationship("rIdL", "hyperlink", "http://example.com/", "External")},
                            {{"media/a.png", "image/png", kPng}}));
  ASSERT_EQ(probe.ReadStories(), 0);
  EXPECT_EQ(probe.m_fieldState.openField, 0);  // closed again after the character
  const StreamBlock& block = probe.m_builderState.mainBlocks.at(0);
  HostImageView view;
  view.Init();
  // The block is parsed directly from the builder's bytes, with the end of the vector as the
  // bound.
  view.Parse(HostBlockBytes(block.m_bytes.data(), block.m_bytes.data() + block.m_bytes.size()), 0);
  // Asserted because the head is read from the buffer right after this.
  ASSERT_GE(view.taggedRecordsSize, HostTaggedRecordHead::kSize);
  const HostTaggedRecordHead head = HostTaggedRecordHead::Read(view.taggedRecords);
  EXPECT_EQ(head.kind, kHostTagLinkTarget);
  const WideString target = WTEXT("http://example.com/");
  // The data is the target in two-byte characters with its terminator: (19 + 1) * 2 = 40 bytes.
  // The comparison below covers the 38 bytes before the terminator.
  ASSERT_EQ(head.dataSize, (target.size() + 1) * 2);
  EXPECT_EQ(std::memcmp(view.taggedRecords + HostTaggedRecordHead::kSize, target.data(),
                        target.size() * 2),
            0);
  view.Reset();
}

}  // namespace

// Placement of anchored pictures: absolute positions by reference and
// alignment, stacking at one paragraph, and the anchored record written into
// the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_empty_block.h"
#include "hostimage/host_image_view.h"
#include "import/graphics/drawing_probe.h"
#include "runtime/memory/little_endian.h"

namespace {

using drawing_text::PictureGraphic;

// The eight-byte PNG signature and ten filler bytes, 18 in all. The data size of the golden record
// is worked out from this length.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "0123456789";

class PlacementProbe : public DrawingProbe {
 public:
  using CFImport::PlaceAnchoredObjects;
  using DrawingProbe::DrawingProbe;
};

// A twip is 635 EMU (914400 / 1440 per inch), so the tests can state positions and sizes in twips
// while the document gets the unit drawings use.
std::string Emu(int64_t twips) { return std::to_string(twips * 635); }

// An anchored 2000 x 1000 picture with its positions and wrap distances.
std::string Anchored(const std::string& h, const std::string& v, const std::string& dist) {
  // rId7 has to match the relationship that Place puts into the package. `dist` can carry further
  // attributes of the anchor, as the table tests do with layoutInCell.
  return "<w:r><w:drawing><wp:anchor simplePos=\"0\" " + dist + ">" + h + v + "<wp:extent cx=\"" +
         Emu(2000) + "\" cy=\"" + Emu(1000) + "\"/><wp:docPr id=\"1\" name=\"pic\"/>" +
         PictureGraphic("r:embed=\"rId7\"") + "</wp:anchor></w:drawing></w:r>";
}

std::string H(const std::string& from, const std::string& inner) {
  return "<wp:positionH relativeFrom=\"" + from + "\">" + inner + "</wp:positionH>";
}
std::string V(const std::string& from, const std::string& inner) {
  return "<wp:positionV relativeFrom=\"" + from + "\">" + inner + "</wp:positionV>";
}
std::string Offset(int64_t twips) { return "<wp:posOffset>" + Emu(twips) + "</wp:posOffset>"; }
std::string Align(const std::string& word) { return "<wp:align>" + word + "</wp:align>"; }

const std::string kNoDistances = "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"";

struct Placed {
  std::vector<DrawingObject> objects;
  std::vector<uint8_t> records;  // the block's anchored objects
  uint16_t count = 0;
};

Placed Place(const std::string& paragraph) {
  PlacementProbe probe(DrawingProbe::Package(paragraph,
                                             {Relationship("rId7", "image", "media/a.png")},
                                             {{"media/a.png", "image/png", kPng}}));
  Placed placed;
  EXPECT_EQ(probe.ReadStories(), 0);
  if (probe.m_builderState.mainBlocks.empty()) return placed;
  StreamBlock& block = probe.m_builderState.mainBlocks[0];
  // Reading the stories collects the anchors in the block; placing them is a separate, later step
  // that also leaves the block's anchor list empty.
  probe.PlaceAnchoredObjects(block);
  EXPECT_TRUE(block.m_anchors.empty());
  placed.objects = probe.m_drawingState.drawingObjects;
  HostImageView view;
  view.Init();
  view.Parse(std::span<const uint8_t>(block.m_bytes.data(), block.m_bytes.size()), 0);
  placed.count = view.anchoredObjectCount;
  // Copied out before Reset, because the view, the block and the probe all end with this function
  // while the result lives on.
  if (view.anchoredObjects != nullptr)
    placed.records.assign(view.anchoredObjects, view.anchoredObjects + view.anchoredObjectsSize);
  view.Reset();
  return placed;
}

TEST(AnchorPlacement, HorizontalAndVerticalRules) {
  struct Case {
    std::string name;
    std::string paragraphProperties;
    std::string h, v, dist;
    int32_t x, y, hostBits;
  };
  const std::string dist_right = "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"" + Emu(180) + "\"";
  // The text is 9360 wide and starts 1440 from the page edge, and x counts from the text edge: a
  // page offset of 2880 gives 1440. Right alignment keeps the right wrap distance free, 9360 -
  // 2000 - 180 = 7180. Centring in a column takes off twice the right indent of 360, so x is 3320.
  // At the character the offset of 50 is ignored and x is the left indent. Column alignment also
  // sets a host bit, 8 for centre and 2 for left; the other rows have 0.
  const Case cases[] = {
      {"page, offset", "", H("page", Offset(2880)), V("paragraph", Offset(100)), kNoDistances, 1440,
       100, 0},
      {"right to the margin", "", H("margin", Align("right")), V("paragraph", Offset(0)),
       dist_right, 9360 - 2000 - 180, 0, 0},
      {"centred in the column", "<w:pPr><w:ind w:right=\"360\"/></w:pPr>",
       H("column", Align("center")), V("paragraph", Offset(0)), kNoDistances,
       (9360 - 720 - 2000) / 2, 0, 8},
      {"centred on the page", "", H("page", Align("center")), V("paragraph", Offset(0)),
       kNoDistances, (9360 - 2000) / 2 - 1440, 0, 0},
      {"left in the column", "<w:pPr><w:ind w:left=\"720\"/></w:pPr>", H("column", Align("left")),
       V("paragraph", Offset(0)), kNoDistances, 720, 0, 2},
      {"at the character", "<w:pPr><w:ind w:left=\"720\"/></w:pPr>", H("character", Offset(50)),
       V("line", Offset(50)), kNoDistances, 720, 0, 0},
      {"stacked at the page's top", "", H("margin", Offset(10)), V("page", Align("top")),
       kNoDistances, 10, 0, 0},
  };
  for (const Case& c : cases) {
    const Placed placed =
        Place("<w:p>" + c.paragraphProperties + Anchored(c.h, c.v, c.dist) + "</w:p>");
    // An ASSERT, because the checks below index the first object and would read past an empty
    // list.
    ASSERT_EQ(placed.objects.size(), 1u) << c.name;
    EXPECT_EQ(placed.objects[0].absoluteX, c.x) << c.name;
    EXPECT_EQ(placed.objects[0].absoluteY, c.y) << c.name;
    EXPECT_EQ(placed.objects[0].hostAlignment, c.hostBits) << c.name;
    EXPECT_EQ(placed.count, 1u) << c.name;
  }
}

// A block whose first anchor lies in a later section: the object is centred
// in that section's text width (landscape, 15840 - 2 x 1440), not the first's.
TEST(AnchorPlacement, TheFirstAnchorOfABlockTakesItsSectionsGeometry) {
  const std::string margins =
      "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/>";
  // The properties of a section stand at its end: the first w:sectPr closes the portrait section
  // inside an empty paragraph, so the picture in the next paragraph belongs to the landscape
  // section that ends with the body.
  const Placed placed =
      Place("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>" + margins +
            "</w:sectPr></w:pPr></w:p><w:p>" +
            Anchored(H("column", Align("center")), V("paragraph", Offset(0)), kNoDistances) +
            "</w:p><w:sectPr><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>" +
            margins + "</w:sectPr>");
  ASSERT_EQ(placed.objects.size(), 1u);
  // This is 5480; the first section's width of 9360 would give 3680.
  EXPECT_EQ(placed.objects[0].absoluteX, (12960 - 2000) / 2);
  EXPECT_EQ(placed.objects[0].hostAlignment, 8);
}

TEST(AnchorPlacement, ObjectsAtOneParagraphKeepTheirDistances) {
  const Placed placed =
      Place("<w:p>" + Anchored(H("page", Offset(0)), V("page", Offset(500)), kNoDistances) +
            Anchored(H("page", Offset(0)), V("page", Offset(200)), kNoDistances) + "</w:p>");
  ASSERT_EQ(placed.objects.size(), 2u);
  // The offsets 500 and 200 become 300 and 0: the smaller one is taken from both, so the pictures
  // stay 300 apart and the upper one is level with the paragraph.
  EXPECT_EQ(placed.objects[0].absoluteY, 300);
  EXPECT_EQ(placed.objects[1].absoluteY, 0);
  EXPECT_EQ(placed.count, 2u);
}

TEST(AnchorPlacement, GoldenAnchoredPictureRecord) {
  const Placed placed =
      Place("<w:p><w:r><w:t>ab</w:t></w:r>" +
            Anchored(H("page", Offset(2880)), V("paragraph", Offset(100)),
                     "distT=\"" + Emu(10) + "\" distB=\"" + Emu(20) + "\" distL=\"" + Emu(30) +
                         "\" distR=\"" + Emu(40) + "\"") +
            "</w:p>");
  ASSERT_EQ(placed.count, 1u);
  // 24 + 2 + 18 = 44 bytes of data, so the whole record has 60 + 44 = 104 bytes.
  const uint32_t data = 24 + 2 + static_cast<uint32_t>(kPng.size());
  ASSERT_EQ(placed.records.size(), 60 + data);
  std::vector<uint8_t> golden(60, 0);
  uint8_t* g = golden.data();
  PutU16(g + 4, 0x8000);  // picture
  PutU16(g + 6, 3);       // wrap around
  PutU16(g + 8, 1);       // the paragraph's first position
  // The stored corner includes the wrap distances: x is 2880 - 1440 = 1440 less the left distance
  // of 30, and y is 100 less the top distance of 10. Width and height stay those of the picture
  // alone.
  PutI32(g + 10, 1440 - 30);
  PutI32(g + 14, 100 - 10);
  PutI32(g + 18, 2000);
  PutI32(g + 22, 1000);
  PutU16(g + 26, 100);
  PutU16(g + 28, 100);
  // Stored in the order left, top, right, bottom, which is not the order of the attributes. Four
  // different distances make a swap visible.
  PutU16(g + 32, 30);
  PutU16(g + 34, 10);
  PutU16(g + 36, 40);
  PutU16(g + 38, 20);
  PutU16(g + 44, 1);  // the first name of the block's list
  PutU32(g + 56, data);
  // Compared from byte 4 on, so the zeros at the start of the template say nothing about the
  // record's first four bytes.
  EXPECT_EQ(std::vector<uint8_t>(placed.records.begin() + 4, placed.records.begin() + 60),
            std::vector<uint8_t>(golden.begin() + 4, golden.end()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(placed.records.data() + 60 + 20)), "png");
}

// A two-column table (cells 4000 wide, left and right cell margins 100; the
// second cell has a top margin of 50 and left and right borders of 1 pt)
// whose second cell holds a paragraph of `properties` with `content`, after
// the text "ab" unless `at_cell_start`.
std::string InTable(const std::string& content, bool at_cell_start = false,
                    const std::string& properties = "") {
  // w:sz counts eighths of a point, so 8 is 1 pt or 20 twips, the border width in the sums of the
  // table tests.
  const std::string border = "w:val=\"single\" w:sz=\"8\" w:space=\"0\"";
  const std::string text = "<w:r><w:t>ab</w:t></w:r>";
  return "<w:tbl><w:tblPr><w:tblW w:w=\"8000\" w:type=\"dxa\"/><w:tblCellMar>"
         "<w:left w:w=\"100\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/>"
         "</w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol "
         "w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" "
         "w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:tcPr>"
         "<w:tcW w:w=\"4000\" w:type=\"dxa\"/><w:tcBorders><w:left " +
         border + "/><w:right " + border +
         "/></w:tcBorders><w:tcMar><w:top w:w=\"50\" w:type=\"dxa\"/></w:tcMar></w:tcPr><w:p>" +
         properties + (at_cell_start ? content + text : text + content) +
         "</w:p></w:tc></w:tr></w:tbl><w:p/>";
}

// An anchored 2000 x 1000 picture placed with `attributes` and `children`
// (a wrap element) besides its positions.
std::string AnchoredWith(const std::string& h, const std::string& v, const std::string& attributes,
                         const std::string& wrap) {
  std::string anchor = Anchored(h, v, attributes);
  // The wrap element goes in between wp:extent and wp:docPr, its place in the schema order of an
  // anchor.
  anchor.insert(anchor.find("<wp:docPr"), wrap);
  return anchor;
}

TEST(AnchorPlacement, ObjectsInATableCellArePlacedByTheirCell) {
  // The second cell: offset 4000, width 4000, borders 20, left and right
  // margins 80 (the table keeps them less the borders) and top 50. In-cell
  // limits: right 4000 - 2000 - 80 - 20 - 20 = 1880, left -80; the cell's
  // inner width Wc = 4000 - 80 - 80 - 20 - 20 = 3800. The cell gives
  // E = 4000 + 20 + 80 and A = 4000 + 4000 - 80 - 20.
  const std::string in_cell = kNoDistances + " layoutInCell=\"1\"";
  const std::string not_in_cell = kNoDistances + " layoutInCell=\"0\"";
  const std::string wrap_none = "<wp:wrapNone/>";
  // e is 4100, where the content of the second cell starts, and a is 7900, where it ends.
  const int64_t e = 4000 + 20 + 80, a = 8000 - 80 - 20;
  struct Case {
    std::string name;
    std::string anchor;
    bool atCellStart;
    std::string properties;
    int64_t x, y;
    int32_t hostBits;
  };
  const std::string para = V("paragraph", Offset(0));
  // In-cell rows count from the cell's content edge: right is 3800 - 2000 = 1800, a page offset of
  // 300 loses the left margin of 80, 3000 is cut to 1880 and -500 raised to -80. Without wrapping
  // 3000 is kept. Column alignment uses e and a: 7900 - 2000 - 4100 = 1800. Outside in-cell mode a
  // margin offset loses e, so 3000 gives -1100. At the cell's start a vertical offset is final,
  // less the top margin if it counts from the page (100 - 50); after text it is stacked to 0.
  const Case cases[] = {
      {"right in the cell", Anchored(H("margin", Align("right")), para, in_cell), false, "",
       3800 - 2000, 0, 0},
      {"centred in the cell", Anchored(H("margin", Align("center")), para, in_cell), false, "",
       (3800 - 2000) / 2, 0, 0},
      {"page offset less the cell margin", Anchored(H("page", Offset(300)), para, in_cell), false,
       "", 220, 0, 0},
      {"past the cell's right edge", Anchored(H("margin", Offset(3000)), para, in_cell), false, "",
       1880, 0, 0},
      {"before the cell's left edge", Anchored(H("margin", Offset(-500)), para, in_cell), false, "",
       -80, 0, 0},
      {"past the edge without wrapping",
       AnchoredWith(H("margin", Offset(3000)), para, in_cell, wrap_none), false, "", 3000, 0, 0},
      {"right in the column", Anchored(H("column", Align("right")), para, in_cell), false, "",
       a - 2000 - e, 0, 4},
      {"the column is the cell outside in-cell mode",
       Anchored(H("column", Align("center")), para, not_in_cell), false, "", (a - 2000 - e) / 2, 0,
       8},
      {"the margin rule outside in-cell mode",
       Anchored(H("margin", Offset(3000)), para, not_in_cell), false, "", 3000 - e, 0, 0},
      {"margin offset at the cell's start is final",
       Anchored(H("margin", Offset(0)), V("margin", Offset(100)), in_cell), true, "", 0, 100, 0},
      {"page offset at the cell's start less its top margin",
       Anchored(H("margin", Offset(0)), V("page", Offset(100)), in_cell), true, "", 0, 50, 0},
      {"margin offset later in the cell is stacked",
       Anchored(H("margin", Offset(0)), V("margin", Offset(100)), in_cell), false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placed placed = Place(InTable(c.anchor, c.atCellStart, c.properties));
    ASSERT_EQ(placed.objects.size(), 1u);
    EXPECT_EQ(placed.objects[0].absoluteX, c.x);
    EXPECT_EQ(placed.objects[0].absoluteY, c.y);
    EXPECT_EQ(placed.objects[0].hostAlignment, c.hostBits);
    EXPECT_EQ(placed.count, 1u);
  }
}

TEST(AnchorPlacement, TheTextFrameListStartsWithTheDefaultBlock) {
  // The document has no text frame, so the one entry found below is there without any frame having
  // been read.
  PlacementProbe probe(DrawingProbe::Package("<w:p/>"));
  ASSERT_EQ(probe.ReadStories(), 0);
  const std::vector<StreamBlock>& frames = probe.m_drawingState.textFrameBlocks;
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].m_bytes.data(),
                                 frames[0].m_bytes.data() + frames[0].m_bytes.size()),
            std::vector<uint8_t>(kHostEmptyBlock.begin(), kHostEmptyBlock.end()));
  EXPECT_EQ(frames[0].m_frame.flags, DrawingObject::kDefaultFlags);
  EXPECT_TRUE(frames[0].m_anchors.empty());
}

TEST(AnchorPlacement, ANestedCellAddsItsOffsetToItsTables) {
  // An inner table without cell margins or borders in the outer second cell
  // (offset 4000): its second cell lies 1500 further right, so the margin
  // rule subtracts E = 4000 + 1500 from the offset.
  const std::string inner =
      "<w:tbl><w:tblPr><w:tblW w:w=\"3000\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"0\" "
      "w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/></w:tblGrid><w:tr><w:tc>"
      "<w:tcPr><w:tcW w:w=\"1500\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:tcW "
      "w:w=\"1500\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>ab</w:t></w:r>" +
      Anchored(H("margin", Offset(3000)), V("paragraph", Offset(0)), kNoDistances) +
      "</w:p></w:tc></w:tr></w:tbl><w:p/>";
  std::string outer = InTable("");
  // The text of the first cell is "a" alone, so the search finds the paragraph of the second cell,
  // and the inner table goes in front of it.
  outer.insert(outer.find("<w:p><w:r><w:t>ab"), inner);
  const Placed placed = Place(outer);
  ASSERT_EQ(placed.objects.size(), 1u);
  // This is -2500. The outer cell adds its offset of 4000 alone; its left border and margin, 20 +
  // 80, are not part of the sum.
  EXPECT_EQ(placed.objects[0].absoluteX, 3000 - (4000 + 1500));
}

}  // namespace

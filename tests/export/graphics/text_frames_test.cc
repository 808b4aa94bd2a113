// Text frames on export: the VML text box and its style, the content a
// nested export writes into it, the content's record, and the page-level
// frame found among the pre-trailer items.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/graphics/export_objects.h"
#include "hostimage/host_image_header.h"
#include "runtime/names/name_tables.h"
#include "support/cf_error_code.h"
#include "support/host_image_writer.h"
#include "support/zip_fixture.h"

namespace {

// The children `write` adds under a w:document that declares the story
// namespaces, as the export's document element does.
std::string StoryXml(const std::function<void(XmlWriterNode*)>& write) {
  const NamespaceRecord namespaces[] = {kNamespaceTable[kNsRelationshipReferences],
                                        kNamespaceTable[kNsVml], kNamespaceTable[kNsVmlOffice],
                                        kNamespaceTable[kNsVmlWord]};
  return WrittenXml(write, namespaces);
}

// The using-declarations republish the CFExport steps so that a test can call one writer by itself
// or run the steps in its own order. The inherited constructors serve both uses below: one takes
// the image bytes, the other a global memory block with output pointers.
class FrameProbe : public CFExport {
 public:
  using CFExport::AssignUniqueObjectName;
  using CFExport::BuildVmlStyle;
  using CFExport::CFExport;
  using CFExport::FindPageFrame;
  using CFExport::FrameZIndex;
  using CFExport::HorizontalAlignText;
  using CFExport::OpenInput;
  using CFExport::PictureZIndex;
  using CFExport::ReadDocumentHeader;
  using CFExport::ResolveSectionBreaks;
  using CFExport::SaveOutput;
  using CFExport::WriteDocument;
  using CFExport::WriteFontTable;
  using CFExport::WriteStyles;
  using CFExport::WriteTextboxContent;
  using CFExport::WriteTextFrame;

  // Returns the live state, not a copy, so a test can set fields of pageFrame before FindPageFrame
  // runs and read the result afterwards.
  ExportObjectState& objects() { return m_objects; }
};

// The values a test may vary in a content image. The defaults describe a frame without border or
// fill whose header the export accepts.
struct FrameLook {
  // In twips: 144 and 72 come out as 7.2pt and 3.6pt in the text box inset, in this same order.
  std::array<int16_t, 4> margins = {144, 72, 144, 72};  // internal: left, top, right, bottom
  uint16_t border = 0;
  // This value means no fill: the writer leaves out the fillcolor attribute for it.
  int32_t fill = static_cast<int32_t>(0x80000000u);
  // The highest host version accepted. 1511 ends the export with code 10, and 1399, below the
  // lower limit of 1400, with code 1.
  uint16_t version = 1510;
};

// The content image of a frame: one paragraph of `text`, and the record
// that gives its look.
Bytes FrameContent(const WideString& text, const FrameLook& look = {}) {
  TestImage image = StoryImage({BuildBlock(Paragraphs({text}))});
  image.version = look.version;
  image.record->margins = look.margins;
  image.record->frameBorderWidth = look.border;
  image.record->background = look.fill;
  return BuildImage(image);
}

// A frame over `content` (kept alive by the caller), located.
void SetContent(ExportFrame& frame, const Bytes& content) {
  // The header has to be read and the block fields set before LocateContent, which returns false
  // when the block count is zero. firstBlock is a raw pointer into `content`, so those bytes must
  // neither move nor be freed while the frame is in use.
  frame.content = content;
  const HostImageHeader header = HostImageHeader::Read(content.data());
  frame.blockCount = header.blockCount;
  frame.firstBlock = content.data() + header.firstBlockOffset;
  // A failed ASSERT leaves this helper but not the test that called it; the caller carries on with
  // a frame that has no record.
  ASSERT_TRUE(frame.LocateContent());
}

// A probe over an image of one body paragraph, for the writers to use.
struct Writer {
  // Declared before `probe` because members are initialised in declaration order and the probe is
  // built from these bytes.
  Bytes image = BuildImage(StoryImage({BuildBlock(Paragraphs({WTEXT("Body")}))}));
  FrameProbe probe{image, nullptr};
  Writer() { probe.ReadDocumentHeader(); }
};

// An anchored frame of 2880 x 1440 twips at (100, 200) with wrap distances.
void Anchor(ExportObject& object) {
  // wrapRight and wrapBottom are left alone, so the style has no distances for those two sides. A
  // twip is 635 EMU: 20 becomes mso-wrap-distance-left:12700 and 40 becomes
  // mso-wrap-distance-top:25400.
  object.anchored = true;
  object.width = 2880;
  object.height = 1440;
  object.x = 100;
  object.y = 200;
  object.wrapLeft = 20;
  object.wrapTop = 40;
}

// Covers the whole markup of an anchored frame in one exact comparison, so a change in attribute
// order fails here too. The border of 15 twips gives strokeweight 15 * 635 = 9525. The left margin
// is 100 + 8 + 20 = 128 twips, or 6.4pt, and the top one 200 + 8 + 40 = 248 twips, or 12.4pt. The
// fill keeps red in its low byte, so 0x00FF0000 is written as #0000FF.
TEST(WriteTextFrame, WritesTheBoxWithItsBorderFillAndPlace) {
  Writer writer;
  ExportFrame frame;
  Anchor(frame);
  frame.wrapKind = 3;
  // The frame carries the number of the name, not the text; the writer turns it back into the
  // shape's id, "Frame 1".
  frame.objectNumber = writer.probe.AssignUniqueObjectName(WTEXT("Frame 1"));
  const std::string xml = StoryXml([&](XmlWriterNode* root) {
    ASSERT_NE(writer.probe.WriteTextFrame(root, &frame, 15, 0x00FF0000), nullptr);
  });
  // 2880 - 15 wide, 1440 - 15 high, 8 twips right and down of the outer box
  // plus its wrap distances.
  EXPECT_EQ(xml,
            "<w:r><w:pict><v:shape id=\"Frame 1\" coordsize=\"21600,21600\" o:spt=\"202\" "
            "path=\"m,l,21600r21600,l21600,xe\" fillcolor=\"#0000FF\" strokeweight=\"9525\" "
            "style=\"width:143.25pt;height:71.25pt;position:absolute;margin-left:6.4pt;"
            "margin-top:12.4pt;z-index:1;mso-wrap-distance-top:25400;"
            "mso-wrap-distance-left:12700;\">"
            "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
            "<v:textbox/><w10:wrap type=\"square\"/></v:shape></w:pict></w:r>");
}

// An inline frame is placed relative to the character and line and gets an anchorlock after its
// wrap element. A border of 0 is written as stroked="f" with a zero weight instead of being left
// out.
TEST(WriteTextFrame, WithoutBorderOrFillAndInline) {
  Writer writer;
  ExportFrame frame;
  frame.width = 1441;
  frame.height = 720;
  // Half of 1441 is 720.5 twips, and the fraction is dropped: 720 twips make the expected 36pt.
  // The height has no scale set and keeps its 720.
  frame.scaleX = 50;
  const std::string xml = StoryXml(
      [&](XmlWriterNode* root) { writer.probe.WriteTextFrame(root, &frame, 0, 0x50000000); });
  EXPECT_EQ(xml.find("fillcolor"), std::string::npos);
  EXPECT_NE(xml.find("stroked=\"f\" strokeweight=\"0\""), std::string::npos);
  EXPECT_NE(xml.find("style=\"width:36pt;height:36pt;mso-position-horizontal-relative:char;"
                     "mso-position-vertical-relative:line;\""),
            std::string::npos);
  EXPECT_NE(xml.find("<v:textbox/><w10:wrap type=\"none\"/><w10:anchorlock/></v:shape>"),
            std::string::npos);
  // A missing parent or a missing frame yields null rather than an error. The second case needs a
  // real root, hence the extra StoryXml call, whose text is not used.
  EXPECT_EQ(writer.probe.WriteTextFrame(nullptr, &frame, 0, 0), nullptr);
  StoryXml([&](XmlWriterNode* root) {
    EXPECT_EQ(writer.probe.WriteTextFrame(root, nullptr, 0, 0), nullptr);
  });
}

TEST(WriteTextFrame, FillColoursAndWrapKinds) {
  // Fills of 0x80000000 and 0x40000000 suppress the attribute, 0x01000000 gives "auto", and a
  // plain colour is written low byte first, so 0x00123456 becomes #563412. For the wrap, 2 and 3
  // have their own words, while 0 and the unlisted kind 7 both fall back to "none".
  const struct {
    int32_t fill;
    uint16_t wrap;
    const char* fillText;  // null: no fillcolor
    const char* wrapText;
  } cases[] = {
      {static_cast<int32_t>(0x80000000u), 2, nullptr, "topAndBottom"},
      {0x40000000, 0, nullptr, "none"},
      {0x01000000, 3, "auto", "square"},
      {0x00123456, 7, "#563412", "none"},
  };
  for (const auto& c : cases) {
    Writer writer;
    ExportFrame frame;
    Anchor(frame);
    frame.wrapKind = c.wrap;
    const std::string xml = StoryXml(
        [&](XmlWriterNode* root) { writer.probe.WriteTextFrame(root, &frame, 0, c.fill); });
    if (c.fillText == nullptr) {
      EXPECT_EQ(xml.find("fillcolor"), std::string::npos) << c.fill;
    } else {
      EXPECT_NE(xml.find(std::string("fillcolor=\"") + c.fillText + "\""), std::string::npos)
          << c.fill;
    }
    EXPECT_NE(xml.find(std::string("<w10:wrap type=\"") + c.wrapText + "\"/>"), std::string::npos)
        << c.wrap;
  }
}

// Calls the style builder directly. The left and top offsets come from the arguments: the frame's
// own x of 100 does not show up in margin-left:0pt, so adding position, border and wrap distance
// is the caller's work.
TEST(BuildVmlStyle, ZOrderAlignmentAndPageRelativePlacement) {
  Writer writer;
  ExportFrame frame;
  Anchor(frame);
  frame.alignment = 0x000a;  // left and center: combined bits give "left"
  // Together with the distances from Anchor this fills the four sides: 1 twip gives 635 and 2 give
  // 1270.
  frame.wrapRight = 1;
  frame.wrapBottom = 2;
  frame.pageRelative = true;
  WideString style;
  // 1441 twips become 72.05pt, so single twips survive in the style, and an offset of -20 stays
  // negative as -1pt. The last argument picks the counter for the z-index: true draws from the
  // frames, false from the pictures.
  writer.probe.BuildVmlStyle(style, frame, 1441, 20, 0, -20, true);
  EXPECT_EQ(style,
            WTEXT("width:72.05pt;height:1pt;position:absolute;margin-left:0pt;margin-top:-1pt;"
                  "z-index:1;mso-position-horizontal:left;mso-wrap-distance-top:25400;"
                  "mso-wrap-distance-right:635;mso-wrap-distance-bottom:1270;"
                  "mso-wrap-distance-left:12700;mso-position-horizontal-relative:page;"
                  "mso-position-vertical-relative:page;"));
  // Frames count from 1, pictures and embedded objects from 1000000; an
  // inline object takes a number without writing it.
  writer.probe.BuildVmlStyle(style, frame, 20, 20, 0, 0, true);
  EXPECT_NE(style.find(WTEXT("z-index:2;")), WideString::npos);
  // With `anchored` off, the alignment, wrap distances and page-relative flag still set on the
  // frame have no effect, and just the size is written. The exact match also shows that the
  // builder replaces the old contents of `style` instead of appending.
  frame.anchored = false;
  writer.probe.BuildVmlStyle(style, frame, 20, 20, 0, 0, false);
  EXPECT_EQ(style, WTEXT("width:1pt;height:1pt;"));
  // The two calls above with true took 1 and 2, so the next frame number is 3. The inline call
  // with false used up 1000000 although its style shows no z-index, which leaves 1000001 for the
  // next picture.
  EXPECT_EQ(writer.probe.FrameZIndex(), 3);
  EXPECT_EQ(writer.probe.PictureZIndex(), 1000001);

  EXPECT_EQ(WideString(FrameProbe::HorizontalAlignText(0x4)), WTEXT("right"));
  EXPECT_EQ(WideString(FrameProbe::HorizontalAlignText(0x8)), WTEXT("center"));
  EXPECT_EQ(WideString(FrameProbe::HorizontalAlignText(0x2)), WTEXT("left"));
  // 0xc is right (0x4) and center (0x8) together. Like 0xa above, a combination gives "left", so
  // the value is compared as a whole and not tested bit by bit.
  EXPECT_EQ(WideString(FrameProbe::HorizontalAlignText(0xc)), WTEXT("left"));
}

// Follows the two-step use of the writers: WriteTextFrame returns the v:textbox node, and
// WriteTextboxContent then sets the inset on that node and hangs the exported paragraphs under it.
TEST(WriteTextboxContent, SetsTheInsetAndWritesTheContentThroughANestedExport) {
  Writer writer;
  const Bytes content = FrameContent(WTEXT("Inside the frame"));
  ExportFrame frame;
  SetContent(frame, content);
  const std::string xml = StoryXml([&](XmlWriterNode* root) {
    XmlWriterNode* text_box = writer.probe.WriteTextFrame(root, &frame, 0, 0);
    writer.probe.WriteTextboxContent(text_box, &frame, ExportStoryList::kBody);
  });
  EXPECT_NE(xml.find("<v:textbox inset=\"7.2pt,3.6pt,7.2pt,3.6pt\"><w:txbxContent><w:p>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("Inside the frame</w:t></w:r></w:p></w:txbxContent></v:textbox>"),
            std::string::npos)
      << xml;
}

TEST(WriteTextboxContent, ContentWithABadHeaderEndsTheExport) {
  // Both contents pass LocateContent inside SetContent, so the host version plays no part in
  // finding the record. It is the content writer that rejects it, with a different code for too
  // new and too old.
  const struct {
    uint16_t version;
    int code;
  } cases[] = {{1511, 10}, {1399, 1}};
  for (const auto& c : cases) {
    Writer writer;
    FrameLook look;
    look.version = c.version;
    const Bytes content = FrameContent(WTEXT("x"), look);
    ExportFrame frame;
    SetContent(frame, content);
    EXPECT_EQ(CodeOf([&] {
                StoryXml([&](XmlWriterNode* root) {
                  writer.probe.WriteTextboxContent(root, &frame, ExportStoryList::kBody);
                });
              }),
              c.code)
        << c.version;
  }
}

// Starts from one good image and damages a single field per case, so that a failure points at one
// check. The offsets come from the layout of the built image rather than from fixed numbers.
TEST(LocateContent, FindsTheRecordOnlyWhereItLiesWithinTheContent) {
  TestImageLayout layout;
  TestImage base = StoryImage({BuildBlock(Paragraphs({WTEXT("x")}))});
  const Bytes good = BuildImage(base, &layout);
  const size_t trailer = layout.trailer;
  // Returns a damaged copy and leaves `good` as it was for the next case. `wide` selects a 32-bit
  // write; otherwise the value is cut to 16 bits, so it must match the size of the field at `at`.
  auto with = [&](size_t at, uint32_t value, bool wide) {
    Bytes bytes = good;
    if (wide) {
      PokeLe32(bytes, at, value);
    } else {
      PokeLe16(bytes, at, static_cast<uint16_t>(value));
    }
    return bytes;
  };
  TestImage with_item = base;
  // The item holds 20 bytes but declares 4000, which takes its end past the end of the content.
  with_item.items = {TestItem{0x8008, Bytes(20, 0), 4000}};
  const struct {
    const char* name;
    Bytes content;
    bool found;
  } cases[] = {
      {"a whole content image", good, true},
      {"no content", Bytes{}, false},
      {"a record size below 48", with(trailer + 4, 47, true), false},
      {"a record size past the content", with(trailer + 4, 0x7FFFFFFF, true), false},
      {"a head size below 48", with(trailer + 8, 40, false), false},
      {"head and lengths past the record", with(trailer + 8 + 28, 0xFFFF, false), false},
      {"no blocks", with(2, 0, false), false},
      {"an item passing the content", BuildImage(with_item), false},
      {"the trailer cut off", Bytes(good.begin(), good.begin() + trailer + 6), false},
  };
  for (const auto& c : cases) {
    ExportFrame frame;
    frame.content = c.content;
    // Reading a header needs kSize bytes, and the "no content" case has none. Its frame keeps its
    // default block fields and LocateContent has to refuse it from those.
    if (c.content.size() >= HostImageHeader::kSize) {
      const HostImageHeader header = HostImageHeader::Read(c.content.data());
      frame.blockCount = header.blockCount;
      frame.firstBlock = c.content.data() + header.firstBlockOffset;
    }
    EXPECT_EQ(frame.LocateContent(), c.found) << c.name;
    // The record pointer must agree with the result: a refused frame keeps it null, so no pointer
    // to a half-checked record is left behind.
    EXPECT_EQ(frame.documentRecord != nullptr, c.found) << c.name;
  }
}

// An image whose body has `paragraphs` and whose pre-trailer items are the
// page-level frame items `items`, each followed by the fields of its head.
struct PageItem {
  Bytes content;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  // With 0x1000 set, y is taken as it stands. With it clear, y and yHigh form one 32-bit value
  // from which 567 is taken: 1000 with yHigh 0 gives 433.
  uint16_t flags = 0x1000;
  // 0x8008 is the kind FindPageFrame accepts here; an item of kind 0x8007 is passed over even when
  // its content is good.
  uint16_t kind = 0x8008;
  uint16_t yHigh = 0;  // the field after y, read with it when flag 0x1000 is clear
};

// The image is built first and the head fields are written into the finished bytes afterwards, at
// the place the layout reports for the items.
Bytes PageFrameImage(const std::vector<PageItem>& items,
                     const std::vector<WideString>& paragraphs = {WTEXT("One"), WTEXT("Two")}) {
  TestImage image = StoryImage({BuildBlock(Paragraphs(paragraphs))});
  for (const PageItem& item : items) image.items.push_back(TestItem{item.kind, item.content});
  TestImageLayout layout;
  Bytes bytes = BuildImage(image, &layout);
  size_t at = layout.items;
  // Items lie one after another without padding, so the next head starts after this head and its
  // content. The loop must visit the items in the order they were added, or the fields land in the
  // wrong heads.
  for (const PageItem& item : items) {
    PokeLe16(bytes, at + 8, static_cast<uint16_t>(item.x));
    PokeLe16(bytes, at + 10, static_cast<uint16_t>(item.y));
    PokeLe16(bytes, at + 12, item.yHigh);
    PokeLe16(bytes, at + 14, static_cast<uint16_t>(item.width));
    PokeLe16(bytes, at + 16, static_cast<uint16_t>(item.height));
    PokeLe16(bytes, at + 20, item.flags);
    at += HostPreTrailerItemHead::kSize + item.content.size();
  }
  return bytes;
}

// Checks how unusable positions and sizes are replaced. The text area is 12240 - 1800 - 1800 =
// 8640 wide and 15840 - 1440 - 1440 = 12960 high; larger sizes, and a negative width, become
// these. A negative x becomes the left margin of 1800. A y that is negative or beyond the page
// becomes 567, as with yHigh 1: 65536 + 1000 - 567 = 65969.
TEST(FindPageFrame, PlacesTheFrameOnTheFirstSectionsPage) {
  // The page: 12240 x 15840 twips, margins 1800, 1440, 1800, 1440.
  const Bytes content = FrameContent(WTEXT("x"));
  FrameLook framed;
  // A border of 15 moves the frame by 7 twips, half of it rounded down, and takes 8 from each
  // dimension: 500 becomes 507 and 3000 becomes 2992.
  framed.border = 15;
  const Bytes bordered = FrameContent(WTEXT("x"), framed);
  const struct {
    const char* name;
    PageItem item;
    std::array<int32_t, 4> placed;  // x, y, width, height
  } cases[] = {
      {"as given", {content, 500, 700, 3000, 2000}, {500, 700, 3000, 2000}},
      {"y beyond the page", {content, 500, 16000, 3000, 2000}, {500, 567, 3000, 2000}},
      {"y read with the field after it, less 567",
       {content, 500, 1000, 3000, 2000, 0},
       {500, 433, 3000, 2000}},
      {"y of 100 less 567 is negative", {content, 500, 100, 3000, 2000, 0}, {500, 567, 3000, 2000}},
      {"the field after y makes it large",
       {content, 500, 1000, 3000, 2000, 0, 0x8008, 1},
       {500, 567, 3000, 2000}},
      {"negative x", {content, -5, 700, 3000, 2000}, {1800, 700, 3000, 2000}},
      {"wider and higher than the text area",
       {content, 500, 700, 20000, 20000},
       {500, 700, 8640, 12960}},
      {"negative width", {content, 500, 700, -1, 2000}, {500, 700, 8640, 2000}},
      {"a border of 15", {bordered, 500, 700, 3000, 2000}, {507, 707, 2992, 1992}},
  };
  for (const auto& c : cases) {
    const Bytes image = PageFrameImage({c.item});
    FrameProbe probe(image, nullptr);
    // The header is read before the search, as in the export's own order of steps.
    probe.ReadDocumentHeader();
    probe.FindPageFrame();
    const ExportFrame& frame = probe.objects().pageFrame;
    // Non-empty content is the sign that a frame was found; without it the placement compared
    // below would be meaningless.
    ASSERT_FALSE(frame.content.empty()) << c.name;
    EXPECT_EQ((std::array<int32_t, 4>{frame.x, frame.y, frame.width, frame.height}), c.placed)
        << c.name;
    EXPECT_TRUE(frame.anchored && frame.pageRelative) << c.name;
  }
}

TEST(FindPageFrame, TakesTheFirstUsableItemAndKeepsItPageRelative) {
  const Bytes first = FrameContent(WTEXT("first"));
  const Bytes second = FrameContent(WTEXT("second"));
  Bytes no_blocks = first;
  PokeLe16(no_blocks, 2, 0);
  // Every item has its own x, so the x of the result tells which one was taken. The first is just
  // 14 zero bytes, the second has the wrong kind and the third has a block count of zero. The
  // fourth is the first usable one, and the fifth shows that the search stops there.
  const Bytes image = PageFrameImage({{Bytes(14, 0), 1, 1, 1, 1},
                                      {first, 2, 2, 2, 2, 0x1000, 0x8007},
                                      {no_blocks, 3, 3, 3, 3},
                                      {second, 4, 4, 4, 4},
                                      {first, 5, 5, 5, 5}});
  FrameProbe probe(image, nullptr);
  probe.ReadDocumentHeader();
  // Set beforehand to show that the search leaves the flag true when it was already on.
  probe.objects().pageFrame.pageRelative = true;
  probe.FindPageFrame();
  const ExportFrame& frame = probe.objects().pageFrame;
  EXPECT_EQ(frame.x, 4);
  EXPECT_TRUE(frame.pageRelative);
  EXPECT_TRUE(frame.anchored);
}

TEST(FindPageFrame, ItemsPassingTheImageEndTheSearch) {
  const Bytes content = FrameContent(WTEXT("x"));
  Bytes image = PageFrameImage({{content, 500, 700, 3000, 2000}});
  TestImageLayout layout;
  // PageFrameImage does not hand out its layout, so an image of the same shape is built again to
  // learn where the items start. Paragraphs and item must match those above, or the write below
  // hits another field.
  TestImage shape = StoryImage({BuildBlock(Paragraphs({WTEXT("One"), WTEXT("Two")}))});
  shape.items = {TestItem{0x8008, content}};
  BuildImage(shape, &layout);
  // A data size of nearly 2 GB reaches far past the image. The item is not taken, although its
  // content is intact.
  PokeLe32(image, layout.items + HostPreTrailerItemHead::kDataSizeOffset, 0x7FFFFFF0);
  FrameProbe probe(image, nullptr);
  probe.FindPageFrame();
  EXPECT_TRUE(probe.objects().pageFrame.content.empty());
}

// The document part of the export of `image`, run as the export does, the
// page-level frame looked for where the object collection does.
std::string DocumentWithPageFrame(const Bytes& image) {
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  int code = 0;
  {
    // The inner scope destroys the probe before its input block is freed and before the output is
    // unpacked.
    FrameProbe probe(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
    code = RunAndMapExceptions([&] {
      // The order matters: FindPageFrame fills the state that WriteDocument draws the frame from,
      // so it has to come first, and SaveOutput is last because the finished package goes to
      // `output`.
      probe.OpenInput();
      probe.ReadDocumentHeader();
      probe.ResolveSectionBreaks();
      probe.WriteStyles();
      probe.FindPageFrame();
      probe.WriteDocument(nullptr);
      probe.WriteFontTable();
      probe.SaveOutput();
    });
  }
  GlobalFree(input);
  // A failure comes back as text such as "code 9", in which no shape is found, so the caller's
  // check fails and prints the code.
  if (code != 0 || output == nullptr) return "code " + std::to_string(code);
  const Bytes package = TakeGlobalBytes(output);
  return Compact(EntryText(package, "word/document.xml"));
}

// With three body paragraphs, a frame written per paragraph would show up as a second v:shape.
// Sizes and places are twips over 20: 3000 x 2000 at (500, 700) is 150pt x 100pt at 25pt, 35pt.
// This frame was given no name, and its shape has the id _zr_ignore and an o:lock element.
TEST(WritePageFrame, WritesTheFrameOnceInTheFirstBodyParagraph) {
  const Bytes content = FrameContent(WTEXT("On the page"));
  const std::string document = DocumentWithPageFrame(PageFrameImage(
      {{content, 500, 700, 3000, 2000}}, {WTEXT("One"), WTEXT("Two"), WTEXT("Three")}));
  const size_t shape = document.find("<v:shape ");
  ASSERT_NE(shape, std::string::npos) << document;
  EXPECT_EQ(document.find("<v:shape ", shape + 1), std::string::npos);
  EXPECT_LT(shape, document.find("One</w:t>"));
  EXPECT_NE(document.find("<v:shape id=\"_zr_ignore\" coordsize=\"21600,21600\" o:spt=\"202\" "
                          "path=\"m,l,21600r21600,l21600,xe\" stroked=\"f\" strokeweight=\"0\" "
                          "style=\"width:150pt;height:100pt;position:absolute;margin-left:25pt;"
                          "margin-top:35pt;z-index:1;mso-position-horizontal-relative:page;"
                          "mso-position-vertical-relative:page;\"><o:lock v:ext=\"edit\" "
                          "selection=\"t\"/>"),
            std::string::npos)
      << document;
  EXPECT_NE(document.find("On the page</w:t>"), std::string::npos);
}

}  // namespace

namespace {

// A body paragraph "A", an inline object of `type` with `data`, "B".
TestImage WithInlineObject(uint16_t type, const Bytes& data) {
  // The character with code 1 marks where the object sits in the text; the entry in inlineObjects
  // supplies what stands there.
  TestBlock block = Paragraphs({WideString(WTEXT("A")) + WCHAR{1} + WTEXT("B")});
  block.inlineObjects = {
      TestInlineObject{.type = type, .width = 2880, .height = 1440, .data = data}};
  return StoryImage({BuildBlock(block)});
}

// Here the border comes from the content's own record instead of an argument, yet the size is the
// same: 2880 - 15 = 2865 twips, or 143.25pt. The order of A, shape and B shows that the frame
// splits the paragraph's text at its anchor.
TEST(TextFramesInDocuments, AFrameIsWrittenAtItsAnchorWithItsContent) {
  const std::string body =
      Body(WithInlineObject(0x8007, FrameContent(WTEXT("Inside"), FrameLook{.border = 15})));
  const size_t shape = body.find("<v:shape ");
  ASSERT_NE(shape, std::string::npos) << body;
  EXPECT_LT(body.find("A</w:t>"), shape);
  EXPECT_GT(body.find("B</w:t>"), shape);
  EXPECT_NE(
      body.find("strokeweight=\"9525\" style=\"width:143.25pt;height:71.25pt;"
                "mso-position-horizontal-relative:char;mso-position-vertical-relative:line;\""),
      std::string::npos)
      << body;
  EXPECT_NE(body.find("<w:txbxContent><w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t "
                      "xml:space=\"preserve\">Inside</w:t></w:r></w:p></w:txbxContent>"),
            std::string::npos)
      << body;
}

// Unlike the page-level search, which skips an unusable item, a damaged frame at an anchor stops
// the whole export. Content whose record cannot be located gives code 9; a version out of range
// gives 10 or 1, as in a direct call of the content writer.
TEST(TextFramesInDocuments, DamagedContentEndsTheExport) {
  TestImageLayout layout;
  const Bytes good = BuildImage(StoryImage({BuildBlock(Paragraphs({WTEXT("x")}))}), &layout);
  Bytes record_lies = good;
  PokeLe32(record_lies, layout.trailer + 4, 0x7FFFFFFF);
  Bytes no_blocks = good;
  PokeLe16(no_blocks, 2, 0);
  const struct {
    const char* name;
    Bytes content;
    int code;
  } cases[] = {
      {"a record passing the content", record_lies, 9},
      {"no blocks", no_blocks, 9},
      {"a host version above 1510", FrameContent(WTEXT("x"), FrameLook{.version = 1511}), 10},
      {"a host version below 1400", FrameContent(WTEXT("x"), FrameLook{.version = 1399}), 1},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a code left unset cannot pass for a match.
    int code = -1;
    Body(WithInlineObject(0x8007, c.content), &code);
    EXPECT_EQ(code, c.code) << c.name;
  }
}

// The nested export drops a frame found inside frame content but still writes the text on both
// sides of its marker, so C and D remain while "Deep" and a second shape are absent.
TEST(TextFramesInDocuments, AFrameInsideAFrameIsNotWrittenButKeepsItsPlace) {
  TestBlock inner = Paragraphs({WideString(WTEXT("C")) + WCHAR{1} + WTEXT("D")});
  inner.inlineObjects = {TestInlineObject{
      .type = 0x8007, .width = 100, .height = 100, .data = FrameContent(WTEXT("Deep"))}};
  TestImage content = StoryImage({BuildBlock(inner)});
  content.record->margins = {0, 0, 0, 0};
  const std::string body = Body(WithInlineObject(0x8007, BuildImage(content)));
  EXPECT_NE(body.find("C</w:t>"), std::string::npos) << body;
  EXPECT_NE(body.find("D</w:t>"), std::string::npos) << body;
  EXPECT_EQ(body.find("Deep"), std::string::npos) << body;
  EXPECT_EQ(body.find("<v:shape ", body.find("<v:shape ") + 1), std::string::npos) << body;
}

}  // namespace

// Run and paragraph properties: what differs from the base is written, in
// the schema's order, with the units and value words of the host's fields.
#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/text/wide_string.h"

namespace {

// Compares the XML from WriteRPr and WritePPr with expected strings, so element order is checked
// along with the values. The helpers build font records, paragraph formats and styles, and Writer
// passes them to a probe and returns the text of the element written. Part of the input is not an
// argument but state of the probe: colour, background, baseline, numbering, page size and the
// current style. The current style acts as the base when none is passed, so tests set this state
// before the call.
const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

// Heights are negative twips, twenty to the point: -240 is 12 pt and comes out as w:sz 24, which
// counts half-points.
HostFontRecord Font(int16_t height = -240, int16_t weight = 400) {
  HostFontRecord font;
  font.attributes.height = height;
  font.attributes.weight = weight;
  return font;
}

// No terminator is copied, so a face has to fit the array, and a shorter one relies on the record
// starting out zeroed.
HostFontNameExt Face(WideStringView face) {
  HostFontNameExt names;
  for (size_t i = 0; i < face.size(); ++i) names.face[i] = face[i];
  return names;
}

// A paragraph style of 12 pt Arial, automatic colour, no background, and
// the given paragraph format.
StyleEntry ParagraphStyle(const HostParagraphFormat& format = HostParagraphFormat{}) {
  StyleEntry style;
  style.format.kind = kHostParagraphStyle;
  style.font = Font();
  style.faceName = Face(WTEXT("Arial"));
  style.paragraphFormat = format;
  style.name = WTEXT("Base");
  return style;
}

// The probe lives as long as its Writer, so anything set on it, including the format PPr stores,
// stays for later calls. A new Writer per case keeps one case's settings out of the next.
struct Writer {
  ExportProbe probe{std::span<const uint8_t>{}, nullptr};

  std::string RPr(const HostFontRecord& font, const HostFontNameExt& names,
                  const StyleEntry* style = nullptr, const StyleEntry* base = nullptr) {
    return WrittenXml([&](XmlWriterNode* root) {
      EXPECT_TRUE(probe.WriteRPr(root->AddChild(kElementRPr, W()), font, &names, style, base));
    });
  }
  std::string PPr(const HostParagraphFormat& format, const StyleEntry* base = nullptr) {
    probe.formatting().paraFormat = format;
    return WrittenXml([&](XmlWriterNode* root) {
      EXPECT_TRUE(probe.WritePPr(root->AddChild(kElementPPr, W()), base));
    });
  }
};

// Colours hold red in the low byte, so 0x0000FF is written as FF0000. Height 241 and baseline 40
// are divided by ten to give half-points, 24 and 4. There is no w:u, because a missing underline
// is not spelt out when there is no base.
TEST(WriteRPr, WithoutABaseEveryPropertyIsWrittenInSchemaOrder) {
  Writer w;
  w.probe.formatting().charFormat.color = 0x0000FF;
  w.probe.formatting().charFormat.background = 0x00FF00;
  // A run of an image without style records keeps its baseline too.
  w.probe.formatting().charFormat.baseline = 40;
  EXPECT_EQ(w.RPr(Font(-241), Face(WTEXT("Arial"))),
            "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\"/>"
            "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>"
            "<w:color w:val=\"FF0000\"/><w:position w:val=\"4\"/><w:sz w:val=\"24\"/>"
            "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:rPr>");
  EXPECT_FALSE(w.probe.WriteRPr(nullptr, Font(), nullptr, nullptr, nullptr));
}

// Sizes are compared after conversion: 245 and 240 both give 24, so nothing is written. Weight is
// compared as a number, but of the weights here just 700 means bold, so 800 differs from the
// style's 400 and still writes "off". The baseline is not compared with the style; 0 writes
// nothing and -25 becomes -2.
TEST(WriteRPr, ARunWritesWhatDiffersFromItsParagraphStyle) {
  const StyleEntry base = ParagraphStyle();
  const struct {
    const char* name;
    HostFontRecord font;
    WideString face;
    int16_t baseline;
    int32_t color;
    std::string rpr;
  } cases[] = {
      {"all equal", Font(), WTEXT("Arial"), 0, kHostAutomaticColor, "<w:rPr/>"},
      {"a baseline is always written, tenths toward zero", Font(), WTEXT("Arial"), -25,
       kHostAutomaticColor, "<w:rPr><w:position w:val=\"-2\"/></w:rPr>"},
      {"sizes compared in half-points", Font(-245), WTEXT("Arial"), 0, kHostAutomaticColor,
       "<w:rPr/>"},
      {"weight 700 is bold", Font(-240, 700), WTEXT("Arial"), 0, kHostAutomaticColor,
       "<w:rPr><w:b w:val=\"on\"/></w:rPr>"},
      {"weight 800 is not", Font(-240, 800), WTEXT("Arial"), 0, kHostAutomaticColor,
       "<w:rPr><w:b w:val=\"off\"/></w:rPr>"},
      {"face and colour", Font(), WTEXT("Times"), 0, 0x000000,
       "<w:rPr><w:rFonts w:ascii=\"Times\" w:hAnsi=\"Times\" w:eastAsia=\"Times\"/>"
       "<w:color w:val=\"000000\"/></w:rPr>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w;
    // RPr is given no base below, so the current style takes that role.
    w.probe.styles().current = &base;
    w.probe.formatting().charFormat.baseline = c.baseline;
    w.probe.formatting().charFormat.color = c.color;
    EXPECT_EQ(w.RPr(c.font, Face(c.face)), c.rpr);
  }
}

TEST(WriteRPr, UnderlineWords) {
  StyleEntry underlined = ParagraphStyle();
  underlined.font.attributes.underline = 1;
  StyleEntry character = ParagraphStyle();
  character.format.kind = kHostCharacterStyle;
  const StyleEntry plain = ParagraphStyle();
  // A value that differs from the base gets its word, and 3, which has none of its own, becomes
  // "none". Equal values write nothing, except that a character style as base brings an explicit
  // "none" even where both are 0.
  const struct {
    uint8_t underline;
    const StyleEntry* base;
    const char* value;  // null: no w:u
  } cases[] = {
      {1, &plain, "single"},     {2, &plain, "double"},    {8, &plain, "wave"},
      {3, &plain, "none"},       {5, &plain, "words"},     {4, &plain, "words"},
      {1, &underlined, nullptr}, {0, &underlined, "none"}, {0, &plain, nullptr},
      {0, nullptr, nullptr},     {0, &character, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.underline});
    Writer w;
    HostFontRecord font = Font();
    font.attributes.underline = c.underline;
    const std::string rpr = w.RPr(font, Face(WTEXT("Arial")), nullptr, c.base);
    const size_t at = rpr.find("<w:u ");
    if (c.value == nullptr) {
      EXPECT_EQ(at, std::string::npos) << rpr;
    } else {
      EXPECT_EQ(rpr.substr(at, rpr.find("/>", at) - at),
                std::string("<w:u w:val=\"") + c.value + "\"");
    }
  }
}

// The mask decides what is written, not the content of the font: with mask 0 the face, weight and
// size are all passed over. 0x002 lets the size through, 0x040 and 0x080 together the colour and
// position, and 0x010 the underline.
TEST(WriteRPr, ACharacterStyleWritesOnlyWhatItsMaskNames) {
  StyleEntry style = ParagraphStyle();
  style.format.kind = kHostCharacterStyle;
  style.format.baseline = 30;
  Writer w;
  style.format.propertyMask = 0;
  EXPECT_EQ(w.RPr(style.font, style.faceName, &style), "<w:rPr/>");
  style.format.propertyMask = 0x002;
  EXPECT_EQ(w.RPr(style.font, style.faceName, &style), "<w:rPr><w:sz w:val=\"24\"/></w:rPr>");
  // While no paragraph is written the style's own baseline is its position.
  style.format.propertyMask = 0x040 | 0x080;
  EXPECT_EQ(w.RPr(style.font, style.faceName, &style),
            "<w:rPr><w:color w:val=\"auto\"/><w:position w:val=\"3\"/></w:rPr>");
  // A style that names the underline and has none says so, with or
  // without a base.
  style.format.propertyMask = 0x010;
  EXPECT_EQ(w.RPr(style.font, style.faceName, &style), "<w:rPr><w:u w:val=\"none\"/></w:rPr>");
  const StyleEntry plain = ParagraphStyle();
  EXPECT_EQ(w.RPr(style.font, style.faceName, &style, &plain), "<w:rPr/>");
}

// The wide name wins if it has characters. A null pointer and an empty name both lead to the
// record's 8-bit face, and if that is empty too the result is an empty string.
TEST(WriteRPr, FaceNamesFallBackToTheEightBitFace) {
  HostFontRecord font = Font();
  const char ansi[] = "Courier";
  for (size_t i = 0; ansi[i] != 0; ++i) font.face[i] = static_cast<uint8_t>(ansi[i]);
  const HostFontNameExt empty = Face(WTEXT(""));
  const HostFontNameExt wide = Face(WTEXT("Wide"));
  EXPECT_EQ(ExportProbe::FontName(font, nullptr), WTEXT("Courier"));
  EXPECT_EQ(ExportProbe::FontName(font, &empty), WTEXT("Courier"));
  EXPECT_EQ(ExportProbe::FontName(font, &wide), WTEXT("Wide"));
  EXPECT_EQ(ExportProbe::FontName(Font(), nullptr), WTEXT(""));
}

// A paragraph format like a style's, 100% line spacing.
HostParagraphFormat Format() {
  HostParagraphFormat format;
  format.lineSpacing = 100;
  return format;
}

TEST(WritePPr, WithoutABaseTheSpacingIndentsAndAlignmentAreWritten) {
  Writer w;
  HostParagraphFormat format = Format();
  format.flags = kParaKeepWithNext | 0x00E0 | kParaAlignJustify;
  format.spaceBefore = 120;
  // The field is unsigned, so -360 is stored as 65176 and must be read back as signed to give
  // w:left -360. The negative first line becomes w:hanging with its sign dropped.
  format.leftIndent = static_cast<uint16_t>(-360);
  format.firstLineIndent = -240;
  EXPECT_EQ(w.PPr(format),
            "<w:pPr><w:keepNext/><w:widowControl w:val=\"on\"/>"
            "<w:spacing w:before=\"120\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
            "<w:ind w:left=\"-360\" w:right=\"0\" w:hanging=\"240\"/><w:jc w:val=\"both\"/>"
            "</w:pPr>");
  EXPECT_FALSE(w.probe.WritePPr(nullptr, nullptr));
}

// A flag set in the style but not in the paragraph has to be written as "off", as with keepLines,
// because leaving it out would let the style's setting through. The page break is set in the
// paragraph alone and needs no value. Flags equal on both sides are left out.
TEST(WritePPr, FlagsAgainstTheBaseAreOnOffOrLeftOut) {
  HostParagraphFormat based = Format();
  based.flags = kParaKeepLines | 0x00E0;
  const StyleEntry base = ParagraphStyle(based);
  Writer w;
  HostParagraphFormat format = Format();
  format.flags = kParaPageBreakBefore | kParaAlignCentre;
  EXPECT_EQ(w.PPr(format, &base),
            "<w:pPr><w:keepLines w:val=\"off\"/><w:pageBreakBefore/>"
            "<w:widowControl w:val=\"off\"/><w:jc w:val=\"center\"/></w:pPr>");
  EXPECT_EQ(w.PPr(based, &base), "<w:pPr/>");
}

// With the top bit clear the value is a percentage, multiplied by 2.4: 115 gives 276. With it set
// the low 15 bits are twips, 240 for 0x80F0, and the flag chooses between "exact" and "atLeast".
TEST(WritePPr, LineSpacing) {
  const struct {
    uint16_t lineSpacing;
    uint16_t flags;
    const char* spacing;
  } cases[] = {
      {150, 0, "w:line=\"360\" w:lineRule=\"auto\""},
      {115, 0, "w:line=\"276\" w:lineRule=\"auto\""},
      {0x80F0, kParaExactSpacing, "w:line=\"240\" w:lineRule=\"exact\""},
      {0x80F0, 0, "w:line=\"240\" w:lineRule=\"atLeast\""},
  };
  const StyleEntry base = ParagraphStyle(Format());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spacing);
    Writer w;
    HostParagraphFormat format = Format();
    format.lineSpacing = c.lineSpacing;
    format.flags = c.flags;
    EXPECT_EQ(w.PPr(format, &base), std::string("<w:pPr><w:spacing ") + c.spacing + "/></w:pPr>");
  }
}

// Widths change from twips to eighths of a point and stop at 96, where 300 twips would give 120.
// One twip is 0.4 of an eighth, which comes to 0 and leaves w:sz out. Distances become whole
// points with halves rounded up: 30 gives 2 and 10 gives 1.
TEST(WritePPr, Borders) {
  constexpr uint16_t kBorderSides = 0x000F;
  const std::string none = "w:val=\"none\"/>";
  const auto sides = [](const std::string& line) {
    return "<w:top " + line + "<w:left " + line + "<w:bottom " + line + "<w:right " + line;
  };
  // The border between paragraphs copies a full box, is "nil" when the paragraph lacks sides, and
  // is left out when the paragraph or its style carries the no-between flag.
  const struct {
    const char* name;
    uint16_t flags;
    uint16_t width;
    uint16_t distance;
    uint16_t baseFlags;
    std::string borders;
  } cases[] = {
      {"a box of 300 twips at 30", kBorderSides, 300, 30, 0,
       sides("w:val=\"single\" w:sz=\"96\" w:space=\"2\"/>") +
           "<w:between w:val=\"single\" w:sz=\"96\" w:space=\"2\"/>"},
      {"a double box of 1 twip, no border between",
       kBorderSides | kHostBorderDouble | kHostBorderNoBetween, 1, 10, 0,
       sides("w:val=\"double\" w:space=\"1\"/>")},
      {"left and right only: between is nil", kHostBorderLeft | kHostBorderRight, 20, 0, 0,
       "<w:top " + none + "<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\"/><w:bottom " + none +
           "<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\"/><w:between w:val=\"nil\"/>"},
      {"the style's box, the paragraph none", 0, 0, 0, kBorderSides,
       sides(none) + "<w:between w:val=\"nil\"/>"},
      {"the style's box without between", 0, 0, 0, kBorderSides | kHostBorderNoBetween,
       sides(none)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostParagraphFormat based = Format();
    based.borderFlags = c.baseFlags;
    const StyleEntry base = ParagraphStyle(based);
    HostParagraphFormat format = Format();
    format.borderFlags = c.flags;
    format.borderWidth = c.width;
    format.borderDistance = c.distance;
    Writer w;
    EXPECT_EQ(w.PPr(format, &base), "<w:pPr><w:pBdr>" + c.borders + "</w:pBdr></w:pPr>");
  }
}

TEST(WritePPr, BordersLikeTheStylesButForWidthOrDistance) {
  // The flags are the same in paragraph and style, so comparing flags alone would miss the
  // difference. One changed measure writes the whole set again, with "none" for the three sides
  // that have no line. A width of 10 twips gives 4 eighths, and a distance of 40 gives 2 points.
  const uint16_t bottom = kHostBorderBottom | kHostBorderSingle | kHostBorderNoBetween;
  HostParagraphFormat based = Format();
  based.borderFlags = bottom;
  based.borderWidth = 30;
  based.borderDistance = 20;
  const StyleEntry base = ParagraphStyle(based);
  const std::string none = "w:val=\"none\"/>";
  const struct {
    uint16_t width;
    uint16_t distance;
    std::string borders;  // empty: no w:pBdr
  } cases[] = {
      {30, 20, ""},
      {10, 20,
       "<w:top " + none + "<w:left " + none +
           "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"1\"/><w:right " + none},
      {30, 40,
       "<w:top " + none + "<w:left " + none +
           "<w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"2\"/><w:right " + none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    HostParagraphFormat format = based;
    format.borderWidth = c.width;
    format.borderDistance = c.distance;
    Writer w;
    EXPECT_EQ(w.PPr(format, &base),
              c.borders.empty() ? "<w:pPr/>" : "<w:pPr><w:pBdr>" + c.borders + "</w:pBdr></w:pPr>");
  }
  // Without a side on either, a width is no border.
  HostParagraphFormat plain = Format();
  plain.borderWidth = 10;
  const StyleEntry unbordered = ParagraphStyle(Format());
  Writer w;
  EXPECT_EQ(w.PPr(plain, &unbordered).find("pBdr"), std::string::npos);
}

TEST(WritePPr, ListNumbersAndTheStylesListSwitchedOff) {
  StyleEntry listed = ParagraphStyle(Format());
  listed.format.list.kind = static_cast<uint16_t>(HostListKind::kBullet);
  const StyleEntry plain = ParagraphStyle(Format());
  Writer w;
  w.probe.formatting().paraNumbering.list.kind = static_cast<uint16_t>(HostListKind::kDecimal);
  w.probe.formatting().paraNumbering.numId = 4;
  w.probe.formatting().paraNumbering.level = 1;
  EXPECT_EQ(w.PPr(Format(), &plain),
            "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr>");
  // The probe still holds list 4, so the numbering is reset first. Over a style with a list the
  // empty numbering writes numId 0, which switches the inherited list off; over a plain style
  // there is nothing to switch off.
  w.probe.formatting().paraNumbering = ExportParaNumbering{};
  EXPECT_EQ(w.PPr(Format(), &listed),
            "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr></w:pPr>");
  EXPECT_EQ(w.PPr(Format(), &plain), "<w:pPr/>");
}

TEST(WritePPr, TabStops) {
  HostParagraphFormat based = Format();
  based.tabs[0] = HostTabStop{1, 720};
  based.tabs[1] = HostTabStop{2, 1440};
  const StyleEntry base = ParagraphStyle(based);
  const StyleEntry plain = ParagraphStyle(Format());

  // The style's stops the paragraph lacks are cleared after its own.
  Writer w;
  HostParagraphFormat format = Format();
  // The stop at 720 equals the style's and is not repeated. Kind 3 is centred, 4 decimal, and 9,
  // which has no word of its own, becomes left. Positions are unsigned, so 0xFFFF is 65535 and not
  // -1.
  format.tabs[0] = HostTabStop{1, 720};
  format.tabs[1] = HostTabStop{3, 2000};
  format.tabs[2] = HostTabStop{4, 0xFFFF};
  format.tabs[3] = HostTabStop{9, 3000};
  EXPECT_EQ(w.PPr(format, &base),
            "<w:pPr><w:tabs><w:tab w:val=\"center\" w:pos=\"2000\"/>"
            "<w:tab w:val=\"decimal\" w:pos=\"65535\"/><w:tab w:val=\"left\" w:pos=\"3000\"/>"
            "<w:tab w:val=\"clear\" w:pos=\"1440\"/></w:tabs></w:pPr>");

  // A right tab at the text edge stands at the text width in a paragraph,
  // ends the list, and is not written for a style.
  HostParagraphFormat edge = Format();
  // Kind 5 ignores its stored position and takes the text width, 12240 - 1800 - 1440 = 9000. The
  // stop at 100 stands after it and is therefore dropped.
  edge.tabs[0] = HostTabStop{5, 0x7FFF};
  edge.tabs[1] = HostTabStop{1, 100};
  w.probe.sections().current.pageWidth = 12240;
  w.probe.sections().current.marginLeft = 1800;
  w.probe.sections().current.marginRight = 1440;
  w.probe.styles().current = &plain;
  EXPECT_EQ(w.PPr(edge), "<w:pPr><w:tabs><w:tab w:val=\"right\" w:pos=\"9000\"/></w:tabs></w:pPr>");
  // No current style means that a style is being written, not a paragraph; the base is then passed
  // as an argument.
  w.probe.styles().current = nullptr;
  EXPECT_EQ(w.PPr(edge, &plain), "<w:pPr/>");
  // A page narrower than its margins gives 0.
  w.probe.styles().current = &plain;
  // The margins add up to 3240, so the width would be -240 and is raised to 0.
  w.probe.sections().current.pageWidth = 3000;
  EXPECT_EQ(w.PPr(edge), "<w:pPr><w:tabs><w:tab w:val=\"right\" w:pos=\"0\"/></w:tabs></w:pPr>");
}

TEST(WritePPr, AStopOfTheStylesPositionIsNotCleared) {
  // A stop of another kind at a position of the style's, or the right tab
  // at the text edge where the style has its right tab, replaces the
  // style's stop: a "clear" after it would take the paragraph's away.
  HostParagraphFormat based = Format();
  based.tabs[0] = HostTabStop{3, 4320};
  based.tabs[1] = HostTabStop{2, 8640};
  const StyleEntry base = ParagraphStyle(based);
  Writer w;
  w.probe.sections().current.pageWidth = 12240;
  w.probe.sections().current.marginLeft = 1800;
  w.probe.sections().current.marginRight = 1800;
  w.probe.styles().current = &base;
  HostParagraphFormat format = Format();
  format.tabs[0] = HostTabStop{1, 4320};
  // The stored 0 is not used: the stop stands at 12240 - 3600 = 8640. Clearing has to compare this
  // computed position, or the style's stop at 8640 would count as missing and be cleared. Its kind
  // plays no part there, as the left stop replacing the centred one at 4320 shows.
  format.tabs[1] = HostTabStop{5, 0};
  EXPECT_EQ(w.PPr(format),
            "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"4320\"/>"
            "<w:tab w:val=\"right\" w:pos=\"8640\"/></w:tabs></w:pPr>");
}

}  // namespace

// The style sheet handed to the host: which styles are handed and how they
// are numbered, the default paragraph style, and the bytes of each
// HostStyleFormat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostimage/host_trailer_records.h"
#include "import/styles/styles_probe.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

std::string Style(const std::string& attributes, const std::string& children = "") {
  return "<w:style " + attributes + ">" + children + "</w:style>";
}

// The records of the sheet with their names.
struct SheetRecord {
  HostStyleFormat format;
  WideString name;
  std::vector<uint8_t> bytes;
};

// Walks records that lie end to end, each as long as its own recordSize says. A record that would
// run past the buffer reports a failure and ends the walk, so the caller then gets fewer records
// than style_count().
std::vector<SheetRecord> SheetOf(const StylesProbe& probe) {
  const HostDocumentRecord& record = probe.builderState().documentRecord;
  const SharedBuffer& buffer = record.style_records();
  std::vector<SheetRecord> out;
  uint32_t offset = 0;
  for (uint16_t i = 0; i < record.style_count(); ++i) {
    EXPECT_LE(offset + HostStyleFormat::kFixedSize, buffer.length);
    // EXPECT_LE lets the function go on after a failure, so this check is what keeps Read inside
    // the buffer.
    if (offset + HostStyleFormat::kFixedSize > buffer.length) break;
    SheetRecord r;
    r.format = HostStyleFormat::Read(buffer.data + offset);
    EXPECT_LE(offset + r.format.recordSize, buffer.length);
    if (offset + r.format.recordSize > buffer.length) break;
    r.bytes.assign(buffer.data + offset, buffer.data + offset + r.format.recordSize);
    // Takes two bytes at a time up to the zero unit. The bound counts both bytes, so a name
    // without a terminator ends at the record's edge.
    for (uint32_t at = HostStyleFormat::kNameOffset; at + 2 <= r.format.recordSize; at += 2) {
      const WCHAR unit = GetWchar(buffer.data + offset + at);
      if (unit == 0) break;
      r.name.push_back(unit);
    }
    out.push_back(std::move(r));
    offset += out.back().format.recordSize;
  }
  // Bytes left over after the last record fail here.
  EXPECT_EQ(offset, buffer.length);
  return out;
}

// Neither table style becomes a record. With no paragraph style in the input, Normal is added as
// the third style, behind T1 and T2, and both of them take its host number 1.
TEST(StyleSheetTest, OnlyTableStylesGiveOneAddedNormal) {
  const std::string styles = StylesXml(Style("w:type=\"table\" w:styleId=\"T1\"") +
                                       Style("w:type=\"table\" w:styleId=\"T2\""));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const std::vector<SheetRecord> sheet = SheetOf(read.probe);
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].name, WTEXT("Normal"));
  EXPECT_EQ(sheet[0].format.kind, 1);
  EXPECT_EQ(read.probe.StyleById("T1").hostStyleNumber, 1);
  EXPECT_EQ(read.probe.StyleById("T2").hostStyleNumber, 1);
  EXPECT_EQ(read.probe.styleState().defaultParagraphStyle, 3u);
  EXPECT_EQ(read.probe.Style(3).styleId, WTEXT("Normal"));
}

// The name alone does not make a style the default: MyNormal stays record one without a built-in
// number, and a new default is added as style 2. As the name Normal is taken, the added style is
// called Normal1.
TEST(StyleSheetTest, NormalNameWithCustomIdAddsNormal1) {
  const std::string styles =
      StylesXml(Style("w:type=\"paragraph\" w:styleId=\"MyNormal\"", "<w:name w:val=\"Normal\"/>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const std::vector<SheetRecord> sheet = SheetOf(read.probe);
  ASSERT_EQ(sheet.size(), 2u);
  EXPECT_EQ(sheet[0].name, WTEXT("Normal"));
  EXPECT_EQ(sheet[0].format.hasBuiltin, 0);
  EXPECT_EQ(sheet[1].name, WTEXT("Normal1"));
  EXPECT_EQ(read.probe.styleState().defaultParagraphStyle, 2u);
}

// The input mixes handed and skipped styles, so a host number can differ from the position in the
// input: Heading1 is the third style but gets 2, and Body is the sixth but gets 4.
TEST(StyleSheetTest, NumbersReferencesAndLayout) {
  const std::string styles =
      StylesXml(Style("w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"",
                      "<w:name w:val=\"Default Paragraph Font\"/>") +
                Style("w:type=\"paragraph\" w:styleId=\"Normal\"",
                      "<w:name w:val=\"Normal\"/><w:next w:val=\"Normal\"/>") +
                Style("w:type=\"paragraph\" w:styleId=\"Heading1\"",
                      "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
                      "<w:next w:val=\"Body\"/>") +
                Style("w:type=\"table\" w:styleId=\"Grid\"") +
                Style("w:type=\"character\" w:styleId=\"Link\"",
                      "<w:name w:val=\"Lk\"/><w:basedOn w:val=\"DefaultParagraphFont\"/>") +
                Style("w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Body\"",
                      "<w:name w:val=\"Body\"/><w:next w:val=\"Grid\"/>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const StylesProbe& p = read.probe;
  // Handed: Normal 1, Heading1 2, Link 3, Body 4; D = Normal's 1.
  EXPECT_EQ(p.StyleById("DefaultParagraphFont").hostStyleNumber, 1);
  EXPECT_EQ(p.StyleById("Grid").hostStyleNumber, 1);
  const std::vector<SheetRecord> sheet = SheetOf(p);
  ASSERT_EQ(sheet.size(), 4u);

  const SheetRecord& normal = sheet[0];
  EXPECT_EQ(normal.name, WTEXT("Normal"));
  // 274 bytes stand before the name, which takes two bytes a unit and two for its zero: 274 + 14 =
  // 288 for the six letters of Normal.
  EXPECT_EQ(normal.format.recordSize, 276u + 2 * 6);
  EXPECT_EQ(GetU16(normal.bytes.data() + 246), 2 * 6 + 2);
  EXPECT_EQ(normal.format.nextStyle, 0);  // itself
  EXPECT_EQ(normal.format.hasBuiltin, 1);
  EXPECT_EQ(GetI32(normal.bytes.data() + 256), 0);

  const SheetRecord& heading = sheet[1];
  EXPECT_EQ(heading.format.kind, 1);
  EXPECT_EQ(heading.format.baseStyle, 1);
  // Body comes later in the sheet, so this reference points forward.
  EXPECT_EQ(heading.format.nextStyle, 4);
  EXPECT_EQ(heading.format.hasBuiltin, 1);
  EXPECT_EQ(GetI32(heading.bytes.data() + 256), 1);
  EXPECT_EQ(heading.format.propertyMask, 0u);

  const SheetRecord& link = sheet[2];
  EXPECT_EQ(link.format.kind, 2);
  EXPECT_EQ(link.format.baseStyle, 1);  // the default paragraph font reads as D
  EXPECT_EQ(link.format.nextStyle, 0);

  const SheetRecord& body = sheet[3];
  EXPECT_EQ(body.format.hasBuiltin, 0);
  // Normal has 0 in this field too, so hasBuiltin is what tells a custom style from it.
  EXPECT_EQ(GetI32(body.bytes.data() + 256), 0);
  EXPECT_EQ(body.format.nextStyle, 1);  // a table style reads as D
  // Reserved ranges stay zero.
  for (const SheetRecord& r : sheet) {
    for (size_t at : {60u, 232u, 252u, 260u}) {
      // The ranges are 60 to 75, 232 to 243, 252 to 255 and 260 to 273; the last one ends right
      // before the name at 274.
      const size_t length = at == 60 ? 16 : at == 232 ? 12 : at == 252 ? 4 : 14;
      for (size_t i = 0; i < length; ++i) EXPECT_EQ(r.bytes[at + i], 0) << at + i;
    }
  }
}

// A character style's record keeps only what its mask defines; masks 0 and
// 0x1FF keep everything as computed.
TEST(StyleSheetTest, CharacterStyleMaskClearsUndefinedFields) {
  const std::string styles =
      StylesXml(Style("w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"") +
                Style("w:type=\"character\" w:styleId=\"B\"", "<w:rPr><w:b/></w:rPr>") +
                Style("w:type=\"character\" w:styleId=\"None\"") +
                Style("w:type=\"character\" w:styleId=\"All\"",
                      "<w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"30\"/><w:b/><w:i/>"
                      "<w:u w:val=\"single\"/><w:strike/><w:position w:val=\"2\"/>"
                      "<w:color w:val=\"FF0000\"/><w:highlight w:val=\"yellow\"/></w:rPr>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const std::vector<SheetRecord> sheet = SheetOf(read.probe);
  ASSERT_EQ(sheet.size(), 4u);

  const HostStyleFormat& bold = sheet[1].format;
  // Bold alone sets bit 0x4. The zeros checked below come from the clearing, since the style
  // without properties shows that the computed values, such as a height of -200, are not zero.
  EXPECT_EQ(bold.propertyMask, 0x4u);
  EXPECT_EQ(bold.font.weight, 700);
  EXPECT_EQ(bold.font.height, 0);
  EXPECT_EQ(bold.font.italic, 0);
  EXPECT_EQ(bold.font.underline, 0);
  EXPECT_EQ(bold.font.strikeout, 0);
  EXPECT_EQ(bold.font.charset, 0);
  EXPECT_EQ(bold.font.pitchAndFamily, 0);
  EXPECT_EQ(bold.baseline, 0);
  EXPECT_EQ(bold.color, 0);
  EXPECT_EQ(bold.background, 0);
  EXPECT_EQ(bold.ansiFace[0], 0);
  EXPECT_EQ(bold.face[0], 0);

  const HostStyleFormat& none = sheet[2].format;
  EXPECT_EQ(none.propertyMask, 0u);
  // No size is given, so this is the resolved default of 10 points, stored as negative twentieths
  // of a point.
  EXPECT_EQ(none.font.height, -200);
  EXPECT_EQ(none.font.weight, 400);
  EXPECT_NE(none.face[0], 0);
  EXPECT_NE(none.ansiFace[0], 0);
  EXPECT_NE(none.color, 0);

  const HostStyleFormat& all = sheet[3].format;
  // Nine properties are given, from fonts to highlight, and nine bits are set.
  EXPECT_EQ(all.propertyMask, 0x1FFu);
  // w:sz counts half-points: 30 is 15 points, or 300 twentieths.
  EXPECT_EQ(all.font.height, -300);
  EXPECT_EQ(all.font.weight, 700);
  EXPECT_EQ(all.font.italic, 1);
  EXPECT_EQ(all.font.underline, 1);
  EXPECT_EQ(all.font.strikeout, 1);
  // w:position counts half-points as well: 2 is one point, or 20 twentieths.
  EXPECT_EQ(all.baseline, 20);
  // The hex text runs red, green, blue, while the stored value has red in its low byte.
  EXPECT_EQ(all.color, 0x0000FF);
  EXPECT_EQ(WideString(all.face.data(), 5), WTEXT("Arial"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.ansiFace.data())), "Arial");
}

// The name size is a 16-bit field: 32766 units and the zero make 65534 bytes, whereas one more
// unit would make 65536. The record size, 274 + 65534 = 65808, goes beyond 16 bits and must not be
// narrowed to them.
TEST(StyleSheetTest, LongNamesAreCut) {
  const std::string name(40000, 'n');
  const std::string styles = StylesXml(
      Style("w:type=\"paragraph\" w:styleId=\"Normal\"", "<w:name w:val=\"" + name + "\"/>"));
  StylesRead read(&styles);
  ASSERT_EQ(read.code, 0);
  const std::vector<SheetRecord> sheet = SheetOf(read.probe);
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].format.nameSize, 2 * 32766 + 2);
  EXPECT_EQ(sheet[0].format.recordSize, 274u + 2 * 32766 + 2);
  EXPECT_EQ(sheet[0].name.size(), 32766u);
}

// The list texts a numbered style names: into the sheet's own string list
// from host version 1500, kept as they are below it.
TEST(StyleSheetTest, ListTextIdsAreReinternedFrom1500) {
  for (const uint16_t version : {1400, 1500}) {
    const std::string styles = StylesXml(Style("w:type=\"paragraph\" w:styleId=\"Normal\""));
    StylesRead read(&styles, version);
    ASSERT_EQ(read.code, 0);
    StylesProbe& p = read.probe;
    // Ids count from one in order of interning, so these two get 1 and 2, the values put into the
    // list fields below.
    p.builderState().documentNames.Intern(WTEXT("first"));
    p.builderState().documentNames.Intern(WTEXT("second"));
    StringPool strings;
    // This entry takes id 1 and so shifts the reinterned ids. With an empty pool 1 and 2 would
    // stay 1 and 2, and the ids would look alike in both versions.
    strings.Intern(WTEXT("kept"));
    std::vector<uint8_t> records;
    p.formattingState().hostParagraphFormat.list.prefixTextId = 1;
    p.formattingState().hostParagraphFormat.list.suffixTextId = 2;
    p.styleState().styleSheetActive = true;
    StyleRecord& style = p.styleState().styles.at(0);
    p.AppendHostStyleFormat(style, 1, strings, records);
    const HostStyleFormat record = HostStyleFormat::Read(records.data());
    if (version >= 1500) {
      EXPECT_EQ(record.list.prefixTextId, 2);  // "first" after "kept"
      EXPECT_EQ(record.list.suffixTextId, 3);
      EXPECT_EQ(strings.size(), 3u);
    } else {
      EXPECT_EQ(record.list.prefixTextId, 1);
      EXPECT_EQ(record.list.suffixTextId, 2);
      // Below 1500 the ids still refer to documentNames, so nothing is added to this pool.
      EXPECT_EQ(strings.size(), 1u);
    }
    // The list bytes of the paragraph format are reset afterwards.
    EXPECT_EQ(p.formattingState().hostParagraphFormat.list.kind, 1);
    // The format is shared state that outlives the call, so an id left in it could carry over into
    // a later record.
    EXPECT_EQ(p.formattingState().hostParagraphFormat.list.prefixTextId, 0);
  }
}

}  // namespace

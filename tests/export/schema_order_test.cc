// Exported parts follow the schema's sequences: a document whose
// paragraphs, runs, styles and lists use every property the writers know,
// with a section break that gets a paragraph of its own.
#include "support/schema_order.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "hostimage/host_trailer_records.h"

namespace {

// Tries the order checker on hand-written fragments with known faults, then turns it on three
// parts of a real export. For the export, a block, two sections and a second style are filled with
// properties, the built image is patched in place at that style, and the patched bytes are
// exported. An empty fault list would also fit a document that had lost its properties, so the
// second test ends by searching for the elements themselves.
TEST(SchemaOrder, TheCheckerFindsChildrenOutOfOrderUnknownOrTwice) {
  EXPECT_TRUE(SchemaOrderFaults("<w:p><w:pPr><w:pStyle/><w:jc/><w:rPr><w:b/><w:sz/></w:rPr>"
                                "<w:sectPr><w:pgSz/></w:sectPr></w:pPr></w:p>")
                  .empty());
  EXPECT_EQ(SchemaOrderFaults("<w:pPr><w:rPr/><w:sectPr/><w:rPr/></w:pPr>"),
            std::vector<std::string>{"w:rPr after w:sectPr in w:pPr"});
  EXPECT_EQ(SchemaOrderFaults("<w:rPr><w:sz w:val=\"2\"/><w:b/><w:x/></w:rPr>"),
            (std::vector<std::string>{"w:b after w:sz in w:rPr", "w:x in w:rPr"}));
  // In a sequence a repeated child is reported as standing after itself; the wording with "twice"
  // is for w:trPr, whose children have no order to break.
  EXPECT_EQ(SchemaOrderFaults("<w:lvl><w:start/><w:start/></w:lvl>"),
            std::vector<std::string>{"w:start after w:start in w:lvl"});
  // A row's properties are a choice: any order, each once.
  EXPECT_TRUE(SchemaOrderFaults("<w:tr><w:trPr><w:trHeight/><w:cantSplit/><w:gridBefore/>"
                                "</w:trPr><w:tc/><w:tc/></w:tr>")
                  .empty());
  EXPECT_EQ(SchemaOrderFaults("<w:trPr><w:cantSplit/><w:cantSplit/></w:trPr>"),
            std::vector<std::string>{"w:cantSplit twice in w:trPr"});
  EXPECT_EQ(SchemaOrderFaults("<w:tcPr><w:shd/><w:tcBorders/></w:tcPr>"
                              "<w:tblPr><w:tblInd/><w:jc/></w:tblPr>"),
            (std::vector<std::string>{"w:tcBorders after w:shd in w:tcPr",
                                      "w:jc after w:tblInd in w:tblPr"}));
}

TEST(SchemaOrder, EveryWrittenPropertyStandsWhereTheSchemaPutsIt) {
  TestBlock block = SimpleBlock(WTEXT(""));
  block.text = WTEXT("Aa\x0C\rB\rC");
  block.paraStyles = true;
  block.paraNumbering = true;
  TestFont rich;
  rich.weight = 700;
  rich.italic = 1;
  rich.underline = 2;
  rich.strikeout = 1;
  rich.face = WTEXT("Courier");
  block.fonts.push_back(rich);
  // Positions count from 1: the seven characters take 1 to 7, and the second run covers 2 to 8,
  // one past the text, as the last paragraph does.
  block.runs = {TestRun{.font = 2, .first = 1, .length = 1, .baseline = 20, .color = 0xFF},
                TestRun{.font = 1, .first = 2, .length = 7}};
  TestParaFormat format = block.formats[0];
  format.flags = 0x0001 | 0x0008 | 0x0010 | 0x0020 | 0x8000 | 0x0002;
  format.lineSpacing = 0x8100;
  format.borderFlags = 0x000F;
  format.borderWidth = 20;
  format.tabs.insert(format.tabs.begin(), TestTab{5, 0x7FFF});
  format.leftIndent = 720;
  format.firstLineIndent = -360;
  format.list =
      TestListBytes{.kind = 4, .level = 2, .suffix = 9, .number = 1, .suffixChar = WTEXT(')')};
  // The edits above went to a copy, so formats[0] is still as the fixture made it; it must be
  // copied here, before the assignment below replaces the whole list.
  TestParaFormat bullet = block.formats[0];
  bullet.list = TestListBytes{.kind = 2, .level = 1, .bulletChar = 0xB7};
  block.formats = {format, TestParaFormat{}, bullet};
  block.paragraphs = {TestParagraph{.format = 1, .first = 1, .last = 4, .style = 2},
                      TestParagraph{.format = 2, .first = 5, .last = 6, .style = 1},
                      TestParagraph{.format = 3, .first = 7, .last = 8, .style = 1}};
  // The first section ends with a page break: nothing is pending there, so
  // its properties get a paragraph of their own.
  block.spans = std::vector<TestSpan>{{1, 1, 4}, {2, 5, 8}};
  TestSection wide;
  wide.pageWidth = 15840;
  TestImage image =
      StoryImage({BuildBlock(block)}, {BuildSection(TestSection{}), BuildSection(wide)});
  TestStyle listed;
  listed.name = WTEXT("Listed");
  listed.baseStyle = 1;
  listed.color = 0x00FF00;
  // Becomes style 2, which the first paragraph names; it has to be added before BuildImage lays
  // out the bytes.
  image.record->styles.push_back(listed);
  TestImageLayout layout;
  Bytes bytes = BuildImage(image, &layout);
  // The second style: a box, tabs and a bullet list of its own.
  size_t at = layout.record + HostDocumentHead::kSize;
  // Steps over the first style by its own stored size, so that `at` is the offset of the second.
  // The changes below are made to a copy and reach the image only with the Write to that same
  // offset.
  at += HostStyleFormat::Read(bytes.data() + at).recordSize;
  HostStyleFormat style = HostStyleFormat::Read(bytes.data() + at);
  style.paragraph.borderFlags = 0x0005;
  style.paragraph.tabs[0] = HostTabStop{2, 4000};
  style.list = HostListBytes{.kind = 2, .level = 1, .suffix = 32};
  style.Write(bytes.data() + at);

  const ExportOutcome outcome = ExportToBlock(bytes);
  ASSERT_EQ(outcome.code, 0);
  const auto entries = PackageEntries(outcome.package);
  for (const char* part : {"word/document.xml", "word/styles.xml", "word/numbering.xml"}) {
    SCOPED_TRACE(part);
    ASSERT_EQ(entries.count(part), 1u);
    // Compared with an empty list instead of calling empty(), so that a failure prints the faults.
    EXPECT_EQ(SchemaOrderFaults(entries.at(part)), std::vector<std::string>{});
  }
  // What the check went over.
  const std::string document = Compact(entries.at("word/document.xml"));
  // A w:sectPr directly after a w:rPr is how the paragraph made for the first section's break
  // shows.
  EXPECT_NE(document.find("<w:rPr><w:sz w:val=\"20\"/></w:rPr><w:sectPr>"), std::string::npos);
  for (const char* element : {"<w:keepNext/>", "<w:numPr>", "<w:pBdr>", "<w:tabs>", "<w:spacing ",
                              "<w:ind ", "<w:jc ", "<w:position ", "<w:u ", "<w:sectPr>"}) {
    EXPECT_NE(document.find(element), std::string::npos) << element;
  }
}

}  // namespace

// The result image: its exact size, the section records completed for the
// host and the empty first-page blocks of title pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostimage/host_empty_block.h"
#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Used by the header and footer parts below, which are whole XML roots and must declare the w
// prefix themselves.
const std::string kW = package_text::kWordNamespace;

TEST(ResultAssemblyTest, ExactSizeOfOneSectionImage) {
  // 1499 and 1500 lie on either side of the change in section record size, from 50 to 78 bytes.
  for (uint16_t version : {1400, 1499, 1500, 1510}) {
    SCOPED_TRACE(version);
    StoryProbe probe(PackageBuilder::MinimalDocument("<w:p><w:r><w:t>x</w:t></w:r></w:p>"),
                     version);
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    ASSERT_EQ(image.mainSizes.size(), 1u);
    ASSERT_EQ(image.sections.size(), 1u);
    const uint32_t section = version >= 1500 ? 78 : 50;
    EXPECT_EQ(image.sections[0].recordSize, section);
    // With one section and one main size, these parts must account for the whole image. The sum
    // has to match to the byte, so added or missing padding fails here.
    EXPECT_EQ(probe.imageSize, 14u + image.mainSizes[0] + 10u + image.documentRecordSize + section);
    EXPECT_EQ(image.hostVersion, version);
    EXPECT_EQ(image.sections[0].pageWidth, 12240);
  }
}

PackageBuilder TitlePageDocument(const std::string& refs) {
  PackageBuilder builder =
      PackageBuilder::MinimalDocument("<w:p/><w:sectPr>" + refs + "<w:titlePg/></w:sectPr>");
  // Both parts are in the package each time; refs decides which of them the section uses, and may
  // name the same part twice.
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({HeaderFooterRelationship("h", true, "h.xml"),
                                HeaderFooterRelationship("f", false, "f.xml")}));
  builder.Set("word/h.xml", "<w:hdr xmlns:w=\"" + kW + "\"><w:p/></w:hdr>");
  builder.Set("word/f.xml", "<w:ftr xmlns:w=\"" + kW + "\"><w:p/></w:ftr>");
  return builder;
}

TEST(ResultAssemblyTest, TitlePageGetsEmptyFirstPageBlocks) {
  const std::string header = "<w:headerReference w:type=\"default\" r:id=\"h\"/>";
  const std::string first_header = "<w:headerReference w:type=\"first\" r:id=\"h\"/>";
  const std::string footer = "<w:footerReference w:type=\"default\" r:id=\"f\"/>";
  {
    StoryProbe probe(TitlePageDocument(header + footer));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    const HostSectionView& s = image.sections.at(0);
    // The section names only a default header and footer, yet all four low bits are set: w:titlePg
    // brings in the two first-page blocks.
    EXPECT_EQ(s.contentFlags & 0xF, 0xFu);
    EXPECT_EQ(std::vector<uint8_t>(s.firstHeader, s.firstHeader + kHostEmptyBlockSize),
              std::vector<uint8_t>(kHostEmptyBlock.begin(), kHostEmptyBlock.end()));
    EXPECT_NE(s.firstFooter, nullptr);
  }
  {
    // With its own first-page header nothing is added for it.
    StoryProbe probe(TitlePageDocument(header + first_header));
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    const HostSectionView& s = image.sections.at(0);
    // No footer is named here, so neither footer bit is set, even with w:titlePg.
    EXPECT_EQ(s.contentFlags & 0xF, static_cast<uint16_t>(kSectionHeader | kSectionFirstHeader));
    // This string holds one zero unit and has length 1, so it differs from an empty string.
    EXPECT_EQ(image.hdrftrTexts[0][kSlotFirstHeader], WideString(1, WTEXT('\0')));
  }
}

TEST(ResultAssemblyTest, ColumnTail) {
  struct Case {
    std::string cols;
    uint16_t version;
    uint32_t recordSize;
    uint16_t content;
    uint32_t equalFlag;
    uint16_t columns;
    int32_t spacing;
  };
  // The first case adds 12 bytes to the 78: two column widths and the one spacing between them,
  // four bytes each. Its tail spacing is 0, as the 300 is stored in that list. The cases with
  // equal columns have no list and keep the plain record size.
  for (const Case& c : std::vector<Case>{
           {"<w:cols w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"300\"/><w:col w:w=\"5000\"/>"
            "</w:cols>",
            1510, 78 + 12, 0x3000, 0, 2, 0},
           {"<w:cols w:num=\"3\" w:space=\"500\" w:sep=\"1\"/>", 1510, 78, 0, 0x20, 3, 500},
           {"<w:cols w:num=\"1\"/>", 1510, 78, 0, 0x20, 1, 0},
           {"<w:cols w:num=\"3\"/>", 1400, 50, 0, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.cols);
    StoryProbe probe(PackageBuilder::MinimalDocument("<w:p/><w:sectPr>" + c.cols + "</w:sectPr>"),
                     c.version);
    ReadImage image;
    ASSERT_EQ(probe.RunImport(&image), 0);
    const HostSectionView& s = image.sections.at(0);
    EXPECT_EQ(s.recordSize, c.recordSize);
    EXPECT_EQ(s.contentFlags & 0x3000, c.content);
    // As written (a reader gives a record without a tail equal columns).
    EXPECT_EQ(probe.sectionState().sections.at(0).fixed.layoutFlags & 0x20, c.equalFlag);
    // The 50-byte record has no tail, so the tail fields would say nothing about what was written.
    if (c.version < 1500) continue;
    EXPECT_EQ(s.tail.columns, c.columns);
    EXPECT_EQ(s.tail.spacing, c.spacing);
    if (c.content != 0) {
      EXPECT_EQ(GetI32(s.columnWidths), 4000);
      EXPECT_EQ(GetI32(s.columnWidths + 4), 5000);
      EXPECT_EQ(GetI32(s.columnSpacings), 300);
    }
  }
}

}  // namespace

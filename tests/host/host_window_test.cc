// zrhost's host window: the converter sends it the content of each text
// frame, and the frames come back grown to hold what the window measures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_types.h"
#include "support/host_image_reading.h"
#include "support/package_builder.h"
#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"

namespace {

// The heights of the text frames of an image's main blocks, in order.
std::vector<int32_t> FrameHeights(const Bytes& image) {
  std::vector<int32_t> heights;
  const ReadImage read = ReadHostImage(image.data(), image.size());
  for (const uint8_t* block : read.mainBlocks) {
    HostImageView view;
    view.Init();
    view.Parse(HostBlockBytes(block, image.data() + image.size()), 0);
    const uint8_t* p = view.anchoredObjects;
    for (uint16_t i = 0; i < view.anchoredObjectCount; ++i) {
      const HostAnchoredObjectHead head = HostAnchoredObjectHead::Read(p);
      if (head.type == static_cast<uint16_t>(HostObjectType::TextFrame))
        heights.push_back(head.height);
      p += HostAnchoredObjectHead::kSize + head.dataSize;
    }
    view.Reset();
  }
  return heights;
}

// The image zrhost imports from `package` (with its host window unless
// `options` says otherwise); empty, and a test failure, when it fails.
Bytes ZrhostImport(const std::filesystem::path& package, const std::string& options,
                   const TempDir& dir) {
  const std::filesystem::path out = dir.path() / "out.image";
  std::filesystem::remove(out);
  const CommandResult run = RunCommand(BuildDir() + "/zrhost import " + options + " '" +
                                       package.string() + "' '" + out.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  return run.status == 0 ? ReadFileBytes(out) : Bytes{};
}

// A positioned VML text box of 144 x 36 pt holding `paragraphs` paragraphs.
std::string TextBox(int paragraphs) {
  std::string content;
  for (int i = 0; i < paragraphs; ++i) content += "<w:p><w:r><w:t>line</w:t></w:r></w:p>";
  return "<w:p><w:r><w:pict><v:shape style=\"position:absolute;margin-left:10pt;"
         "margin-top:10pt;width:144pt;height:36pt\"><v:textbox><w:txbxContent>" +
         content + "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape>" +
         "</w:pict></w:r></w:p>";
}

TEST(HostWindow, FramesGrowWithTheContentTheWindowMeasures) {
  std::string document = DocumentXml(TextBox(1) + TextBox(4) + TextBox(12));
  document.insert(document.find("<w:document") + std::string("<w:document").size(),
                  " xmlns:v=\"urn:schemas-microsoft-com:vml\""
                  " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"");
  TempDir dir;
  const std::filesystem::path package = dir.path() / "boxes.docx";
  WriteFileBytes(package,
                 PackageBuilder::MinimalDocument().Set("word/document.xml", document).Build());

  // Without the window every frame keeps its box: 720 twips and the
  // default border of 15.
  EXPECT_EQ(FrameHeights(ZrhostImport(package, "--no-host-window", dir)),
            (std::vector<int32_t>{735, 735, 735}));
  // With it a frame grows as far as its lines need: one line fits the box,
  // four and twelve do not.
  const std::vector<int32_t> heights = FrameHeights(ZrhostImport(package, "", dir));
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_EQ(heights[0], 735);
  EXPECT_GT(heights[1], 735);
  EXPECT_GT(heights[2], heights[1]);
}

TEST(HostWindow, CorpusTextBoxesGrowOnlyWhereTheirContentNeedsIt) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  TempDir dir;
  const std::filesystem::path package = std::filesystem::path(CorpusDir()) / "poi/stress010.docx";
  const std::vector<int32_t> boxed = FrameHeights(ZrhostImport(package, "--no-host-window", dir));
  const std::vector<int32_t> measured = FrameHeights(ZrhostImport(package, "", dir));
  ASSERT_FALSE(boxed.empty());
  ASSERT_EQ(measured.size(), boxed.size());
  size_t grown = 0;
  for (size_t i = 0; i < boxed.size(); ++i) {
    EXPECT_GE(measured[i], boxed[i]) << i;
    if (measured[i] > boxed[i]) ++grown;
  }
  EXPECT_GT(grown, 0u);
  RecordProperty("frames", static_cast<int>(boxed.size()));
  RecordProperty("grown", static_cast<int>(grown));
}

}  // namespace

// Text boxes read as stories of their own: the captured content of the
// objects that a story's blocks anchor, read in anchor order into the
// text-frame blocks, with the frame's width and section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

const std::string kW = package_text::kWordNamespace;

// Captured content holding one paragraph of `text`.
WideString Content(const WideString& text) {
  const WideString w(kW.begin(), kW.end());
  return WTEXT("<w:txbxContent xmlns:w=\"") + w + WTEXT("\"><w:p><w:r><w:t>") + text +
         WTEXT("</w:t></w:r></w:p></w:txbxContent>");
}

class TextBoxProbe : public StoryProbe {
 public:
  using CFImport::ReadTextBoxStories;
  using CFImport::StoreCapturedContent;
  using StoryProbe::StoryProbe;

  // Appends an object at `level`, holding `content` when it is not empty.
  DrawingObject& Add(int32_t level, const WideString& content, uint32_t flags = 0,
                     int32_t section = 0) {
    DrawingObject& object = m_drawingState.drawingObjects.emplace_back();
    object.level = level;
    object.flags |= flags;
    object.section = section;
    if (!content.empty()) {
      object.capturedContent.vt = VT_BSTR;
      object.capturedContent.bstrVal =
          SysAllocStringLen(content.data(), static_cast<UINT>(content.size()));
      object.flags |= DrawingObject::kCapturedContent;
    }
    return object;
  }

  // The texts of the text-frame blocks, in order.
  std::vector<WideString> FrameTexts() const {
    std::vector<WideString> texts;
    for (const StreamBlock& block : m_drawingState.textFrameBlocks) {
      WideString text =
          BlockText(block.m_bytes.data(), block.m_bytes.data() + block.m_bytes.size());
      texts.push_back(text.substr(0, text.size() - 1));  // without the terminator
    }
    return texts;
  }
};

// One block anchoring the objects `numbers`, in that order.
std::vector<StreamBlock> Anchoring(std::initializer_list<int32_t> numbers, int32_t skipped = 0) {
  std::vector<StreamBlock> blocks(1);
  for (int32_t number : numbers) {
    ObjectAnchor anchor;
    anchor.object = number;
    if (number == skipped) anchor.flags = ObjectAnchor::kSkip;
    blocks[0].m_anchors.push_back(anchor);
  }
  return blocks;
}

TEST(TextBoxStoriesTest, ReadInAnchorOrderWithGroupMembersInListOrder) {
  TextBoxProbe probe(PackageBuilder::MinimalDocument("<w:p/>"));
  ASSERT_EQ(probe.RunImport(), 0);
  probe.Add(1, Content(WTEXT("single")));                               // 1
  probe.Add(1, WTEXT(""), DrawingObject::kGroup);                       // 2: members 3 to 5
  probe.Add(2, Content(WTEXT("first member")));                         // 3
  probe.Add(2, Content(WTEXT("nested group")), DrawingObject::kGroup);  // 4: cleared, not read
  probe.Add(3, Content(WTEXT("deep member")));                          // 5
  probe.Add(1, Content(WTEXT("skipped")), DrawingObject::kSkip);        // 6
  probe.Add(1, Content(WTEXT("anchor skipped")));                       // 7
  probe.Add(1, Content(WTEXT("not anchored")));                         // 8
  probe.storyState().storyMode = StoryMode::kHeaderFooter;
  ASSERT_EQ(CodeOf([&] {
              probe.ReadTextBoxStories(StoryMode::kFrameOfBody, Anchoring({2, 6, 7, 1}, 7), 0, 1);
            }),
            0);
  // After the default block, which the document opened with.
  EXPECT_EQ(probe.FrameTexts(), (std::vector<WideString>{WTEXT(""), WTEXT("first member"),
                                                         WTEXT("deep member"), WTEXT("single")}));
  // Each frame knows its block; read content is cleared, other content kept.
  const std::vector<DrawingObject>& objects = probe.drawingState().drawingObjects;
  EXPECT_EQ(objects[2].frameContent, 2);
  EXPECT_EQ(objects[4].frameContent, 3);
  EXPECT_EQ(objects[0].frameContent, 4);
  EXPECT_EQ(objects[0].frameBlockCount, 1);
  for (size_t i : {0, 2, 3, 4}) {
    EXPECT_EQ(objects[i].flags & DrawingObject::kCapturedContent, 0u) << i;
    EXPECT_EQ(objects[i].capturedContent.vt, VT_EMPTY) << i;
  }
  for (size_t i : {5, 6, 7}) {
    EXPECT_NE(objects[i].flags & DrawingObject::kCapturedContent, 0u) << i;
  }
  // The story mode and current object are restored.
  EXPECT_EQ(probe.storyState().storyMode, StoryMode::kHeaderFooter);
  EXPECT_EQ(probe.drawingState().drawingObjectNumber, 0);
}

TEST(TextBoxStoriesTest, TextWidthIsTheInnerWidthOfTheFrame) {
  struct Case {
    int32_t left, right, border, marginLeft, marginRight;
    int32_t width;
  };
  for (const Case& c : std::vector<Case>{
           {100, 3000, 15, 144, 144, 2597},
           {0, 100, 15, 144, 144, 0},  // negative: 0
           {INT32_MIN, INT32_MAX, 0, 0, 0, INT32_MAX},
       }) {
    TextBoxProbe probe(PackageBuilder::MinimalDocument("<w:p/>"));
    ASSERT_EQ(probe.RunImport(), 0);
    DrawingObject& object = probe.Add(1, Content(WTEXT("box")));
    object.left = c.left;
    object.right = c.right;
    object.borderWidth = c.border;
    object.marginLeft = c.marginLeft;
    object.marginRight = c.marginRight;
    ASSERT_EQ(CodeOf([&] {
                probe.ReadTextBoxStories(StoryMode::kFrameOfHeaderFooter, Anchoring({1}), 0, 1);
              }),
              0);
    EXPECT_EQ(probe.drawingState().drawingObjects[0].textWidth, c.width) << c.right;
    EXPECT_EQ(probe.FrameTexts(), (std::vector<WideString>{WTEXT(""), WTEXT("box")}));
  }
}

TEST(TextBoxStoriesTest, FaultsOfTheContent) {
  TextBoxProbe probe(PackageBuilder::MinimalDocument("<w:p/>"));
  ASSERT_EQ(probe.RunImport(), 0);
  const WideString w(kW.begin(), kW.end());
  probe.Add(1, WTEXT("<w:p xmlns:w=\"") + w + WTEXT("\"/>"));
  // A root other than w:txbxContent.
  EXPECT_EQ(
      CodeOf([&] { probe.ReadTextBoxStories(StoryMode::kFrameOfBody, Anchoring({1}), 0, 1); }), 2);
  // An anchor naming no object, an object of no section: internal faults.
  TextBoxProbe other(PackageBuilder::MinimalDocument("<w:p/>"));
  ASSERT_EQ(other.RunImport(), 0);
  EXPECT_EQ(
      CodeOf([&] { other.ReadTextBoxStories(StoryMode::kFrameOfBody, Anchoring({3}), 0, 1); }), 9);
  other.Add(1, Content(WTEXT("box")), 0, 5);
  EXPECT_EQ(
      CodeOf([&] { other.ReadTextBoxStories(StoryMode::kFrameOfBody, Anchoring({1}), 0, 1); }), 9);
}

TEST(TextBoxStoriesTest, CapturedContentMovesIntoTheCurrentObject) {
  TextBoxProbe probe(PackageBuilder::MinimalDocument("<w:p/>"));
  ASSERT_EQ(probe.RunImport(), 0);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(WTEXT("<x/>"));
  // No current object: nothing taken.
  EXPECT_FALSE(probe.StoreCapturedContent(&text));
  EXPECT_EQ(text.vt, VT_BSTR);
  probe.Add(1, Content(WTEXT("old")));
  probe.drawingState().drawingObjectNumber = 1;
  EXPECT_TRUE(probe.StoreCapturedContent(&text));
  EXPECT_EQ(text.vt, VT_EMPTY);
  const DrawingObject& object = probe.drawingState().drawingObjects[0];
  EXPECT_NE(object.flags & DrawingObject::kCapturedContent, 0u);
  ASSERT_EQ(object.capturedContent.vt, VT_BSTR);
  EXPECT_EQ(WideString(object.capturedContent.bstrVal), WTEXT("<x/>"));
}

}  // namespace

// Text boxes read as stories of their own: after a story is written, the
// captured content of the text boxes its blocks anchor is parsed in both
// passes and written into the text-frame block list.
#include <algorithm>
#include <cstdint>

#include "import/cf_import.h"
#include "runtime/com/scoped_variant.h"
#include "runtime/filter_error.h"

DrawingObject* CFImport::CurrentDrawingObject() {
  const int32_t shape_type = m_drawingState.currentShapeType;
  if (shape_type > 0 && static_cast<size_t>(shape_type) <= m_drawingState.shapeTypes.size())
    return &m_drawingState.shapeTypes[static_cast<size_t>(shape_type) - 1];
  const int32_t number = m_drawingState.drawingObjectNumber;
  if (number < 1 || static_cast<size_t>(number) > m_drawingState.drawingObjects.size())
    return nullptr;
  return &m_drawingState.drawingObjects[static_cast<size_t>(number) - 1];
}

void CFImport::ReadTextBoxStories(StoryMode story_mode, const std::vector<StreamBlock>& blocks,
                                  size_t first, size_t end) {
  const StoryMode saved_mode = m_storyState.storyMode;
  m_storyState.storyMode = story_mode;
  m_drawingState.drawingObjectNumber = 0;
  m_drawingState.savedDrawingObjectNumber = 0;
  // The anchors are taken first: the stories read below add blocks only to
  // the text-frame list, but nothing here relies on that.
  std::vector<ObjectAnchor> anchors;
  for (size_t b = first; b < std::min(end, blocks.size()); ++b) {
    for (const ObjectAnchor& anchor : blocks[b].m_anchors) {
      if ((anchor.flags & ObjectAnchor::kSkip) == 0 && anchor.object != 0) {
        anchors.push_back(anchor);
      }
    }
  }
  for (const ObjectAnchor& anchor : anchors) ReadTextBoxesOfAnchor(anchor.object);
  m_drawingState.drawingObjectNumber = 0;
  m_drawingState.savedDrawingObjectNumber = 0;
  m_storyState.storyMode = saved_mode;
}

void CFImport::ReadTextBoxesOfAnchor(int32_t number) {
  m_drawingState.drawingObjectNumber = number;
  const DrawingObject* anchored = CurrentDrawingObject();
  if (anchored == nullptr) ThrowCFError(FilterError::Internal);
  if ((anchored->flags & DrawingObject::kSkip) != 0) return;
  // A group's members are the objects after it with a deeper level.
  const bool group = (anchored->flags & DrawingObject::kGroup) != 0;
  const int32_t range_level = group ? anchored->level + 1 : anchored->level;
  if (group) ++m_drawingState.drawingObjectNumber;
  for (DrawingObject* object = CurrentDrawingObject();
       object != nullptr && object->level >= range_level; object = CurrentDrawingObject()) {
    m_drawingState.savedDrawingObjectNumber = m_drawingState.drawingObjectNumber;
    if ((object->flags & DrawingObject::kCapturedContent) != 0) {
      if ((object->flags & (DrawingObject::kGroup | DrawingObject::kSkip)) == 0) {
        ReadTextBoxStory();
      } else {
        VariantClear(&object->capturedContent);
        object->flags &= ~static_cast<uint32_t>(DrawingObject::kCapturedContent);
      }
    }
    ++m_drawingState.drawingObjectNumber;
    if (!group) break;
  }
}

void CFImport::ReadTextBoxStory() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) ThrowCFError(FilterError::Internal);
  // The content moves out of the object: the parses may add objects to the
  // list, which moves its records.
  ScopedVariant content;
  *content.get() = object->capturedContent;
  VariantInit(&object->capturedContent);
  object->flags &= ~static_cast<uint32_t>(DrawingObject::kCapturedContent);

  // The inner width: the far corner less the border, the margins and the
  // left edge, in 64 bits; a negative width is 0.
  const int64_t width = int64_t{object->right} - object->borderWidth - object->marginRight -
                        object->marginLeft - object->left;
  object->textWidth = static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
  // The object's section: one of this import's, as its opening recorded it.
  if (!m_sectionState.sections.empty() &&
      (object->section < 0 ||
       static_cast<size_t>(object->section) >= m_sectionState.sections.size())) {
    ThrowCFError(FilterError::Internal);
  }
  m_sectionState.sectionIndex = object->section;
  m_sectionState.sectionCursor = m_sectionState.sections.empty() ? -1 : object->section;
  ComputeTextWidth();

  const int32_t number = m_drawingState.savedDrawingObjectNumber;
  ParseCapturedContent(content.value(), PartPhase::FirstPass, &CFImport::OnTxbxContentRoot);
  m_drawingState.drawingObjectNumber = number;
  ComputeTextWidth();
  ParseCapturedContent(content.value(), PartPhase::SecondPass, &CFImport::OnTxbxContentRoot);
  m_drawingState.drawingObjectNumber = number;
  content.Clear();
  if (m_builder->TextLength() != 0) FinishStory();
}

void CFImport::ClearDrawingLists() {
  // Every object has been placed: the references are no longer named.
  m_drawingState.oleReferences.clear();
  if (m_drawingState.drawingObjects.empty()) return;
  m_drawingState.Reset();
  m_builder->m_pictures.clear();
  m_builder->m_anchors.clear();
}

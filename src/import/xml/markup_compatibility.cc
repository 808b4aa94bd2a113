// Markup compatibility: of each top-level mc:AlternateContent the first
// mc:Fallback is read as if its children stood in the AlternateContent's
// place; mc:Choice, nested AlternateContent and later Fallbacks are skipped.
#include "import/cf_import.h"
#include "import/xml/import_element_ids.h"

void CFImport::HandleMarkupCompatibility() {
  switch (m_context->element_id) {
    case kElementAlternateContent:
      if (m_alternateContentNesting++ == 0) {
        // Choice and Fallback come back here, being of this namespace.
        PushHandlers(m_startHandler, &CFImport::OnAlternateContentEnd);
      } else {
        SetEndHandler(&CFImport::OnAlternateContentEnd);
      }
      return;
    case kElementChoice:
      if (m_depth >= 2 && m_alternateContentNesting == 1 &&
          GetParentElementId(true) == kElementAlternateContent) {
        // Its attributes are read through; its declarations were recorded
        // when it started.
        m_importFlags |= ImportChoiceAttributes;
        while (NextAttribute()) {
        }
        m_importFlags &= ~static_cast<uint32_t>(ImportChoiceAttributes);
      }
      SetEndHandler(&CFImport::RestoreStartHandler);
      return;
    case kElementFallback:
      if (m_depth >= 2 && GetParentElementId(true) == kElementAlternateContent &&
          m_alternateContentNesting == 1 && (m_importFlags & ImportAlternateBranchTaken) == 0) {
        m_importFlags |= ImportAlternateBranchTaken;
        AcceptChildrenWithCurrentHandler();
      } else {
        SetEndHandler(&CFImport::RestoreStartHandler);
      }
      return;
    default:
      // Any other element of the namespace gets no frame: its subtree is
      // skipped.
      return;
  }
}

void CFImport::OnAlternateContentEnd() {
  if (m_alternateContentNesting > 0) --m_alternateContentNesting;
  if (m_alternateContentNesting == 0) {
    m_importFlags &= ~static_cast<uint32_t>(ImportAlternateBranchTaken | ImportChoiceAttributes);
  } else {
    m_importFlags &= ~static_cast<uint32_t>(ImportChoiceAttributes);
  }
}

// Markup compatibility: of each top-level mc:AlternateContent the first
// mc:Fallback is read as if its children stood in the AlternateContent's
// place; mc:Choice, nested AlternateContent and later Fallbacks are skipped.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"

void CFImport::HandleMarkupCompatibility() {
  switch (m_xmlState.context->elementId) {
    case kElementAlternateContent:
      if (m_xmlState.alternateContentNesting++ == 0) {
        // Choice and Fallback come back here, being of this namespace.
        PushHandlers(m_xmlState.startHandler, &CFImport::OnAlternateContentEnd);
      } else {
        SetEndHandler(&CFImport::OnAlternateContentEnd);
      }
      return;
    case kElementChoice:
      if (m_xmlState.depth >= 2 && m_xmlState.alternateContentNesting == 1 &&
          GetParentElementId(true) == kElementAlternateContent) {
        // Its attributes are read through; its declarations were recorded
        // when it started.
        m_xmlState.choiceAttributes = true;
        while (NextAttribute()) {
        }
        m_xmlState.choiceAttributes = false;
      }
      SetEndHandler(&CFImport::RestoreStartHandler);
      return;
    case kElementFallback:
      if (m_xmlState.depth >= 2 && GetParentElementId(true) == kElementAlternateContent &&
          m_xmlState.alternateContentNesting == 1 && !m_xmlState.alternateBranchTaken) {
        m_xmlState.alternateBranchTaken = true;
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
  if (m_xmlState.alternateContentNesting > 0) --m_xmlState.alternateContentNesting;
  if (m_xmlState.alternateContentNesting == 0) {
    m_xmlState.alternateBranchTaken = false;
    m_xmlState.choiceAttributes = false;
  } else {
    m_xmlState.choiceAttributes = false;
  }
}

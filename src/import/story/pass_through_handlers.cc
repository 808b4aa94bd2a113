// Elements that the content handlers see through or drop: the w:customXml
// and w:sdt wrappers, and the run-level marks that carry no content of
// their own here (tracked changes, permissions, proofing marks).
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"

void CFImport::OnCustomXmlChild() {
  if (CurrentElementKey() == MakeElementKey(kNsWordprocessingMain, kElementCustomXmlPr)) return;
  (this->*m_xmlState.forwardHandler)();
}

void CFImport::OnSdtChild() {
  if (CurrentElementKey() == MakeElementKey(kNsWordprocessingMain, kElementSdtContent)) {
    PushStartHandler(m_xmlState.forwardHandler);
  }
}

void CFImport::HandleRunLevelElement() {
  if (m_xmlState.context->namespaceId == kNsWordprocessingMain) {
    switch (m_xmlState.context->elementId) {
      case kElementDel:
      case kElementIns:
      case kElementMoveFrom:
      case kElementMoveTo:
      case kElementPermEnd:
      case kElementPermStart:
      case kElementProofErr:
        // Nothing is pushed: the element and its subtree, deleted and
        // inserted text included, are skipped.
        m_xmlState.parseFlags |= Consumed;
        return;
      default:
        break;
    }
  }
  // The range markup (bookmarks, comments and the like) is skipped.
  m_xmlState.parseFlags |= PassedOn;
}

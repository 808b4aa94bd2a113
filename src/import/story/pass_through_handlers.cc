// Elements that the content handlers see through or drop: the w:customXml
// and w:sdt wrappers, tracked changes (inserted content is seen through,
// deleted content dropped), and the run-level marks that carry no content
// of their own here (permissions, proofing marks).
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

bool CFImport::HandleTrackedChange() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return false;
  switch (m_xmlState.context->elementId) {
    case kElementIns:
    case kElementMoveTo:
      m_xmlState.parseFlags |= Consumed;
      AcceptChildrenWithCurrentHandler();
      return true;
    case kElementDel:
    case kElementMoveFrom:
      // Nothing is pushed: the deleted content is skipped.
      m_xmlState.parseFlags |= Consumed;
      return true;
    default:
      return false;
  }
}

void CFImport::HandleRunLevelElement() {
  if (HandleTrackedChange()) return;
  if (m_xmlState.context->namespaceId == kNsWordprocessingMain) {
    switch (m_xmlState.context->elementId) {
      case kElementPermEnd:
      case kElementPermStart:
      case kElementProofErr:
        // Nothing is pushed: the element and its subtree are skipped.
        m_xmlState.parseFlags |= Consumed;
        return;
      default:
        break;
    }
  }
  m_xmlState.parseFlags |= PassedOn;
  HandleRangeMarkup();
}

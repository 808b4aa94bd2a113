// Elements that the content handlers see through or drop: the w:customXml
// and w:sdt wrappers, and the run-level marks that carry no content of
// their own here (tracked changes, permissions, proofing marks).
#include "import/cf_import.h"
#include "import/xml/import_element_ids.h"

void CFImport::PassCustomXmlChild(ElementHandler content) {
  if (CurrentElementKey() == MakeElementKey(kNsWordprocessingMain, kElementCustomXmlPr)) return;
  (this->*content)();
}

void CFImport::PassSdtChild(ElementHandler content) {
  if (CurrentElementKey() == MakeElementKey(kNsWordprocessingMain, kElementSdtContent)) {
    PushStartHandler(content);
  }
}

void CFImport::HandleRunLevelElement() {
  if (m_xmlState.context->namespace_id == kNsWordprocessingMain) {
    switch (m_xmlState.context->element_id) {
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
  m_xmlState.parseFlags |= PassedOn;
  // The range markup (bookmarks, comments and the like) is handed on from
  // here to its handler once that exists; until then it is skipped.
}

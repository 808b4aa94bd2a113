// The roots of the three kinds of story: the main document part, a header
// or footer part and the captured content of a text box. In the first pass
// they install the first-pass handlers, in the second the body handlers.
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"

// Each root handler accepts its root element once, sets RootSeen so that a later call does
// nothing, and pushes the handlers for what lies below. A wrong root ends the import for the main
// document and a text box, while a header or footer part is passed over with no handlers pushed.
// In the first pass BeginFirstPassStory runs before the story's first child is handled.
void CFImport::OnDocumentRoot() {
  if ((m_xmlState.parseFlags & RootSeen) != 0) return;
  if (CurrentElementKey() != WordElementKey(kElementDocument))
    ThrowCFError(FilterError::InvalidFormat);
  m_xmlState.parseFlags |= RootSeen;
  if (m_xmlState.partPhase == PartPhase::FirstPass) BeginFirstPassStory();
  while (NextAttribute()) {
  }
  PushStartHandler(&CFImport::OnDocumentChild);
}

void CFImport::OnDocumentChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementBody)) {
    // Only the first w:body is read; a second one pushes no handlers.
    if ((m_xmlState.parseFlags & BodySeen) != 0) return;
    m_xmlState.parseFlags |= BodySeen;
    if (m_xmlState.partPhase == PartPhase::FirstPass) {
      PushHandlers(&CFImport::OnFirstPassBodyChild, &CFImport::OnFirstPassStoryEnd);
    } else {
      PushHandlers(&CFImport::OnBodyChild, &CFImport::OnStoryEnd);
    }
  }
  if (key == WordElementKey(kElementBackground) && m_xmlState.partPhase == PartPhase::SecondPass) {
    OnBackgroundStart();
    return;
  }
  // Every other child is skipped.
}

void CFImport::OnHdrFtrRoot() {
  if ((m_xmlState.parseFlags & RootSeen) != 0 || m_storyState.storyMode != StoryMode::kHeaderFooter)
    return;
  const ElementKey key = CurrentElementKey();
  // The root must agree with the slot being read: a w:ftr while the slot is kRefHeader sets
  // neither flag, so nothing is pushed and RootSeen stays clear.
  const bool header_root =
      key == WordElementKey(kElementHdr) && (m_storyState.headerFooterSlot == kRefHeader ||
                                             m_storyState.headerFooterSlot == kRefFirstHeader);
  const bool footer_root =
      key == WordElementKey(kElementFtr) && (m_storyState.headerFooterSlot == kRefFooter ||
                                             m_storyState.headerFooterSlot == kRefFirstFooter);
  if (!header_root && !footer_root) return;
  m_xmlState.parseFlags |= RootSeen;
  while (NextAttribute()) {
  }
  InstallStoryHandlers();
}

void CFImport::OnTxbxContentRoot() {
  if ((m_xmlState.parseFlags & RootSeen) != 0) return;
  if (CurrentElementKey() != WordElementKey(kElementTxbxContent))
    ThrowCFError(FilterError::InvalidContent);
  m_xmlState.parseFlags |= RootSeen;
  InstallStoryHandlers();
}

// Called once a header, footer or text box root is accepted. These have no body element in
// between, so the story handlers go directly under the root; the main document pushes its own in
// OnDocumentChild.
void CFImport::InstallStoryHandlers() {
  if (m_xmlState.partPhase == PartPhase::FirstPass) {
    BeginFirstPassStory();
    PushHandlers(&CFImport::OnFirstPassStoryChild, &CFImport::OnFirstPassStoryEnd);
  } else {
    PushHandlers(&CFImport::OnStoryContent, &CFImport::OnStoryEnd);
  }
}

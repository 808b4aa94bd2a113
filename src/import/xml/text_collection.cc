// Collection of an element's character data into one string.
#include "import/cf_import.h"

#include "runtime/text/wide_string.h"

// Appends, since a SAX reader may deliver the text of one element in several pieces.
void CFImport::AppendCollectedText(const WCHAR* chars, int count) {
  if (m_xmlState.textTarget != nullptr && count > 0)
    m_xmlState.textTarget->append(chars, static_cast<size_t>(count));
}

void CFImport::EndTextCollection() {
  m_xmlState.textTarget = nullptr;
  m_xmlState.textHandler = nullptr;
}

void CFImport::CollectTextInto(WideString* target) {
  CaptureElementText(target, &CFImport::EndTextCollection);
}

// target must outlive the element. The end handler has to clear textTarget and textHandler, or
// later text still goes to target.
void CFImport::CaptureElementText(WideString* target, ElementHandler end) {
  target->clear();
  m_xmlState.textTarget = target;
  m_xmlState.textHandler = &CFImport::AppendCollectedText;
  SetEndHandler(end);
}

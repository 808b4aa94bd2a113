// Collection of an element's character data into one string.
#include "import/cf_import.h"

void CFImport::AppendCollectedText(const WCHAR* chars, int count) {
  if (m_textTarget != nullptr && count > 0) m_textTarget->append(chars, static_cast<size_t>(count));
}

void CFImport::EndTextCollection() {
  m_textTarget = nullptr;
  m_textHandler = nullptr;
}

void CFImport::CollectTextInto(std::u16string* target) {
  CaptureElementText(target, &CFImport::EndTextCollection);
}

void CFImport::CaptureElementText(std::u16string* target, ElementHandler end) {
  target->clear();
  m_textTarget = target;
  m_textHandler = &CFImport::AppendCollectedText;
  SetEndHandler(end);
}

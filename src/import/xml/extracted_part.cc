/*
 * Replaces one held array by another, setting m_array only after the name is stored, so that a
 * failed Keep leaves nothing to free twice.
 */
#include "import/xml/extracted_part.h"

#include <new>

#include "runtime/text/wide_string.h"

void ExtractedPart::Keep(WideStringView name, SAFEARRAY* array) {
  Release();
  try {
    m_name.assign(name);
  } catch (const std::bad_alloc&) {
    if (array != nullptr) SafeArrayDestroy(array);
    throw;
  }
  m_array = array;
}

void ExtractedPart::Release() {
  if (m_array != nullptr) SafeArrayDestroy(m_array);
  m_array = nullptr;
  m_name.clear();
}

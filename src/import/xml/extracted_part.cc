#include "import/xml/extracted_part.h"

#include <new>

void ExtractedPart::Keep(std::u16string_view name, SAFEARRAY* array) {
  Release();
  try {
    name_.assign(name);
  } catch (const std::bad_alloc&) {
    if (array != nullptr) SafeArrayDestroy(array);
    throw;
  }
  array_ = array;
}

void ExtractedPart::Release() {
  if (array_ != nullptr) SafeArrayDestroy(array_);
  array_ = nullptr;
  name_.clear();
}

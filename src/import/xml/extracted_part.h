// ExtractedPart: the bytes of one part as extracted from the package (a
// one-dimensional VT_UI1 array), kept under the part's name, so that the
// second pass over a story part parses the bytes the first pass extracted
// instead of inflating the part again.
#ifndef ZR_IMPORT_XML_EXTRACTED_PART_H_
#define ZR_IMPORT_XML_EXTRACTED_PART_H_

#include <string>
#include <string_view>

#include "com.h"

#include "runtime/text/wide_string.h"

class ExtractedPart {
 public:
  ExtractedPart() = default;
  ~ExtractedPart() { Release(); }
  ExtractedPart(const ExtractedPart&) = delete;
  ExtractedPart& operator=(const ExtractedPart&) = delete;

  // True when bytes are held for the part named exactly `name`.
  bool Holds(WideStringView name) const { return m_array != nullptr && m_name == name; }
  // The bytes held (owned by this object); null when none.
  SAFEARRAY* array() const { return m_array; }

  // Takes over `array` as the bytes of `name`, freeing what was held. On
  // std::bad_alloc (the name cannot be stored) `array` is freed and nothing
  // is held.
  void Keep(WideStringView name, SAFEARRAY* array);
  // Frees the bytes held, if any.
  void Release();

 private:
  WideString m_name;
  SAFEARRAY* m_array = nullptr;
};

#endif  // ZR_IMPORT_XML_EXTRACTED_PART_H_

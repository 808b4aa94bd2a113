/*
 * Recognizes an application text by its leading identifier and reads the four dotted version
 * numbers behind it.
 */
#include "import/package/own_writer_check.h"

#include "win32.h"

#include "runtime/text/wide_string.h"

namespace {

constexpr WideStringView kIdentifier = WTEXT("ZR_DOX ");

}  // namespace

bool ReadOwnWriterVersion(WideStringView text, WriterVersion* version) {
  if (text.substr(0, kIdentifier.size()) != kIdentifier) return false;
  size_t at = kIdentifier.size();
  for (size_t k = 0; k < version->size(); ++k) {
    uint32_t number = 0;
    const size_t first_digit = at;
    while (at < text.size() && text[at] >= WTEXT('0') && text[at] <= WTEXT('9')) {
      number = number * 10u + static_cast<uint32_t>(text[at] - WTEXT('0'));
      ++at;
    }
    // The fourth number needs no dot after it. "ZR_DOX 14.0" fails at the second number, and the
    // 14 already stored is wiped.
    const bool malformed =
        at == first_digit || (k < 3 && (at >= text.size() || text[at] != WTEXT('.')));
    if (malformed) {
      version->fill(0);
      return false;
    }
    (*version)[k] = static_cast<int32_t>(number);
    if (k < 3) ++at;
  }
  return true;
}
